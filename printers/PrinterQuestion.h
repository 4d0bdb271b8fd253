#pragma once
// One question to a printer on a thread of its own, so that a window keeps
// painting and answering while a silent printer runs out its time-outs. Every
// wait of the question looks at one flag, raised by a stop and by the
// deadline, so each ends within about 100 ms of either. The answer reaches the
// receiver's thread through its event loop, and never after a stop.
#include "printers/QuestionClock.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class QObject;

class PrinterQuestion {
public:
    // Runs on the question's thread with the flag that ends its waits; returns
    // what is to run in the receiver's thread (empty: nothing).
    using Ask = std::function<std::function<void()>(const std::atomic<bool>& waitEnd)>;

    // Starts at once. `receiver` must outlive the question's thread (this object).
    PrinterQuestion(int deadlineMs, QObject* receiver, Ask ask);
    // Stops the question and joins its thread.
    ~PrinterQuestion();

    // Ends every wait and voids the answer, also one already on its way.
    void stop();
    // The question has ended: answered, stopped or past its deadline.
    bool finished() const { return ended.load(std::memory_order_acquire); }

    // The name its thread carries, as debuggers and the system list it.
    static constexpr const char* threadName = "printer ask";

    PrinterQuestion(const PrinterQuestion&) = delete;
    PrinterQuestion& operator=(const PrinterQuestion&) = delete;

private:
    void run(QObject* receiver, Ask ask);

    // Shared with the posted answer, which looks at it when it runs.
    std::shared_ptr<std::atomic<bool>> wanted = std::make_shared<std::atomic<bool>>(true);
    std::atomic<bool> waitEnd{false};
    std::atomic<bool> ended{false};
    // Past it the printer counts as silent; this is no stop: the answer still goes.
    std::unique_ptr<QuestionClock::Alarm> deadline;
    std::thread worker;
};
