#pragma once
// Long work looks at a stop flag now and then, so a stop asked from another
// thread ends it soon. Each look goes through Stop::requested(), which also
// shows the look to a watcher when one is set: tests stop the work at a
// chosen look and count the looks that follow. Work begun is shown to it too
// (Stop::began()), since a look whose answer is ignored is a look like any
// other: only the work done after the stop shows it. Without a watcher a look
// is the flag's load and one test of a null pointer, and a begun unit that test.
#include <atomic>

namespace engine {

class StopWatcher {
public:
    virtual ~StopWatcher() = default;
    // Called at every look, on whichever thread looks, before the flag is
    // read: stage is the work's name, place the look's within it.
    virtual void look(const char* stage, const char* place) = 0;
    // Called as a unit of work (a column, a plane, a layer...) begins, after
    // the look that let it.
    virtual void began(const char* /*stage*/, const char* /*unit*/) {}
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
    void began(const char* unit) const
    {
        if (m_watcher)
            m_watcher->began(m_stage, unit);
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
    void began(const char* unit) const { m_stop.began(unit); }
    // Some thread saw the stop; read once the loop's threads are done.
    bool ended() const { return m_ended.load(); }

private:
    const Stop m_stop;
    std::atomic<bool> m_ended{false};
};

} // namespace engine
