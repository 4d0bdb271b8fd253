// The slicing job on its worker thread against the same job run in series:
// the same file, the layers handed over in order on the caller's thread, the
// picture taken when it is ready, and Cancel ending the run in time.
#include "job/SlicingWorker.h"
#include "job/ThumbnailGate.h"

#include "common/TestSupport.h"
#include "profiles/PathFinder.h"
#include "slicer/ShippedPlate.h"
#include "PlateJob.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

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

TEST(SlicingWorker, WritesTheSerialFileWithThePictureDrawnMeanwhile)
{
    // A small picture, the way the window leaves it in the data folder.
    const QByteArray png = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(thumbnail()).path()));
    testsupport::writeFile(thumbnail(), png.toStdString());
    CubeJob serial;
    ASSERT_TRUE(serial.plate.loaded);
    ASSERT_EQ(runSlicing(serial.job), SlicingResult::Done);
    const std::string expected = testsupport::readFile(serial.job.finalPath);
    ASSERT_NE(expected.find(";IMAGE[1/"), std::string::npos);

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

// Cancel while the job waits for a picture that never comes, and while it slices.
TEST(SlicingWorker, CancelEndsTheRunWithinADeadline)
{
    for (const int cancelAfterMs : {0, 20, 200}) {
        CubeJob cube;
        ASSERT_TRUE(cube.plate.loaded);
        ThumbnailGate never;
        cube.readyForWorker(never, thumbnail());
        fixtures::HeadlessWindow window;
        QElapsedTimer sinceCancel;
        bool reported = false;
        const SlicingResult result = runOnWorker(cube, window, 10000, [&](SlicingWorker& worker) {
            QTimer::singleShot(cancelAfterMs, [&] {
                sinceCancel.start();
                worker.cancel();
            });
        }, &reported);
        ASSERT_TRUE(reported) << cancelAfterMs;
        EXPECT_LT(sinceCancel.elapsed(), 2000) << cancelAfterMs;
        EXPECT_NE(result, SlicingResult::Done) << cancelAfterMs;
        EXPECT_FALSE(QFile::exists(cube.job.finalPath)) << cancelAfterMs;
        EXPECT_FALSE(QFile::exists(cube.job.bodyPath)) << cancelAfterMs;
    }
}

} // namespace
