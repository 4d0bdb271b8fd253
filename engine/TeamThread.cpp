/*
 * Runs queued work on one long-lived thread. The constructor waits until loop() has called
 * makeParallelTeam(), post() queues a task and hands back its future, and the destructor joins
 * once the queue is empty. Both signals share one condition variable, so each wait tests its own
 * condition.
 */
#include "engine/TeamThread.h"

#include "engine/ParallelTeam.h"

#include <utility>

namespace engine {

TeamThread::TeamThread()
{
    m_thread = std::thread([this] { loop(); });
    std::unique_lock<std::mutex> lock(m_lock);
    m_wake.wait(lock, [this] { return m_ready; });
}

TeamThread::~TeamThread()
{
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_closing = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

std::future<void> TeamThread::post(std::function<void()> work)
{
    std::packaged_task<void()> task(std::move(work));
    std::future<void> done = task.get_future();
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_work.push_back(std::move(task));
    }
    m_wake.notify_all();
    return done;
}

void TeamThread::loop()
{
    makeParallelTeam();
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_ready = true;
        m_wake.notify_all();
    }
    for (;;) {
        std::packaged_task<void()> work;
        {
            std::unique_lock<std::mutex> lock(m_lock);
            m_wake.wait(lock, [this] { return m_closing || !m_work.empty(); });
            // Empty here means closing, so work queued before the destructor still runs.
            if (m_work.empty())
                return;
            // Taken out under the lock but run after its release.
            work = std::move(m_work.front());
            m_work.pop_front();
        }
        // The work's future keeps what it throws, for the caller to hear of.
        work();
    }
}

} // namespace engine
