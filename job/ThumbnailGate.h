#pragma once
// The plate picture handed from the thread that draws it to the slicing job
// that writes it into the file header, which may be waiting for it.
#include <condition_variable>
#include <functional>
#include <mutex>

class ThumbnailGate {
public:
    enum class Wait { Ready, Cancelled, TimedOut };

    // The picture is on disk (or its drawing failed: the file is missing).
    void ready();
    // The run was cancelled: a waiting job stops at once.
    void cancel();
    // Until ready or cancelled, at most deadlineMs. A job that comes to wait
    // before the picture is ready calls `wanted` first, on its own thread.
    Wait wait(int deadlineMs);
    // Set before the job starts: the drawer may put the picture off until asked.
    void setWanted(std::function<void()> wanted) { m_wanted = std::move(wanted); }

private:
    std::function<void()> m_wanted;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_ready = false;
    bool m_cancelled = false;
};
