#pragma once
// A user acting while the window slices, at a known point of the slice: the
// slice is held at every layer step, and the user acts in the hold that finds
// the progress dialog showing the stage asked for. What the input did is then
// read in steps, never in time: a stop that reaches the slice while it is
// held, seen at its very next look, lets it take no step past the one the
// user acted in.
#include "SliceHold.h"
#include "common/WindowInput.h"
#include "mainwindow/morvaP.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>

namespace windowtest {

inline QProgressDialog* shownProgress(QWidget& window)
{
    for (QProgressDialog* dialog : window.findChildren<QProgressDialog*>()) {
        if (dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// The slice's progress dialog, shown or still waiting for its time.
inline QProgressDialog* sliceProgress(QWidget& window)
{
    if (QProgressDialog* shown = shownProgress(window))
        return shown;
    const auto dialogs = window.findChildren<QProgressDialog*>();
    return dialogs.isEmpty() ? nullptr : dialogs.back();
}

// Runs `act` once, in the first hold of the slice in `stage` where `when`
// holds (if given), as soon as the progress dialog has mapped there by its
// own timer, as a user sees it: that hold is kept until then, every other is
// let go at once. The hold `act` runs in is kept until it returns, whatever
// events it waits for.
class ActInStage {
public:
    ActInStage(morvaP& window, QString stage, std::function<void(QProgressDialog*)> act,
               std::function<bool()> when = {})
        : m_processor(window.processor()), m_hold(1 << 30)
    {
        QObject::connect(&m_ticks, &QTimer::timeout, [this, &window, stage, act, when] {
            if (m_acting || !m_hold.holding())
                return;
            // The stage's label was posted before its first step.
            QCoreApplication::sendPostedEvents();
            QProgressDialog* dialog = sliceProgress(window);
            if (!acted && dialog && dialog->labelText() == stage && (!when || when())) {
                if (!windowinput::standsOnScreen(dialog))
                    return;
                acted = true;
                m_acting = true;
                m_actedIn = m_hold.holding();
                act(dialog);
                heldThroughAct = m_hold.holding() == m_actedIn;
                m_acting = false;
            }
            m_hold.release();
        });
        m_ticks.start(2);
    }
    // The slice is waiting in the hold the user acts in.
    bool holding() const { return m_acting && m_hold.holding() == m_actedIn; }
    // Called in `act`: waits, the slice held, until the window has passed a
    // stop on to it (the window looks at its dialog's Cancel on a timer of its
    // own). False when that never came; the wait is only a guard against a hang.
    bool stopReachedWhileHeld()
    {
        return QTest::qWaitFor([this] { return m_processor.stopRequested(); }, 60000) && holding();
    }
    // Called in `act`: the window's frame closed through the window system,
    // then a wait, the slice held, until `asked` (the window's question). False
    // when it was not asked while held; the wait is only a guard against a hang.
    bool closeAskedWhileHeld(QWidget* window, const std::function<bool()>& asked)
    {
        windowinput::closeThroughWindowSystem(window);
        return QTest::qWaitFor(asked, 60000) && holding();
    }
    // Holds the slice came to after the one the user acted in.
    int stepsAfterAct() const { return m_hold.taken() - m_actedIn; }

    bool acted = false;
    bool heldThroughAct = false;

private:
    const ZOLTfffProcessor& m_processor;
    SliceHold m_hold;
    QTimer m_ticks;
    bool m_acting = false;
    int m_actedIn = 0;
};

// Runs `act` once, while the slice waits at the first look at the stop flag
// of `stage` at `place` (a LookHold), as soon as the progress dialog shows;
// the look then reads the flag. What the input did is read in looks.
class ActAtLook {
public:
    ActAtLook(morvaP& window, const char* stage, const char* place, std::function<void(QProgressDialog*)> act)
        : m_processor(window.processor()), m_hold(window.processor(), stage, place)
    {
        QObject::connect(&m_ticks, &QTimer::timeout, [this, &window, act] {
            if (acted || !m_hold.holding())
                return;
            // Shown by its own timer while the slice waits; keys go to it
            // once the window system has made it active.
            QProgressDialog* dialog = shownProgress(window);
            if (!dialog || !dialog->isActiveWindow())
                return;
            acted = true;
            act(dialog);
            heldThroughAct = m_hold.holding() != 0;
            m_hold.release();
        });
        m_ticks.start(2);
    }
    // Called in `act`: waits, the slice held at the look, until the window
    // has passed a stop on to it. The wait is only a guard against a hang.
    bool stopReachedWhileHeld()
    {
        return QTest::qWaitFor([this] { return m_processor.stopRequested(); }, 60000) && m_hold.holding() != 0;
    }
    bool held() const { return m_hold.held(); }
    // Looks at the stop flag after the stop reached the slice.
    int looksAfterStop() const { return m_hold.looksAfterStop(); }

    bool acted = false;
    bool heldThroughAct = false;

private:
    const ZOLTfffProcessor& m_processor;
    LookHold m_hold;
    QTimer m_ticks;
};

// The window's frame closed while the slice is held in `stage`, the question
// answered Yes: what became of the slice, for the test to check.
struct ClosedInStage {
    bool sliced = false;         // Slice() said the slice was done
    bool acted = false;          // the stage's dialog was found
    bool askedWhileHeld = false; // the question came before the slice went on
    bool stopWhileHeld = false;  // Yes stopped the held slice
    int stepsAfterAct = -1;
};

inline ClosedInStage closeAnsweredYesInStage(morvaP& window, const QString& stage, const std::function<bool()>& asked,
                                             const std::function<bool()>& slice)
{
    ClosedInStage run;
    ActInStage user(window, stage, [&](QProgressDialog*) {
        run.askedWhileHeld = user.closeAskedWhileHeld(&window, asked);
        run.stopWhileHeld = user.stopReachedWhileHeld();
    });
    run.sliced = slice();
    run.acted = user.acted;
    run.stepsAfterAct = user.stepsAfterAct();
    return run;
}

} // namespace windowtest
