#pragma once
// A test's hold on a model read, inside the reader's call on its reading
// thread.
#include "mainwindow/StageHold.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

// The first read to report a progress value of `at` or more is held there,
// inside the reader's call on its reading thread, until release(): it is
// still at work when the test acts, however fast the machine. Reads after
// it pass.
class ReadHold : public StageHold {
public:
    explicit ReadHold(int at) : m_at(at) { stagehold::add(this); }
    // Lets go, and waits until the held read has left the hold.
    ~ReadHold() override
    {
        release();
        stagehold::remove(this);
    }
    ReadHold(const ReadHold&) = delete;
    ReadHold& operator=(const ReadHold&) = delete;

    void reached(Stage stage, int step, const std::function<bool()>&) override
    {
        if (stage != Stage::Read || step < m_at || m_taken.exchange(true))
            return;
        std::unique_lock<std::mutex> lock(m_lock);
        m_held = true;
        // A hang guard only: the test lets go long before.
        m_wake.wait_for(lock, std::chrono::minutes(10), [this] { return m_released; });
    }

    bool held()
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        return m_held;
    }
    void release()
    {
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            m_released = true;
        }
        m_wake.notify_all();
    }

private:
    const int m_at;
    std::atomic<bool> m_taken {false};
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_held = false;     // guarded by m_lock
    bool m_released = false; // guarded by m_lock
};
