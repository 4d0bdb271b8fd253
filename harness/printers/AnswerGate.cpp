/*
 * Queues answers with a due time and hands them out in order once that time has passed and no hold
 * is on. The fake's thread queues them, asks how long it may sleep and runs what due returns,
 * while the test's thread holds, releases and waits on the counts. One mutex guards the queue, the
 * flag and both counters.
 */
#include "AnswerGate.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <cstdlib>

namespace printerfixtures {

int answerDelayMs()
{
    static const int ms = [] {
        const char* text = std::getenv("PLOVA_TEST_ANSWER_DELAY_MS");
        if (!text || !*text)
            return 0;
        char* end = nullptr;
        const long value = std::strtol(text, &end, 10);
        // The whole text must be a number from 0 to 600000; "12x", "-1" and "700000" all give 0.
        return (*end || value < 0 || value > 600000) ? 0 : int(value);
    }();
    return ms;
}

bool waitUntil(const std::function<bool()>& done, int deadlineMs)
{
    QCoreApplication* app = QCoreApplication::instance();
    const bool pump = app && QThread::currentThread() == app->thread();
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        // One last look, since the condition may have come true during the final sleep.
        if (clock.elapsed() > deadlineMs)
            return done();
        if (pump)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(pump ? 2 : 5);
    }
    return true;
}

void AnswerGate::hold()
{
    std::lock_guard<std::mutex> lock(mutex);
    isHolding = true;
}

void AnswerGate::release()
{
    std::lock_guard<std::mutex> lock(mutex);
    isHolding = false;
}

bool AnswerGate::holding() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return isHolding;
}

int AnswerGate::held() const
{
    std::lock_guard<std::mutex> lock(mutex);
    // Without a hold, answers that merely wait for their delay do not count.
    return isHolding ? int(pending.size()) : 0;
}

int AnswerGate::answers() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return made;
}

int AnswerGate::sent() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return handedOut;
}

bool AnswerGate::waitUntilSent(int count, int deadlineMs) const
{
    return waitUntil([this, count] { return sent() >= count; }, deadlineMs);
}

bool AnswerGate::waitUntilHeld(int count, int deadlineMs) const
{
    return waitUntil([this, count] { return held() >= count; }, deadlineMs);
}

void AnswerGate::answer(Answer send)
{
    std::lock_guard<std::mutex> lock(mutex);
    ++made;
    // The delay runs from here, hold or not: with 200 ms of delay and a hold of 500 ms, the answer
    // is free at once on release.
    pending.push_back({std::chrono::steady_clock::now() + std::chrono::milliseconds(answerDelayMs()), std::move(send)});
}

std::vector<AnswerGate::Answer> AnswerGate::due()
{
    std::vector<Answer> out;
    std::lock_guard<std::mutex> lock(mutex);
    if (isHolding)
        return out;
    const auto now = std::chrono::steady_clock::now();
    // In order: an answer never overtakes an earlier one.
    while (!pending.empty() && pending.front().due <= now) {
        // Counted once it has gone.
        out.push_back([this, send = std::move(pending.front().send)] {
            // Runs after due has given up the mutex, so sending may call the gate itself. The gate
            // must outlive the closure.
            send();
            std::lock_guard<std::mutex> sentLock(mutex);
            ++handedOut;
        });
        pending.pop_front();
    }
    return out;
}

void AnswerGate::drop()
{
    std::lock_guard<std::mutex> lock(mutex);
    pending.clear();
}

std::chrono::milliseconds AnswerGate::untilNext(std::chrono::milliseconds longest) const
{
    std::lock_guard<std::mutex> lock(mutex);
    if (isHolding || pending.empty())
        return longest;
    // Cut to whole milliseconds and negative when overdue, which the max below turns into 0.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(pending.front().due
                                                                            - std::chrono::steady_clock::now());
    return std::max(std::chrono::milliseconds(0), std::min(longest, left));
}

} // namespace printerfixtures
