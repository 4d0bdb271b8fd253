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
} // namespace benchsupport

// main() for benchmark executables: a Qt core application and the C numeric locale.
#define APP_BENCHMARK_MAIN()                                                                       \
    int main(int argc, char** argv) { return benchsupport::runBenchmarks(argc, argv); }

namespace benchsupport {
int runBenchmarks(int argc, char** argv);
}
