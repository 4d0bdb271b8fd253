// A user's Cancel, Escape and close while the window slices, sent as the
// window system delivers them: to the window first, past the application's
// event filters and shortcuts. The slice is held on its worker at each layer
// step, so the input lands in the stage it is meant for however fast the
// slice runs.
#include "LoadingFixtures.h"
#include "SliceHold.h"
#include "WindowFixture.h"
#include "common/FormPart.h"
#include "common/WindowInput.h"
#include "dialogs/GuiWait.h"
#include "viewer/Viewer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

using namespace windowtest;
using namespace loadingfixture;
using namespace windowinput;

namespace {

QProgressDialog* shownProgress(QWidget& window)
{
    for (QProgressDialog* dialog : window.findChildren<QProgressDialog*>()) {
        if (dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// Runs `act` once, at the first hold of the slice that finds the progress
// dialog showing `stage`; every other hold is let go at once.
class ActInStage {
public:
    ActInStage(morvaP& window, QString stage, std::function<void(QProgressDialog*)> act)
        : m_hold(window.processor(), 1 << 30)
    {
        QObject::connect(&m_ticks, &QTimer::timeout, [this, &window, stage, act] {
            if (!m_hold.holding())
                return;
            // The stage's label was posted before its first step.
            QCoreApplication::sendPostedEvents();
            QProgressDialog* dialog = shownProgress(window);
            if (!acted && dialog && dialog->labelText() == stage) {
                acted = true;
                sinceAct.start();
                act(dialog);
            }
            m_hold.release();
        });
        m_ticks.start(2);
    }
    bool acted = false;
    QElapsedTimer sinceAct;

private:
    SliceHold m_hold;
    QTimer m_ticks;
};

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
        testing::internal::CaptureStdout();
        ASSERT_TRUE(window->loadModelFile(writeCube(dir, "cube.stl", 30.0)));
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(window->plate().volumes.size(), 1u);
    }
    bool slice()
    {
        testing::internal::CaptureStdout();
        const bool ok = window->Slice();
        testing::internal::GetCapturedStdout();
        return ok;
    }
    int layers() { return part<Viewer>(*window, "viewer")->layerPaths().layerCount(); }

    QTemporaryDir dir;
};

class StopInStage : public SliceInput, public ::testing::WithParamInterface<StageInput> {};

TEST_P(StopInStage, EndsTheSliceKeepsThePlateAndTheWindowSlicesAgain)
{
    ActInStage user(*window, GetParam().stage, [](QProgressDialog* dialog) {
        if (GetParam().escape)
            keyThroughWindow(dialog, Qt::Key_Escape);
        else
            clickThroughWindow(dialog->findChild<QPushButton*>());
    });
    EXPECT_FALSE(slice()) << "the slice ran to its end";
    ASSERT_TRUE(user.acted) << "no progress dialog in " << GetParam().stage;
    EXPECT_LT(user.sinceAct.elapsed(), 1000);
    EXPECT_TRUE(window->isNormalViewerMode());
    EXPECT_EQ(window->plate().volumes.size(), 1u);
    EXPECT_FALSE(QFile::exists(window->jobState().slicedFile));
    EXPECT_EQ(shownProgress(*window), nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(presenter.messages.empty());
    EXPECT_TRUE(slice());
    EXPECT_GT(layers(), 0);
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

// The frame's close button while the slice is held: the question comes before
// the slice goes on.
TEST_F(SliceInput, CloseAnsweredYesAsksAtOnceStopsTheSliceAndCloses)
{
    bool askedWhileHeld = false;
    QElapsedTimer sinceAnswer;
    presenter.answerYes();
    ActInStage user(*window, "Generating Inset..", [&](QProgressDialog*) {
        closeThroughWindowSystem(window.get());
        askedWhileHeld = QTest::qWaitFor([&] { return !presenter.messages.empty(); }, 3000);
        sinceAnswer.start();
    });
    EXPECT_FALSE(slice());
    ASSERT_TRUE(user.acted);
    EXPECT_TRUE(askedWhileHeld) << "the close was not asked while the slice ran";
    EXPECT_EQ(presenter.ids(), QStringList{"MainMsgR"});
    ASSERT_WAIT_TRUE(!window->isVisible());
    EXPECT_LT(sinceAnswer.elapsed(), 2000);
    EXPECT_EQ(window->plate().volumes.size(), 1u);
}

TEST_F(SliceInput, CloseAnsweredNoLetsTheSliceEnd)
{
    bool askedWhileHeld = false;
    presenter.answerNo();
    ActInStage user(*window, "Generating Inset..", [&](QProgressDialog*) {
        closeThroughWindowSystem(window.get());
        askedWhileHeld = QTest::qWaitFor([&] { return !presenter.messages.empty(); }, 3000);
    });
    EXPECT_TRUE(slice());
    ASSERT_TRUE(user.acted);
    EXPECT_TRUE(askedWhileHeld) << "the close was not asked while the slice ran";
    EXPECT_EQ(presenter.ids(), QStringList{"MainMsgR"});
    EXPECT_TRUE(window->isVisible());
    EXPECT_GT(layers(), 0);
}

} // namespace
