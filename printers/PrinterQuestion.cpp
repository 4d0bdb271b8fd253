#include "printers/PrinterQuestion.h"

#include <QMetaObject>
#include <QObject>
#include <pthread.h>

PrinterQuestion::PrinterQuestion(int deadlineMs, QObject* receiver, Ask ask)
    : deadline(questionClock().alarm(deadlineMs, &waitEnd))
{
    worker = std::thread(&PrinterQuestion::run, this, receiver, std::move(ask));
}

PrinterQuestion::~PrinterQuestion()
{
    stop();
    if (worker.joinable())
        worker.join();
}

void PrinterQuestion::stop()
{
    wanted->store(false, std::memory_order_release);
    waitEnd.store(true, std::memory_order_release);
    deadline->finish();
}

void PrinterQuestion::run(QObject* receiver, Ask ask)
{
    pthread_setname_np(pthread_self(), threadName);
    std::function<void()> answer = ask(waitEnd);
    deadline->finish();
    if (answer && receiver && wanted->load(std::memory_order_acquire)) {
        // A stop between here and the answer's turn in the event loop still voids it.
        std::shared_ptr<std::atomic<bool>> stillWanted = wanted;
        QMetaObject::invokeMethod(
            receiver,
            [stillWanted, answer = std::move(answer)] {
                if (stillWanted->load(std::memory_order_acquire))
                    answer();
            },
            Qt::QueuedConnection);
    }
    // Once finished, the answer is already waiting in the receiver's event queue.
    ended.store(true, std::memory_order_release);
}
