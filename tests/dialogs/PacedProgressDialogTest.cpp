// The progress dialog of a long task: nothing for a short task, shown after
// half a second, and the event loop run often enough for Cancel but not at
// every step.
#include "dialogs/PacedProgressDialog.h"
#include "GuiWait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <functional>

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

class PacedProgress : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The program's own pacing, not the one the test environment asks for.
        m_atOnce = qgetenv("PLOVA_PROGRESS_AT_ONCE");
        qunsetenv("PLOVA_PROGRESS_AT_ONCE");
        parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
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

    // A task on the GUI thread that reports a step every 100 microseconds
    // for `ms`, or until Cancel; true when it was cancelled.
    bool runTask(PacedProgressDialog& dialog, int ms, const std::function<void()>& eachStep = {})
    {
        clock.start();
        for (int value = 1; clock.elapsed() < ms; ++value) {
            const qint64 until = clock.nsecsElapsed() + 100000;
            while (clock.nsecsElapsed() < until) {
            }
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
        PacedProgressDialog dialog(&parent);
        prepare(dialog);
        EXPECT_FALSE(runTask(dialog, 300));
        dialog.close();
        // Nor afterwards, while the caller goes on with the event loop.
        QTest::qWait(700);
        EXPECT_FALSE(dialog.isVisible());
    }
    EXPECT_EQ(shown.shows, 0);
}

TEST_F(PacedProgress, LongTaskShowsAfterHalfASecondAndRunsTheEventLoopEveryThirtyMilliseconds)
{
    ShowClock shown(clock);
    PacedProgressDialog dialog(&parent);
    prepare(dialog);
    // A zero-interval timer fires once each time the event loop runs.
    int runs = 0;
    qint64 lastRun = -1, longestGap = 0;
    QTimer loop;
    loop.setInterval(0);
    QObject::connect(&loop, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        if (lastRun >= 0)
            longestGap = std::max(longestGap, now - lastRun);
        lastRun = now;
        ++runs;
    });
    loop.start();
    int steps = 0;
    EXPECT_FALSE(runTask(dialog, 1500, [&] { ++steps; }));
    loop.stop();

    EXPECT_EQ(shown.shows, 1);
    EXPECT_GE(shown.firstShownAt, 500);
    // A loaded test machine may be late; a dialog that ignored the delay or
    // never showed would be far off.
    EXPECT_LT(shown.firstShownAt, 1000);
    EXPECT_GT(steps, 20 * runs) << "far more steps than event-loop runs";
    // One second shown, one run each 30 ms or more at most: not one a step.
    EXPECT_LE(runs, 1000 / 30 + 2) << runs << " event-loop runs in " << steps << " steps";
    EXPECT_GE(runs, 5) << "the window must stay alive";
    EXPECT_GT(dialog.value(), 0) << "the bar follows the task";
    // Cancel is seen within 100 ms: no longer stretch without the event loop once shown.
    EXPECT_LE(longestGap, 100) << "no event loop for " << longestGap << " ms";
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
    PacedProgressDialog dialog(&parent);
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
        clickedAt = clock.elapsed();
        QTest::mouseClick(dialog.findChild<QPushButton*>(), Qt::LeftButton);
    });
    press.start();
    // Far longer than the task would run without the cancel.
    EXPECT_TRUE(runTask(dialog, 10000));
    const qint64 ended = clock.elapsed();
    press.stop();
    ASSERT_GE(clickedAt, 500);
    EXPECT_LT(ended - clickedAt, 100);
}

} // namespace
