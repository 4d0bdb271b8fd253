// Saving a 200 MB job file as the window does (read, write to a temporary
// beside the target, rename, progress per percent) against QFile::copy.
//   build/bin/mainwindow_saving_bench
#include "job/FileCopy.h"
#include "slicer/ProgressSink.h"
#include "support/BenchSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <string>

namespace {

// Measures copyFileWhole and QFile::copy on the same source file, so that their throughputs can be
// compared. sourceFile writes the source on its first call and hands out the same path afterwards;
// both benchmarks call it before their loop, which keeps the writing out of the measured time.
constexpr qint64 kSize = 200ll * 1024 * 1024;

// The job to save, written once.
const QString& sourceFile()
{
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("job.tempGcod"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        std::string block;
        for (int i = 0; block.size() < (1u << 20); ++i)
            block += "G1 X" + std::to_string(i % 200) + ".125 Y" + std::to_string(i % 190) + ".5 E0.04213\n";
        // Cut to exactly 1 MiB, even in the middle of a line, so that 200 writes give exactly
        // kSize bytes.
        block.resize(1u << 20);
        for (qint64 written = 0; written < kSize; written += qint64(block.size()))
            f.write(block.data(), qint64(block.size()));
    }
    return path;
}

class CountingProgress : public ProgressSink {
public:
    int steps = 0;
    void begin(const QString&, int) override {}
    void setValue(int) override { ++steps; }
    // Never cancels, so each save is free to run to its end.
    bool wasCanceled() const override { return false; }
    void end() override {}
};

void BM_SaveWhole(benchmark::State& state)
{
    const QString source = sourceFile();
    QTemporaryDir out;
    const QString target = out.filePath(QStringLiteral("part.gcode"));
    for (auto _ : state) {
        CountingProgress progress;
        // From the second pass on the target already exists, so the save replaces a file.
        if (copyFileWhole(source, target, &progress) != CopyResult::Copied)
            state.SkipWithError("copy failed");
    }
    state.SetBytesProcessed(state.iterations() * kSize);
}

void BM_QFileCopy(benchmark::State& state)
{
    const QString source = sourceFile();
    QTemporaryDir out;
    const QString target = out.filePath(QStringLiteral("part.gcode"));
    for (auto _ : state) {
        // QFile::copy refuses to overwrite an existing target. The removal is part of the measured
        // time.
        QFile::remove(target);
        if (!QFile::copy(source, target))
            state.SkipWithError("copy failed");
    }
    state.SetBytesProcessed(state.iterations() * kSize);
}

} // namespace

BENCHMARK(BM_SaveWhole)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_QFileCopy)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

APP_BENCHMARK_MAIN();
