#pragma once
// The plate picture handed from the thread that draws it to the slicing job
// that writes it into the file header, which may be waiting for it.
#include <condition_variable>
#include <mutex>

class ThumbnailGate {
public:
    enum class Wait { Ready, Cancelled, TimedOut };

    // The picture is on disk (or its drawing failed: the file is missing).
    void ready();
    // The run was cancelled: a waiting job stops at once.
    void cancel();
    // Until ready or cancelled, at most deadlineMs.
    Wait wait(int deadlineMs);

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_ready = false;
    bool m_cancelled = false;
};
