// Message boxes during long work, at the pace users see (the progress
// dialogs map by their own timer, half a second into a stage) and answered
// through the X server as a user's hand does: a box asked for while a read
// or placing runs stays on top and closes with one click, whenever it is
// answered; the stage's dialog shows once the box has gone; the plate ends as
// an uninterrupted load leaves it. A refusal leaves the view as it was.
#include "LoadingFixtures.h"
#include "ShowWatcher.h"
#include "WindowFixture.h"
#include "harness/common/FormPart.h"
#include "common/Shots.h"
#include "common/WindowInput.h"
#include "viewer/VboVolume.h"
#include "viewer/Viewer.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QOpenGLWidget>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRect>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using namespace windowtest;
using namespace loadingfixture;

namespace {

// How long a box may take to go after its OK was clicked: far beyond any
// machine's delay, it only ends a row whose click went nowhere.
constexpr int kAnswerGuardMs = 15000;

// A message box answered by a user: read for `afterMs` once it shows, then OK
// clicked through the X server. Whether that one click closed it is noted; a
// box still up after the guard is closed straight away, so the row ends.
class BoxAnswerer : public QObject {
public:
    explicit BoxAnswerer(std::function<int()> afterMs) : m_afterMs(std::move(afterMs)) {}

    int shown = 0;
    bool closedByClick = false;
    bool onTopAtClick = false;          // no other window over it as OK was clicked
    bool progressShownOverIt = false;   // a progress dialog showed while it was up
    bool progressUpAtShow = false;      // a progress dialog was up as it showed
    QRect boxOnScreen;                  // where it stood as OK was clicked
    QString text;                       // what it said as OK was clicked
    std::function<void()> atClick;      // what the test looks at just before the click
    std::function<void()> closed;

private:
    ShowWatcher m_watcher {[this](QWidget* widget) { seen(widget); }};

    void seen(QWidget* widget)
    {
        if (qobject_cast<QProgressDialog*>(widget) && m_box && m_box->isVisible())
            progressShownOverIt = true;
        auto* box = qobject_cast<commonDialog*>(widget);
        if (!box || !widget->isWindow())
            return;
        ++shown;
        m_box = box;
        for (QWidget* top : QApplication::topLevelWidgets())
            progressUpAtShow = progressUpAtShow || (qobject_cast<QProgressDialog*>(top) && top->isVisible());
        QTimer::singleShot(m_afterMs(), this, [this] { click(); });
    }
    void click()
    {
        if (!m_box)
            return;
        onTopAtClick = QApplication::activeModalWidget() == m_box.data();
        boxOnScreen = m_box->frameGeometry();
        if (const auto* message = m_box->findChild<QLabel*>(QStringLiteral("Message")))
            text = message->text();
        if (atClick)
            atClick();
        windowinput::clickThroughXServer(m_box->findChild<QPushButton*>("buttonOK"));
        m_deadline = QDeadlineTimer(kAnswerGuardMs);
        auto* look = new QTimer(this);
        QObject::connect(look, &QTimer::timeout, this, [this, look] {
            if (m_box && m_box->isVisible() && !m_deadline.hasExpired())
                return;
            look->deleteLater();
            closedByClick = !m_box || !m_box->isVisible();
            if (!closedByClick)
                m_box->clickOk();
            if (closed)
                closed();
        });
        look->start(10);
    }

    std::function<int()> m_afterMs;
    QPointer<commonDialog> m_box;
    QDeadlineTimer m_deadline;
};

QImage screenPart(QWidget* widget)
{
    const QPoint at = widget->mapToGlobal(QPoint(0, 0));
    return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), widget->width(), widget->height()).toImage();
}

// Whether two pictures of one size differ nowhere outside `hidden`.
bool sameOutside(const QImage& a, const QImage& b, const QRect& hidden)
{
    if (a.size() != b.size() || a.format() != b.format())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (!hidden.contains(x, y) && a.pixel(x, y) != b.pixel(x, y))
                return false;
    return true;
}

class ModalDuringStage : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        openShown();
    }
    void TearDown() override
    {
        setLoadHold({});
        WindowTest::TearDown();
    }
    Viewer* viewer() const { return part<Viewer>(*window, "viewer"); }
    QProgressDialog* progress() const
    {
        const auto dialogs = window->findChildren<QProgressDialog*>();
        return dialogs.isEmpty() ? nullptr : dialogs.back();
    }
    // The user's Load: the button clicked, `path` chosen in the Open dialog.
    void loadThroughOpenDialog(const QString& path)
    {
        answerFileDialog(path);
        testing::internal::CaptureStdout();
        windowinput::clickThroughWindow(part<QPushButton>(*window, "loadIcon"));
        testing::internal::GetCapturedStdout();
    }

    QTemporaryDir dir;
    const OwnPace pace;
};

// ---- The size question, answered after the user's reading time

class SizeQuestion : public ModalDuringStage, public ::testing::WithParamInterface<int> {};

TEST_P(SizeQuestion, AnsweredOkTheModelIsOnThePlateScaledToFit)
{
    const int afterMs = GetParam();
    const QString cube = writeCube(dir, "metre.stl", 600.0);
    const RealMessages real(&presenter);
    BoxAnswerer answer([afterMs] { return afterMs; });
    answer.atClick = [afterMs] {
        testsupport::saveShot(QGuiApplication::primaryScreen()->grabWindow(0),
                              QStringLiteral("size-question-%1ms").arg(afterMs), "modal");
    };
    loadThroughOpenDialog(cube);

    EXPECT_EQ(answer.shown, 1);
    EXPECT_TRUE(answer.onTopAtClick) << "another window was over the question";
    EXPECT_FALSE(answer.progressShownOverIt);
    EXPECT_TRUE(answer.closedByClick) << "OK through the X server did not answer the question";
    ASSERT_EQ(count(), 1) << "the model is not on the plate";
    VboVolume* model = viewer()->getVolume(0);
    const QVector3D size = model->calc_size();
    EXPECT_LT(size.x(), 500.0f) << "not scaled";
    EXPECT_NEAR(size.y(), size.x(), 1e-3) << "scaled evenly";
    EXPECT_FALSE(model->isOutOfRange());
}

INSTANTIATE_TEST_SUITE_P(ReadFor, SizeQuestion, ::testing::Values(200, 1000, 3000, 10000),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "ms";
                         });

// The question late in placing: a small model placed first, then the large
// one, placing held before it until the stage has run for most of the half
// second, so the question comes just before the stage's dialog is due and
// a user's quick answer comes just after.
TEST_F(ModalDuringStage, SizeQuestionLateInPlacingAnsweredQuickly)
{
    const QString path = dir.filePath(QStringLiteral("small-then-large.amf"));
    testsupport::writeFile(path, amf({{{0, 0, 0}, {20, 20, 20}}, {{0, 0, 0}, {600, 600, 600}}}));
    const RealMessages real(&presenter);
    BoxAnswerer answer([] { return 200; });
    // Timed from placing's first step, just after its dialog is made.
    QElapsedTimer placing;
    setLoadHold([&] {
        if (!placing.isValid())
            placing.start();
        return count() == 1 && placing.elapsed() < 380;
    });
    loadThroughOpenDialog(path);
    setLoadHold({});
    // Where placing the small model took most of the half second, the
    // question comes over the dialog, as in the rows answered later.
    std::printf("placing's dialog %s when the question came\n", answer.progressUpAtShow ? "was up" : "was not yet up");

    EXPECT_EQ(answer.shown, 1);
    EXPECT_TRUE(answer.onTopAtClick) << "another window was over the question";
    EXPECT_FALSE(answer.progressShownOverIt);
    EXPECT_TRUE(answer.closedByClick) << "OK through the X server did not answer the question";
    ASSERT_EQ(count(), 2) << "the models are not on the plate";
    EXPECT_LT(viewer()->getVolume(1)->calc_size().x(), 500.0f) << "not scaled";
}

// ---- The loading message at each moment of each stage

enum class Stage { Read, Placing };
enum class Moment {
    Before, // asked and answered before the stage's dialog is due
    During, // asked before the dialog is due, answered well after
    After,  // asked once the dialog has mapped
};
enum class Asked { LoadClick, Drop };

struct MomentCase {
    const char* name;
    Stage stage;
    Moment moment;
    Asked how;
};

void PrintTo(const MomentCase& c, std::ostream* os) { *os << c.name; }

class LoadingMessageMoment : public ModalDuringStage, public ::testing::WithParamInterface<MomentCase> {};

TEST_P(LoadingMessageMoment, AnsweredWithOneClickAndTheLoadEndsUnchanged)
{
    const MomentCase& c = GetParam();
    const QString kept = writeCube(dir, "kept.stl", 20.0);
    // Placing has twenty turns.
    const QString twenty = objects(dir, 20);
    ASSERT_TRUE(loadQuietly(kept));
    const RealMessages real(&presenter);

    // The stage is held until the box has been answered and the stage's
    // dialog has shown after it: no row depends on how fast the machine reads or places.
    bool released = false;
    const auto stageNow = [this] { return count() > 1 ? Stage::Placing : Stage::Read; };

    QElapsedTimer sinceAct;
    BoxAnswerer answer([&] {
        // Before: well inside the half second; During: well past it; After: read a moment.
        const int due = c.moment == Moment::Before ? 150 : c.moment == Moment::During ? 1500 : 300;
        return std::max(0, due - int(sinceAct.elapsed()));
    });
    bool acted = false, dialogAtAct = false, dialogAfterBox = false;
    // Qt refuses a drag over a window a modal dialog blocks, before the
    // window sees it: the user sees the drop refused, and no box comes.
    const bool boxExpected = !(c.how == Asked::Drop && c.moment == Moment::After);
    windowinput::XdndOutcome dropped;
    answer.closed = [&] {
        auto* look = new QTimer(window.get());
        QObject::connect(look, &QTimer::timeout, [&, look] {
            QProgressDialog* dialog = progress();
            if (!dialog || !dialog->isVisible())
                return;
            look->deleteLater();
            dialogAfterBox = true;
            released = true;
        });
        look->start(10);
    };
    const auto tryAct = [&] {
        QProgressDialog* dialog = progress();
        if (acted || !dialog || stageNow() != c.stage)
            return;
        if (c.moment == Moment::After && !(dialog->isVisible() && dialog->isActiveWindow()))
            return;
        acted = true;
        sinceAct.start();
        dialogAtAct = dialog->isVisible();
        if (c.how == Asked::Drop) {
            dropped = windowinput::dropThroughXServer(viewer(), QPoint(20, 20), {kept});
            // Refused, nothing is asked: the stage goes on.
            released = released || !boxExpected;
        } else
            windowinput::clickThroughXServer(part<QPushButton>(*window, "loadIcon"));
    };
    // Before the dialog is due the user acts at the stage's first look, right
    // after its dialog is made, with no turn of the event loop between: on a
    // machine however busy, the act comes before the dialog can map. Once
    // the dialog has mapped, at the next tick.
    setLoadHold([&] {
        if (c.moment != Moment::After)
            tryAct();
        return !released && stageNow() == c.stage;
    });
    QTimer act;
    QObject::connect(&act, &QTimer::timeout, [&] {
        if (c.moment == Moment::After)
            tryAct();
    });
    act.start(5);
    // A guard against a hang only.
    QTimer::singleShot(120000, window.get(), [&] { released = true; });
    // The load's log stays in the output.
    const bool loaded = window->loadModelFile(twenty);
    act.stop();
    setLoadHold({});

    ASSERT_TRUE(acted);
    EXPECT_EQ(dialogAtAct, c.moment == Moment::After);
    if (c.how == Asked::Drop) {
        // Taken and done with, its names never read: the drop is turned away.
        EXPECT_EQ(dropped.accepted, boxExpected);
        EXPECT_EQ(dropped.finished, boxExpected);
        EXPECT_FALSE(dropped.asked) << "the window read the names of a drop it turns away";
    }
    EXPECT_EQ(answer.shown, boxExpected ? 1 : 0);
    EXPECT_FALSE(answer.progressShownOverIt);
    if (boxExpected) {
        EXPECT_EQ(answer.text.toStdString(),
                  QCoreApplication::translate("morvaP", "MainMsg_LoadRunning").toStdString());
        EXPECT_TRUE(answer.onTopAtClick) << "another window was over the message";
        EXPECT_TRUE(answer.closedByClick) << "OK through the X server did not close the message";
        EXPECT_TRUE(dialogAfterBox) << "the stage's dialog never showed after the message";
    }
    EXPECT_TRUE(loaded);
    ASSERT_EQ(count(), 21);
    const std::vector<QVector3D> placed = positions();

    // The same load, nobody interrupting it.
    window.reset();
    openShown();
    ASSERT_TRUE(loadQuietly(kept));
    ASSERT_TRUE(loadQuietly(twenty));
    EXPECT_EQ(positions(), placed);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, LoadingMessageMoment,
    ::testing::Values(MomentCase {"ReadBeforeLoad", Stage::Read, Moment::Before, Asked::LoadClick},
                      MomentCase {"ReadDuringLoad", Stage::Read, Moment::During, Asked::LoadClick},
                      MomentCase {"ReadAfterLoad", Stage::Read, Moment::After, Asked::LoadClick},
                      MomentCase {"PlacingBeforeLoad", Stage::Placing, Moment::Before, Asked::LoadClick},
                      MomentCase {"PlacingDuringLoad", Stage::Placing, Moment::During, Asked::LoadClick},
                      MomentCase {"PlacingAfterLoad", Stage::Placing, Moment::After, Asked::LoadClick},
                      MomentCase {"ReadBeforeDrop", Stage::Read, Moment::Before, Asked::Drop},
                      MomentCase {"ReadDuringDrop", Stage::Read, Moment::During, Asked::Drop},
                      MomentCase {"ReadAfterDrop", Stage::Read, Moment::After, Asked::Drop},
                      MomentCase {"PlacingBeforeDrop", Stage::Placing, Moment::Before, Asked::Drop},
                      MomentCase {"PlacingDuringDrop", Stage::Placing, Moment::During, Asked::Drop},
                      MomentCase {"PlacingAfterDrop", Stage::Placing, Moment::After, Asked::Drop}),
    [](const ::testing::TestParamInfo<MomentCase>& info) { return std::string(info.param.name); });

// The same drop with no load running: the window reads the names and loads
// the files, as from a file manager.
TEST_F(ModalDuringStage, DropThroughTheXServerLoadsTheFiles)
{
    const QString first = writeCube(dir, "first.stl", 20.0);
    const QString second = writeCube(dir, "second.stl", 10.0);
    testing::internal::CaptureStdout();
    const windowinput::XdndOutcome dropped = windowinput::dropThroughXServer(viewer(), QPoint(20, 20), {first, second});
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(dropped.accepted);
    EXPECT_TRUE(dropped.asked);
    EXPECT_TRUE(dropped.finished);
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(window->jobState().file, first);
    EXPECT_TRUE(presenter.messages.empty());
}

// ---- The support-edit refusal

// A model out of the printable range, the edit view asked for through the X
// server: the refusal shows over the view as it was, and after OK the view
// is as it was before the click, the edit plane and pins of an earlier edit
// nowhere.
TEST_F(ModalDuringStage, SupportEditRefusalLeavesTheViewAsItWas)
{
    ASSERT_TRUE(loadQuietly(writeCube(dir, "cube.stl", 20.0)));
    // An edit plane and pins from an earlier visit to the edit view.
    testing::internal::CaptureStdout();
    window->setEditViewerModeForAction();
    window->setNormalViewerModeForAction();
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(window->isNormalViewerMode());
    window->plate().volumes.front().vbo->setOutOfRange(true);
    {
        QSignalSpy drawn(viewer(), &QOpenGLWidget::frameSwapped);
        viewer()->update();
        ASSERT_TRUE(drawn.wait(60000)) << "no frame";
    }
    const QImage before = screenPart(viewer());

    const RealMessages real(&presenter);
    // The view beside the box, waited for until it is the view before the
    // click: the frame the refusal asks for comes while the box is up.
    QImage behindBox;
    bool behindAsBefore = false;
    BoxAnswerer answer([] { return 1000; });
    answer.atClick = [&] {
        const QRect box = answer.boxOnScreen.translated(-viewer()->mapToGlobal(QPoint(0, 0)));
        behindAsBefore = QTest::qWaitFor(
            [&] {
                behindBox = screenPart(viewer());
                return sameOutside(behindBox, before, box);
            },
            60000);
    };
    windowinput::clickThroughXServer(part<QPushButton>(*window, "editViewer"));
    bool done = false;
    answer.closed = [&] { done = true; };
    // Beyond the wait beside the box.
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 150000)) << "no refusal";
    QImage after;
    const bool afterAsBefore = QTest::qWaitFor(
        [&] {
            after = screenPart(viewer());
            return after == before;
        },
        60000);
    testsupport::saveShot(before, "edit-refusal-before", "modal");
    testsupport::saveShot(behindBox, "edit-refusal-box", "modal");
    testsupport::saveShot(after, "edit-refusal-after", "modal");

    EXPECT_TRUE(behindAsBefore) << "the view beside the box is not the view before the click";
    EXPECT_EQ(answer.shown, 1);
    EXPECT_TRUE(answer.closedByClick);
    EXPECT_TRUE(window->isNormalViewerMode());
    EXPECT_FALSE(window->isEditViewerMode());
    EXPECT_TRUE(afterAsBefore) << "the view after OK is not the view before the click";
}

} // namespace
