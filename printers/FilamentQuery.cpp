#include "printers/FilamentQuery.h"

#include "printers/PrinterInfo.h"

#include <QMetaObject>
#include <QObject>
#include <chrono>

FilamentQuery::FilamentQuery(const PrinterData& printer, int deadlineMs, QObject* receiver, Answer answer)
{
    // The watcher first: the worker may end before the constructor returns.
    watcher = std::thread(&FilamentQuery::watch, this, deadlineMs);
    worker = std::thread(&FilamentQuery::run, this, printer, receiver, std::move(answer));
}

FilamentQuery::~FilamentQuery()
{
    stop();
    if (worker.joinable())
        worker.join();
    if (watcher.joinable())
        watcher.join();
}

void FilamentQuery::stop()
{
    {
        // Raised under the lock, so the watcher cannot miss it between test and wait.
        std::lock_guard<std::mutex> lock(mutex);
        stopFlag.store(true);
    }
    wake.notify_all();
}

void FilamentQuery::watch(int deadlineMs)
{
    std::unique_lock<std::mutex> lock(mutex);
    const bool over = !wake.wait_for(lock, std::chrono::milliseconds(deadlineMs),
                                     [this] { return workerDone || stopFlag.load(); });
    // Past the deadline the printer is as good as silent: its GETs end within 100 ms.
    if (over)
        stopFlag.store(true);
}

void FilamentQuery::run(PrinterData printer, QObject* receiver, Answer answer)
{
    PrinterInfo info;
    info.setFilamentData(&printer, &stopFlag);
    // A stop or the deadline may cut the answers short: half an answer is none.
    if (!stopFlag.load() && receiver) {
        const QList<FilamentInfo> filaments = info.filaments;
        QMetaObject::invokeMethod(receiver, [answer, filaments] { answer(filaments); }, Qt::QueuedConnection);
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        workerDone = true;
    }
    wake.notify_all();
    ended.store(true, std::memory_order_release);
}
