/*
 * Latches ready and cancelled under one mutex and never resets them, so a call made before wait()
 * still counts.
 */
#include "job/ThumbnailGate.h"

#include <chrono>

void ThumbnailGate::ready()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_ready = true;
    }
    m_changed.notify_all();
}

void ThumbnailGate::cancel()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_cancelled = true;
    }
    m_changed.notify_all();
}

ThumbnailGate::Wait ThumbnailGate::wait(int deadlineMs)
{
    bool waiting;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        waiting = !m_ready && !m_cancelled;
    }
    // Called with the mutex released: a callback that itself calls ready() would otherwise
    // deadlock.
    if (waiting && m_wanted)
        m_wanted();
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait_for(lock, std::chrono::milliseconds(deadlineMs), [this] { return m_ready || m_cancelled; });
    // Tested first, so a cancel wins even when the picture is ready too.
    if (m_cancelled)
        return Wait::Cancelled;
    return m_ready ? Wait::Ready : Wait::TimedOut;
}
