#pragma once
// Asks one printer for its filament on a thread of its own, so that a window
// keeps answering while a silent printer runs out its time-outs. The answer
// reaches the receiver's thread through its event loop. A query stopped, or
// still running at its deadline, answers nothing.
#include "printers/DeadlineWatch.h"
#include "printers/FilamentInfo.h"
#include "printers/PrinterData.h"

#include <QList>
#include <atomic>
#include <functional>
#include <thread>

class QObject;

class FilamentQuery {
public:
    using Answer = std::function<void(const QList<FilamentInfo>& filaments)>;

    // Starts at once. `answer` runs in `receiver`'s thread with the printer's
    // filament list (the placeholder entry when it could not be reached).
    // `receiver` must outlive this object.
    FilamentQuery(const PrinterData& printer, int deadlineMs, QObject* receiver, Answer answer);
    // Stops the query and joins its threads.
    ~FilamentQuery();

    // Raises the stop flag and returns at once: nothing is answered after it.
    void stop();
    // The query has ended: answered, stopped or past its deadline.
    bool finished() const { return ended.load(std::memory_order_acquire); }

    FilamentQuery(const FilamentQuery&) = delete;
    FilamentQuery& operator=(const FilamentQuery&) = delete;

private:
    void run(PrinterData printer, QObject* receiver, Answer answer);

    std::atomic<bool> stopFlag{false};
    std::atomic<bool> ended{false};
    // Past the deadline the printer is as good as silent: its GETs end within 100 ms.
    DeadlineWatch deadline;
    std::thread worker;
};
