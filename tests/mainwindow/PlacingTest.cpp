// Placing loaded models in the real window: where a run of models lands
// (pinned, so a faster placing puts every model where it always stood), and
// that the window answers, shows progress and takes Cancel while it places.
#include "LoadingFixtures.h"
#include "WindowFixture.h"
#include "harness/common/FormPart.h"
#include "common/Shots.h"
#include "common/TestSupport.h"
#include "common/WindowInput.h"
#include "viewer/VboVolume.h"
#include "viewer/Viewer.h"

#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <vector>

using namespace windowtest;
using namespace loadingfixture;

namespace {

// The placing dialog: the one that shows while the plate already holds more
// models than before the load.
QProgressDialog* shownProgress(QWidget& window)
{
    for (QProgressDialog* d : window.findChildren<QProgressDialog*>())
        if (d->isVisible())
            return d;
    return nullptr;
}

class Placing : public ShownModelTest {
protected:
    bool load(const QString& path) { return loadQuietly(path); }
    // Loads `path`; once the placing dialog shows over more than a hundred
    // placed models, `pressed` is set and `press` is given the dialog, once.
    template <class Press>
    bool loadPressing(const QString& path, bool& pressed, Press press)
    {
        QTimer poll;
        poll.setInterval(0);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QProgressDialog* progress = shownProgress(*window);
            if (pressed || !progress || count() < 101)
                return;
            pressed = true;
            press(progress);
        });
        poll.start();
        const bool loaded = load(path);
        poll.stop();
        return loaded;
    }
    Viewer* viewer() const { return part<Viewer>(*window, "viewer"); }
    int count() const { return int(window->plate().volumes.size()); }
    std::vector<qglviewer::Vec> positions() const
    {
        std::vector<qglviewer::Vec> out;
        for (int i = 0; i < count(); ++i)
            out.push_back(viewer()->getVolume(i)->getFrame().position());
        return out;
    }
};

// Boxes of many sizes and heights, some lying off the origin as drawn.
std::vector<Box> twentyBoxes()
{
    std::vector<Box> boxes;
    for (int i = 0; i < 20; ++i) {
        const double w = 6 + (i * 7) % 23, d = 5 + (i * 11) % 19, h = 3 + (i * 5) % 13;
        const double x = (i % 4) * 13.5, y = (i % 3) * 21.25;
        boxes.push_back({{x, y, 0.5 * (i % 2)}, {x + w, y + d, 0.5 * (i % 2) + h}});
    }
    return boxes;
}

struct Pinned {
    double x, y, z;
};

void expectPositions(const std::vector<qglviewer::Vec>& got, const std::vector<Pinned>& pinned)
{
    bool same = got.size() == pinned.size();
    EXPECT_EQ(got.size(), pinned.size());
    for (size_t i = 0; i < std::min(got.size(), pinned.size()); ++i) {
        EXPECT_NEAR(got[i].x, pinned[i].x, 1e-4) << "model " << i;
        EXPECT_NEAR(got[i].y, pinned[i].y, 1e-4) << "model " << i;
        EXPECT_NEAR(got[i].z, pinned[i].z, 1e-4) << "model " << i;
        same = same && std::abs(got[i].x - pinned[i].x) <= 1e-4 && std::abs(got[i].y - pinned[i].y) <= 1e-4
            && std::abs(got[i].z - pinned[i].z) <= 1e-4;
    }
    if (!same) {
        std::fprintf(stderr, "placed at:\n");
        for (const qglviewer::Vec& p : got)
            std::fprintf(stderr, "        {%.6f, %.6f, %.6f},\n", p.x, p.y, p.z);
    }
}

TEST_F(Placing, TwentyObjectsOfOneFileStandWhereTheyAlwaysStood)
{
    open();
    ASSERT_TRUE(load(write("twenty.amf", amf(twentyBoxes()))));
    ASSERT_EQ(count(), 20);
    expectPositions(positions(), {
        {105, 100, 1.5}, {117, 100, 4}, {97, 109, 6.5}, {93, 85, 2.5}, {114, 84, 5},
        {119, 122, 7.5}, {94, 123, 3.5}, {82, 100, 6}, {134, 100, 2}, {105, 68, 4.5},
        {125, 78, 7}, {71, 112, 3}, {65, 85, 5.5}, {94, 141, 1.5}, {137, 115, 4},
        {140, 79, 6.5}, {77, 65, 2.5}, {136, 132, 5}, {119, 143, 7.5}, {105, 58, 3.5},
    });
    EXPECT_EQ(viewer()->getSelectedVolumeIndex(), 19);
    for (int i = 0; i < count(); ++i)
        EXPECT_NEAR(viewer()->getVolume(i)->getOriginFrame().position().x, positions()[size_t(i)].x, 1e-6) << i;
}

TEST_F(Placing, ThreeFilesOneAfterAnotherStandWhereTheyAlwaysStood)
{
    open();
    ASSERT_TRUE(load(write("first.stl", binaryStl({{{0, 0, 0}, {40, 25, 12}}}))));
    ASSERT_TRUE(load(write("second.obj", obj({{-5, 3, 1}, {17, 30, 9}}))));
    // Two objects of three material volumes each: rebuilt into shells, then placed.
    ASSERT_TRUE(load(write("third.amf", amf({{{0, 0, 0}, {33, 14, 20}}, {{50, 0, 0}, {62, 48, 6}}}, 3))));
    ASSERT_EQ(count(), 4);
    expectPositions(positions(), {
        {105, 100, 6}, {105, 129, 4}, {105, 77, 10}, {76, 100, 3},
    });
    EXPECT_EQ(viewer()->getSelectedVolumeIndex(), 3);
}

// The CPU time the calling thread has used: what it did, not how long a
// busy machine kept it from a core.
qint64 ownCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Three thousand cubes of 2 mm as objects of one AMF file.
std::vector<Box> manySmallCubes()
{
    return std::vector<Box>(3000, Box {{0, 0, 0}, {2, 2, 2}});
}

// A timer on the window's thread keeps firing while thousands of models are
// placed, and the progress dialog moves: the window answers throughout. A
// window held still until placing ends sees no tick at all in between.
TEST_F(Placing, WindowAnswersWhileThreeThousandObjectsArePlaced)
{
    morvaP& w = open();
    const QString path = write("cubes.amf", amf(manySmallCubes()));
    int ticksWhilePlacing = 0;
    int lastValue = -1, valueChanges = 0;
    qint64 longestGap = 0;
    qint64 cpuAtTick = -1;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const int placed = count();
        if (placed == 0 || placed == 3000) {
            cpuAtTick = -1;
            return;
        }
        const qint64 cpu = ownCpuMs();
        if (cpuAtTick >= 0)
            longestGap = std::max(longestGap, cpu - cpuAtTick);
        cpuAtTick = cpu;
        ++ticksWhilePlacing;
        if (QProgressDialog* progress = shownProgress(w)) {
            if (progress->value() != lastValue)
                ++valueChanges;
            lastValue = progress->value();
        }
    });
    const Viewer::OffscreenDrawn before = viewer()->offscreenDrawn();
    tick.start();
    ASSERT_TRUE(load(path));
    tick.stop();
    ASSERT_EQ(count(), 3000);
    EXPECT_GE(ticksWhilePlacing, 20);
    EXPECT_GE(valueChanges, 5) << "the placing dialog shows how far it got";
    // A turn places one model: a bound a window held by the whole plate
    // breaks, not a measure of speed. Counted in the window thread's own
    // CPU time, the time a loaded machine keeps it waiting does not count.
    EXPECT_LT(longestGap, 500) << "ms of the window thread's work between two turns of the event loop while placing";
    std::printf("3,000 objects placed: longest stand-still %lld ms of work\n", static_cast<long long>(longestGap));
    // Placing stays linear in the count: each model is drawn a few times (its
    // footprint, its piece of the plate, its range checks) and adds a small
    // piece of the plate's picture, however many stand before it. The whole
    // plate drawn again per model draws 4.5 million models here.
    const Viewer::OffscreenDrawn& after = viewer()->offscreenDrawn();
    const qint64 drawnModels = after.models - before.models, readPixels = after.pixels - before.pixels;
    std::printf("placing drew %lld models in %lld pictures, %lld pixels\n", static_cast<long long>(drawnModels),
                static_cast<long long>(after.pictures - before.pictures), static_cast<long long>(readPixels));
    EXPECT_LE(drawnModels, 4 * 3000) << "models drawn while placing 3,000";
    // A whole plate's picture per model reads the bed's area (a pixel a millimetre) 3,000 times.
    const qint64 platePixels = qint64(viewer()->bedSize().x()) * qint64(viewer()->bedSize().y());
    EXPECT_LE(readPixels, 20 * platePixels) << "pixels read back while placing 3,000";
    EXPECT_EQ(viewer()->getSelectedVolumeIndex(), 2999);
    EXPECT_TRUE(w.findChildren<QProgressDialog*>().empty());
    // Placed apart as far as the plate holds them: the first ones stand clear of each other.
    QVector3D lo[2], hi[2];
    for (int i = 0; i < 2; ++i)
        viewer()->getVolume(i)->calc_min_max_real(lo[i], hi[i]);
    EXPECT_TRUE(hi[0].x() < lo[1].x() || hi[1].x() < lo[0].x() || hi[0].y() < lo[1].y() || hi[1].y() < lo[0].y());
}

// Cancel clicked, or Escape, on the placing dialog as a user gives them: the
// load ends at the next model and the plate holds what it held before.
class PlacingStop : public Placing, public ::testing::WithParamInterface<bool> {};

TEST_P(PlacingStop, CancelOrEscapeWhilePlacingKeepsThePlateAsItWas)
{
    const bool escape = GetParam();
    morvaP& w = open();
    ASSERT_TRUE(load(write("kept.stl", binaryStl({{{0, 0, 0}, {30, 20, 10}}}))));
    const qglviewer::Vec kept = viewer()->getVolume(0)->getFrame().position();
    ASSERT_EQ(viewer()->getSelectedVolumeIndex(), 0);
    const QString path = write("cubes.amf", amf(manySmallCubes()));

    bool pressed = false;
    int countAtPress = -1, mostAfterPress = -1;
    // Counted in models, not in time: each newly placed model is selected.
    QObject::connect(viewer(), &Viewer::VolumeSelected, &w, [&] {
        if (pressed)
            mostAfterPress = std::max(mostAfterPress, count());
    });
    EXPECT_FALSE(loadPressing(path, pressed, [&](QProgressDialog* progress) {
        countAtPress = count();
        testsupport::saveShot(&w, QString("placing-%1").arg(escape ? "escape" : "cancel"), "loading");
        if (escape)
            windowinput::keyThroughWindow(progress, Qt::Key_Escape);
        else
            windowinput::clickThroughWindow(progress->findChild<QPushButton*>());
    }));
    ASSERT_TRUE(pressed) << "the placing dialog never showed";
    EXPECT_LT(countAtPress, 3001);
    EXPECT_LE(mostAfterPress, countAtPress + 1) << "models placed after the press";
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(window->plate().volumes.front().faces.size(), 12u);
    const qglviewer::Vec now = viewer()->getVolume(0)->getFrame().position();
    EXPECT_EQ(now.x, kept.x);
    EXPECT_EQ(now.y, kept.y);
    EXPECT_EQ(now.z, kept.z);
    EXPECT_EQ(viewer()->getSelectedVolumeIndex(), 0);
    EXPECT_TRUE(presenter.messages.empty()) << "a cancel is not a failure to report";
    EXPECT_TRUE(w.findChildren<QProgressDialog*>().empty());

    // The plate goes on as before: the next load places beside the kept model.
    ASSERT_TRUE(load(write("next.stl", binaryStl({{{0, 0, 0}, {10, 10, 10}}}))));
    ASSERT_EQ(count(), 2);
    QVector3D lo[2], hi[2];
    for (int i = 0; i < 2; ++i)
        viewer()->getVolume(i)->calc_min_max_real(lo[i], hi[i]);
    EXPECT_TRUE(hi[0].x() < lo[1].x() || hi[1].x() < lo[0].x() || hi[0].y() < lo[1].y() || hi[1].y() < lo[0].y());
}

// A file dropped while the models of a load are placed is not taken in
// among them. Before its progress dialog shows, placing turns the event loop
// without a modal window over the plate: a drop then reaches the window.
TEST_F(Placing, DropWhilePlacingIsRefused)
{
    morvaP& w = open();
    const QString cube = write("cube.stl", binaryStl({{{0, 0, 0}, {10, 10, 10}}}));
    const QString path = write("cubes.amf", amf(manySmallCubes()));
    // The dialog shows only once placing has run a while; here a while no
    // loaded machine reaches, so the drop comes before it whatever the pace.
    const QByteArray atOnce = qgetenv("PLOVA_PROGRESS_AT_ONCE");
    qunsetenv("PLOVA_PROGRESS_AT_ONCE");
    qputenv("PLOVA_PROGRESS_SHOW_AFTER_MS", "3600000");
    bool dropped = false, unblocked = false;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (dropped || count() < 2)
            return;
        dropped = true;
        unblocked = QApplication::activeModalWidget() == nullptr;
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(cube)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &enter);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &drop);
    });
    poll.start();
    const bool loaded = load(path);
    poll.stop();
    qputenv("PLOVA_PROGRESS_AT_ONCE", atOnce);
    qunsetenv("PLOVA_PROGRESS_SHOW_AFTER_MS");
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(dropped);
    EXPECT_TRUE(unblocked) << "dropped under the dialog: the drop tested nothing";
    EXPECT_EQ(count(), 3000);
    for (const zoltVolume& model : window->plate().volumes)
        EXPECT_EQ(model.faces.size(), 12u);
    EXPECT_EQ(viewer()->getSelectedVolumeIndex(), 2999);
}

// A G-code file on view stays on view when placing is cancelled: only a load
// that placed its models ends it.
TEST_F(Placing, CancelWhilePlacingKeepsTheOpenedGcodeOnView)
{
    morvaP& w = open();
    const QString gcode = write("part.gcode", ";LAYER:0\n;TYPE:WALL-OUTER\nG1 Z0.2 F1200\nG1 X10 Y10 E1\nG1 X20 Y10 E2\n"
                                              ";LAYER:1\nG1 Z0.4\nG1 X20 Y20 E3\n");
    dropFiles(window.get(), {gcode});
    ASSERT_TRUE(w.jobState().gcodeFile);
    ASSERT_TRUE(w.isLayerViewerMode());
    const int layers = viewer()->layerPaths().layerCount();
    ASSERT_GT(layers, 0);

    bool pressed = false;
    EXPECT_FALSE(loadPressing(write("cubes.amf", amf(manySmallCubes())), pressed, [](QProgressDialog* progress) {
        windowinput::clickThroughWindow(progress->findChild<QPushButton*>());
    }));
    ASSERT_TRUE(pressed) << "the placing dialog never showed";
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(viewer()->layerPaths().layerCount(), layers);
    EXPECT_TRUE(w.isLayerViewerMode());
    EXPECT_TRUE(w.jobState().gcodeFile);
}

INSTANTIATE_TEST_SUITE_P(Keys, PlacingStop, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Escape" : "Cancel"); });

} // namespace
