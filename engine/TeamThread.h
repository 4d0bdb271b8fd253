#pragma once
// A thread that runs work handed to it, one piece after another, for the life
// of the program. The OpenMP runtime gives each thread that starts parallel
// work a team of threads of its own, and ends the program when it cannot
// start one: a new thread for each piece of work would need a new team each
// time, just when a large plate leaves the least memory for it. This thread
// makes its team once, when it starts.
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace engine {

class TeamThread {
public:
    // Returns once the thread and its team stand: make it early, while memory is plentiful.
    TeamThread();
    // Runs what is queued, then ends the thread.
    ~TeamThread();
    TeamThread(const TeamThread&) = delete;
    TeamThread& operator=(const TeamThread&) = delete;

    // Queued behind the work before it; run on the thread. The future is
    // ready once the work has returned; get() passes on what it threw.
    std::future<void> post(std::function<void()> work);

private:
    void loop();

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::packaged_task<void()>> m_work; // guarded by m_lock
    bool m_closing = false;                   // guarded by m_lock
    bool m_ready = false;                     // guarded by m_lock
    std::thread m_thread;
};

} // namespace engine
