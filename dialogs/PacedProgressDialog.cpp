#include "dialogs/PacedProgressDialog.h"

#include <QCoreApplication>
#include <QProgressBar>

PacedProgressDialog::Pace PacedProgressDialog::windowPace()
{
    Pace pace;
    if (qEnvironmentVariableIsSet("PLOVA_PROGRESS_AT_ONCE"))
        pace = Pace {0, 0};
    bool given = false;
    const int showAfterMs = qEnvironmentVariableIntValue("PLOVA_PROGRESS_SHOW_AFTER_MS", &given);
    if (given && showAfterMs >= 0)
        pace.showAfterMs = showAfterMs;
    return pace;
}

PacedProgressDialog::PacedProgressDialog(QWidget* parent, Pace pace)
    : QProgressDialog(parent)
    , m_pace(pace)
{
    // Qt's own estimate would open the dialog after 50 ms, and its timer could
    // open it after the task has ended: ours is stopped when the dialog closes.
    setMinimumDuration(24 * 3600 * 1000);
    m_showTimer.setSingleShot(true);
    m_showTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_showTimer, &QTimer::timeout, this, &PacedProgressDialog::showNow);
    m_showTimer.start(m_pace.showAfterMs);
    // Kept open at the maximum: one dialog serves a task of several stages.
    setAutoReset(false);
    setAutoClose(false);
    // Our own bar: a value set on it shows at once, without the dialog's own
    // event-loop run on every value.
    m_bar = new QProgressBar(this);
    setBar(m_bar);
    m_clock.start();
}

void PacedProgressDialog::showNow()
{
    if (!wasCanceled() && !isVisible())
        show();
}

void PacedProgressDialog::closeEvent(QCloseEvent* event)
{
    m_showTimer.stop();
    QProgressDialog::closeEvent(event);
}

qint64 PacedProgressDialog::elapsedMs() const
{
    return m_clock.elapsed();
}

void PacedProgressDialog::step(int value)
{
    if (m_inEvents || wasCanceled())
        return;
    const qint64 now = elapsedMs();
    if (now < m_pace.showAfterMs)
        return;
    if (m_lastRunAt >= 0 && now - m_lastRunAt < m_pace.stepMs && isVisible())
        return;
    m_lastRunAt = now;
    m_bar->setValue(value);
    // A watcher of the bar may have cancelled, which hides the dialog for good.
    if (wasCanceled())
        return;
    if (!isVisible())
        show();
    // Guarded: an event handled here may report progress of its own.
    m_inEvents = true;
    QCoreApplication::processEvents();
    m_inEvents = false;
}
