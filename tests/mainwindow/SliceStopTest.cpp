// Cancel and closing while the window slices plates that keep one stage busy:
// a cube with a thousand copies of one slanted triangle (loop building closes
// their gaps) and twenty thousand small boxes (skins and sparse areas of many
// parts per layer). The slice is held at its layer steps, and the user acts in
// the first stage while it waits in one: stopped then, it takes no further
// step, however long a step of these plates takes.
#include "ActInStage.h"
#include "LoadingFixtures.h"
#include "ShowWatcher.h"
#include "WindowFixture.h"
#include "harness/common/FormPart.h"
#include "common/Shots.h"
#include "common/WindowInput.h"
#include "dialogs/GuiWait.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <functional>

#include <atomic>
#include <dlfcn.h>
#include <thread>
#include <omp.h>

#include <QSignalSpy>

namespace {
// The window's thread, and the heap trims it has made.
std::thread::id g_windowThread = std::this_thread::get_id();
std::atomic<int> g_windowTrims {0};
} // namespace

// The C library's heap trim, counted as the program calls it, whatever calls it.
extern "C" int malloc_trim(size_t pad)
{
    using Trim = int (*)(size_t);
    static const Trim libraryTrim = reinterpret_cast<Trim>(dlsym(RTLD_NEXT, "malloc_trim"));
    if (std::this_thread::get_id() == g_windowThread)
        ++g_windowTrims;
    return libraryTrim ? libraryTrim(pad) : 0;
}

using namespace windowtest;
using namespace loadingfixture;

namespace {

// Heap trims on the window's thread from `work` until the view's next frame
// is on screen and a second and a half more have passed: the window gives a
// run's freed heap back once that frame is out, or a second after the run.
int windowTrimsAfter(morvaP& window, const std::function<void()>& work)
{
    auto* const view = part<QOpenGLWidget>(window, "viewer");
    QSignalSpy frames(view, &QOpenGLWidget::frameSwapped);
    const int before = g_windowTrims.load();
    work();
    view->update();
    if (frames.isEmpty() && !frames.wait(60000))
        ADD_FAILURE() << "no frame after the run";
    QTest::qWait(1500);
    return g_windowTrims.load() - before;
}

// Notes the first progress dialog shown while it lives.
class FirstProgressDialog {
public:
    FirstProgressDialog()
        : m_watcher([this](QWidget* widget) {
            auto* dialog = qobject_cast<QProgressDialog*>(widget);
            if (seen || !dialog)
                return;
            seen = true;
            label = dialog->labelText();
        })
    {
    }
    bool seen = false;
    QString label;

private:
    ShowWatcher m_watcher;
};

// A 25 mm cube and `copies` copies of one slanted triangle.
std::string repeatedTriangles(int copies)
{
    std::string bytes = binaryStl({{{0, 0, 0}, {25, 25, 25}}});
    uint32_t count = 0;
    std::memcpy(&count, bytes.data() + 80, 4);
    const float triangle[12] = {0, 0, 0, 2, 2, 1, 20, 3, 20, 5, 22, 10};
    for (int k = 0; k < copies; ++k) {
        bytes.append(reinterpret_cast<const char*>(triangle), sizeof triangle);
        bytes.append(2, '\0');
    }
    count += uint32_t(copies);
    std::memcpy(&bytes[80], &count, 4);
    return bytes;
}

// Boxes 0.5 mm wide, 0.8 mm apart, 2 mm tall.
std::string smallBoxes(int count)
{
    std::vector<Box> boxes;
    int side = 1;
    while (side * side < count)
        ++side;
    for (int k = 0; k < count; ++k) {
        const double x = (k / side) * 1.3, y = (k % side) * 1.3;
        boxes.push_back({{x, y, 0}, {x + 0.5, y + 0.5, 2}});
    }
    return binaryStl(boxes);
}

struct BusyPlate {
    const char* name;
    std::function<std::string()> bytes;
};

class SliceStop : public WindowTest, public ::testing::WithParamInterface<BusyPlate> {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        openShown();
        const QString path = dir.filePath(QString(GetParam().name) + ".stl");
        testsupport::writeFile(path, GetParam().bytes());
        testing::internal::CaptureStdout();
        ASSERT_TRUE(window->loadModelFile(path));
        testing::internal::GetCapturedStdout();
        models = window->plate().volumes.size();
        ASSERT_GT(models, 0u);
    }
    bool slice()
    {
        testing::internal::CaptureStdout();
        const bool ok = window->Slice();
        testing::internal::GetCapturedStdout();
        return ok;
    }

    QTemporaryDir dir;
    size_t models = 0;
};

TEST_P(SliceStop, CancelEndsTheSliceAndKeepsThePlate)
{
    FirstProgressDialog first;
    bool stopWhileHeld = false;
    ActInStage user(*window, "Generating polygons..", [&](QProgressDialog* dialog) {
        QPixmap picture = window->grab();
        QPainter painter(&picture);
        painter.drawPixmap(dialog->geometry().topLeft() - window->geometry().topLeft(), dialog->grab());
        painter.end();
        testsupport::saveShot(picture, GetParam().name, "slice_stop");
        windowinput::clickThroughWindow(dialog->findChild<QPushButton*>());
        stopWhileHeld = user.stopReachedWhileHeld();
    });
    EXPECT_FALSE(slice());
    ASSERT_TRUE(first.seen) << "no progress dialog while the plate sliced";
    EXPECT_EQ(first.label, "Generating polygons..");
    ASSERT_TRUE(user.acted) << "no progress dialog while the first stage ran";
    EXPECT_TRUE(stopWhileHeld) << "Cancel did not reach the held slice";
    EXPECT_TRUE(user.heldThroughAct);
    EXPECT_EQ(user.stepsAfterAct(), 0) << "the slice went on past the step Cancel came in";
    EXPECT_TRUE(window->isNormalViewerMode());
    EXPECT_EQ(window->plate().volumes.size(), models);
    EXPECT_FALSE(QFile::exists(window->jobState().slicedFile));
    EXPECT_FALSE(QFile::exists(window->jobState().slicedBodyFile));
    EXPECT_TRUE(window->isVisible());
}

// The plate drawn after a stop, and the first drag, need what the software
// renderer keeps at the heaps' tops: a trim hands all of it back, and each
// of those frames faulted it in again, a stand-still of seconds on a busy machine.
TEST_P(SliceStop, NoHeapTrimOnTheWindowThreadAfterTheStop)
{
    ActInStage user(*window, "Generating polygons..", [&](QProgressDialog* dialog) {
        windowinput::clickThroughWindow(dialog->findChild<QPushButton*>());
    });
    const int trims = windowTrimsAfter(*window, [&] { EXPECT_FALSE(slice()); });
    ASSERT_TRUE(user.acted) << "no progress dialog while the first stage ran";
    EXPECT_TRUE(window->isNormalViewerMode());
    EXPECT_EQ(trims, 0) << "the heaps were trimmed on the window's thread after the stop";
    testsupport::saveShot(window->grab(), QString("after-stop-%1").arg(GetParam().name), "slice_stop");
}

// The count sees the window's trims: a slice that ends with its layers gives
// what it freed back once the layers are on screen.
TEST_F(WindowTest, HeapTrimmedOnTheWindowThreadAfterASliceThatEnds)
{
    openShown();
    QTemporaryDir dir;
    ASSERT_TRUE(loadQuietly(writeCube(dir, QStringLiteral("cube.stl"), 20.0)));
    const int trims = windowTrimsAfter(*window, [&] { ASSERT_TRUE(slice()); });
    EXPECT_GE(trims, 1);
}

TEST_P(SliceStop, ClosingDuringTheSliceAsksStopsItAndCloses)
{
    presenter.answerYes();
    const ClosedInStage run = closeAnsweredYesInStage(
        *window, "Generating polygons..", [&] { return !presenter.messages.empty(); }, [&] { return slice(); });
    EXPECT_FALSE(run.sliced);
    ASSERT_TRUE(run.acted);
    EXPECT_TRUE(run.askedWhileHeld) << "the close was not asked while the slice ran";
    EXPECT_TRUE(run.stopWhileHeld) << "Yes did not stop the held slice";
    EXPECT_EQ(run.stepsAfterAct, 0) << "the slice went on past the step the close came in";
    ASSERT_WAIT_TRUE(!window->isVisible());
    EXPECT_EQ(presenter.ids(), QStringList{"MainMsgR"}) << "asked once, as always";
    EXPECT_EQ(window->plate().volumes.size(), models);
}

// Cancel clicked or Escape pressed while the slice waits at one of the
// places a stage looks for a stop: that very look sees it, and the stage
// ends within a few looks of each thread, on plates where going on would
// take thousands.
struct LookInput {
    const char* name;
    const char* plate; // "RepeatedTriangles" or "SmallBoxes"
    const char* stage;
    const char* place;
    bool escape;
};

class StopAtLook : public WindowTest, public ::testing::WithParamInterface<LookInput> {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        openShown();
        const bool boxes = std::strcmp(GetParam().plate, "SmallBoxes") == 0;
        const QString path = dir.filePath(QString(GetParam().plate) + ".stl");
        testsupport::writeFile(path, boxes ? smallBoxes(20000) : repeatedTriangles(1000));
        testing::internal::CaptureStdout();
        ASSERT_TRUE(window->loadModelFile(path));
        testing::internal::GetCapturedStdout();
        models = window->plate().volumes.size();
        ASSERT_GT(models, 0u);
    }

    QTemporaryDir dir;
    size_t models = 0;
};

TEST_P(StopAtLook, TheLookSeesTheStopAndTheStageEnds)
{
    const LookInput& k = GetParam();
    bool stopWhileHeld = false;
    ActAtLook user(*window, k.stage, k.place, [&](QProgressDialog* dialog) {
        if (k.escape)
            windowinput::keyThroughWindow(dialog, Qt::Key_Escape);
        else
            windowinput::clickThroughWindow(dialog->findChild<QPushButton*>());
        stopWhileHeld = user.stopReachedWhileHeld();
    });
    testing::internal::CaptureStdout();
    const bool sliced = window->Slice();
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(sliced);
    ASSERT_TRUE(user.held()) << "the slice never looked for a stop at " << k.stage << "/" << k.place;
    ASSERT_TRUE(user.acted) << "no progress dialog while the slice was held";
    EXPECT_TRUE(stopWhileHeld) << "the input did not reach the held slice as a stop";
    EXPECT_TRUE(user.heldThroughAct);
    // Each thread at work sees the stop at its next look and unwinds through
    // the looks of the calls it is in.
    const int threads = std::max(omp_get_max_threads(), omp_get_num_procs());
    EXPECT_LE(user.looksAfterStop(), 4 * threads) << "the stage went on after the stop";
    EXPECT_TRUE(window->isNormalViewerMode());
    EXPECT_EQ(window->plate().volumes.size(), models);
    EXPECT_FALSE(QFile::exists(window->jobState().slicedFile));
    EXPECT_EQ(shownProgress(*window), nullptr);
    EXPECT_TRUE(window->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Looks, StopAtLook,
    ::testing::Values(
        LookInput{"CancelInSupportGrid", "SmallBoxes", ZOLTfffProcessor::kSupportStage, "band", false},
        LookInput{"EscapeInSupportSort", "SmallBoxes", ZOLTfffProcessor::kSupportStage, "column", true},
        LookInput{"CancelInLoopLinking", "RepeatedTriangles", ZOLTfffProcessor::kLoopsStage, "linking", false},
        LookInput{"EscapeInGapClosing", "RepeatedTriangles", ZOLTfffProcessor::kLoopsStage, "gap closing", true},
        LookInput{"CancelInParts", "SmallBoxes", ZOLTfffProcessor::kPartsStage, "layer", false},
        LookInput{"EscapeInFirstLayerWalls", "SmallBoxes", ZOLTfffProcessor::kFirstWallsStage, "part", true},
        LookInput{"CancelInWalls", "SmallBoxes", ZOLTfffProcessor::kWallsStage, "part", false},
        LookInput{"EscapeInSkin", "SmallBoxes", ZOLTfffProcessor::kSkinStage, "part", true},
        LookInput{"CancelInGCode", "SmallBoxes", ZOLTfffProcessor::kGCodeStage, "layer", false}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Plates, SliceStop,
                         ::testing::Values(BusyPlate{"RepeatedTriangles", [] { return repeatedTriangles(1000); }},
                                           BusyPlate{"SmallBoxes", [] { return smallBoxes(20000); }}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
