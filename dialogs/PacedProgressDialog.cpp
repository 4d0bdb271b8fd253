#include "dialogs/PacedProgressDialog.h"

#include <QApplication>
#include <QMessageBox>
#include <QProgressBar>
#include <algorithm>

#include "dialogs/commonDialog.h"

namespace {
// A message, question or warning: it waits for an answer whenever it is up.
bool isMessageBox(const QWidget* window)
{
    return qobject_cast<const commonDialog*>(window) || qobject_cast<const QMessageBox*>(window);
}
} // namespace

PacedProgressDialog::Pace PacedProgressDialog::windowPace()
{
    Pace pace;
    if (qEnvironmentVariableIntValue("PLOVA_PROGRESS_AT_ONCE") != 0)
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
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isModal() && window->isVisible() && !isMessageBox(window))
            m_beganUnder.emplace_back(window);
    m_clock.start();
}

void PacedProgressDialog::showNow()
{
    if (!wasCanceled() && !isVisible())
        showUnlessHeld();
}

QWidget* PacedProgressDialog::waitingWindow() const
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == this || !modal->isVisible())
        return nullptr;
    const bool beganUnder = std::find(m_beganUnder.begin(), m_beganUnder.end(), modal) != m_beganUnder.end();
    return beganUnder ? nullptr : modal;
}

void PacedProgressDialog::showUnlessHeld()
{
    QWidget* waiting = waitingWindow();
    if (!waiting) {
        show();
        return;
    }
    if (m_heldBy != waiting) {
        if (m_heldBy)
            m_heldBy->removeEventFilter(this);
        m_heldBy = waiting;
        waiting->installEventFilter(this);
    }
}

bool PacedProgressDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The work after the answer is paced as new work: shown once it has run
    // the delay again, so a task that ends soon after never flashes a window
    // up for the moment between the answer and its end.
    if (watched == m_heldBy && event->type() == QEvent::Hide) {
        m_heldBy->removeEventFilter(this);
        m_heldBy = nullptr;
        m_pacedFrom = elapsedMs();
        m_lastRunAt = -1;
        if (!m_closed)
            m_showTimer.start(m_pace.showAfterMs);
    }
    return QProgressDialog::eventFilter(watched, event);
}

void PacedProgressDialog::closeEvent(QCloseEvent* event)
{
    m_showTimer.stop();
    m_closed = true;
    if (m_heldBy)
        m_heldBy->removeEventFilter(this);
    m_heldBy = nullptr;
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
    if (now - m_pacedFrom < m_pace.showAfterMs)
        return;
    if (m_lastRunAt >= 0 && now - m_lastRunAt < m_pace.stepMs && (isVisible() || m_heldBy))
        return;
    m_lastRunAt = now;
    m_bar->setValue(value);
    // A watcher of the bar may have cancelled, which hides the dialog for good.
    if (wasCanceled())
        return;
    if (!isVisible())
        showUnlessHeld();
    // Guarded: an event handled here may report progress of its own.
    m_inEvents = true;
    QCoreApplication::processEvents();
    m_inEvents = false;
}
