// The printer protocols' hot paths: SNMP GETs against a real snmpd on
// loopback, session set-up included, from one and from eight threads (the
// network search runs eight), and a print job's 262144-byte chunks through
// the USB channel over a fake bus that costs nothing.
#include "harness/printers/FakeUsb.h"
#include "harness/printers/SnmpAgentFixture.h"

#include "printers/SNMPMultiThread.h"
#include "printers/usb/USBDevicesFinder.h"
#include "support/BenchSupport.h"

#include <cstdio>
#include <memory>

namespace {

using namespace printerfixtures;

// Times one fresh SNMP query per iteration against an agent kept for the whole process, and
// repeated writes of one chunk through a printer found on the fake bus. In the SNMP runs thread 0
// alone sets up the shared settings and silences the output, and undoes both after the loop.
// Failed queries are only counted, while a failed USB write marks its run as an error.
const char* const benchAgent = "127.0.8.250";

// Called from thread 0 only, as the pointer is filled without a lock. An agent that failed to
// start is kept, so the message appears once and callers must ask running().
SnmpAgent& agent()
{
    static std::unique_ptr<SnmpAgent> running;
    if (!running) {
        running = std::make_unique<SnmpAgent>(QLatin1String(benchAgent));
        if (!running->start())
            std::fprintf(stderr, "snmpd did not start: %s\n", running->error().toLocal8Bit().constData());
    }
    return *running;
}

void BM_SnmpGetSysUpTime(benchmark::State& state)
{
    static std::unique_ptr<SnmpSettingsScope> settings;
    static std::unique_ptr<benchsupport::QuietStdout> quiet;
    // The library holds all threads at the start and the end of the timed loop, so this set-up is
    // complete before any query and the reset follows the last one.
    if (state.thread_index() == 0) {
        settings = std::make_unique<SnmpSettingsScope>(1000, 5);
        if (!agent().running())
            state.SkipWithError("snmpd is not running");
        quiet = std::make_unique<benchsupport::QuietStdout>();
    }
    long failures = 0;
    for (auto _ : state) {
        SNMPMultiThread query(benchAgent, "zephyr");
        if (!query.execute(oids::sysUpTime) || query.getResponse().empty())
            ++failures;
    }
    state.SetItemsProcessed(state.iterations());
    // Counters are summed over threads and then divided by their number: eight threads with two
    // failures each report 2.
    state.counters["failures"] = benchmark::Counter(double(failures), benchmark::Counter::kAvgThreads);
    if (state.thread_index() == 0) {
        quiet.reset();
        settings.reset();
    }
}
BENCHMARK(BM_SnmpGetSysUpTime)->Threads(1)->Threads(8)->UseRealTime();

void BM_UsbChunkWrites(benchmark::State& state)
{
    FakeUsbBus bus;
    auto printer = bus.addPrinter();
    printer->setKeepWrites(false);
    std::vector<PrinterInterface> list;
    {
        benchsupport::QuietStdout quiet;
        list = USBDevicesFinder::GetAllDeviceConnected(0x5E2D, 0x7E14);
    }
    // Exactly one printer is required, since the loop writes to list[0].
    if (list.size() != 1) {
        state.SkipWithError("no fake printer");
        return;
    }
    const std::string chunk(262144, 'G');
    for (auto _ : state) {
        if (!list[0]->WriteDataToPrinter(chunk.data(), int(chunk.size())))
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(state.iterations() * int64_t(chunk.size()));
}
BENCHMARK(BM_UsbChunkWrites);

} // namespace

APP_BENCHMARK_MAIN();
