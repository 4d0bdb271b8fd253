#pragma once
// A clock the test turns: the printer questions' deadlines and the fake USB
// printers' replies and time-outs run on it, so that a printer answering each
// question in seconds is asked in no time, and a deadline is never raced by a
// slow machine. Installed as the questions' clock for the object's life.
#include "FakeUsb.h"

#include "printers/QuestionClock.h"

#include <QTimer>
#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace printerfixtures {

class TurnedClock : public QuestionClock {
public:
    TurnedClock();
    ~TurnedClock() override;

    std::unique_ptr<Alarm> alarm(int ms, std::atomic<bool>* flag) override;

    // Milliseconds turned since the clock was made.
    long long now() const;
    // Turns on to `to`, stopping at the first alarm due on the way, which it
    // raises; returns where it stopped.
    long long turnToward(long long to);

private:
    struct Entry {
        long long at = 0;
        std::atomic<bool>* flag = nullptr;
        bool over = false; // finished or raised
    };
    class Ringing;

    mutable std::mutex mutex;
    long long nowMs = 0;
    std::list<std::shared_ptr<Entry>> entries;
};

// Turns the clock for one fake printer as time would pass for it: whenever
// one of its reads waits, on to the moment that read ends by itself (its
// reply due, or its time-out), stopping at every deadline on the way. Each
// turn waits until the event loop of the thread that made the turner (the
// window's) has ticked since the read began: a window held by its question
// holds the clock too, and the test's wait for the outcome fails.
class ClockTurner {
public:
    ClockTurner(TurnedClock& clock, std::shared_ptr<FakeUsbPrinter> printer);
    ~ClockTurner();

    ClockTurner(const ClockTurner&) = delete;
    ClockTurner& operator=(const ClockTurner&) = delete;

private:
    void run();

    TurnedClock& clock;
    std::shared_ptr<FakeUsbPrinter> printer;
    QTimer tick;
    std::atomic<long long> ticks{0};
    std::atomic<bool> stopping{false};
    std::thread turner;
};

} // namespace printerfixtures
