#include "printers/FilamentQuery.h"

#include "printers/PrinterInfo.h"

#include <QMetaObject>
#include <QObject>

FilamentQuery::FilamentQuery(const PrinterData& printer, int deadlineMs, QObject* receiver, Answer answer)
    : deadline(deadlineMs, &stopFlag)
{
    worker = std::thread(&FilamentQuery::run, this, printer, receiver, std::move(answer));
}

FilamentQuery::~FilamentQuery()
{
    stop();
    if (worker.joinable())
        worker.join();
}

void FilamentQuery::stop()
{
    stopFlag.store(true);
    deadline.finish();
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
    deadline.finish();
    ended.store(true, std::memory_order_release);
}
