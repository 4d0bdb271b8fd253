#pragma once
// The clock printer questions keep their deadlines by. The program runs on
// the steady clock; a test installs one it turns by hand, on which its fake
// printers answer too, so that a deadline of half a minute passes without
// waiting and never races a slow machine.
#include <atomic>
#include <memory>

class QuestionClock {
public:
    // Raises its flag once its time has passed, unless finished first.
    class Alarm {
    public:
        virtual ~Alarm() = default;
        // The question is over (answered or stopped): the flag stays down.
        // Safe from any thread, and more than once.
        virtual void finish() = 0;
    };

    virtual ~QuestionClock() = default;
    // An alarm that raises *flag `ms` from now on this clock.
    virtual std::unique_ptr<Alarm> alarm(int ms, std::atomic<bool>* flag) = 0;
};

// The clock questions started from now on use.
QuestionClock& questionClock();
// Tests install theirs; null restores the steady clock. Not owned.
void setQuestionClock(QuestionClock* clock);
