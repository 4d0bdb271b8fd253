#pragma once
// The tests' holds on the window's stages, put in place through the one hold
// the stages ask (mainwindow/StageHold.h). Each setter puts its hold in place
// of the one it set before; an empty function takes it away.
#include "mainwindow/StageHold.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <functional>
#include <memory>

namespace windowtest {

// Called at every step of every stage while it is in place.
class CallingHold : public StageHold {
public:
    using Call = std::function<void(Stage, int, const std::function<bool()>&)>;
    explicit CallingHold(Call call) : m_call(std::move(call)) { stagehold::add(this); }
    ~CallingHold() override { stagehold::remove(this); }
    CallingHold(const CallingHold&) = delete;
    CallingHold& operator=(const CallingHold&) = delete;

    void reached(Stage stage, int step, const std::function<bool()>& stopped) override
    {
        m_call(stage, step, stopped);
    }

private:
    Call m_call;
};

// On the window's thread: the stage waits while `keep` answers true and it
// is not stopped, the window answering meanwhile; `keep` is asked again
// every `askEveryMs`.
inline void waitAnswering(const std::function<bool()>& keep, const std::function<bool()>& stopped,
                          int askEveryMs = 0)
{
    while (!stopped() && keep()) {
        const QDeadlineTimer nextAsk(askEveryMs);
        do {
            QCoreApplication::processEvents();
            QThread::msleep(1);
        } while (!nextAsk.hasExpired() && !stopped());
    }
}

namespace holdslots {
enum Slot { Load, Step, Read, Thumbnail, Count };
inline std::unique_ptr<CallingHold>& slot(Slot which)
{
    static std::unique_ptr<CallingHold> held[Count];
    return held[which];
}
inline void put(Slot which, bool set, CallingHold::Call call)
{
    slot(which).reset();
    if (set)
        slot(which) = std::make_unique<CallingHold>(std::move(call));
}
} // namespace holdslots

// While `keep` answers true, a load does not move on, so a test's input
// lands in it: a read that has ended counts as running, and placing waits
// before its next model.
inline void setLoadHold(std::function<bool()> keep)
{
    const bool set = bool(keep);
    holdslots::put(holdslots::Load, set, [keep = std::move(keep)](StageHold::Stage stage, int step,
                                                                  const std::function<bool()>& stopped) {
        // An ended read is looked at as the window looks at a read, on the
        // tenth of a second: keys a row sends as it lets go land as they did.
        if (stage == StageHold::Stage::Read && step == StageHold::kEnded)
            waitAnswering(keep, stopped, 100);
        else if (stage == StageHold::Stage::Placing)
            waitAnswering(keep, stopped);
    });
}

// While `keep` answers true for a step's value, a save's copy or a
// measurement waits at that step, the window answering.
inline void setStepHold(std::function<bool(int)> keep)
{
    const bool set = bool(keep);
    holdslots::put(holdslots::Step, set, [keep = std::move(keep)](StageHold::Stage stage, int step,
                                                                  const std::function<bool()>& stopped) {
        if (stage == StageHold::Stage::Save || stage == StageHold::Stage::Analysis)
            waitAnswering([&] { return keep(step); }, stopped);
    });
}

// Runs on the reading thread at every step a read reports; the read waits in it.
inline void setReadStepHold(std::function<void(int)> hold)
{
    const bool set = bool(hold);
    holdslots::put(holdslots::Read, set,
                   [hold = std::move(hold)](StageHold::Stage stage, int step, const std::function<bool()>&) {
                       if (stage == StageHold::Stage::Read && step >= 0)
                           hold(step);
                   });
}

// Runs on the picture's thread before it draws, given its stop.
inline void setThumbnailHold(std::function<void(const std::function<bool()>&)> hold)
{
    const bool set = bool(hold);
    holdslots::put(holdslots::Thumbnail, set,
                   [hold = std::move(hold)](StageHold::Stage stage, int, const std::function<bool()>& stopped) {
                       if (stage == StageHold::Stage::Thumbnail)
                           hold(stopped);
                   });
}

// Every hold the setters above put in place taken away.
inline void clearStageHolds()
{
    for (int which = 0; which < holdslots::Count; ++which)
        holdslots::slot(holdslots::Slot(which)).reset();
}

} // namespace windowtest
