// A user's Cancel, Escape and close while the window slices, sent as the
// window system delivers them: to the window first, past the application's
// event filters and shortcuts. The slice is held on its worker at each layer
// step, so the input lands in the stage it is meant for however fast the
// slice runs, and a stop shows in the steps the slice takes after it. The
// plate's picture for the header is drawn on a thread of its own: the
// dialog and its input work while that drawing is held.
#include "LoadingFixtures.h"
#include "ActInStage.h"
#include "ShowWatcher.h"
#include "WindowFixture.h"
#include "harness/common/FormPart.h"
#include "common/WindowInput.h"
#include "common/XMark.h"
#include "dialogs/GuiWait.h"
#include "viewer/Viewer.h"

#include <QElapsedTimer>
#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <functional>
#include <thread>
#include <xcb/xcb.h>

using namespace windowtest;
using namespace loadingfixture;
using namespace windowinput;

namespace {

struct StageInput {
    const char* name;
    const char* stage;
    bool escape;
};

class SliceInput : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        openShown();
        ASSERT_TRUE(loadQuietly(writeCube(dir, "cube.stl", 30.0)));
        ASSERT_EQ(window->plate().volumes.size(), 1u);
    }
    int layers() { return part<Viewer>(*window, "viewer")->layerPaths().layerCount(); }
    // The plate and the window as a Cancel leaves them, and the window slices again.
    void expectEndedAsACancelEnds()
    {
        EXPECT_TRUE(window->isNormalViewerMode());
        EXPECT_EQ(window->plate().volumes.size(), 1u);
        EXPECT_FALSE(QFile::exists(window->jobState().slicedFile));
        EXPECT_EQ(shownProgress(*window), nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(presenter.messages.empty());
        EXPECT_TRUE(slice());
        EXPECT_GT(layers(), 0);
    }

    QTemporaryDir dir;
};

class StopInStage : public SliceInput, public ::testing::WithParamInterface<StageInput> {};

TEST_P(StopInStage, EndsTheSliceKeepsThePlateAndTheWindowSlicesAgain)
{
    bool stopWhileHeld = false;
    int cancels = 0;
    ActInStage user(*window, GetParam().stage, [&](QProgressDialog* dialog) {
        QObject::connect(dialog, &QProgressDialog::canceled, [&cancels] { ++cancels; });
        if (GetParam().escape)
            keyThroughWindow(dialog, Qt::Key_Escape);
        else
            clickThroughWindow(dialog->findChild<QPushButton*>());
        stopWhileHeld = user.stopReachedWhileHeld();
    });
    EXPECT_FALSE(slice()) << "the slice ran to its end";
    ASSERT_TRUE(user.acted) << "no progress dialog in " << GetParam().stage;
    EXPECT_TRUE(stopWhileHeld) << "the input did not reach the held slice as a stop";
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(user.heldThroughAct);
    EXPECT_EQ(user.stepsAfterAct(), 0) << "the slice went on past the step it was stopped in";
    expectEndedAsACancelEnds();
}

INSTANTIATE_TEST_SUITE_P(
    Stages, StopInStage,
    ::testing::Values(StageInput{"CancelInInset", "Generating Inset..", false},
                      StageInput{"EscapeInInset", "Generating Inset..", true},
                      StageInput{"CancelInSkin", "Generating Skin..", false},
                      StageInput{"EscapeInSkin", "Generating Skin..", true},
                      StageInput{"CancelInGCode", "Generating GCode..", false},
                      StageInput{"EscapeInGCode", "Generating GCode..", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Escape pressed just as the dialog appears: shown, but not yet mapped and
// made active by Qt. With no window manager the X server still hands keys
// to the main window, which the dialog blocks. The slice is held at every
// step until the stop reaches it, so it is still running when the key comes.
TEST_F(SliceInput, EscapeAsTheDialogAppearsEndsTheSliceOnce)
{
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 60000));
    bool sent = false, keyboardWithWindow = false, sliced = true;
    int cancels = 0;
    QElapsedTimer sinceKey;
    ZOLTfffProcessor& processor = window->processor();
    // Steps the slice began once the stop had reached it, counted on its own
    // thread before the hold: a step held when the stop came is not one.
    std::atomic<int> stepsAfterStop {0};
    const QMetaObject::Connection counting = QObject::connect(
        &processor, &ZOLTfffProcessor::updateProgressValue, &processor,
        [&](int value) {
            if (value > 0 && processor.stopRequested())
                ++stepsAfterStop;
        },
        Qt::DirectConnection);
    {
        SliceHold hold(1 << 30);
        ShowWatcher shown([&](QWidget* widget) {
            auto* dialog = qobject_cast<QProgressDialog*>(widget);
            if (sent || !dialog)
                return;
            sent = true;
            QObject::connect(dialog, &QProgressDialog::canceled, [&cancels] { ++cancels; });
            keyboardWithWindow = QGuiApplication::focusWindow() == window->windowHandle();
            keyThroughWindowSystem(window.get(), Qt::Key_Escape);
            sinceKey.start();
        });
        // Each held step is let go once the key has become a stop; a minute
        // without one is only a guard against a hang.
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            if (hold.holding() && (!sent || processor.stopRequested() || sinceKey.elapsed() >= 60000))
                hold.release();
        });
        user.start(2);
        sliced = slice();
        user.stop();
    }
    QObject::disconnect(counting);

    EXPECT_FALSE(sliced) << "the slice ran to its end";
    ASSERT_TRUE(sent) << "no progress dialog";
    EXPECT_TRUE(keyboardWithWindow) << "the main window did not have the keyboard as the dialog appeared";
    EXPECT_EQ(stepsAfterStop.load(), 0) << "the slice went on past the step it was stopped in";
    EXPECT_EQ(cancels, 1);
    expectEndedAsACancelEnds();
}

// The window looks for its dialog's Cancel on a timer of its own. Pressed
// just after one look, with the slice held in a stage, the stop reaches the
// slice at the next look: well within a second, where a look every couple of
// seconds would keep the user waiting about that long after every press.
class StopLatency : public SliceInput, public ::testing::WithParamInterface<StageInput> {};

TEST_P(StopLatency, TheStopReachesTheSliceWithinASecondOfTheInput)
{
    bool looked = false, stopWhileHeld = false;
    qint64 toStop = -1;
    QElapsedTimer sinceInput;
    ActInStage user(*window, GetParam().stage, [&](QProgressDialog* dialog) {
        // The keys go to the dialog once the window system has made it active.
        if (!QTest::qWaitForWindowActive(dialog->windowHandle(), 60000))
            return;
        auto* watch = window->findChild<QTimer*>(QStringLiteral("cancelWatch"));
        if (!watch)
            return;
        bool ticked = false;
        const QMetaObject::Connection tick = QObject::connect(watch, &QTimer::timeout, [&ticked] { ticked = true; });
        looked = QTest::qWaitFor([&ticked] { return ticked; }, 60000);
        QObject::disconnect(tick);
        sinceInput.start();
        if (GetParam().escape)
            keyThroughWindow(dialog, Qt::Key_Escape);
        else
            clickThroughWindow(dialog->findChild<QPushButton*>());
        stopWhileHeld = user.stopReachedWhileHeld();
        toStop = sinceInput.elapsed();
    });
    EXPECT_FALSE(slice()) << "the slice ran to its end";
    const qint64 toEnd = sinceInput.isValid() ? sinceInput.elapsed() : -1;
    ASSERT_TRUE(user.acted) << "no progress dialog in " << GetParam().stage;
    ASSERT_TRUE(looked) << "the window never looked for Cancel while its dialog showed";
    EXPECT_TRUE(stopWhileHeld) << "the input did not reach the held slice as a stop";
    EXPECT_LT(toStop, 1000) << "the stop reached the slice " << toStop << " ms after the input";
    EXPECT_EQ(user.stepsAfterAct(), 0) << "the slice went on past the step it was stopped in";
    std::printf("input to stop %lld ms, to the run's end %lld ms\n", (long long)toStop, (long long)toEnd);
    expectEndedAsACancelEnds();
}

INSTANTIATE_TEST_SUITE_P(Inputs, StopLatency,
                         ::testing::Values(StageInput{"Cancel", "Generating Inset..", false},
                                           StageInput{"Escape", "Generating Inset..", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Escape pressed after the click on the layer view's button, which slices,
// and before the slice's dialog shows (a quarter of a second after the
// click): the user's Cancel of that slice, and of no later one. The key goes
// as the X server delivers it, at a delay after the click; the slice is held
// at each of its steps until the key has been handled, so it is still
// running whatever the machine's speed.
class EscapeAfterTheClick : public SliceInput, public ::testing::WithParamInterface<int> {};

TEST_P(EscapeAfterTheClick, CancelsThatSliceAndNoOther)
{
    // The dialog at its own time, whatever the environment asks.
    const OwnPace pace;
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 60000));
    ZOLTfffProcessor& processor = window->processor();
    auto* layerButton = part<QPushButton>(*window, "layerViewer");
    bool sent = false, dialogAtKey = true;
    {
        SliceHold hold(1 << 30);
        windowinput::MarkSeen handled;
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            if (hold.holding() && (processor.stopRequested() || handled.seen))
                hold.release();
        });
        user.start(2);
        QTimer::singleShot(GetParam(), Qt::PreciseTimer, [&] {
            sent = true;
            dialogAtKey = shownProgress(*window) != nullptr;
            keyThroughWindowSystem(window.get(), Qt::Key_Escape);
            handled.send(window.get());
        });
        testing::internal::CaptureStdout();
        clickThroughWindow(layerButton);
        testing::internal::GetCapturedStdout();
        // A slice that ended before the key came: the key is still let in.
        EXPECT_TRUE(QTest::qWaitFor([&] { return handled.seen; }, 60000)) << "the key never came";
        user.stop();
    }
    ASSERT_TRUE(sent);
    if (GetParam() < 250) {
        EXPECT_FALSE(dialogAtKey) << "the dialog showed before its time";
    }
    // The processor's own stop flag is no witness: the run clears it as it
    // begins, and a key handled before that is seen at the run's first look.
    EXPECT_EQ(layers(), 0) << "Escape did not stop the slice: it ran to its end";
    EXPECT_TRUE(window->isNormalViewerMode());
    EXPECT_FALSE(QFile::exists(window->jobState().slicedFile));
    EXPECT_EQ(shownProgress(*window), nullptr);
    EXPECT_TRUE(presenter.messages.empty());
    // The next click slices to the end: the Escape was that slice's alone.
    testing::internal::CaptureStdout();
    clickThroughWindow(layerButton);
    testing::internal::GetCapturedStdout();
    EXPECT_GT(layers(), 0) << "the next slice was cancelled too";
    EXPECT_FALSE(window->isNormalViewerMode());
}

INSTANTIATE_TEST_SUITE_P(Delays, EscapeAfterTheClick, ::testing::Values(50, 80, 110, 140, 170, 200, 220, 240, 270, 300),
                         [](const auto& info) { return std::to_string(info.param) + "ms"; });

TEST_F(SliceInput, EscapeWithNoSliceRunningChangesNothing)
{
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 60000));
    ASSERT_TRUE(slice());
    const int sliced = layers();
    struct ReleaseSeen : QObject {
        bool eventFilter(QObject*, QEvent* event) override
        {
            seen = seen || event->type() == QEvent::KeyRelease;
            return false;
        }
        bool seen = false;
    } release;
    qApp->installEventFilter(&release);
    keyThroughWindowSystem(window.get(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&release] { return release.seen; }, 60000)) << "the key never came";
    qApp->removeEventFilter(&release);
    EXPECT_EQ(layers(), sliced);
    EXPECT_TRUE(QFile::exists(window->jobState().slicedFile));
    EXPECT_EQ(shownProgress(*window), nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(presenter.messages.empty());
}

// Holds the picture's thread before it draws, until the thread's own stop
// comes; gives up after a minute, a guard against a hang only.
struct PictureHold {
    void hold(const std::function<bool()>& stopped)
    {
        holding = true;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!stopped() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        stopSeen = stopped();
        holding = false;
    }
    std::atomic<bool> holding {false};
    std::atomic<bool> stopSeen {false};
};

class WhileDrawing : public SliceInput, public ::testing::WithParamInterface<StageInput> {};

TEST_P(WhileDrawing, TheDialogShowsAndItsInputEndsTheRun)
{
    PictureHold picture;
    setThumbnailHold([&picture](const std::function<bool()>& stopped) { picture.hold(stopped); });
    bool acted = false, heldAtAct = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        QProgressDialog* dialog = shownProgress(*window);
        if (acted || !picture.holding || !dialog || !dialog->isActiveWindow())
            return;
        acted = true;
        heldAtAct = picture.holding;
        if (GetParam().escape)
            keyThroughWindow(dialog, Qt::Key_Escape);
        else
            clickThroughWindow(dialog->findChild<QPushButton*>());
    });
    user.start(2);
    const bool sliced = slice();
    user.stop();

    EXPECT_FALSE(sliced) << "the run went on to its end";
    ASSERT_TRUE(acted) << "no progress dialog while the picture was drawn";
    EXPECT_TRUE(heldAtAct);
    EXPECT_TRUE(picture.stopSeen) << "the drawing was not stopped with the run";
    EXPECT_EQ(shownProgress(*window), nullptr);
    EXPECT_TRUE(window->isNormalViewerMode());
    EXPECT_FALSE(QFile::exists(window->jobState().slicedFile));

    // Let go, the next run draws the picture into the header.
    setThumbnailHold({});
    ASSERT_TRUE(slice());
    QFile job(window->jobState().slicedFile);
    ASSERT_TRUE(job.open(QIODevice::ReadOnly));
    EXPECT_TRUE(job.readAll().contains("\n;IMAGE[1/")) << "no picture in the header";
}

INSTANTIATE_TEST_SUITE_P(Inputs, WhileDrawing,
                         ::testing::Values(StageInput{"CancelWhileDrawing", "", false},
                                           StageInput{"EscapeWhileDrawing", "", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The frame's close button while the slice is held: the question comes before
// the slice goes on, and Yes stops it at its next look.
TEST_F(SliceInput, CloseAnsweredYesAsksAtOnceStopsTheSliceAndCloses)
{
    presenter.answerYes();
    const ClosedInStage run = closeAnsweredYesInStage(
        *window, "Generating Inset..", [&] { return !presenter.messages.empty(); }, [&] { return slice(); });
    EXPECT_FALSE(run.sliced);
    ASSERT_TRUE(run.acted);
    EXPECT_TRUE(run.askedWhileHeld) << "the close was not asked while the slice ran";
    EXPECT_TRUE(run.stopWhileHeld) << "Yes did not stop the held slice";
    EXPECT_EQ(presenter.ids(), QStringList{"MainMsgR"});
    EXPECT_EQ(run.stepsAfterAct, 0) << "the slice went on past the step the close came in";
    ASSERT_WAIT_TRUE(!window->isVisible());
    EXPECT_EQ(window->plate().volumes.size(), 1u);
}

TEST_F(SliceInput, CloseAnsweredNoLetsTheSliceEnd)
{
    bool askedWhileHeld = false;
    presenter.answerNo();
    ActInStage user(*window, "Generating Inset..", [&](QProgressDialog*) {
        askedWhileHeld = user.closeAskedWhileHeld(window.get(), [&] { return !presenter.messages.empty(); });
    });
    EXPECT_TRUE(slice());
    ASSERT_TRUE(user.acted);
    EXPECT_TRUE(askedWhileHeld) << "the close was not asked while the slice ran";
    EXPECT_EQ(presenter.ids(), QStringList{"MainMsgR"});
    EXPECT_TRUE(window->isVisible());
    EXPECT_GT(layers(), 0);
}

} // namespace
