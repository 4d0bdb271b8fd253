#pragma once
// Asks one printer for its filament on a thread of its own, so that a window
// keeps answering while a silent printer runs out its time-outs. The answer
// reaches the receiver's thread through its event loop. A query stopped, or
// still running at its deadline, answers nothing.
#include "printers/FilamentInfo.h"
#include "printers/PrinterData.h"
#include "printers/PrinterQuestion.h"
#include "printers/SNMPMultiThread.h"

#include <QList>
#include <functional>

class QObject;

class FilamentQuery {
public:
    using Answer = std::function<void(const QList<FilamentInfo>& filaments)>;

    // Starts at once. `answer` runs in `receiver`'s thread with the printer's
    // filament list (the placeholder entry when it could not be reached or
    // left a question unanswered). `receiver` must outlive this object.
    FilamentQuery(const PrinterData& printer, int deadlineMs, QObject* receiver, Answer answer);

    // The longest the query takes on a printer that answers in time: on the
    // network within the SNMP library's time-out and retries (the port, the
    // four objects side by side, and a give-up more for the threads on a busy
    // machine); on USB each question within the read time, one after another.
    static int deadlineMs(const PrinterData& printer, const SNMPMultiThread::Settings& snmp);

    // Raises the stop flag and returns at once: nothing is answered after it.
    void stop() { question.stop(); }
    // The query has ended: answered, stopped or past its deadline.
    bool finished() const { return question.finished(); }

private:
    PrinterQuestion question;
};
