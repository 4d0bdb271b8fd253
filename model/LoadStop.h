#pragma once
// A request to stop a load, set from any thread. Every stage of every reader
// looks at this one flag and none of them clears it: a stage that begins
// after the request (the mesh build, a second attempt at the other STL
// form) still sees it. Only the end of the whole load takes it back, so a
// reader used for another file starts clean.
#include <atomic>

class ModelIO;

class LoadStop {
public:
    void request() { m_requested.store(true); }
    bool requested() const { return m_requested.load(); }
    explicit operator bool() const { return requested(); }
    // For parallel loops that look through engine::Stop.
    const std::atomic<bool>* flag() const { return &m_requested; }

private:
    friend class ModelIO;
    void takeBack() { m_requested.store(false); }

    std::atomic<bool> m_requested {false};
};
