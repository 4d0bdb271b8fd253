#pragma once
// An exception cannot leave an OpenMP parallel region: the runtime ends the
// program. Work in a region runs through guard(), which keeps the first
// failure and raises the stop flag so the other threads finish soon; after
// the region, its opener calls rethrow() and the failure goes on from there.
#include <atomic>
#include <exception>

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
            // The region's end orders this write before rethrow() reads it.
            if (!m_failed.exchange(true, std::memory_order_acq_rel))
                m_first = std::current_exception();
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
    std::exception_ptr m_first;
};

} // namespace engine
