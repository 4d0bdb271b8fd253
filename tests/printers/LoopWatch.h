#pragma once
// Whether a window's thread stays free while a printer holds its answer.
#include "harness/printers/AnswerGate.h"

#include <QObject>
#include <QThread>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace printerfixtures {

// A timer of the calling (GUI) thread, started before the window is asked to
// do anything, notes each tick while `pending` holds and the event loop it
// came in. The test's waits pump without an event loop of their own, so a tick
// inside one means the window waited for the answer in a loop of its own; a
// window that blocked would not tick at all while the answer is held. Pumping
// by the test therefore cannot make the check pass for such a window.
class LoopWatch {
public:
    // A tick inside a loop of the window's fails the test at once; `caught`
    // then runs, so that the test can let the answer go instead of hanging.
    explicit LoopWatch(std::function<bool()> pending, std::function<void()> caught = {})
        : pending(std::move(pending)), caught(std::move(caught)), base(QThread::currentThread()->loopLevel())
    {
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, [this] {
            if (!this->pending())
                return;
            if (QThread::currentThread()->loopLevel() > base) {
                if (deeper++ == 0) {
                    ADD_FAILURE() << "the window waited for the printer's answer in an event loop of its own";
                    if (this->caught)
                        this->caught();
                }
            } else {
                ++free;
            }
        });
        tick.start();
    }

    // True once `count` ticks came while pending, none of them inside a loop
    // of the window's own; the wait is only a hang guard.
    bool turnsFree(int count)
    {
        const bool came = waitUntil([&] { return deeper > 0 || free >= count; });
        return came && deeper == 0;
    }

private:
    std::function<bool()> pending;
    std::function<void()> caught;
    const int base;
    int free = 0;
    int deeper = 0;
    QTimer tick;
};

} // namespace printerfixtures
