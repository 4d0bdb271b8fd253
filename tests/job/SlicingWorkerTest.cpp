// The slicing job on its worker thread against the same job run in series:
// the same file, the layers handed over in order on the caller's thread, the
// picture taken when it is ready, and Cancel ending the run in time.
#include "job/SlicingWorker.h"
#include "job/ThumbnailGate.h"

#include "common/TestSupport.h"
#include "profiles/PathFinder.h"
#include "harness/slicer/ShippedPlate.h"
#include "PlateJob.h"

#include <QDir>
#include <QFileInfo>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <stdexcept>

namespace {

QString thumbnail() { return PathFinder::FilePathInApplictionDataLocationDirectory("Thumbnail.png"); }

// A cube on the KV520, sliced without raft or support.
struct CubeJob {
    QTemporaryDir dir;
    fixtures::ShippedPlate plate{"KV520"};
    SlicingJob job;

    CubeJob()
    {
        plate.add(fixtures::box(0, 0, 0, 20000, 20000, 12000));
        plate.profile.platform_adhesion.value = 0;
        plate.profile.support.value = 0;
        platejob::aimAt(job, plate, dir, "/models/cube.stl");
    }
    // As the window readies a job for its worker: converted, waiting for `gate`.
    void readyForWorker(ThumbnailGate& gate, const QString& picture)
    {
        job.thumbnail = &gate;
        job.thumbnailPath = picture;
        convertSlicingSettings(job);
    }
};

// Runs the worker with the caller's event loop until it reports, at most `deadlineMs`;
// `meanwhile` runs on the caller's thread once the worker has started.
SlicingResult runOnWorker(CubeJob& cube, ProcessorWindow& window, int deadlineMs,
                          const std::function<void(SlicingWorker&)>& meanwhile, bool* reported)
{
    SlicingWorker worker(cube.job, window);
    QEventLoop wait;
    SlicingResult result = SlicingResult::Failed;
    *reported = false;
    QObject::connect(&worker, &SlicingWorker::finished, &wait, [&](SlicingResult done, const QString&) {
        result = done;
        *reported = true;
        wait.quit();
    });
    QTimer::singleShot(deadlineMs, &wait, &QEventLoop::quit);
    worker.start();
    meanwhile(worker);
    if (!*reported)
        wait.exec();
    if (!*reported)
        worker.cancel();
    return result;
}

// A small picture, the way the window leaves it in the data folder.
const QByteArray& smallPng()
{
    static const QByteArray png = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
    return png;
}

// The cube's file sliced in series with the small picture in its header.
std::string serialFileWithPicture()
{
    if (!QDir().mkpath(QFileInfo(thumbnail()).path()))
        return std::string();
    testsupport::writeFile(thumbnail(), smallPng().toStdString());
    CubeJob serial;
    if (!serial.plate.loaded || runSlicing(serial.job) != SlicingResult::Done)
        return std::string();
    return testsupport::readFile(serial.job.finalPath);
}

TEST(SlicingWorker, WritesTheSerialFileWithThePictureDrawnMeanwhile)
{
    const QByteArray& png = smallPng();
    CubeJob serial;
    ASSERT_TRUE(serial.plate.loaded);
    const std::string expected = serialFileWithPicture();
    ASSERT_NE(expected.find(";IMAGE[1/"), std::string::npos);
    ASSERT_EQ(runSlicing(serial.job), SlicingResult::Done);

    // The picture is missing when the job starts and written while it runs.
    QFile::remove(thumbnail());
    CubeJob threaded;
    ASSERT_TRUE(threaded.plate.loaded);
    ThumbnailGate gate;
    threaded.readyForWorker(gate, thumbnail());
    const Qt::HANDLE caller = QThread::currentThreadId();
    struct Recorder : fixtures::HeadlessWindow {
        Qt::HANDLE caller = nullptr;
        int elsewhere = 0;
        void updateLayerPaths(engine::GCodeExport& gcode) override
        {
            elsewhere += QThread::currentThreadId() == caller ? 0 : 1;
            HeadlessWindow::updateLayerPaths(gcode);
        }
    } window;
    window.caller = caller;
    bool reported = false;
    const SlicingResult result = runOnWorker(threaded, window, 60000, [&](SlicingWorker&) {
        QThread::msleep(50);
        testsupport::writeFile(thumbnail(), png.toStdString());
        gate.ready();
    }, &reported);
    ASSERT_TRUE(reported);
    ASSERT_EQ(result, SlicingResult::Done);
    EXPECT_TRUE(testsupport::readFile(threaded.job.finalPath) == expected) << "the worker's file differs";
    EXPECT_EQ(window.elsewhere, 0) << "layers reached the view off its thread";
    EXPECT_EQ(window.layerCount, serial.plate.window.layerCount);
    ASSERT_EQ(window.layers.size(), serial.plate.window.layers.size());
    for (size_t i = 0; i < window.layers.size(); ++i)
        ASSERT_EQ(window.layers[i].size(), serial.plate.window.layers[i].size()) << "layer " << i;
    EXPECT_EQ(threaded.plate.config.imageText, serial.plate.config.imageText);
}

// A picture put off by its drawer (a big plate waits for the progress dialog)
// is asked for once the job needs it, from the job's thread, and drawn on the
// caller's: the file is the serial one all the same.
TEST(SlicingWorker, APicturePutOffIsDrawnWhenTheJobAsks)
{
    const std::string expected = serialFileWithPicture();
    ASSERT_NE(expected.find(";IMAGE[1/"), std::string::npos);
    QFile::remove(thumbnail());
    CubeJob threaded;
    ASSERT_TRUE(threaded.plate.loaded);
    ThumbnailGate gate;
    threaded.readyForWorker(gate, thumbnail());
    const Qt::HANDLE caller = QThread::currentThreadId();
    std::atomic<int> asked {0};
    std::atomic<bool> askedElsewhere {false};
    QObject drawer;
    gate.setWanted([&] {
        ++asked;
        askedElsewhere = QThread::currentThreadId() != caller;
        QMetaObject::invokeMethod(&drawer, [&] {
            testsupport::writeFile(thumbnail(), smallPng().toStdString());
            gate.ready();
        }, Qt::QueuedConnection);
    });
    fixtures::HeadlessWindow window;
    bool reported = false;
    const SlicingResult result = runOnWorker(threaded, window, 60000, [](SlicingWorker&) {}, &reported);
    ASSERT_TRUE(reported);
    ASSERT_EQ(result, SlicingResult::Done);
    EXPECT_EQ(asked.load(), 1);
    EXPECT_TRUE(askedElsewhere.load()) << "asked on the caller's thread, which would wait for itself";
    EXPECT_TRUE(testsupport::readFile(threaded.job.finalPath) == expected) << "the file differs from the serial one";
}

// The caller's own steps run on the worker before the stages; a Cancel
// pressed while they run ends the job there, as a stop in the first stage
// does: no stage begun, no layer handed over, no file left, every model to be
// made afresh, and the next run gives the serial file.
TEST(SlicingWorker, CancelBeforeTheStagesEndsCleanly)
{
    CubeJob serial;
    ASSERT_TRUE(serial.plate.loaded);
    ASSERT_EQ(runSlicing(serial.job), SlicingResult::Done);
    const std::string expected = testsupport::readFile(serial.job.finalPath);

    CubeJob cube;
    ASSERT_TRUE(cube.plate.loaded);
    convertSlicingSettings(cube.job);
    std::mutex lock;
    std::condition_variable changed;
    bool preparing = false, released = false;
    Qt::HANDLE preparedOn = nullptr;
    cube.job.prepare = [&](const std::function<bool()>&) {
        std::unique_lock<std::mutex> held(lock);
        preparedOn = QThread::currentThreadId();
        preparing = true;
        changed.notify_all();
        changed.wait_for(held, std::chrono::seconds(30), [&] { return released; });
    };
    int stages = 0;
    fixtures::HeadlessWindow window;
    bool reported = false;
    const SlicingResult result = runOnWorker(cube, window, 30000, [&](SlicingWorker& worker) {
        QObject::connect(&worker, &SlicingWorker::stageBegun, [&stages] { ++stages; });
        std::unique_lock<std::mutex> held(lock);
        changed.wait_for(held, std::chrono::seconds(30), [&] { return preparing; });
        worker.cancel();
        released = true;
        changed.notify_all();
    }, &reported);
    ASSERT_TRUE(reported);
    EXPECT_NE(preparedOn, QThread::currentThreadId()) << "the caller's steps ran on the caller's thread";
    EXPECT_EQ(result, SlicingResult::Stopped);
    EXPECT_EQ(stages, 0) << "a stage began after the cancel";
    EXPECT_EQ(window.layerCount, 0u);
    EXPECT_FALSE(QFile::exists(cube.job.finalPath));
    EXPECT_FALSE(QFile::exists(cube.job.bodyPath));
    for (const zoltVolume& model : cube.plate.plate.volumes)
        EXPECT_TRUE(model.modified) << "a model kept work the cancelled run never did";

    cube.job.prepare = nullptr;
    ASSERT_EQ(runSlicing(cube.job), SlicingResult::Done);
    EXPECT_TRUE(testsupport::readFile(cube.job.finalPath) == expected) << "the run after the cancel differs";
}

// A job that throws on the slicing thread sends no finished(): its end is
// still seen, with what it threw as the result, and the processor has its
// own window back.
TEST(SlicingWorker, AJobThatThrowsEndsWithItsFailure)
{
    struct Case {
        std::function<void()> raise;
        SlicingResult result;
        QString error;
    };
    const Case cases[] = {
        {[] { throw std::runtime_error("the plate went away"); }, SlicingResult::Failed, "the plate went away"},
        {[] { throw 7; }, SlicingResult::Failed, "the slicing thread failed"},
    };
    for (const Case& c : cases) {
        CubeJob cube;
        ASSERT_TRUE(cube.plate.loaded);
        convertSlicingSettings(cube.job);
        cube.job.prepare = [&c](const std::function<bool()>&) { c.raise(); };
        fixtures::HeadlessWindow window;
        ProcessorWindow* const own = cube.job.processor->window;
        SlicingWorker worker(cube.job, window);
        bool reported = false;
        QObject::connect(&worker, &SlicingWorker::finished, [&reported] { reported = true; });
        worker.start();
        EXPECT_TRUE(QTest::qWaitFor([&worker] { return worker.ended(); }, 60000)) << "the job never ended";
        QString error;
        EXPECT_EQ(worker.result(&error), c.result);
        EXPECT_EQ(error, c.error);
        QCoreApplication::processEvents();
        EXPECT_FALSE(reported);
        EXPECT_FALSE(worker.running());
        EXPECT_EQ(cube.job.processor->window, own) << "the processor kept the worker's window";
    }
}

// Cancel while the job waits for a picture that never comes, and while it slices.
TEST(SlicingWorker, CancelEndsTheRunWithinADeadline)
{
    for (const int cancelAfterMs : {0, 20, 200}) {
        CubeJob cube;
        ASSERT_TRUE(cube.plate.loaded);
        ThumbnailGate never;
        cube.readyForWorker(never, thumbnail());
        fixtures::HeadlessWindow window;
        bool reported = false;
        // The picture's own deadline is thirty seconds: a run that reports
        // well within it was ended by the cancel, however busy the machine.
        const SlicingResult result = runOnWorker(cube, window, 20000, [&](SlicingWorker& worker) {
            QTimer::singleShot(cancelAfterMs, [&] { worker.cancel(); });
        }, &reported);
        ASSERT_TRUE(reported) << cancelAfterMs;
        EXPECT_NE(result, SlicingResult::Done) << cancelAfterMs;
        EXPECT_FALSE(QFile::exists(cube.job.finalPath)) << cancelAfterMs;
        EXPECT_FALSE(QFile::exists(cube.job.bodyPath)) << cancelAfterMs;
    }
}

} // namespace
