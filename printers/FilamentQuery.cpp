#include "printers/FilamentQuery.h"

#include "printers/PrinterInfo.h"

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
