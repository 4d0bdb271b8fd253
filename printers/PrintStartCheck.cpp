/*
 * Gathers what is needed to know before a print on the thread of `question`. The constructor's
 * callback picks the network or the USB route by connection type, and that route fills `result`;
 * an unknown type asks nothing and leaves `reached` false. The same `waitEnd` flag goes to each
 * query object, so raising it once ends their waits together.
 */
#include "printers/PrintStartCheck.h"

#include "printers/PJLControl.h"
#include "printers/control.h"

#include <QStringList>
#include <climits>
#include <thread>

namespace {

// Blanks around the number are ignored; text that is no whole int counts as 0, so " 120 " gives
// 120 and "12.5" gives 0.
int decimal(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

const int connectMs = 1000;

// askUsb picks the answers by position, so this order and its indexes must change together.
QStringList usbVariables()
{
    return {QStringLiteral("PRINTONLINE"), QStringLiteral("FILAMATERIAL"), QStringLiteral("FILAUSED"),
            QStringLiteral("FILALENGTH")};
}

} // namespace

int PrintStartCheck::deadlineMs(const PrinterData& printer, const SNMPMultiThread::Settings& snmp)
{
    // The serial that picks the printer, then the rest.
    if (printer.connectionType == QLatin1String("USB"))
        return PJLControl::deadlineMs(1 + int(usbVariables().size()));
    // With a give-up time of 3000 ms this is 1000 + 2 * 3000 + 1000 = 8000 ms.
    return connectMs + 2 * snmp.giveUpMs() + 1000;
}

PrintStartCheck::PrintStartCheck(const PrinterData& printer, std::shared_ptr<ModelMatchList> list,
                                 const NetworkInterfaceSource* interfaces, int deadlineMs, QObject* receiver,
                                 std::function<void()> done)
    : matchList(std::move(list)), interfaces(interfaces),
      question(deadlineMs, receiver, [this, printer, done](const std::atomic<bool>& waitEnd) {
          if (printer.connectionType == QLatin1String("Network"))
              askNetwork(printer.ip, waitEnd);
          else if (printer.connectionType == QLatin1String("USB"))
              askUsb(printer.ip, waitEnd);
          // Handed back rather than called here, because this lambda runs on the question's
          // thread.
          return done;
      })
{
}

void PrintStartCheck::askNetwork(const QString& address, const std::atomic<bool>& waitEnd)
{
    const control query(&waitEnd, interfaces);
    result.reached = query.checkConnection(address, connectMs);
    if (!result.reached)
        return;
    result.state = query.askStatus(address);
    // A state without a value also differs from "3", so silence ends the questions here too.
    if (result.state != QLatin1String("3"))
        return;
    // Independent objects: asked at once, so a silent printer costs one time-out, not four.
    std::optional<int> length;
    std::optional<int> used;
    std::thread askLength([&] { length = query.askFilaLength(address); });
    std::thread askUsed([&] { used = query.askFilaUsed(address); });
    std::thread askModel([&] { result.model = query.askModel(address, matchList.get()); });
    result.material = query.askFilaMaterial(address);
    // The threads write to locals by reference, so they must be joined before those are read or go
    // out of scope.
    askLength.join();
    askUsed.join();
    askModel.join();
    if (length && used) {
        // Widened before subtracting, as the difference of two ints may not fit an int; it is then
        // clamped to the int range.
        const long long remains = (long long)*length - *used;
        result.filamentRemains = int(qBound<long long>(INT_MIN, remains, INT_MAX));
    }
}

void PrintStartCheck::askUsb(const QString& serial, const std::atomic<bool>& waitEnd)
{
    const PJLControl pjl(&waitEnd);
    PrinterInterface handle = pjl.getSelectPrinter(serial, false);
    result.reached = handle.Get() != nullptr;
    if (!result.reached)
        return;
    // A variable left unanswered leaves them all without a value.
    const std::optional<QStringList> answers = pjl.askAll(handle, usbVariables());
    if (!answers)
        return;
    // "Y" and "N" become the codes "3" and "2", so a ready printer reads the same on both routes;
    // other text passes unchanged.
    QString state = answers->at(0);
    if (state == QLatin1String("Y"))
        state = QStringLiteral("3");
    else if (state == QLatin1String("N"))
        state = QStringLiteral("2");
    result.state = state;
    // A length of "1000" with "250" used leaves 750.
    result.filamentRemains = decimal(answers->at(3)) - decimal(answers->at(2));
    result.material = answers->at(1);
}
