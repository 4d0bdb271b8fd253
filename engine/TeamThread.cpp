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

void TeamThread::post(std::function<void()> work)
{
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_work.push_back(std::move(work));
    }
    m_wake.notify_all();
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
        std::function<void()> work;
        {
            std::unique_lock<std::mutex> lock(m_lock);
            m_wake.wait(lock, [this] { return m_closing || !m_work.empty(); });
            if (m_work.empty())
                return;
            work = std::move(m_work.front());
            m_work.pop_front();
        }
        work();
    }
}

} // namespace engine
