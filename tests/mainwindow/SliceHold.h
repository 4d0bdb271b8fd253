#pragma once
// Holds a running slice on its worker thread at a known point, so that what
// a test checks meanwhile does not depend on how long the slice takes.
#include "slicer/ZOLTfffProcessor.h"

#include <QObject>
#include <chrono>
#include <condition_variable>
#include <cstring>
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

// Holds the slice at the stop look itself: the first look at the stop flag
// of `stage` at `place` waits there until release(), before it reads the
// flag, so a stop sent meanwhile is what that look sees. Every look after a
// stop reached the processor is counted: the work a stage still does after
// it. A hold never outlasts 30 s, so a test that fails to release ends anyway.
class LookHold : public engine::StopWatcher {
public:
    LookHold(ZOLTfffProcessor& processor, const char* stage, const char* place)
        : m_processor(processor), m_stage(stage), m_place(place)
    {
        processor.stopWatcher = this;
    }
    ~LookHold() override
    {
        release();
        m_processor.stopWatcher = nullptr;
    }
    LookHold(const LookHold&) = delete;
    LookHold& operator=(const LookHold&) = delete;

    void look(const char* stage, const char* place) override
    {
        std::unique_lock<std::mutex> lock(m_lock);
        if (m_processor.stopRequested()) {
            ++m_looksAfterStop;
            return;
        }
        if (m_held || std::strcmp(stage, m_stage) != 0 || std::strcmp(place, m_place) != 0)
            return;
        m_held = m_holding = true;
        m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return !m_holding; });
        m_holding = false;
    }

    bool holding() const
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        return m_holding;
    }
    bool held() const
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        return m_held;
    }
    int looksAfterStop() const
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        return m_looksAfterStop;
    }
    void release()
    {
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            m_holding = false;
        }
        m_changed.notify_all();
    }

private:
    ZOLTfffProcessor& m_processor;
    const char* m_stage;
    const char* m_place;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_held = false;
    bool m_holding = false;
    int m_looksAfterStop = 0;
};

} // namespace windowtest
