#pragma once
// Long work looks at a stop flag now and then, so a stop asked from another
// thread ends it soon. Each look goes through Stop::requested(), which also
// shows the look to a watcher when one is set: tests stop the work at a
// chosen look and count the looks that follow. Without a watcher a look is
// the flag's load and one test of a null pointer.
#include <atomic>

namespace engine {

class StopWatcher {
public:
    virtual ~StopWatcher() = default;
    // Called at every look, on whichever thread looks, before the flag is
    // read: stage is the work's name, place the look's within it.
    virtual void look(const char* stage, const char* place) = 0;
};

class Stop {
public:
    Stop() = default;
    // The plain flag (or none): what callers without a watcher pass.
    Stop(const std::atomic<bool>* flag) : m_flag(flag) {}
    Stop(const std::atomic<bool>* flag, StopWatcher* watcher, const char* stage)
        : m_flag(flag), m_watcher(watcher), m_stage(stage)
    {
    }

    // One look: true once a stop was asked.
    bool requested(const char* place) const
    {
        if (m_watcher)
            m_watcher->look(m_stage, place);
        return m_flag && m_flag->load(std::memory_order_relaxed);
    }

private:
    const std::atomic<bool>* m_flag = nullptr;
    StopWatcher* m_watcher = nullptr;
    const char* m_stage = "";
};

// A stop shared by the threads of one parallel loop: once one of them has
// seen it, the others skip what is left without a look each.
class SharedStop {
public:
    explicit SharedStop(const Stop& stop) : m_stop(stop) {}

    // One look, or none once the loop has ended: true from then on.
    bool seen(const char* place)
    {
        if (m_ended.load(std::memory_order_relaxed) || m_stop.requested(place)) {
            m_ended.store(true, std::memory_order_relaxed);
            return true;
        }
        return false;
    }
    // Some thread saw the stop; read once the loop's threads are done.
    bool ended() const { return m_ended.load(); }

private:
    const Stop m_stop;
    std::atomic<bool> m_ended{false};
};

} // namespace engine
