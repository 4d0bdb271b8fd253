#pragma once
// Gives a printer query an end of its own on the steady clock: once
// `deadlineMs` have passed without `finish`, the flag the query's waits look
// at is raised, and they end as on a silent printer. One thread, joined in
// the destructor.
#include "printers/QuestionClock.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class DeadlineWatch : public QuestionClock::Alarm {
public:
    DeadlineWatch(int deadlineMs, std::atomic<bool>* raiseAtDeadline);
    // Finishes and joins.
    ~DeadlineWatch() override;
    void finish() override;

    DeadlineWatch(const DeadlineWatch&) = delete;
    DeadlineWatch& operator=(const DeadlineWatch&) = delete;

private:
    std::mutex mutex;
    std::condition_variable wake;
    bool finished = false; // under `mutex`
    std::thread watcher;
};
