#pragma once
// Holds a running slice on its worker thread at a known point, so that what
// a test checks meanwhile does not depend on how long the slice takes.
#include "slicer/ZOLTfffProcessor.h"

#include <QObject>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace windowtest {

// Each of the first `holds` per-layer steps past a stage's start (the layer
// stages report every fifth layer, the G-code stage every layer) stops the
// slice until release(). A hold
// never outlasts 30 s, so a test that fails to release ends anyway.
class SliceHold {
public:
    SliceHold(ZOLTfffProcessor& processor, int holds)
        : m_left(holds)
    {
        // Direct: the step is reported on the worker thread, which waits here.
        m_link = QObject::connect(
            &processor, &ZOLTfffProcessor::updateProgressValue, &processor, [this](int value) { onStep(value); },
            Qt::DirectConnection);
    }
    ~SliceHold()
    {
        QObject::disconnect(m_link);
        release();
    }
    SliceHold(const SliceHold&) = delete;
    SliceHold& operator=(const SliceHold&) = delete;

    // Which hold the slice is waiting in (1 for the first), 0 when it runs.
    int holding() const
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        return m_holding;
    }
    // How many holds the slice has come to so far.
    int taken() const
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        return m_held;
    }
    void release()
    {
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            m_holding = 0;
        }
        m_changed.notify_all();
    }

private:
    void onStep(int value)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        if (value <= 0 || m_left <= 0)
            return;
        --m_left;
        m_holding = ++m_held;
        m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_holding == 0; });
        m_holding = 0;
    }

    QMetaObject::Connection m_link;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    int m_left;
    int m_held = 0;
    int m_holding = 0;
};

} // namespace windowtest
