// A network search over a /24 of loopback addresses with the real SNMP probe:
// 252 addresses answer as some other device, 4 as printers of the family.
#include "support/BenchSupport.h"
#include "harness/printers/SnmpAgentFixture.h"
#include "model/ModelMatchList.h"
#include "printers/SearchPlan.h"
#include "printers/searchIPThread.h"

#include <QSet>
#include <atomic>
#include <cstdio>
#include <memory>
#include <vector>

using namespace printerfixtures;

namespace {

// Times eight search threads that share out 256 loopback addresses answered by snmpd agents. The
// agents are started once per process, and the SNMP settings and model list are ready before the
// timed loop. Each iteration builds new threads, gives each its part of the range, starts them and
// joins them all. Finds arrive through a signal, and the last iteration's total becomes the
// printers counter.
const QSet<int> familyHosts = {10, 50, 100, 200};

// One snmpd binds at most about 120 addresses, so the 252 other devices are
// served by three agents of the same kind.
struct Agents {
    std::vector<std::unique_ptr<SnmpAgent>> others;
    SnmpAgent printers{"127.0.9.10"};
    bool ok = true;
    Agents()
    {
        QList<QStringList> otherAddresses{{}, {}, {}};
        QStringList printerAddresses;
        for (int last = 0; last < 256; ++last) {
            const QString a = QString("127.0.9.%1").arg(last);
            if (familyHosts.contains(last)) {
                // Address 10 already went to the agent's constructor, so only the other three are
                // added.
                if (last != 10)
                    printerAddresses << a;
            } else {
                // Dividing by 100 gives groups of 98, 99 and 55 addresses once the four printers
                // are left out, 252 in all.
                otherAddresses[last / 100] << a;
            }
        }
        printers.alsoListenOn(printerAddresses);
        printers.servePrinter("Bench printer", "KV-520");
        ok = printers.start();
        for (const QStringList& addresses : otherAddresses) {
            auto agent = std::make_unique<SnmpAgent>(addresses.first());
            agent->alsoListenOn(addresses.mid(1));
            agent->setString(oids::sysDescr, "Some switch");
            // After one failure the && skips start() for the remaining agents, though they are
            // still stored.
            ok = ok && agent->start();
            if (!agent->error().isEmpty())
                std::fprintf(stderr, "agent: %s\n", agent->error().toUtf8().constData());
            others.push_back(std::move(agent));
        }
    }
};

void BM_DiscoveryLoopback24(benchmark::State& state)
{
    static Agents agents;
    if (!agents.ok) {
        state.SkipWithError("snmpd did not start");
        return;
    }
    SnmpSettingsScope settings(1000, 5);
    auto list = std::make_shared<ModelMatchList>();
    list->matchList.append(qMakePair(QString("KV-520"), QString("KV520")));
    benchsupport::QuietStdout quiet;
    int found = 0;
    for (auto _ : state) {
        std::atomic<int> reports{0};
        QList<searchIPThread*> threads;
        for (int start = 0; start < 8; ++start) {
            auto* t = new searchIPThread(start, list);
            QStringList plan;
            // Steps of eight deal out 32 addresses per thread: thread 3 gets 3, 11, 19 and so on
            // up to 251.
            for (int last = start; last < 256; last += 8)
                plan << QString("127.0.9.%1").arg(last);
            t->setPlan(plan);
            // With no receiver object the lambda runs in whichever thread emits the signal, so the
            // counter must be atomic.
            QObject::connect(t, &searchIPThread::gotMachine, [&reports](QString, QString, QString) { ++reports; });
            threads << t;
        }
        for (auto* t : threads)
            t->start();
        for (auto* t : threads) {
            // A QThread must have finished before it is deleted, and all must be joined before
            // reports is read and goes out of scope.
            t->wait();
            delete t;
        }
        found = reports;
    }
    state.counters["printers"] = found;
    state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_DiscoveryLoopback24)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace

APP_BENCHMARK_MAIN();
