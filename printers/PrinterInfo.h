#pragma once
// The selected printer's filament list, rebuilt by asking the printer.
#include "printers/FilamentInfo.h"
#include "printers/PrinterData.h"

#include <QList>

class PrinterInfo {
public:
    PrinterInfo();
    ~PrinterInfo();

    // Asks the printer `printer` describes (over SNMP or PJL) and keeps one
    // entry: its answers (true) or the placeholder when it could not be reached (false).
    bool setFilamentData(PrinterData* printer);
    void filementClear();
    FilamentInfo getFilament(int index) const;

    static FilamentInfo placeholder();

    QList<FilamentInfo> filaments;
    PrinterData* printerData;

    PrinterInfo(const PrinterInfo&) = delete;
    PrinterInfo& operator=(const PrinterInfo&) = delete;
};
