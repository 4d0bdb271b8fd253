#pragma once
// The selected printer's filament list, rebuilt by asking the printer.
#include "printers/FilamentInfo.h"
#include "printers/PrinterData.h"

#include <QList>
#include <atomic>

class PrinterInfo {
public:
    PrinterInfo();
    ~PrinterInfo();

    // Asks the printer `printer` describes (over SNMP or PJL) and keeps one
    // entry: its answers (true) or the placeholder when it could not be reached
    // or left a network question unanswered (false). `stop`, when given and
    // raised, ends the query's waits within about 100 ms.
    bool setFilamentData(PrinterData* printer, const std::atomic<bool>* stop = nullptr);
    void filementClear();
    FilamentInfo getFilament(int index) const;

    static FilamentInfo placeholder();

    QList<FilamentInfo> filaments;
    PrinterData* printerData;

    PrinterInfo(const PrinterInfo&) = delete;
    PrinterInfo& operator=(const PrinterInfo&) = delete;
};
