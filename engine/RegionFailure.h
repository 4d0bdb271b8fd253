#pragma once
// An exception cannot leave an OpenMP parallel region: the runtime ends the
// program. Work inside a region runs through guard(), which keeps the first
// failure (an allocation that failed, most often) and raises the stop flag so
// the other threads finish soon; once the region has ended, the thread that
// opened it calls rethrow() and the failure goes on as if thrown there.
#include <atomic>
#include <exception>
#include <mutex>

namespace engine {

class RegionFailure {
public:
    explicit RegionFailure(std::atomic<bool>* stop = nullptr) : m_stop(stop) {}

    template <class Work>
    void guard(Work&& work) noexcept
    {
        if (failed())
            return;
        try {
            work();
        } catch (...) {
            const std::lock_guard<std::mutex> lock(m_lock);
            if (!m_first)
                m_first = std::current_exception();
            m_failed.store(true, std::memory_order_release);
            if (m_stop)
                m_stop->store(true, std::memory_order_relaxed);
        }
    }

    bool failed() const { return m_failed.load(std::memory_order_acquire); }

    void rethrow()
    {
        if (failed())
            std::rethrow_exception(m_first);
    }

private:
    std::atomic<bool>* m_stop;
    std::atomic<bool> m_failed {false};
    std::mutex m_lock;
    std::exception_ptr m_first;
};

} // namespace engine
