/*
 * A watcher thread sleeps on a condition variable until finish or the time-out, and raises the
 * caller's flag on the time-out; the flag must outlive this object.
 */
#include "printers/DeadlineWatch.h"

#include <chrono>

DeadlineWatch::DeadlineWatch(int deadlineMs, std::atomic<bool>* raiseAtDeadline)
{
    watcher = std::thread([this, deadlineMs, raiseAtDeadline] {
        std::unique_lock<std::mutex> lock(mutex);
        if (!wake.wait_for(lock, std::chrono::milliseconds(deadlineMs), [this] { return finished; }))
            raiseAtDeadline->store(true, std::memory_order_release);
    });
}

DeadlineWatch::~DeadlineWatch()
{
    finish();
    if (watcher.joinable())
        watcher.join();
}

void DeadlineWatch::finish()
{
    {
        // Set under the lock, so the watcher cannot miss the wake between its check and its sleep.
        std::lock_guard<std::mutex> lock(mutex);
        finished = true;
    }
    wake.notify_all();
}
