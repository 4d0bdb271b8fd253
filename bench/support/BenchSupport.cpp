/*
 * Reads and resets the peak memory mark through Linux's /proc, redirects standard output at
 * descriptor level, and runs the registered benchmarks. A benchmark resets the mark, works, then
 * reports it as a counter. Each redirection saves the descriptor it replaces, so nested ones must
 * end in reverse order.
 */
#include "support/BenchSupport.h"

#include "engine/TextFormat.h"

#include <QCoreApplication>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <unistd.h>

namespace benchsupport {

std::size_t peakRssBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The value is in kB after the six-character label: 2048 kB gives 2,097,152 bytes.
        if (line.rfind("VmHWM:", 0) == 0)
            return static_cast<std::size_t>(std::stoull(line.substr(6))) * 1024u;
    }
    return 0;
}

void resetPeakRss()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

void reportPeakRss(benchmark::State& state)
{
    state.counters["peak_MB"] = static_cast<double>(peakRssBytes()) / (1024.0 * 1024.0);
}

QuietStdout::QuietStdout()
{
    // Text already buffered must reach the real output before descriptor 1 changes.
    std::fflush(stdout);
    m_saved = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
}

QuietStdout::~QuietStdout()
{
    // Flushed while still redirected, or the buffered lines would appear in the report.
    std::fflush(stdout);
    dup2(m_saved, 1);
    close(m_saved);
}

int runBenchmarks(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Follows the application object, whose constructor sets the locale from the environment on
    // Unix.
    engine::useCNumericLocale();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace benchsupport
