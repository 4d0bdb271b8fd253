#pragma once
// Replays a fuzz entry point over a kept seed corpus under tests/fuzz/corpus,
// and over evenly spaced cuts of every seed. Returns the number of runs.
#include "common/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace fuzzreplay {

using EntryPoint = int (*)(const uint8_t* data, size_t size);

inline size_t replayCorpus(const char* folder, EntryPoint entry, int minimumSeeds)
{
    const QDir corpus(qEnvironmentVariable("TEST_SOURCE_DIR") + "/tests/fuzz/corpus/" + folder);
    const QStringList seeds = corpus.entryList(QDir::Files, QDir::Name);
    EXPECT_GE(seeds.size(), minimumSeeds) << corpus.path().toStdString();
    size_t runs = 0;
    for (const QString& name : seeds) {
        const std::string bytes = testsupport::readFile(corpus.filePath(name));
        const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
        entry(data, bytes.size());
        const size_t step = std::max<size_t>(1, bytes.size() / 40);
        for (size_t cut = 1; cut < bytes.size(); cut += step, ++runs)
            entry(data, cut);
        ++runs;
    }
    return runs;
}

} // namespace fuzzreplay
