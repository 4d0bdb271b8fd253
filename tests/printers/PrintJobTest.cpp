// The print job against a real snmpd and a real listener on the process's own
// loopback block, and against USB channels behind the transport interface.
#include "harness/printers/FakeUsb.h"
#include "harness/printers/PrintJobSupport.h"
#include "harness/printers/SnmpAgentFixture.h"
#include "dialogs/GuiWait.h"
#include "dialogs/MessagePresenter.h"
#include "dialogs/commonDialog.h"
#include "printers/ChunkSender.h"
#include "printers/PrintSocket.h"
#include "printers/printControl.h"
#include "common/Shots.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTranslator>
#include "common/TestSupport.h"
#include <gtest/gtest.h>
#include <future>
#include <limits>
#include <memory>

using namespace printerfixtures;
using namespace printjobtest;

namespace {

// The usual printer: the agent of the suite answers here, and the tests that need a print port
// open a listener on it.
const QString printerIp = testnet::address(2);
const QString silentIp = testnet::address(3);  // a listener, no agent
const QString closedIp = testnet::address(4);  // an agent, no listener
const qint64 chunk = ChunkSender::chunkSize;

struct Shown {
    // The message key as long as no translator is installed, otherwise the translated text. Tests
    // that install one compare with the translation.
    QString id;
    int type;
};

// Everything a job said, as the window would see it.
struct JobLog {
    std::vector<Shown> shown;
    // The percentages in the order they were reported. The number of entries matters too, since a
    // sent chunk adds one entry.
    std::vector<int> progress;
    int sliceRequests = 0;
    int layerViews = 0;
    int closes = 0;
    QStringList questions;
    bool finished = false;
    QStringList ids() const
    {
        QStringList out;
        for (const Shown& s : shown)
            out << s.id;
        return out;
    }
    // Empty when the job said nothing, so a comparison with a message key fails cleanly and does
    // not read past an empty list.
    QString last() const { return shown.empty() ? QString() : shown.back().id; }
};

class PrintJob : public ::testing::Test {
protected:
    // The agents are started once for the suite and shared by its tests. The settings come first
    // because they have to be in force before a job asks an agent, and they are the last to be
    // taken down.
    static void SetUpTestSuite()
    {
        // The program's own give-up: an agent slowed by a busy machine still answers.
        settings.reset(new SnmpSettingsScope);
        agent.reset(new SnmpAgent(printerIp));
        closedAgent.reset(new SnmpAgent(closedIp));
        ASSERT_TRUE(agent->start()) << qPrintable(agent->error());
        ASSERT_TRUE(closedAgent->start()) << qPrintable(closedAgent->error());
    }
    static void TearDownTestSuite()
    {
        agent.reset();
        closedAgent.reset();
        settings.reset();
    }
    // Undoes what an earlier test left in the shared agents. Status 3 is the idle state that lets
    // a job through, and the record of asked values is emptied last so that tests can check that
    // nothing was asked.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        agent->clearValues();
        agent->servePrinter(QStringLiteral("P1"), QStringLiteral("KV520"));
        agent->setValue(QLatin1String(oids::printerStatus), QStringLiteral("integer"), QStringLiteral("3"));
        agent->clearAsked();
        closedAgent->clearAsked();
    }

    // Returning closes the file, so its bytes are on disk before a job opens it. Calling it again
    // with the same name replaces the earlier contents.
    QString writeJobFile(const QByteArray& bytes, const QString& name = QStringLiteral("job.gcode"))
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // A job ready to send `path` from the layer view (no slice, no filament question).
    std::unique_ptr<printControl> makeJob(const QString& path, const QString& type = QStringLiteral("Network"),
                                          const QString& address = printerIp)
    {
        std::unique_ptr<printControl> job(new printControl);
        job->m_connectionType = type;
        job->m_printerAddress = address;
        job->m_filePath = path;
        // With the layer view on, the job skips the slice step. 100 left against 1 needed also
        // keeps the filament question away. Tests of those steps change these fields before the
        // start.
        job->m_layerViewFlag = true;
        job->m_filaRemains = 100;
        job->m_filamentNeeded = 1.0f;
        // The job gets a pointer to the fixture's interface table. Jobs are local to the test
        // bodies, so they are gone before the fixture is.
        job->setInterfaceSource(&machine);
        return job;
    }

    // The job object is the context of each connection, and it lives in the thread that made it.
    // What the job emits from its own thread is therefore delivered in the test's thread once the
    // event loop runs, and the log needs no lock. A test that blocks without an event loop has to
    // process events before it reads the log.
    void watch(printControl& job, JobLog& log)
    {
        QObject::connect(&job, &printControl::sendDialogContents, &job,
                         [&log](QString m, int t, bool, bool, bool, bool, bool) { log.shown.push_back({m, t}); });
        QObject::connect(&job, &printControl::sendProgressValue, &job, [&log](int v) { log.progress.push_back(v); });
        QObject::connect(&job, &printControl::sendSliceSignal, &job, [&log] { ++log.sliceRequests; return true; });
        QObject::connect(&job, &printControl::sendLayerViewerMode, &job, [&log] { ++log.layerViews; });
        QObject::connect(&job, &printControl::sendClose, &job, [&log] { ++log.closes; });
        QObject::connect(&job, &printControl::sendDialogExec, &job,
                         [&log](QString m, int, bool, bool, bool, bool, bool) { log.questions << m; });
        QObject::connect(&job, &QThread::finished, &job, [&log] { log.finished = true; });
    }

    // Runs the job to its end (its signals delivered) and gives its log. The
    // limit only ends a job that hangs.
    JobLog run(printControl& job, int limitMs = 180000)
    {
        // The log is connected before the start, so that even the first notice is caught.
        JobLog log;
        watch(job, log);
        job.start();
        // Waits with the event loop running. A plain join would keep the finished signal and the
        // receivers in the test's thread from being served.
        EXPECT_TRUE(QTest::qWaitFor([&] { return log.finished; }, limitMs)) << "job did not end";
        // Delivers signals still in the queue when the end was noticed.
        QCoreApplication::processEvents();
        return log;
    }

    static std::unique_ptr<SnmpSettingsScope> settings;
    static std::unique_ptr<SnmpAgent> agent;
    static std::unique_ptr<SnmpAgent> closedAgent;
    QTemporaryDir dir;
    OneInterface machine;
};

std::unique_ptr<SnmpSettingsScope> PrintJob::settings;
std::unique_ptr<SnmpAgent> PrintJob::agent;
std::unique_ptr<SnmpAgent> PrintJob::closedAgent;

struct SendCase {
    qint64 size;
    std::vector<int> progress;
};

class PrintJobSizes : public PrintJob, public ::testing::WithParamInterface<SendCase> {};

TEST_P(PrintJobSizes, BytesArriveUnchangedWithProgressPerChunk)
{
    Receiver printer;
    ASSERT_TRUE(printer.listen(printerIp));
    const QByteArray bytes = pattern(GetParam().size);
    auto job = makeJob(writeJobFile(bytes));
    const JobLog log = run(*job);
    // The job can end while its last bytes are still on the way to the receiver, which reads in
    // this thread's event loop. The size is waited for before the contents are compared.
    WAIT_EQ(printer.data.size(), bytes.size());
    EXPECT_TRUE(printer.data == bytes);
    EXPECT_EQ(log.progress, GetParam().progress);
    // Two notices while preparing, one for the sending and one for the success. An extra or
    // missing notice fails here even if the file arrived.
    EXPECT_EQ(log.ids(), (QStringList{"PrintMsgA", "PrintMsgA", "PrintMsgD", "PrintMsgG"}));
    EXPECT_EQ(log.shown.back().type, 1);
    EXPECT_EQ(log.sliceRequests, 0);
}

// Percentages are rounded down: three equal chunks give 33, 66 and 100. With one byte more than a
// chunk, the first chunk is 99 percent and not yet 100. An empty file sends no chunk, so it
// reports no progress but still ends as sent.
INSTANTIATE_TEST_SUITE_P(Files, PrintJobSizes,
                         ::testing::Values(SendCase{3 * chunk, {33, 66, 100}}, SendCase{10, {100}}, SendCase{0, {}},
                                           SendCase{chunk + 1, {99, 100}}));

struct MemoryCase {
    qint64 size;
    const char* memory; // null: not served
    const char* outcome;
};

class PrintJobMemory : public PrintJob, public ::testing::WithParamInterface<MemoryCase> {};

TEST_P(PrintJobMemory, WholeMegabytesAgainstFreeMemory)
{
    Receiver printer;
    ASSERT_TRUE(printer.listen(printerIp));
    // Without a value the agent does not answer the memory question, and an unknown amount of
    // memory must not refuse the job.
    if (GetParam().memory)
        agent->setValue(QLatin1String(oids::memory), QStringLiteral("integer"), QLatin1String(GetParam().memory));
    auto job = makeJob(writeJobFile(pattern(GetParam().size)));
    const JobLog log = run(*job);
    EXPECT_EQ(log.last(), QLatin1String(GetParam().outcome));
    // A refusal for lack of memory must come before the first byte of the file.
    if (log.last() == QLatin1String("PrintMsgI")) {
        EXPECT_EQ(printer.received, 0);
        EXPECT_TRUE(log.progress.empty());
    }
}

// The size is cut to whole units of 1000000 bytes and refused when that is more than the free
// amount. 999999 bytes count as 0 and pass against 0, while 1000000 bytes count as 1 and are
// refused.
INSTANTIATE_TEST_SUITE_P(Files, PrintJobMemory,
                         ::testing::Values(MemoryCase{999999, "0", "PrintMsgG"}, MemoryCase{1000000, "0", "PrintMsgI"},
                                           MemoryCase{1000000, nullptr, "PrintMsgG"},
                                           MemoryCase{2000000, "1", "PrintMsgI"}));

TEST_F(PrintJob, FileOfMoreThanTwoGibibytesGoesWhole)
{
    // 2147483658 bytes, just past the largest 32-bit signed number. A size or offset kept in an
    // int would go wrong here.
    const qint64 size = (qint64(1) << 31) + 10;
    const QString path = dir.filePath(QStringLiteral("big.gcode"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(size)); // sparse: costs no disk
    }
    agent->setValue(QLatin1String(oids::memory), QStringLiteral("integer"), QStringLiteral("2146"));
    {
        // This receiver lives in its own block, so the port is free again before the counting
        // printer binds the same address.
        Receiver printer(Receiver::Count);
        ASSERT_TRUE(printer.listen(printerIp));
        auto job = makeJob(path);
        EXPECT_EQ(run(*job).last(), QLatin1String("PrintMsgI")) << "2147 whole megabytes against 2146 free";
        EXPECT_EQ(printer.received, 0);
    }
    agent->setValue(QLatin1String(oids::memory), QStringLiteral("integer"), QStringLiteral("2147"));
    CountingPrinter printer;
    ASSERT_TRUE(printer.listen(printerIp));
    auto job = makeJob(path);
    const JobLog log = run(*job, 300000);
    // The count is complete once the reader has seen the end of the connection, so that is waited
    // for first.
    WAIT_TRUE(printer.closed.load());
    EXPECT_EQ(printer.received.load(), size);
    EXPECT_EQ(log.last(), QLatin1String("PrintMsgG"));
    ASSERT_FALSE(log.progress.empty());
    EXPECT_EQ(log.progress.back(), 100);
    // A percentage computed in too small a type would turn negative or jump back partway, which
    // the last value alone would not show.
    EXPECT_TRUE(std::is_sorted(log.progress.begin(), log.progress.end()));
    // The number of chunks, rounded up: the ten bytes past two gibibytes belong to a last chunk
    // that reports progress as well.
    EXPECT_EQ(log.progress.size(), size_t((size + chunk - 1) / chunk));
}

struct StatusCase {
    const char* status; // null: no agent at that address
    const char* outcome;
};

class PrintJobStatus : public PrintJob, public ::testing::WithParamInterface<StatusCase> {};

// Both refusals are told as type 2. The listener is up, so the zero bytes received mean that the
// job chose not to send, not that it could not connect.
TEST_P(PrintJobStatus, OnlyAnIdlePrinterGetsTheFile)
{
    const QString ip = GetParam().status ? printerIp : silentIp;
    Receiver printer;
    ASSERT_TRUE(printer.listen(ip));
    if (GetParam().status)
        agent->setValue(QLatin1String(oids::printerStatus), QStringLiteral("integer"), QLatin1String(GetParam().status));
    auto job = makeJob(writeJobFile(pattern(1000)), QStringLiteral("Network"), ip);
    const JobLog log = run(*job);
    EXPECT_EQ(log.last(), QLatin1String(GetParam().outcome));
    EXPECT_EQ(log.shown.back().type, 2);
    EXPECT_EQ(printer.received, 0);
}

INSTANTIATE_TEST_SUITE_P(States, PrintJobStatus,
                         ::testing::Values(StatusCase{"1", "MainMsgX"}, StatusCase{"4", "MainMsgL"}));

// A printer that leaves its state unanswered is out of reach, never "not
// ready": told as the window's checks before the print tell it, naming the
// printer as the window shows it.
TEST_F(PrintJob, SilentPrinterIsOutOfReachAsAtThePrintStart)
{
    QTranslator english;
    ASSERT_TRUE(english.load(testsupport::binDir() + QStringLiteral("/languages/morvap_en.qm")));
    QCoreApplication::installTranslator(&english);
    // The expected text is built with the same helper and arguments that the message needs, so the
    // test does not depend on its wording.
    const QString outOfReach = fillMessageArgs(QCoreApplication::translate("morvaP", "MainMsgJ"),
                                               {QStringLiteral("Office"), silentIp});
    Receiver printer;
    // The result is kept and checked after the translator is removed, since a fatal assertion at
    // this point would leave the test before that.
    const bool listening = printer.listen(silentIp);
    auto job = makeJob(writeJobFile(pattern(1000)), QStringLiteral("Network"), silentIp);
    job->m_printerName = QStringLiteral("Office");
    const JobLog log = run(*job);
    QCoreApplication::removeTranslator(&english);
    ASSERT_TRUE(listening);
    // Shows that the translation was found and has a place for the name. With the bare key on both
    // sides the comparison below would say little.
    EXPECT_TRUE(outOfReach.contains(QStringLiteral("Office"))) << qPrintable(outOfReach);
    EXPECT_EQ(log.last(), outOfReach) << qPrintable(log.last());
    EXPECT_EQ(log.shown.back().type, 2);
    EXPECT_EQ(printer.received, 0);
}

// A refused port ends the job before any query.
TEST_F(PrintJob, ClosedPortRefusesBeforeAnyQuery)
{
    // An agent does answer at this address, so a job that asked before connecting would leave its
    // questions in the agent's record.
    auto job = makeJob(writeJobFile(pattern(1000)), QStringLiteral("Network"), closedIp);
    const JobLog log = run(*job);
    EXPECT_EQ(log.last(), QLatin1String("PrintMsgB"));
    EXPECT_EQ(log.shown.back().type, 3);
    EXPECT_TRUE(closedAgent->askedOids().isEmpty()) << qPrintable(closedAgent->askedOids().join(','));
}

// The refusal itself ends the connect: with a limit of an hour, nothing else
// can end it within the test's bound, however busy the machine.
TEST_F(PrintJob, ARefusedPortEndsTheConnectAtOnce)
{
    const int hour = 3600 * 1000;
    std::atomic<bool> stop{false};
    std::future<printsocket::Connect> refused = std::async(std::launch::async, [&] {
        QTcpSocket socket;
        // The last argument is polled for a stop. It is the way out for the thread if the refusal
        // goes unnoticed.
        return printsocket::connectWithin(socket, closedIp, 9100, hour, [&] { return stop.load(); });
    });
    // A hang guard: a refusal that is seen ends the connect within milliseconds.
    const bool ended = refused.wait_for(std::chrono::seconds(120)) == std::future_status::ready;
    // Set after the wait has been judged, so it can't help the result. It lets the connect end,
    // because fetching the value would otherwise block for up to the hour.
    stop = true;
    EXPECT_TRUE(ended) << "the refused connect waited on";
    EXPECT_EQ(refused.get(), printsocket::Connect::Failed);
}

// The connect's own limit: not a moment before its five seconds.
TEST_F(PrintJob, PortThatNeverOpensHasTheWholeFiveSeconds)
{
    SlowPrinter printer;
    ASSERT_TRUE(printer.listen(printerIp));
    // From here on the port neither accepts nor refuses, so nothing but the job's own limit can
    // end the connect.
    ASSERT_TRUE(printer.hold());
    auto job = makeJob(writeJobFile(pattern(1000)));
    QElapsedTimer clock;
    clock.start();
    const JobLog log = run(*job);
    // The clock starts before the job, so it can't show less than the job really waited. The 100
    // ms below five seconds are slack for the timers.
    EXPECT_GE(clock.elapsed(), 4900);
    EXPECT_EQ(log.last(), QLatin1String("PrintMsgB"));
    // An agent is answering at this address, so the empty record shows that the job gave up before
    // it asked anything.
    EXPECT_TRUE(agent->askedOids().isEmpty()) << qPrintable(agent->askedOids().join(','));
}

TEST_F(PrintJob, NoUsableAddressOnThisMachine)
{
    // An empty interface list stands for a machine without a network. The job must say so with its
    // own message and not report the printer as unreachable.
    class NoInterface : public NetworkInterfaceSource {
        QList<NetworkInterfaceRecord> interfaces() const override { return {}; }
    } none;
    auto job = makeJob(writeJobFile(pattern(10)));
    job->setInterfaceSource(&none);
    EXPECT_EQ(run(*job).last(), QLatin1String("MainMsgI"));
}

TEST_F(PrintJob, UnopenableFileIsAnErrorAndSendsNothing)
{
    Receiver printer;
    ASSERT_TRUE(printer.listen(printerIp));
    // The second path is a folder, which exists but can't be opened as a file. Checking for
    // existence would not catch it.
    for (const QString& path : {dir.filePath(QStringLiteral("missing.gcode")), dir.path()}) {
        auto job = makeJob(path);
        const JobLog log = run(*job);
        EXPECT_EQ(log.last(), QLatin1String("PrintMsgE")) << qPrintable(path);
        EXPECT_FALSE(log.ids().contains(QStringLiteral("PrintMsgG")));
        EXPECT_TRUE(log.progress.empty());
    }
    // Checked after both rounds, since the receiver serves both jobs and its count runs on.
    EXPECT_EQ(printer.received, 0);
}

TEST_F(PrintJob, FileCutDuringTheSendIsNeverReportedSent)
{
    // A paused receiver holds the sender back, so the file can be cut while most of it is still
    // unread.
    Receiver printer(Receiver::Paused);
    ASSERT_TRUE(printer.listen(printerIp));
    const QString path = writeJobFile(pattern(64 * chunk));
    auto job = makeJob(path);
    JobLog log;
    watch(*job, log);
    job->start();
    // Progress shows that the sender has opened the file and taken its size. A cut before that
    // would merely make it a smaller file.
    ASSERT_WAIT_TRUE(printer.peer && printer.peer->bytesAvailable() + printer.peer->state() > 0 && !log.progress.empty());
    // The printer has the first chunks; the rest of the file goes away.
    QFile(path).resize(chunk / 2);
    // Takes bytes again so that the sender can go on to the part of the file that no longer
    // exists.
    printer.setMode(Receiver::Count);
    // Only a hang guard.
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.finished; }, 180000));
    QCoreApplication::processEvents();
    EXPECT_EQ(log.last(), QLatin1String("PrintMsgE"));
    // Checked on the whole list, because a success notice followed by an error would be wrong as
    // well.
    EXPECT_FALSE(log.ids().contains(QStringLiteral("PrintMsgG")));
    EXPECT_LT(printer.received, 64 * chunk);
}

// The shared sender alone: a file that shrinks under it, and one that grows.
class GrowingOrShrinking : public ChunkSink {
public:
    GrowingOrShrinking(QFile& file, qint64 newSize) : file(file), newSize(newSize) {}
    // Changes the file's size during the first chunk, after the sender has begun. The new size is
    // then set to -1, so later chunks leave the file alone.
    Result put(const char*, int size) override
    {
        taken += size;
        if (newSize >= 0) {
            // A second file object works on the same path, so the sender's own open file sees the
            // change as if another program had made it.
            QFile(file.fileName()).resize(newSize);
            newSize = -1;
        }
        return Result::Done;
    }
    QFile& file;
    qint64 newSize;
    qint64 taken = 0;
};

// The size handed over at the start is what counts. When the file shrinks to a chunk and 5 bytes,
// the first chunk goes, the second read gives 5 bytes and the next has nothing: a read failure
// with chunk + 5 sent. When it grows to ten chunks, the sender still stops after three.
TEST_F(PrintJob, SenderSendsExactlyTheSizeTakenAtTheStart)
{
    for (const qint64 newSize : {qint64(chunk + 5), qint64(10 * chunk)}) {
        const QString path = writeJobFile(pattern(3 * chunk), QStringLiteral("changing.gcode"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        GrowingOrShrinking sink(file, newSize);
        qint64 sent = 0;
        const auto outcome = ChunkSender::send(file, 3 * chunk, sink, nullptr, {}, &sent);
        if (newSize < 3 * chunk) {
            EXPECT_EQ(outcome, ChunkSender::Outcome::ReadFailed);
            EXPECT_EQ(sent, chunk + 5);
        } else {
            EXPECT_EQ(outcome, ChunkSender::Outcome::Sent);
            EXPECT_EQ(sink.taken, 3 * chunk);
        }
    }
}

// ---- Cancel and the window going away

// A sender facing a printer that reads nothing gives up by itself after thirty
// seconds, with another notice: a job that ends with the stopped notice ended
// on the cancel, however long that took. The wait is only a hang guard.
const unsigned long jobEndGuardMs = 180000;

// Lets the sender block mid-chunk against a printer that does not read.
void waitUntilSenderBlocks(const JobLog& log)
{
    // The largest possible value, so the first look always differs and restarts the clock.
    size_t seen = size_t(-1);
    QElapsedTimer still;
    still.start();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        if (log.progress.size() != seen) {
            seen = log.progress.size();
            still.restart();
        }
        // A sender counts as blocked when it has reported at least one chunk and then nothing new
        // for more than 400 ms. Without the first condition, a job still connecting would look
        // blocked.
        return !log.progress.empty() && still.elapsed() > 400;
    }, 20000)) << "the sender never blocked";
}

// Cancel while the printer has stopped reading: the connection is reset, so
// the bytes still queued never reach it, and what it got ends in a reset, not
// in the clean end of a whole job. The progress showed what it took.
TEST_F(PrintJob, CancelDuringAStallResetsTheConnection)
{
    const qint64 readBeforeStall = 64 * 1024;
    StallingPrinter printer(readBeforeStall);
    ASSERT_TRUE(printer.listen(printerIp));
    const QByteArray bytes = pattern(24 * chunk);
    auto job = makeJob(writeJobFile(bytes));
    JobLog log;
    watch(*job, log);
    job->start();
    ASSERT_TRUE(printer.waitUntilSettled(180000));
    QCoreApplication::processEvents();
    // Turns the last percentage back into bytes. Percentages are rounded down, so this is at most
    // what the job had counted as sent.
    const qint64 shownBytes = log.progress.empty() ? 0 : qint64(log.progress.back()) * bytes.size() / 100;
    EXPECT_LE(shownBytes, printer.read.load() + chunk) << "the bar shows what the printer took, within a chunk";
    // Everything that had reached the printer's side before the cancel: the bytes it read and
    // those waiting in its socket. More than this afterwards would mean that data went on after
    // the cancel.
    const qint64 crossed = printer.read.load() + printer.queued();
    std::printf("read %lld, queued at the printer %lld, progress shows %lld\n", (long long)printer.read.load(),
                (long long)printer.queued(), (long long)shownBytes);

    // The printer never reads again before the job ends: only the cancel can
    // end it before the sender's own thirty seconds.
    job->threadCancel();
    ASSERT_TRUE(job->wait(jobEndGuardMs));
    // The printer reads again after the job has ended, because it has to get through what is
    // waiting before it can see how the connection closed.
    printer.resume();
    EXPECT_EQ(printer.waitForEnd(10000), StallingPrinter::End::Reset);
    EXPECT_LE(printer.data.size(), crossed) << "no byte went after the cancel";
    EXPECT_LE(printer.data.size(), readBeforeStall + chunk);
    // What did arrive must be an unchanged beginning of the file, not just short enough.
    EXPECT_TRUE(printer.data == bytes.left(printer.data.size()));
    // The wait above ran no event loop, so the job's last notice is still in the queue.
    QCoreApplication::processEvents();
    EXPECT_EQ(log.last(), QLatin1String("PrintMsgF"));
}

// How the printer hears the end: a whole job closes cleanly and arrives
// unchanged; a refusal after the connection was made resets it.
struct EndCase {
    const char* status;
    qint64 size;
    const char* outcome;
    // A printer can tell a whole job from a broken one just by this: an orderly end of the stream
    // or a reset.
    StallingPrinter::End end;
};

class PrintJobEnds : public PrintJob, public ::testing::WithParamInterface<EndCase> {};

TEST_P(PrintJobEnds, OnlyAWholeJobEndsCleanly)
{
    // With the largest number as its limit, this printer does not stall.
    StallingPrinter printer(std::numeric_limits<qint64>::max());
    ASSERT_TRUE(printer.listen(printerIp));
    agent->setValue(QLatin1String(oids::printerStatus), QStringLiteral("integer"), QLatin1String(GetParam().status));
    const QByteArray bytes = pattern(GetParam().size);
    auto job = makeJob(writeJobFile(bytes));
    const JobLog log = run(*job);
    EXPECT_EQ(log.last(), QLatin1String(GetParam().outcome));
    EXPECT_EQ(printer.waitForEnd(10000), GetParam().end);
    if (GetParam().end == StallingPrinter::End::Clean)
        EXPECT_TRUE(printer.data == bytes);
    else
        EXPECT_TRUE(printer.data.isEmpty());
}

// The first two jobs, one of them empty, end cleanly. In the third the refusal comes after the
// connection is made, and a clean close would look to the printer like an empty job.
INSTANTIATE_TEST_SUITE_P(Jobs, PrintJobEnds,
                         ::testing::Values(EndCase{"3", 5 * chunk + 7, "PrintMsgG", StallingPrinter::End::Clean},
                                           EndCase{"3", 0, "PrintMsgG", StallingPrinter::End::Clean},
                                           EndCase{"4", chunk, "MainMsgL", StallingPrinter::End::Reset}));

TEST_F(PrintJob, PrinterThatStopsTakingBytesIsLeftSoonAfterCancel)
{
    Receiver printer(Receiver::Paused);
    ASSERT_TRUE(printer.listen(printerIp));
    auto job = makeJob(writeJobFile(pattern(256 * chunk)));
    JobLog log;
    watch(*job, log);
    job->start();
    // The cancel has to meet a sender stuck in a write, which is harder to leave than the gap
    // between two chunks.
    waitUntilSenderBlocks(log);
    job->threadCancel();
    EXPECT_TRUE(job->wait(jobEndGuardMs));
    QCoreApplication::processEvents();
    EXPECT_EQ(log.last(), QLatin1String("PrintMsgF"));
}

TEST_F(PrintJob, WindowGoingAwayJoinsTheJob)
{
    // Mid-send against a stalled printer.
    {
        Receiver printer(Receiver::Paused);
        ASSERT_TRUE(printer.listen(printerIp));
        auto job = makeJob(writeJobFile(pattern(256 * chunk)));
        JobLog log;
        watch(*job, log);
        job->start();
        waitUntilSenderBlocks(log);
        // Unlike a cancel by the user, this is the call for a window that goes away. It must also
        // end a blocked send, with the same stopped notice.
        job->abandon();
        EXPECT_TRUE(job->wait(jobEndGuardMs));
        QCoreApplication::processEvents();
        EXPECT_EQ(log.last(), QLatin1String("PrintMsgF")) << "ended by the window going, not by the sender's give-up";
    }
    // Waiting for a slice the window never makes.
    agent->clearAsked();
    {
        auto job = makeJob(writeJobFile(pattern(10)));
        // Without the layer view the job asks the window for a slice and waits. The watcher counts
        // the request but publishes no result, so the job stays in that wait until it is
        // abandoned.
        job->m_layerViewFlag = false;
        JobLog log;
        watch(*job, log);
        job->start();
        ASSERT_WAIT_TRUE(log.sliceRequests == 1);
        job->abandon();
        EXPECT_TRUE(job->wait(jobEndGuardMs));
        // The slice step comes before the printer is contacted, so a job that ends there leaves
        // the agent unasked.
        EXPECT_TRUE(agent->askedOids().isEmpty());
    }
}

// ---- slice step and filament

struct FilamentCase {
    float needed;
    int remains;
    bool asked;
};

class PrintJobFilament : public PrintJob, public ::testing::WithParamInterface<FilamentCase> {};

TEST_P(PrintJobFilament, AsksOnlyWhenMoreIsNeededThanLeft)
{
    Receiver printer;
    ASSERT_TRUE(printer.listen(printerIp));
    auto job = makeJob(writeJobFile(pattern(100)));
    job->m_filamentNeeded = GetParam().needed;
    job->m_filaRemains = GetParam().remains;
    printControl* raw = job.get();
    // The job waits in its own thread while this runs in the test's thread and publishes the
    // answer, as the window would after its dialog.
    QObject::connect(raw, &printControl::sendDialogExec, raw, [raw] { raw->publishAnswer(false); });
    const JobLog log = run(*job);
    if (GetParam().asked) {
        EXPECT_EQ(log.questions, QStringList{"PrintMsgC"});
        EXPECT_EQ(log.closes, 1);
        // The question comes before the connection: after a No the printer must not even notice
        // that there was a job.
        EXPECT_EQ(printer.connections, 0);
    } else {
        EXPECT_TRUE(log.questions.isEmpty());
        EXPECT_EQ(log.last(), QLatin1String("PrintMsgG"));
    }
}

// Equal amounts are enough, so 10 needed with 10 left does not ask, while 10.01 does. The
// comparison must keep the fraction: cut to a whole number, 10.01 would pass as 10. Nothing needed
// and nothing left does not ask either.
INSTANTIATE_TEST_SUITE_P(Amounts, PrintJobFilament,
                         ::testing::Values(FilamentCase{10.0f, 10, false}, FilamentCase{10.01f, 10, true},
                                           FilamentCase{0.0f, 0, false}));

TEST_F(PrintJob, YesToTheFilamentQuestionSends)
{
    Receiver printer;
    ASSERT_TRUE(printer.listen(printerIp));
    auto job = makeJob(writeJobFile(pattern(100)));
    // More than the 10 left, so the question does come, and the Yes alone lets the job go on.
    job->m_filamentNeeded = 11.0f;
    job->m_filaRemains = 10;
    printControl* raw = job.get();
    QObject::connect(raw, &printControl::sendDialogExec, raw, [raw] { raw->publishAnswer(true); });
    EXPECT_EQ(run(*job).last(), QLatin1String("PrintMsgG"));
    EXPECT_EQ(printer.received, 100);
}

TEST_F(PrintJob, FailedSliceEndsBeforeAnyQuery)
{
    auto job = makeJob(writeJobFile(pattern(100)));
    job->m_layerViewFlag = false;
    printControl* raw = job.get();
    // Reports the slice as failed as soon as it is asked for. The job must take this as its end
    // and not go on with the file of an earlier slice.
    QObject::connect(raw, &printControl::sendSliceSignal, raw, [raw] { raw->publishSlice(false, 0.0f); return true; });
    const JobLog log = run(*job);
    EXPECT_EQ(log.ids(), QStringList{"PrintMsgB"});
    EXPECT_EQ(log.shown.back().type, 3);
    // The window must not switch to the layer view when there is no new slice to show.
    EXPECT_EQ(log.layerViews, 0);
    EXPECT_TRUE(agent->askedOids().isEmpty());
}

TEST_F(PrintJob, SliceForTheJobThenItsFilamentCounts)
{
    Receiver printer;
    ASSERT_TRUE(printer.listen(printerIp));
    auto job = makeJob(writeJobFile(pattern(100)));
    job->m_layerViewFlag = false;
    // With the amount that makeJob sets, 1 needed, 5 left would be enough. The question therefore
    // proves that the job took over the 6 that the slice reported.
    job->m_filaRemains = 5;
    printControl* raw = job.get();
    // The slice says the job needs more than the printer has.
    QObject::connect(raw, &printControl::sendSliceSignal, raw, [raw] { raw->publishSlice(true, 6.0f); return true; });
    QObject::connect(raw, &printControl::sendDialogExec, raw, [raw] { raw->publishAnswer(false); });
    const JobLog log = run(*job);
    EXPECT_EQ(log.sliceRequests, 1);
    EXPECT_EQ(log.layerViews, 1);
    EXPECT_EQ(log.questions, QStringList{"PrintMsgC"});
    EXPECT_EQ(printer.connections, 0);
}

TEST_F(PrintJob, GcodeModeSendsTheLoadedFileWithoutFilamentQuestion)
{
    Receiver printer;
    ASSERT_TRUE(printer.listen(printerIp));
    const QByteArray loaded = pattern(5000);
    // Two files of different size, 10 and 5000 bytes, so that what arrives tells which path the
    // job used.
    auto job = makeJob(writeJobFile(pattern(10), QStringLiteral("slice.gcode")));
    job->m_gcodeModeFlag = true;
    job->m_gcodeFilePath = writeJobFile(loaded, QStringLiteral("loaded.gcode"));
    // Far more needed than left: outside this mode the same values would bring the filament
    // question.
    job->m_filamentNeeded = 1000.0f;
    job->m_filaRemains = 0;
    const JobLog log = run(*job);
    EXPECT_TRUE(log.questions.isEmpty());
    EXPECT_EQ(log.last(), QLatin1String("PrintMsgG"));
    WAIT_EQ(printer.data.size(), loaded.size());
    EXPECT_TRUE(printer.data == loaded);
}

// ---- USB

class PrintJobUsb : public PrintJob {
protected:
    void SetUp() override
    {
        // The network setup runs first because these tests also use its folder and its job
        // builder.
        PrintJob::SetUp();
        state = std::make_shared<ScriptedChannel::State>();
        // Values that let a job through: enough memory and a printer online. Tests replace one of
        // them to get a refusal.
        state->pjl["MEMSTATUS"] = "500";
        state->pjl["PRINTONLINE"] = "Y";
    }
    std::unique_ptr<printControl> usbJob(const QString& path)
    {
        auto job = makeJob(path, QStringLiteral("USB"), QStringLiteral("SN1"));
        // The finder captures its own shared pointer and not the fixture, so the channel's state
        // lives as long as the job can ask for it.
        auto s = state;
        job->setUsbFinder([s](const QString& serial) {
            // Any other serial gives an empty handle, which is how the job learns that the printer
            // is not there. Each channel made here works on the same state, so the test can read
            // the job's bytes after the channel is gone.
            return serial == QLatin1String("SN1") ? PrinterInterface(new ScriptedChannel(s)) : PrinterInterface(nullptr);
        });
        return job;
    }
    std::shared_ptr<ScriptedChannel::State> state;
};

struct UsbCase {
    int failures;
    int takenBeforeFailure;
    bool keepsOpen; // the channel after a failed write
    const char* outcome;
    int failedWrites;
};

class PrintJobUsbWrites : public PrintJobUsb, public ::testing::WithParamInterface<UsbCase> {};

TEST_P(PrintJobUsbWrites, FailedWritesGoOnWhereAnOpenChannelStopped)
{
    const QByteArray bytes = pattern(3 * chunk);
    state->failuresLeft = GetParam().failures;
    state->takenBeforeFailure = GetParam().takenBeforeFailure;
    state->keepsOpen = GetParam().keepsOpen;
    auto job = usbJob(writeJobFile(bytes));
    const JobLog log = run(*job, 60000);
    EXPECT_EQ(log.last(), QLatin1String(GetParam().outcome));
    std::lock_guard<std::mutex> lock(state->mutex);
    EXPECT_EQ(state->failedWrites, GetParam().failedWrites);
    EXPECT_EQ(state->writesWhenClosed, 0) << "a channel that closed itself is not tried again";
    if (log.last() == QLatin1String("PrintMsgG")) {
        EXPECT_TRUE(QByteArray::fromStdString(state->job) == bytes) << "no byte twice, none lost";
        EXPECT_EQ(log.progress, (std::vector<int>{33, 66, 100}));
    } else {
        EXPECT_EQ(log.ids().count(QStringLiteral("PrintMsgE")), 1);
        EXPECT_EQ(log.shown.back().type, 3);
        EXPECT_TRUE(log.progress.empty());
        EXPECT_TRUE(bytes.startsWith(QByteArray::fromStdString(state->job)));
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, PrintJobUsbWrites,
                         ::testing::Values(UsbCase{0, 0, false, "PrintMsgG", 0}, UsbCase{999, 0, true, "PrintMsgG", 999},
                                           UsbCase{1, 100000, true, "PrintMsgG", 1}, UsbCase{1000, 0, true, "PrintMsgE", 1000},
                                           UsbCase{1, 100000, false, "PrintMsgE", 1}, UsbCase{1, 0, false, "PrintMsgE", 1}));

TEST_F(PrintJobUsb, StatusAndMemoryRefuse)
{
    const QByteArray bytes = pattern(2000000);
    // Two whole megabytes against one free, refused as on the network.
    state->pjl["MEMSTATUS"] = "1";
    auto job = usbJob(writeJobFile(bytes));
    EXPECT_EQ(run(*job).last(), QLatin1String("PrintMsgI"));
    // A printer that doesn't know its memory must not be refused for it. The job gets past that
    // check and is then stopped by the offline status, which gives another message.
    state->pjl["MEMSTATUS"] = "NA";
    state->pjl["PRINTONLINE"] = "N";
    auto second = usbJob(writeJobFile(bytes));
    EXPECT_EQ(run(*second).last(), QLatin1String("MainMsgL"));
    // Holds for both jobs, since they share the state.
    EXPECT_TRUE(state->job.empty());
}

TEST_F(PrintJobUsb, ThroughTheUsbTransportBytesArriveUnchanged)
{
    FakeUsbBus bus;
    auto printer = bus.addPrinter("SN9", "P9", "KV520");
    printer->setPjlValue("MEMSTATUS", "500");
    printer->setPjlValue("PRINTONLINE", "Y");
    const QByteArray bytes = pattern(2 * chunk + 77);
    // Built without a finder of its own, so the job looks for the printer on the fake bus through
    // the program's real USB code.
    auto job = makeJob(writeJobFile(bytes), QStringLiteral("USB"), QStringLiteral("SN9"));
    EXPECT_EQ(run(*job).last(), QLatin1String("PrintMsgG"));
    const std::string written = printer->written();
    // Guards the subtraction below, which would wrap around if fewer bytes had been written than
    // the file has.
    ASSERT_GE(written.size(), size_t(bytes.size()));
    // The printer records the inquiries as well, and these come before the file. The job must
    // therefore be the tail of what was written, unchanged.
    EXPECT_TRUE(QByteArray::fromStdString(written.substr(written.size() - size_t(bytes.size()))) == bytes);
}

// A USB printer that leaves its state unanswered is out of reach, never "not
// ready": the job tells it in the print start's own words.
TEST_F(PrintJobUsb, SilentPrinterIsNotFoundAsAtThePrintStart)
{
    QTranslator english;
    ASSERT_TRUE(english.load(testsupport::binDir() + QStringLiteral("/languages/morvap_en.qm")));
    QCoreApplication::installTranslator(&english);
    const QString notFound = QCoreApplication::translate("morvaP", "MainMsgS");
    FakeUsbBus bus;
    bus.setWaitsTimeOutAtOnce(true); // the unanswered inquiry: the test turns the clock
    auto printer = bus.addPrinter("SN9", "P9", "KV520");
    printer->setPjlValue("MEMSTATUS", "500");
    const QByteArray bytes = pattern(1000);
    auto job = makeJob(writeJobFile(bytes), QStringLiteral("USB"), QStringLiteral("SN9"));
    const JobLog log = run(*job);
    QCoreApplication::removeTranslator(&english);
    // If the translation were missing, the key would come back and could match an untranslated
    // notice, so the test first makes sure that there is a text.
    EXPECT_NE(notFound, QLatin1String("MainMsgS"));
    EXPECT_EQ(log.last(), notFound) << qPrintable(log.last());
    EXPECT_EQ(log.shown.back().type, 2);
    // Also fixes the order: find the printer by its serial, check the memory, then ask for the
    // state. The last question is the one left without a value.
    EXPECT_EQ(printer->inquiries(), (std::vector<std::string>{"SERIAL", "MEMSTATUS", "PRINTONLINE"}));
    // The job's first 64 bytes are searched for because the inquiries alone already make the
    // record non-empty.
    EXPECT_EQ(printer->written().find(bytes.left(64).toStdString()), std::string::npos) << "nothing of the job went";
}

TEST_F(PrintJobUsb, UnpluggedPrinterIsNotFound)
{
    FakeUsbBus bus;
    auto printer = bus.addPrinter("SN9", "P9", "KV520");
    // The printer is gone before the job starts, so the search for its serial finds nothing. This
    // has its own message, apart from a printer that is found but stays silent.
    bus.unplug(printer);
    auto job = makeJob(writeJobFile(pattern(10)), QStringLiteral("USB"), QStringLiteral("SN9"));
    EXPECT_EQ(run(*job).last(), QLatin1String("PrintMsgH"));
}

// ---- what the user sees

TEST_F(PrintJob, ProgressDialogPictures)
{
    // The pictures show the English texts the user reads.
    QTranslator english;
    ASSERT_TRUE(english.load(testsupport::binDir() + QStringLiteral("/languages/morvap_en.qm")));
    QCoreApplication::installTranslator(&english);
    const QString sent = QCoreApplication::translate("printControl", "PrintMsgG");
    EXPECT_NE(sent, QStringLiteral("PrintMsgG"));
    Receiver printer(Receiver::Count);
    ASSERT_TRUE(printer.listen(printerIp));
    auto job = makeJob(writeJobFile(pattern(3 * chunk)));
    auto* dialog = new commonDialog(nullptr);
    // Closing the dialog deletes it, so it must not be touched after the close at the end.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog's own slots are connected before the checks below. Slots run in the order they
    // were connected, so the checks see a dialog that already shows the new state.
    QObject::connect(job.get(), &printControl::sendDialogContents, dialog, &commonDialog::setDialogContents);
    QObject::connect(job.get(), &printControl::sendProgressValue, dialog, &commonDialog::setProgressValue);
    // Preparing: the spinner and Cancel, which stops the job while it waits on the printer.
    bool preparingShown = false;
    QObject::connect(job.get(), &printControl::sendDialogContents, dialog, [&](QString, int type, bool, bool, bool, bool, bool) {
        // Type 0 is the preparing notice. It comes more than once, and one picture is enough.
        if (type != 0 || preparingShown)
            return;
        preparingShown = true;
        EXPECT_TRUE(dialog->ui.buttonCancel->isVisible());
        EXPECT_FALSE(dialog->ui.buttonOK->isVisible());
        EXPECT_TRUE(dialog->indicator.isAnimated());
        testsupport::saveShot(dialog, "preparing", "printjob");
    });
    bool at66 = false;
    QObject::connect(job.get(), &printControl::sendProgressValue, dialog, [&](int v) {
        // The second of three equal chunks, two thirds rounded down. The flag is checked after the
        // run, since a value that did not come would otherwise skip these checks without notice.
        if (v == 66) {
            at66 = true;
            EXPECT_EQ(dialog->ui.progressBar->value(), 66);
            testsupport::saveShot(dialog, "progress66", "printjob");
        }
    });
    const JobLog log = run(*job);
    EXPECT_TRUE(preparingShown);
    EXPECT_TRUE(at66);
    EXPECT_EQ(log.last(), sent);
    // The log and the dialog hear the same signal, so the text shown must be the text that the job
    // sent last.
    EXPECT_EQ(dialog->ui.Message->text(), sent);
    EXPECT_TRUE(dialog->ui.buttonOK->isVisible());
    testsupport::saveShot(dialog, "sent", "printjob");
    dialog->close();
    QCoreApplication::removeTranslator(&english);
}

} // namespace
