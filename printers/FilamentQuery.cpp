#include "printers/FilamentQuery.h"

#include "printers/PJLControl.h"
#include "printers/PrinterInfo.h"

int FilamentQuery::deadlineMs(const PrinterData& printer, const SNMPMultiThread::Settings& snmp)
{
    // The serial that picks the printer, then its filament.
    if (printer.connectionType == QLatin1String("USB"))
        return PJLControl::deadlineMs(1 + int(PJLControl::filamentVariables().size()));
    // The port check of PrinterInfo::setFilamentData takes up to a second.
    return 1000 + 2 * snmp.giveUpMs() + 1000;
}

FilamentQuery::FilamentQuery(const PrinterData& printer, int deadlineMs, QObject* receiver, Answer answer)
    : question(deadlineMs, receiver, [printer, answer](const std::atomic<bool>& waitEnd) -> std::function<void()> {
          PrinterData asked = printer;
          PrinterInfo info;
          info.setFilamentData(&asked, &waitEnd);
          // A stop or the deadline may cut the answers short: half an answer is none.
          if (waitEnd.load(std::memory_order_acquire))
              return {};
          const QList<FilamentInfo> filaments = info.filaments;
          return [answer, filaments] { answer(filaments); };
      })
{
}
