#pragma once
// What every fake printer and agent shares: a test may hold their answers
// (questions still arrive, nothing goes back) and release them, and may wait
// until a number of answers are held, so that what it checks meanwhile does
// not depend on how fast the machine is. PLOVA_TEST_ANSWER_DELAY_MS sends
// every answer that many milliseconds late, as a slow printer would.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace printerfixtures {

// PLOVA_TEST_ANSWER_DELAY_MS, read once; 0 when unset or not a number.
int answerDelayMs();

// Waits until `done` holds, at most `deadlineMs`. On the thread of a running
// Qt application it keeps the event loop going meanwhile.
bool waitUntil(const std::function<bool()>& done, int deadlineMs = 60000);

class AnswerGate {
public:
    using Answer = std::function<void()>;

    // ---- the test's side
    // From now on answers are kept.
    void hold();
    // Kept answers go out (each no earlier than its delay) and holding ends.
    void release();
    bool holding() const;
    // Answers kept by the hold now.
    int held() const;
    // Answers the fake has made since it began (held, waiting or sent).
    int answers() const;
    // Answers the fake has sent since it began: the asker had them delivered.
    int sent() const;
    // Waits, as below, until at least `count` answers have been sent.
    bool waitUntilSent(int count, int deadlineMs = 60000) const;
    // Waits, pumping Qt events on the application's thread, until at least
    // `count` answers are held; false when the deadline passed first.
    bool waitUntilHeld(int count, int deadlineMs = 60000) const;

    // ---- the fake's side
    // Queues an answer: it goes out once its delay has passed and no hold keeps it.
    void answer(Answer send);
    // Answers free to go now, in order; the fake sends them on its own thread.
    std::vector<Answer> due();
    // How long the fake may sleep before the next answer falls due (at most `longest`).
    std::chrono::milliseconds untilNext(std::chrono::milliseconds longest) const;
    // Forgets every answer not sent yet (the fake stopped).
    void drop();

private:
    struct Pending {
        std::chrono::steady_clock::time_point due;
        Answer send;
    };
    mutable std::mutex mutex;
    std::deque<Pending> pending;
    bool isHolding = false;
    int made = 0;
    int handedOut = 0;
};

} // namespace printerfixtures
