#pragma once
// A modal progress dialog that costs a long task next to nothing: it shows
// once the task has run `showAfterMs`, whether or not the task has reported a
// step by then (a task working on another thread keeps the event loop
// running, and the dialog's timer opens it), and then takes the value and
// runs the event loop (where a click on Cancel arrives) at most every
// `stepMs`. A task shorter than the delay never opens a window.
//
// The window's one rule for modal windows during long work: the dialog never
// opens over another modal window that waits for the user (a message or
// question asked during the task, a file dialog): opened later, it would
// take the input from the window below and leave it unanswerable. It shows
// once that window has gone and the task has run its delay again. Modal
// windows the task began under (a tool window that runs it) do not hold it,
// unless they are message boxes, which a task started from their own loop
// must not cover either.
#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>
#include <vector>

class QProgressBar;

class PacedProgressDialog : public QProgressDialog {
    Q_OBJECT
public:
    // The window's pacing; the test environment may ask for the dialog at once
    // and every step (PLOVA_PROGRESS_AT_ONCE=1), or for its own delay before it
    // shows (PLOVA_PROGRESS_SHOW_AFTER_MS), read at each construction.
    struct Pace {
        int showAfterMs = 500;
        int stepMs = 30;
    };
    static Pace windowPace();

    explicit PacedProgressDialog(QWidget* parent = nullptr, Pace pace = windowPace());

public slots:
    // The task's progress: the value it reports at each step.
    void step(int value);

protected:
    // A closed dialog stays closed: its timer no longer opens it.
    void closeEvent(QCloseEvent* event) override;
    // Milliseconds since the task began; the pacing's only clock.
    virtual qint64 elapsedMs() const;

private:
    void showNow();
    // The modal window on top that waits for the user, if one does.
    QWidget* waitingWindow() const;
    // Shown, unless a waiting window holds it: then shown as that one goes.
    void showUnlessHeld();
    bool eventFilter(QObject* watched, QEvent* event) override;

    QTimer m_showTimer;
    Pace m_pace;
    QProgressBar* m_bar;
    QElapsedTimer m_clock;     // since the task began
    qint64 m_pacedFrom = 0;    // the delay runs from here: the start, or a waiting window gone
    qint64 m_lastRunAt = -1;   // when the value was last taken
    bool m_inEvents = false;
    std::vector<QPointer<QWidget>> m_beganUnder; // modal windows up as the task began
    QPointer<QWidget> m_heldBy;
    bool m_closed = false;
};
