#pragma once
#include <benchmark/benchmark.h>
#include <cstddef>

namespace benchsupport {
// Peak resident memory of this process so far, in bytes (VmHWM).
std::size_t peakRssBytes();
// Resets the peak counter where the kernel allows it, so a later reading
// covers only the work after this call.
void resetPeakRss();
// Adds the peak memory as a counter of the running benchmark.
void reportPeakRss(benchmark::State& state);

// Sends standard output to /dev/null while it lives, so diagnostic lines of
// the code under test do not mix into the report.
class QuietStdout {
public:
    QuietStdout();
    ~QuietStdout();
    QuietStdout(const QuietStdout&) = delete;
    QuietStdout& operator=(const QuietStdout&) = delete;

private:
    int m_saved;
};

// Runs work with standard output quiet; returns how far the peak resident
// size rose over it.
template <class Work>
std::size_t quietPeakRssGrowth(Work&& work)
{
    resetPeakRss();
    const std::size_t base = peakRssBytes();
    {
        QuietStdout quiet;
        work();
    }
    return peakRssBytes() - base;
}
} // namespace benchsupport

// main() for benchmark executables: a Qt core application and the C numeric locale.
#define APP_BENCHMARK_MAIN()                                                                       \
    int main(int argc, char** argv) { return benchsupport::runBenchmarks(argc, argv); }

namespace benchsupport {
int runBenchmarks(int argc, char** argv);
}
