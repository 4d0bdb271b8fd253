#pragma once
// While a run works on the plate, the user's input reaches only the modal
// window on top (the progress dialog once shown, a warning, a question):
// nothing may change the plate under the run. Input is judged by the widget
// it is meant for, whatever object it meets first: the window system hands
// it to a window's QWindow, and a key may end as a shortcut's or an action's
// event. A close of the main window itself is let through, also from under
// the modal dialog: the window asks and stops the run first. Escape pressed
// in any window of the application before any modal window is up (a run's
// dialog shows only once the run has gone on a while; the keyboard may be in
// whichever window the pointer is over) is the user's Cancel, handed to
// `onEscape`; so is Escape in any other window of ours while the run's own
// dialog is up (the keyboard rests where the pointer is when no window has
// it, and with no window of ours active Qt drops a key to a window under the
// modal one before any filter or shortcut sees it).
#include <QAbstractNativeEventFilter>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <functional>
#include <utility>

class QPoint;
class QWidget;

class InputBlocker : public QObject, private QAbstractNativeEventFilter {
public:
    // Filters the application's events while it lives.
    explicit InputBlocker(QWidget* mainWindow, std::function<void()> onEscape = {});
    ~InputBlocker() override;
    InputBlocker(const InputBlocker&) = delete;
    InputBlocker& operator=(const InputBlocker&) = delete;

    // Input turned away that the window wants to answer: a left-button press
    // (`widget` the one under the pointer, also beneath the modal dialog) or
    // a drop of files (`drop`; file drags are then taken, so the drop comes).
    using TurnedAway = std::function<void(QWidget* widget, bool drop)>;
    void setTurnedAway(TurnedAway turnedAway) { m_turnedAway = std::move(turnedAway); }
    // The run's own modal dialog now: Escape beside it is the run's Cancel.
    void setRunDialog(QWidget* dialog) { m_runDialog = dialog; }

    // Input a user gives: mouse, keys, shortcuts, drops, touch, close requests.
    static bool isUserInput(QEvent::Type type);
    // The widget an event sent to `target` is meant for: a QWindow's widget,
    // a shortcut's or an action's owner; null when it belongs to no widget.
    static QWidget* addressee(QObject* target);

protected:
    bool eventFilter(QObject* target, QEvent* event) override;

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;
    // A left-button press on X window `window` at `at`, under `modal`.
    void turnAwayPress(QWidget* modal, unsigned window, const QPoint& at);
    // Whether the X event is an Escape the run takes as Cancel; `modal` is
    // the modal window up, if any.
    bool isRunEscape(const void* event, QWidget* modal);

    // What the blockers know of the X server, on one connection of theirs,
    // asked once for the program's life.
    struct XServer;
    static XServer& xServer();
    QPointer<QWidget> m_mainWindow;
    QPointer<QWidget> m_runDialog;
    std::function<void()> m_onEscape;
    TurnedAway m_turnedAway;
    bool m_closeQueued = false;
};
