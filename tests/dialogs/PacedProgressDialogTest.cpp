// The progress dialog of a long task: nothing for a short task, shown after
// half a second, and the event loop run often enough for Cancel but not at
// every step. The task's time is a clock the test turns, so no check depends
// on how long the work takes.
#include "dialogs/PacedProgressDialog.h"
#include "GuiWait.h"
#include "common/WindowInput.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Notes when a widget is shown.
class ShowClock : public QObject {
public:
    explicit ShowClock(const QElapsedTimer& clock) : m_clock(clock) { qApp->installEventFilter(this); }
    ~ShowClock() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<QProgressDialog*>(object)) {
            ++shows;
            if (firstShownAt < 0)
                firstShownAt = m_clock.elapsed();
        }
        return false;
    }
    int shows = 0;
    qint64 firstShownAt = -1;

private:
    const QElapsedTimer& m_clock;
};

// The dialog on a clock the test turns: one millisecond a step.
class SteppedDialog : public PacedProgressDialog {
public:
    using PacedProgressDialog::PacedProgressDialog;
    qint64 now = 0;

protected:
    qint64 elapsedMs() const override { return now; }
};

// Notes, on the dialog's clock, each run of the event loop: a zero-interval
// timer fires once each time the loop runs.
class LoopRuns {
public:
    explicit LoopRuns(const SteppedDialog& dialog)
    {
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [this, &dialog] { at.push_back(dialog.now); });
        timer.start();
    }
    std::vector<qint64> at;

private:
    QTimer timer;
};

class PacedProgress : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The program's own pacing, not the one the test environment asks for.
        m_atOnce = qgetenv("PLOVA_PROGRESS_AT_ONCE");
        qunsetenv("PLOVA_PROGRESS_AT_ONCE");
        parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent, 60000));
    }
    void TearDown() override
    {
        if (!m_atOnce.isNull())
            qputenv("PLOVA_PROGRESS_AT_ONCE", m_atOnce);
    }

    // Modal and at its start, as the window's dialogs are.
    static void prepare(PacedProgressDialog& dialog)
    {
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.setRange(0, 1000);
        dialog.setValue(0);
    }

    // A task on the GUI thread that reports a step each millisecond of the
    // dialog's clock for `ms`, or until Cancel; true when it was cancelled.
    static bool runTask(SteppedDialog& dialog, int ms, const std::function<void()>& eachStep = {})
    {
        for (int value = 1; dialog.now < ms; ++value) {
            ++dialog.now;
            dialog.step(value % dialog.maximum());
            if (eachStep)
                eachStep();
            if (dialog.wasCanceled())
                return true;
        }
        return false;
    }

    QWidget parent;
    QElapsedTimer clock;

private:
    QByteArray m_atOnce;
};

TEST_F(PacedProgress, ProgramPaceIsHalfASecondThenThirtyMilliseconds)
{
    const PacedProgressDialog::Pace pace = PacedProgressDialog::windowPace();
    EXPECT_EQ(pace.showAfterMs, 500);
    EXPECT_EQ(pace.stepMs, 30);
}

TEST_F(PacedProgress, ShortTaskShowsNoDialog)
{
    ShowClock shown(clock);
    {
        SteppedDialog dialog(&parent);
        prepare(dialog);
        LoopRuns runs(dialog);
        EXPECT_FALSE(runTask(dialog, 499));
        EXPECT_TRUE(runs.at.empty()) << "a short task never runs the event loop";
        dialog.close();
        // Nor afterwards, while the caller goes on with the event loop past
        // the dialog's own delay.
        QTest::qWait(700);
        EXPECT_FALSE(dialog.isVisible());
    }
    EXPECT_EQ(shown.shows, 0);
}

TEST_F(PacedProgress, LongTaskShowsAfterHalfASecondAndRunsTheEventLoopEveryThirtyMilliseconds)
{
    SteppedDialog dialog(&parent);
    prepare(dialog);
    bool shownBefore = false;
    qint64 shownAt = -1;
    LoopRuns runs(dialog);
    EXPECT_FALSE(runTask(dialog, 1500, [&] {
        if (dialog.isVisible() && shownAt < 0)
            shownAt = dialog.now;
        if (dialog.now < 500 && dialog.isVisible())
            shownBefore = true;
    }));

    EXPECT_FALSE(shownBefore);
    EXPECT_EQ(shownAt, 500);
    ASSERT_FALSE(runs.at.empty()) << "the window must stay alive";
    EXPECT_EQ(runs.at.front(), 500);
    // One run each 30 ms from the show on: not one a step, and never a
    // longer stretch without one, so Cancel is seen within 30 ms.
    for (size_t i = 1; i < runs.at.size(); ++i) {
        const qint64 gap = runs.at[i] - runs.at[i - 1];
        EXPECT_TRUE(gap == 0 || gap == 30) << "a run after " << gap << " ms at " << runs.at[i];
    }
    EXPECT_GE(runs.at.back(), 1500 - 30);
    // The timer may fire more than once in one run; never once a step.
    EXPECT_LE(runs.at.size(), size_t(2 * (1000 / 30 + 1)));
    EXPECT_GT(dialog.value(), 0) << "the bar follows the task";
}

// A task on another thread that reports no step: the dialog opens by its own
// timer once the delay has passed, and its Cancel is seen.
TEST_F(PacedProgress, ShowsAfterItsDelayWithoutAStep)
{
    ShowClock shown(clock);
    clock.start();
    PacedProgressDialog dialog(&parent, PacedProgressDialog::Pace{200, 30});
    prepare(dialog);
    dialog.setCancelButton(new QPushButton(QStringLiteral("Cancel"), &dialog));
    ASSERT_WAIT_TRUE(dialog.isVisible());
    EXPECT_EQ(shown.shows, 1);
    EXPECT_GE(shown.firstShownAt, 195) << "not before its delay";
    QTest::mouseClick(dialog.findChild<QPushButton*>(), Qt::LeftButton);
    EXPECT_TRUE(dialog.wasCanceled());
    // Cancelled, it stays shut.
    QTest::qWait(50);
    EXPECT_EQ(shown.shows, 1);
}

TEST_F(PacedProgress, CancelStopsTheTaskAtTheNextRun)
{
    SteppedDialog dialog(&parent);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setCancelButton(new QPushButton(QStringLiteral("Cancel"), &dialog));
    dialog.setRange(0, 1000);
    dialog.setValue(0);
    qint64 clickedAt = -1;
    QTimer press;
    press.setInterval(0);
    QObject::connect(&press, &QTimer::timeout, [&] {
        if (clickedAt >= 0 || !dialog.isVisible())
            return;
        clickedAt = dialog.now;
        QTest::mouseClick(dialog.findChild<QPushButton*>(), Qt::LeftButton);
    });
    press.start();
    // Far longer than the task would run without the cancel.
    EXPECT_TRUE(runTask(dialog, 10000));
    press.stop();
    EXPECT_EQ(clickedAt, 500) << "clicked at the first run, once shown";
    EXPECT_EQ(dialog.now, clickedAt) << "the task ended at the step whose run took the click";
}

// A task started from a modal window that is up when it begins. A tool
// window that runs the task (an analysis window) does not hold the progress:
// it shows over it at its time, and its Cancel, clicked through the window
// system, ends the task. A message box does: it waits for its answer, and
// the progress shows only once it has gone.
struct BeganUnderCase {
    const char* name;
    bool messageBox;
};

class PacedProgressBeganUnder : public PacedProgress, public ::testing::WithParamInterface<BeganUnderCase> {};

TEST_P(PacedProgressBeganUnder, OnlyAMessageHoldsTheProgress)
{
    std::unique_ptr<QDialog> under;
    if (GetParam().messageBox)
        under = std::make_unique<QMessageBox>(QMessageBox::Question, QStringLiteral("Question"),
                                              QStringLiteral("Go on?"), QMessageBox::Yes | QMessageBox::No, &parent);
    else
        under = std::make_unique<QDialog>(&parent);
    under->setWindowModality(Qt::ApplicationModal);
    under->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(under.get(), 60000));
    ASSERT_EQ(QApplication::activeModalWidget(), under.get());

    SteppedDialog dialog(under.get());
    prepare(dialog);
    dialog.setCancelButton(new QPushButton(QStringLiteral("Cancel"), &dialog));
    qint64 shownAt = -1;
    qint64 clickedAt = -1;
    const auto eachStep = [&] {
        if (!dialog.isVisible() || clickedAt >= 0)
            return;
        shownAt = dialog.now;
        if (QTest::qWaitForWindowExposed(&dialog, 60000)) {
            clickedAt = dialog.now;
            windowinput::clickThroughWindow(dialog.findChild<QPushButton*>());
        }
    };
    // The progress shows once the task has run its delay, counted from when
    // the question went if one held it.
    qint64 pacedFrom = 0;
    if (GetParam().messageBox) {
        EXPECT_FALSE(runTask(dialog, 1000, eachStep));
        EXPECT_EQ(shownAt, -1) << "a question up as the task began is not covered";
        under->hide();
        pacedFrom = dialog.now;
    }
    EXPECT_TRUE(runTask(dialog, 10000, eachStep)) << "the progress came up and its Cancel ended the task";
    EXPECT_EQ(shownAt, pacedFrom + 500);
    EXPECT_EQ(dialog.now, clickedAt);
}

INSTANTIATE_TEST_SUITE_P(Windows, PacedProgressBeganUnder,
                         ::testing::Values(BeganUnderCase{"ToolWindow", false}, BeganUnderCase{"MessageBox", true}),
                         [](const ::testing::TestParamInfo<BeganUnderCase>& info) { return std::string(info.param.name); });

} // namespace

// A question asked in the task holds the dialog back; once it is answered the
// rest of the task is paced as new work: a task that ends soon after the
// answer never maps the dialog for the moment in between.
TEST_F(PacedProgress, AfterAWaitingBoxTheDelayRunsAgain)
{
    ShowClock shown(clock);
    clock.start();
    SteppedDialog dialog(&parent, PacedProgressDialog::Pace {200, 30});
    prepare(dialog);
    QMessageBox question(QMessageBox::Question, QStringLiteral("Size"), QStringLiteral("Scale it?"),
                         QMessageBox::Ok, &parent);
    question.setWindowModality(Qt::ApplicationModal);
    question.show();
    ASSERT_WAIT_TRUE(question.isVisible());
    runTask(dialog, 300);
    EXPECT_EQ(shown.shows, 0) << "shown over the question";
    question.hide();
    QCoreApplication::processEvents();
    runTask(dialog, 300 + 190);
    EXPECT_EQ(shown.shows, 0) << "shown right after the answer";
    runTask(dialog, 300 + 230);
    EXPECT_TRUE(dialog.isVisible()) << "a long task after the answer shows it";
}
