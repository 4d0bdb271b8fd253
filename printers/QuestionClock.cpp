/*
 * Hands out the installed clock, or a steady one whose alarms are DeadlineWatch objects when none
 * is installed.
 */
#include "printers/QuestionClock.h"

#include "printers/DeadlineWatch.h"

namespace {

class SteadyClock : public QuestionClock {
public:
    std::unique_ptr<Alarm> alarm(int ms, std::atomic<bool>* flag) override
    {
        return std::make_unique<DeadlineWatch>(ms, flag);
    }
};

SteadyClock steady;
std::atomic<QuestionClock*> installed{nullptr};

} // namespace

QuestionClock& questionClock()
{
    // Acquire pairs with the release in setQuestionClock: a thread that sees the new pointer also
    // sees the clock fully built.
    QuestionClock* clock = installed.load(std::memory_order_acquire);
    return clock ? *clock : steady;
}

void setQuestionClock(QuestionClock* clock)
{
    installed.store(clock, std::memory_order_release);
}
