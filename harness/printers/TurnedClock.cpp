/*
 * Runs deadlines and fake printer reads on a counter that moves only when it is turned, so no real
 * seconds pass. alarm() lists an entry that turnToward() marks over and flags once the counter
 * reaches it, and the Ringing handle takes the entry off again. ClockTurner drives this from its
 * own thread, reading the end of the printer's waiting read and turning the clock there. The list
 * and counter are shared between threads, so both are touched only under the clock's mutex.
 */
#include "TurnedClock.h"

#include <algorithm>
#include <chrono>

namespace printerfixtures {

class TurnedClock::Ringing : public QuestionClock::Alarm {
public:
    Ringing(TurnedClock& clock, std::shared_ptr<Entry> entry) : clock(clock), entry(std::move(entry)) {}
    // Once the entry is off the list no turn can write through its flag pointer, so the flag must
    // outlive this handle and so must the clock.
    ~Ringing() override
    {
        std::lock_guard<std::mutex> lock(clock.mutex);
        clock.entries.remove(entry);
    }
    void finish() override
    {
        std::lock_guard<std::mutex> lock(clock.mutex);
        entry->over = true;
    }

private:
    TurnedClock& clock;
    std::shared_ptr<Entry> entry;
};

TurnedClock::TurnedClock()
{
    setQuestionClock(this);
}

TurnedClock::~TurnedClock()
{
    setQuestionClock(nullptr);
}

std::unique_ptr<QuestionClock::Alarm> TurnedClock::alarm(int ms, std::atomic<bool>* flag)
{
    auto entry = std::make_shared<Entry>();
    entry->flag = flag;
    std::lock_guard<std::mutex> lock(mutex);
    entry->at = nowMs + ms;
    entries.push_back(entry);
    return std::make_unique<Ringing>(*this, entry);
}

long long TurnedClock::now() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return nowMs;
}

long long TurnedClock::turnToward(long long to)
{
    std::lock_guard<std::mutex> lock(mutex);
    long long stop = std::max(nowMs, to);
    // With the clock at 100, a target of 900 and alarms at 400 and 600, this stops at 400 and
    // raises only the first. An alarm already past counts as due now, so time never runs
    // backwards.
    for (const auto& entry : entries)
        if (!entry->over)
            stop = std::min(stop, std::max(nowMs, entry->at));
    nowMs = stop;
    for (const auto& entry : entries) {
        if (!entry->over && entry->at <= nowMs) {
            entry->over = true;
            entry->flag->store(true, std::memory_order_release);
        }
    }
    return nowMs;
}

ClockTurner::ClockTurner(TurnedClock& clock, std::shared_ptr<FakeUsbPrinter> printer)
    : clock(clock), printer(std::move(printer))
{
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [this] { ++ticks; });
    tick.start();
    turner = std::thread(&ClockTurner::run, this);
}

ClockTurner::~ClockTurner()
{
    stopping = true;
    turner.join();
}

void ClockTurner::run()
{
    const auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
    while (!stopping) {
        long long end = 0;
        if (!printer->waitingReadEnds(&end) || end <= clock.now()) {
            pause();
            continue;
        }
        // Two ticks: the loop turned at least once wholly after the read began.
        const long long seen = ticks;
        while (!stopping && ticks < seen + 2)
            pause();
        // Reaching the end exactly means the read is due by itself, with no alarm in between to
        // wait for.
        if (stopping || clock.turnToward(end) == end)
            continue;
        // A deadline rang first: the read sees its stop before time goes on.
        const long long looked = printer->waitLooks();
        while (!stopping && printer->waitLooks() < looked + 2 && printer->waitingReadEnds(&end))
            pause();
    }
}

} // namespace printerfixtures
