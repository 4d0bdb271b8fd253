// Runs the G-code reader's fuzz entry point over its kept seed corpus, and
// over every cut of each seed, so each test run exercises it briefly.
#include "common/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

TEST(GCodeReaderFuzzReplay, SeedCorpusAndItsCutsRunClean)
{
    const QDir corpus(qEnvironmentVariable("TEST_SOURCE_DIR") + "/tests/fuzz/corpus/gcode_reader");
    const QStringList seeds = corpus.entryList(QDir::Files, QDir::Name);
    ASSERT_GE(seeds.size(), 8) << corpus.path().toStdString();
    testing::internal::CaptureStderr(); // the reader's diagnostic lines
    size_t runs = 0;
    for (const QString& name : seeds) {
        const std::string bytes = testsupport::readFile(corpus.filePath(name));
        const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
        LLVMFuzzerTestOneInput(data, bytes.size());
        const size_t step = std::max<size_t>(1, bytes.size() / 40);
        for (size_t cut = 1; cut < bytes.size(); cut += step, ++runs)
            LLVMFuzzerTestOneInput(data, cut);
        ++runs;
    }
    testing::internal::GetCapturedStderr();
    EXPECT_GT(runs, 100u);
}
