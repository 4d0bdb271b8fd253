// The search's address plan and the workers that walk it, with a probe that
// records instead of sending anything.
#include "printers/SearchPlan.h"
#include "printers/searchIPThread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QSet>
#include <gtest/gtest.h>
#include <optional>

using namespace discovery;

namespace {

int thirdOctet(const QString& address)
{
    return address.split('.').at(2).toInt();
}

TEST(SearchPlan, ThirdOctetsSpreadFromTheLocalSubnet)
{
    const QVector<int> order = thirdOctetOrder(0);
    ASSERT_EQ(order.size(), 256);
    // The order steps outward by turns, modulo 256: +1, -1 (255), +2, -2 (254). It ends with -127
    // (129) and +128 (128), so each subnet comes once.
    EXPECT_EQ(order.mid(0, 5), (QVector<int>{0, 1, 255, 2, 254}));
    EXPECT_EQ(order.mid(254), (QVector<int>{129, 128}));
    EXPECT_EQ(QSet<int>(order.begin(), order.end()).size(), 256);

    const QVector<int> from200 = thirdOctetOrder(200);
    EXPECT_TRUE(from200.contains(0));
    // The farthest subnet is again the last: 200 + 128 = 328, which wraps to 72.
    EXPECT_EQ(from200.last(), 72);
}

TEST(SearchPlan, ThreadThreeWalksItsLastOctetsSubnetBySubnet)
{
    const QStringList plan = searchPlan(QHostAddress("192.168.0.10"), 3);
    // Thread 3 takes the last octets 3, 11, 19 up to 251, eight apart: 32 in each subnet, times
    // 256 subnets. Index 31 is therefore the last one in the local subnet and index 32 the first
    // in the next.
    ASSERT_EQ(plan.size(), 8192);
    EXPECT_EQ(plan[0], "192.168.0.3");
    EXPECT_EQ(plan[1], "192.168.0.11");
    EXPECT_EQ(plan[31], "192.168.0.251");
    EXPECT_EQ(plan[32], "192.168.1.3");
    EXPECT_EQ(thirdOctet(plan.last()), 128);

    const QStringList from200 = searchPlan(QHostAddress("10.1.200.7"), 0);
    EXPECT_EQ(thirdOctet(from200.last()), 72);
    EXPECT_TRUE(from200.contains("10.1.0.0"));
}

TEST(SearchPlan, EightThreadsCoverTheWholeSixteenOnce)
{
    QSet<QString> all;
    int total = 0;
    for (int start = 0; start < 8; ++start) {
        const QStringList plan = searchPlan(QHostAddress("192.168.0.10"), start);
        total += plan.size();
        all.unite(QSet<QString>(plan.begin(), plan.end()));
    }
    // 8 plans of 8192 addresses. The sum and the set having the same size proves that no two plans
    // share an address; the .0 and .255 addresses are part of the plans.
    EXPECT_EQ(total, 65536);
    EXPECT_EQ(all.size(), 65536);
    EXPECT_TRUE(all.contains("192.168.0.0"));
    EXPECT_TRUE(all.contains("192.168.0.255"));
    EXPECT_TRUE(all.contains("192.168.255.255"));
}

TEST(SearchPlan, NoPlanWithoutADottedIPv4Address)
{
    // A null address, an IPv6 address and a start past 7 each give an empty plan, not an error.
    EXPECT_TRUE(searchPlan(QHostAddress(), 0).isEmpty());
    EXPECT_TRUE(searchPlan(QHostAddress("::1"), 0).isEmpty());
    EXPECT_TRUE(searchPlan(QHostAddress("192.168.0.10"), 8).isEmpty());
}

TEST(SearchPlan, TheProgramsPlansStayOnLoopbackWhenAsked)
{
    // Fatal on purpose: the expectations below hold only while the limit is on.
    ASSERT_TRUE(scanLimitedToLoopback()) << "the test environment limits every search to loopback";
    EXPECT_TRUE(programSearchPlan(QHostAddress("192.168.0.10"), 0).isEmpty());
    EXPECT_TRUE(planFor(QHostAddress("192.168.0.10"), 5).isEmpty());
    const QStringList loop = planFor(QHostAddress("127.0.9.1"), 2);
    ASSERT_EQ(loop.size(), 8192);
    for (const QString& a : loop)
        ASSERT_TRUE(a.startsWith("127.")) << a.toStdString();

    // A replaced factory is cut too.
    setSearchPlanFactory([](const QHostAddress&, int) { return QStringList{"10.0.0.1", "127.0.9.3"}; });
    // Of the factory's two addresses only the loopback one is left. EXPECT does not end the test,
    // so the factory is reset below even when this fails.
    EXPECT_EQ(planFor(QHostAddress("127.0.9.1"), 0), QStringList{"127.0.9.3"});
    setSearchPlanFactory(nullptr);
}

// Records every address asked; answers from a table.
class TableProbe : public PrinterProbe {
public:
    // One record for all the probes: each thread owns its own probe, but all eight write here,
    // hence the mutex. It must outlive the threads, as the probes keep only a pointer to it.
    struct Shared {
        QMutex mutex;
        QStringList asked;
        QSet<QString> family;
    };
    explicit TableProbe(Shared* shared) : shared(shared) {}
    bool isFamilyPrinter(const QString& address, const std::atomic<bool>*) override
    {
        QMutexLocker lock(&shared->mutex);
        shared->asked << address;
        return shared->family.contains(address);
    }
    std::optional<QString> printerName(const QString& address, const std::atomic<bool>*) override { return "name of " + address; }
    std::optional<QString> printerModel(const QString&, ModelMatchList*, const std::atomic<bool>*) override { return "KV520"; }
    Shared* shared;
};

TEST(SearchThreads, EightThreadsProbeEveryAddressOnceAndEndOnce)
{
    TableProbe::Shared shared;
    // These belong to two different workers: 200 is a multiple of 8, so it falls to thread 0, and
    // 1 falls to thread 1.
    shared.family = {"192.168.7.200", "192.168.0.1"};
    QList<searchIPThread*> threads;
    QStringList found;
    int ends = 0;
    // Results are taken on this thread, in the order each search sent them:
    // eight searches appending to one list at once would race.
    QObject here;
    for (int i = 0; i < 8; ++i) {
        auto* t = new searchIPThread(i, nullptr);
        t->setPlan(searchPlan(QHostAddress("192.168.0.10"), i));
        t->setProbe(std::make_unique<TableProbe>(&shared));
        QObject::connect(t, &searchIPThread::gotMachine, &here,
                         [&](QString name, QString address, QString model) { found << address; });
        QObject::connect(t, &searchIPThread::stopProgress, &here, [&] { ++ends; });
        threads << t;
    }
    for (auto* t : threads)
        t->start();
    QElapsedTimer clock;
    clock.start();
    // The signals are queued for this thread, so they arrive only while its events are processed;
    // a plain wait() on the workers would leave `ends` at 0.
    while (ends < 8 && clock.elapsed() < 180000) // only ends a hang
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(ends, 8);
    EXPECT_EQ(shared.asked.size(), 65536);
    EXPECT_EQ(QSet<QString>(shared.asked.begin(), shared.asked.end()).size(), 65536);
    // Which worker reports first is a matter of timing, so the list is sorted before it is
    // compared.
    found.sort();
    EXPECT_EQ(found, (QStringList{"192.168.0.1", "192.168.7.200"}));
    for (auto* t : threads) {
        // The end signal does not prove that run() has returned, and destroying a QThread that
        // still runs aborts the program.
        t->wait();
        delete t;
    }
}

// A probe that blocks on a family printer until told, to stop the thread mid-probe.
struct Gate {
    // Set by the worker once it is inside the blocking probe; the test waits for it, then sets
    // `release` to let the worker go on. Both are atomic because the two threads share them
    // without a lock.
    std::atomic<bool> entered{false};
    std::atomic<bool> release{false};
    std::atomic<int> probes{0};
};
class GatedProbe : public PrinterProbe {
public:
    explicit GatedProbe(Gate* gate) : gate(gate) {}
    bool isFamilyPrinter(const QString& address, const std::atomic<bool>*) override
    {
        ++gate->probes;
        // Only this address blocks. A plan without it would never set `entered`, and the test
        // would wait for ever.
        if (address != "127.0.9.5")
            return false;
        gate->entered = true;
        while (!gate->release)
            QThread::msleep(1);
        return true;
    }
    Gate* gate;
    std::optional<QString> printerName(const QString&, const std::atomic<bool>*) override { return "Lab"; }
    std::optional<QString> printerModel(const QString&, ModelMatchList*, const std::atomic<bool>*) override { return "KV630"; }
};

TEST(SearchThreads, APrinterBeingProbedWhenStoppedIsStillReported)
{
    auto* t = new searchIPThread(0, nullptr);
    // Lives on the test's stack, so the worker must have ended before the test returns.
    Gate g;
    Gate* gate = &g;
    auto probe = std::make_unique<GatedProbe>(gate);
    t->setPlan({"127.0.9.1", "127.0.9.5", "127.0.9.6", "127.0.9.7"});
    t->setProbe(std::move(probe));
    QStringList found;
    QStringList events;
    // Connected without a receiver object, so both lambdas run on the worker as it emits. The
    // lists need no lock because they are read only after wait() has returned.
    QObject::connect(t, &searchIPThread::gotMachine, [&](QString name, QString address, QString model) {
        events << "found";
        found << name << address << model;
    });
    QObject::connect(t, &searchIPThread::stopProgress, [&] { events << "end"; });
    t->start();
    while (!gate->entered)
        QThread::msleep(1);
    t->m_stopFlag = true;
    gate->release = true;
    ASSERT_TRUE(t->wait(180000));
    QCoreApplication::processEvents();
    EXPECT_EQ(events, (QStringList{"found", "end"}));
    EXPECT_EQ(found, (QStringList{"Lab", "127.0.9.5", "KV630"}));
    EXPECT_EQ(gate->probes, 2) << "nothing after the stopped probe is asked";
    delete t;
}

TEST(SearchThreads, StopAndJoinEndsLiveWorkers)
{
    auto* t = new searchIPThread(0, nullptr);
    Gate g;
    Gate* gate = &g;
    auto probe = std::make_unique<GatedProbe>(gate);
    t->setPlan({"127.0.9.1", "127.0.9.2", "127.0.9.5"});
    t->setProbe(std::move(probe));
    t->start();
    while (!gate->entered)
        QThread::msleep(1);
    EXPECT_EQ(liveSearchWorkers(), 1);
    // GatedProbe does not look at the stop flag it is handed, so it must be released first or the
    // join below would wait on a probe that cannot end.
    gate->release = true;
    stopAndJoinSearchWorkers(180000);
    EXPECT_EQ(liveSearchWorkers(), 0);
}

} // namespace
