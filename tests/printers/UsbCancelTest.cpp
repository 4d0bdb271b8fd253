// A USB print job whose printer stops taking bytes in the middle of a chunk:
// a cancel ends it as cancelled well within the write time-out; a time-out,
// a halted endpoint, a transfer error or an unplug ends it with one message
// and nothing written after. An unplug ends its inquiries too.
#include "harness/printers/FakeUsb.h"
#include "harness/printers/PrintJobSupport.h"
#include "printers/ChunkSender.h"
#include "printers/PJLControl.h"
#include "printers/printControl.h"
#include "printers/usb/USBConnection.h"
#include "printers/usb/USBDevicesFinder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <thread>

using namespace printerfixtures;
using namespace printjobtest;

namespace {

const int chunk = ChunkSender::chunkSize;
// Longer than the transport's own limit (15 s), so that a stalled write ends
// only on the stop: the waits below are deadlines for a hang, not bounds.
const int writeTimeoutMs = 600000;
const int boundMs = 180000;

// Runs the queued signals of the job until `done` holds or `ms` pass.
template <class Done>
bool waitFor(Done done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

struct JobLog {
    QStringList shown;
    std::vector<int> progress;
    bool finished = false;
};

// The printer SN7, online with room; silent on `unanswered`.
std::shared_ptr<FakeUsbPrinter> addPrinter(FakeUsbBus& bus, const std::string& unanswered = std::string())
{
    auto printer = bus.addPrinter("SN7", "P7", "KV520");
    if (unanswered != "MEMSTATUS")
        printer->setPjlValue("MEMSTATUS", "500");
    if (unanswered != "PRINTONLINE")
        printer->setPjlValue("PRINTONLINE", "Y");
    return printer;
}

// The three inquiries and the first chunk go; the second chunk stalls part-way.
const long long allowance = 1000 + chunk + 5000;

// A job from the layer view sending `bytes` to the USB printer SN7, its log
// filled as the window would see it. Started; null when the file could not be written.
std::unique_ptr<printControl> startJob(const QTemporaryDir& dir, const QByteArray& bytes, JobLog& log,
                                       std::function<PrinterInterface(const QString&)> finder = {})
{
    const QString path = dir.filePath(QStringLiteral("job.gcode"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return nullptr;
    f.close();
    std::unique_ptr<printControl> job(new printControl);
    job->m_connectionType = QStringLiteral("USB");
    job->m_printerAddress = QStringLiteral("SN7");
    job->m_filePath = path;
    job->m_layerViewFlag = true;
    job->m_filaRemains = 100;
    job->m_filamentNeeded = 1.0f;
    if (finder)
        job->setUsbFinder(std::move(finder));
    QObject::connect(job.get(), &printControl::sendDialogContents, job.get(),
                     [&log](QString m, int, bool, bool, bool, bool, bool) { log.shown << m; });
    QObject::connect(job.get(), &printControl::sendProgressValue, job.get(), [&log](int v) { log.progress.push_back(v); });
    QObject::connect(job.get(), &QThread::finished, job.get(), [&log] { log.finished = true; });
    job->start();
    return job;
}

// Joins a job that should end now. One that does not is left running
// (joining it would hang the test), and the test fails here, not at ctest's limit.
bool joined(std::unique_ptr<printControl>& job)
{
    if (job->wait(boundMs))
        return true;
    job.release();
    return false;
}

// A job of four chunks whose printer stalls part-way through the second.
class StalledUsbJob {
protected:
    StalledUsbJob() { printer->setWriteAllowance(allowance); }

    // Starts the job and waits until the printer holds the second chunk's write.
    bool startAndStall(std::function<PrinterInterface(const QString&)> finder = {})
    {
        if (!dir.isValid())
            return false;
        job = startJob(dir, bytes, log, std::move(finder));
        return job && waitFor([&] { return printer->writtenBytes() == allowance && printer->waitingTransfers() == 1; },
                              boundMs)
            && waitFor([&] { return log.progress.size() == 1; }, boundMs);
    }

    // What the printer took from the file's start on, none when it never
    // got that start.
    std::optional<QByteArray> jobPartWritten() const
    {
        const std::string written = printer->written();
        const size_t start = written.find(bytes.left(64).toStdString());
        if (start == std::string::npos)
            return std::nullopt;
        return QByteArray::fromStdString(written.substr(start));
    }

    UsbTimeoutScope limits{writeTimeoutMs, 6000, 3000};
    FakeUsbBus bus;
    std::shared_ptr<FakeUsbPrinter> printer = addPrinter(bus);
    QTemporaryDir dir;
    const QByteArray bytes = pattern(4 * chunk);
    JobLog log;
    std::unique_ptr<printControl> job;
};

enum class Stop { Cancel, WindowGone };

class UsbJobCancel : public StalledUsbJob, public ::testing::TestWithParam<Stop> {};

TEST_P(UsbJobCancel, StalledChunkEndsTheJobWellWithinTheWriteTimeOut)
{
    ASSERT_TRUE(startAndStall());
    QElapsedTimer clock;
    clock.start();
    if (GetParam() == Stop::Cancel)
        job->threadCancel();
    else
        job->abandon();
    const bool ended = job->wait(boundMs);
    const qint64 took = clock.elapsed();
    if (!ended) {
        // The stop did not cut the write: the printer takes the rest, so the
        // job ends and the test fails here, not at ctest's limit.
        printer->setWriteAllowance(-1);
        if (!joined(job))
            FAIL() << "the job hangs even with the printer taking bytes again";
        FAIL() << "the stop did not cut the stalled write";
    }
    std::printf("USB cancel ended the job after %lld ms (write time-out %d ms)\n", (long long)took, writeTimeoutMs);
    ASSERT_TRUE(waitFor([&] { return log.finished; }, boundMs));
    EXPECT_EQ(log.shown.last(), QLatin1String("PrintMsgF")) << "reported as cancelled, not as a failed chunk";
    EXPECT_EQ(log.progress, std::vector<int>{25});
    // What went out is the file's start in order, each byte once.
    const std::optional<QByteArray> written = jobPartWritten();
    ASSERT_TRUE(written);
    const QByteArray& jobPart = *written;
    EXPECT_GT(jobPart.size(), chunk);
    EXPECT_TRUE(jobPart == bytes.left(jobPart.size()));
}

INSTANTIATE_TEST_SUITE_P(Ways, UsbJobCancel, ::testing::Values(Stop::Cancel, Stop::WindowGone),
                         [](const ::testing::TestParamInfo<Stop>& info) {
                             return std::string(info.param == Stop::Cancel ? "Cancel" : "WindowGone");
                         });

// The job's channel, counted on its way to the real one.
class CountedWrites : public Communication {
public:
    CountedWrites(PrinterInterface channel, std::shared_ptr<std::atomic<int>> writes)
        : channel(channel), writes(std::move(writes))
    {
    }
    bool WriteDataToPrinter(const char* data, int size, int* moved, const std::atomic<bool>* cancel) override
    {
        ++*writes;
        return channel->WriteDataToPrinter(data, size, moved, cancel);
    }
    int ReadDataFromPrinter(char* buffer, int size, const std::atomic<bool>* cancel) override
    {
        return channel->ReadDataFromPrinter(buffer, size, cancel);
    }
    bool ResetAllPipe() override { return channel->ResetAllPipe(); }
    bool isOpen() const override { return channel->isOpen(); }

private:
    PrinterInterface channel;
    std::shared_ptr<std::atomic<int>> writes;
};

// The messages after the file began to go.
QStringList afterSending(const JobLog& log)
{
    const int at = log.shown.lastIndexOf(QStringLiteral("PrintMsgD"));
    return at < 0 ? QStringList{} : log.shown.mid(at + 1);
}

// How the printer's side ends the stalled chunk's write, as the stack reports it.
class UsbJobFailure : public StalledUsbJob, public ::testing::TestWithParam<usb::TransferStatus> {};

// The channel closed itself on the failure: trying it again only fails again.
TEST_P(UsbJobFailure, EndsWithOneMessageAndNoWriteAfter)
{
    auto writes = std::make_shared<std::atomic<int>>(0);
    ASSERT_TRUE(startAndStall([writes](const QString& serial) {
        PrinterInterface channel = PJLControl().getSelectPrinter(serial);
        return PrinterInterface(channel.Get() ? new CountedWrites(channel, writes) : nullptr);
    }));
    const int channelWrites = writes->load();
    const int deviceWrites = printer->writeCalls();
    printer->endWaits(GetParam());
    ASSERT_TRUE(joined(job)) << "the job hangs after the failed write";
    ASSERT_TRUE(waitFor([&] { return log.finished; }, boundMs));
    EXPECT_EQ(afterSending(log), QStringList{"PrintMsgE"});
    EXPECT_EQ(writes->load(), channelWrites) << "the job wrote again after the failure";
    EXPECT_EQ(printer->writeCalls(), deviceWrites);
    EXPECT_EQ(printer->writtenBytes(), allowance);
    EXPECT_EQ(log.progress, std::vector<int>{25});
    const std::optional<QByteArray> jobPart = jobPartWritten();
    ASSERT_TRUE(jobPart);
    EXPECT_TRUE(*jobPart == bytes.left(jobPart->size())) << "the file's start, each byte once";
    EXPECT_EQ(printer->claimedInterfaces(), 0);
    EXPECT_EQ(printer->closes(), printer->opens());
}

INSTANTIATE_TEST_SUITE_P(Ends, UsbJobFailure,
                         ::testing::Values(usb::TransferStatus::TimedOut, usb::TransferStatus::NoDevice,
                                           usb::TransferStatus::Stalled, usb::TransferStatus::Failed),
                         [](const ::testing::TestParamInfo<usb::TransferStatus>& info) { return statusWord(info.param); });

// Unplugged while the job asks the printer's free memory: the answer that
// never came counts as room, the state the printer cannot give any more tells
// it out of reach, once, and nothing of the file goes.
TEST(UsbJobInquiry, UnpluggedWhileAskedEndsWithOneMessage)
{
    UsbTimeoutScope limits(writeTimeoutMs, writeTimeoutMs, 3000); // only the unplug ends the read
    FakeUsbBus bus;
    auto printer = addPrinter(bus, "MEMSTATUS");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray bytes = pattern(1000);
    JobLog log;
    std::unique_ptr<printControl> job = startJob(dir, bytes, log);
    ASSERT_TRUE(job);
    ASSERT_TRUE(waitFor([&] { return printer->inquiries().size() == 2 && printer->waitingTransfers() == 1; }, boundMs));
    bus.unplug(printer);
    ASSERT_TRUE(joined(job)) << "the job hangs after the unplug";
    ASSERT_TRUE(waitFor([&] { return log.finished; }, boundMs));
    log.shown.removeAll(QStringLiteral("PrintMsgA"));
    EXPECT_EQ(log.shown, QStringList{"MainMsgS"});
    EXPECT_EQ(printer->inquiries(), (std::vector<std::string>{"SERIAL", "MEMSTATUS"}));
    EXPECT_EQ(printer->written().find(bytes.left(64).toStdString()), std::string::npos);
}

// The sink alone: the write under way has the grace to finish after a stop.
struct GraceCase {
    const char* name;
    int graceMs;
    bool printerResumes; // takes bytes again a little after the stop
    ChunkSink::Result result;
};

class UsbSinkStop : public ::testing::TestWithParam<GraceCase> {};

TEST_P(UsbSinkStop, WriteUnderWayFinishesWithinTheGraceOrIsCut)
{
    UsbTimeoutScope limits(writeTimeoutMs, 6000, 3000);
    FakeUsbBus bus;
    auto printer = bus.addPrinter();
    printer->setWriteAllowance(3000);
    PrinterInterface channel = USBDevicesFinder::GetAllDeviceConnected(0x5E2D, 0x7E14).at(0);
    std::atomic<bool> stop{false};
    UsbChunkSink sink(channel, &stop, UsbChunkSink::defaultMaxAttempts, GetParam().graceMs);
    const QByteArray bytes = pattern(chunk);
    ChunkSink::Result result = ChunkSink::Result::Failed;
    std::atomic<bool> returned{false};
    std::thread sender([&] {
        result = sink.put(bytes.constData(), bytes.size());
        returned = true;
    });
    ASSERT_TRUE(waitFor([&] { return printer->writtenBytes() == 3000; }, boundMs));
    QElapsedTimer clock;
    clock.start();
    const long long looked = printer->waitLooks();
    stop = true;
    if (GetParam().printerResumes) {
        // The write has looked at its cancel twice since the stop: a write
        // cut at once by the stop has ended by now.
        EXPECT_TRUE(waitFor([&] { return printer->waitLooks() >= looked + 2 || returned; }, boundMs));
        printer->setWriteAllowance(-1);
    }
    const bool inTime = waitFor([&] { return returned.load(); }, boundMs);
    const qint64 took = clock.elapsed();
    // A write the stop did not cut ends once the printer takes bytes again:
    // the test fails here, not at ctest's limit.
    if (!inTime)
        printer->setWriteAllowance(-1);
    sender.join();
    EXPECT_TRUE(inTime) << took << " ms";
    EXPECT_EQ(result, GetParam().result);
    EXPECT_EQ(printer->writeCalls(), 1) << "a stopped chunk is not written again";
    const std::string written = printer->written();
    if (GetParam().result == ChunkSink::Result::Done) {
        EXPECT_TRUE(QByteArray::fromStdString(written) == bytes);
    } else {
        EXPECT_EQ(written.size(), 3000u);
        EXPECT_EQ(printer->claimedInterfaces(), 0) << "a cut write leaves the channel closed";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, UsbSinkStop,
                         ::testing::Values(GraceCase{"resumes", 60000, true, ChunkSink::Result::Done},
                                           GraceCase{"stalled", 200, false, ChunkSink::Result::Abandoned},
                                           GraceCase{"stalledNoGrace", 0, false, ChunkSink::Result::Abandoned}),
                         [](const ::testing::TestParamInfo<GraceCase>& info) { return std::string(info.param.name); });

} // namespace
