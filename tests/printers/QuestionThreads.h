#pragma once
// The printer questions' threads alive in this process, found by the name
// each carries: once none is left, every answer one of them had to give is
// waiting in its receiver's event queue.
#include "printers/PrinterQuestion.h"

#include <QDir>
#include <QFile>

namespace printerfixtures {

inline int liveQuestionThreads()
{
    int live = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == PrinterQuestion::threadName)
            ++live;
    }
    return live;
}

} // namespace printerfixtures
