#pragma once
// Holds a running slice on its worker thread at a known point, so that what
// a test checks meanwhile does not depend on how long the slice takes.
#include "mainwindow/StageHold.h"
#include "slicer/ZOLTfffProcessor.h"

#include <QObject>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>

namespace windowtest {

// What both holds share: the slice's thread waits in a hold until release().
// A hold never outlasts 120 s, so a test that fails to release ends anyway.
class HoldGate {
public:
    // Which hold the slice is waiting in (1 for the first), 0 when it runs.
    int holding() const
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        return m_holding;
    }
    void release()
    {
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            m_holding = 0;
        }
        m_changed.notify_all();
    }

protected:
    // With m_lock held: waits as hold `which`.
    void hold(std::unique_lock<std::mutex>& lock, int which)
    {
        m_holding = which;
        m_changed.wait_for(lock, std::chrono::seconds(120), [this] { return m_holding == 0; });
        m_holding = 0;
    }

    mutable std::mutex m_lock;

private:
    std::condition_variable m_changed;
    int m_holding = 0;
};

// Each of the first `holds` per-layer steps past a stage's start (the layer
// stages report every fifth layer, the G-code stage every layer) stops the
// slice until release(): asked on the slicing thread through the window's
// stage hold, once the step has gone to the progress display.
class SliceHold : public HoldGate, public StageHold {
public:
    explicit SliceHold(int holds) : m_left(holds) { stagehold::add(this); }
    ~SliceHold() override
    {
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            m_left = 0;
        }
        release();
        stagehold::remove(this);
    }
    SliceHold(const SliceHold&) = delete;
    SliceHold& operator=(const SliceHold&) = delete;

    // How many holds the slice has come to so far.
    int taken() const
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        return m_held;
    }

    // Kept until release() even once stopped: tests read what a stop does
    // to the steps after the held one.
    void reached(Stage stage, int step, const std::function<bool()>&) override
    {
        std::unique_lock<std::mutex> lock(m_lock);
        if (stage != Stage::Slice || step <= 0 || m_left <= 0)
            return;
        --m_left;
        hold(lock, ++m_held);
    }

private:
    int m_left;
    int m_held = 0;
};

// Holds the slice at the stop look itself: the first look at the stop flag
// of `stage` at `place` waits there until release(), before it reads the
// flag, so a stop sent meanwhile is what that look sees. Every look after a
// stop reached the processor is counted: the work a stage still does after it.
class LookHold : public HoldGate, public engine::StopWatcher {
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
        m_held = true;
        hold(lock, 1);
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

private:
    ZOLTfffProcessor& m_processor;
    const char* m_stage;
    const char* m_place;
    bool m_held = false;
    int m_looksAfterStop = 0;
};

} // namespace windowtest
