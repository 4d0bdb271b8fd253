/*
 * Keeps the filament entry shown for a printer, asking over SNMP or PJL by its connection type.
 * setFilamentData empties the list, then adds either the complete answers or the placeholder, so
 * it always leaves one entry. The call blocks until the printer has answered or the waits end.
 */
#include "printers/PrinterInfo.h"

#include "printers/PJLControl.h"
#include "printers/control.h"

#include <optional>
#include <thread>

// The object owns `printerData` and deletes it in the destructor; the list starts with the
// placeholder, so index 0 is valid at once.
PrinterInfo::PrinterInfo() : printerData(new PrinterData)
{
    filaments.append(placeholder());
}

PrinterInfo::~PrinterInfo()
{
    delete printerData;
}

FilamentInfo PrinterInfo::placeholder()
{
    return FilamentInfo(QStringLiteral("No Info."), QStringLiteral("230,240,50"), 0, 0);
}

bool PrinterInfo::setFilamentData(PrinterData* printer, const std::atomic<bool>* stop)
{
    filaments.clear();
    if (printer && printer->connectionType == QLatin1String("Network")) {
        const control network(stop);
        if (network.checkConnection(printer->ip, 1000)) {
            // Independent objects: asked at once, so a silent printer costs one time-out, not four.
            const QString address = printer->ip;
            // Each thread fills its own variable, and all are joined before the values are looked
            // at together.
            std::optional<QString> color;
            std::optional<int> length;
            std::optional<int> used;
            std::thread askColor([&] { color = network.askFilaColor(address); });
            std::thread askLength([&] { length = network.askFilaLength(address); });
            std::thread askUsed([&] { used = network.askFilaUsed(address); });
            const std::optional<QString> material = network.askFilaMaterial(address);
            askColor.join();
            askLength.join();
            askUsed.join();
            // Half an answer is none: silence never shows as a filament.
            if (color && length && used && material) {
                filaments.append(FilamentInfo(*material, *color, *length, *used));
                return true;
            }
        }
    } else if (printer && printer->connectionType == QLatin1String("USB")) {
        const PJLControl usbQuery(stop);
        // The handle is tested first, so the filament is asked for only when a printer with this
        // serial was obtained.
        PrinterInterface handle = usbQuery.getSelectPrinter(printer->ip, false);
        // As on the network: a variable left unanswered shows no filament.
        if (const std::optional<FilamentInfo> filament = handle.Get() ? usbQuery.askFilaInfo(handle) : std::nullopt) {
            filaments.append(*filament);
            return true;
        }
    }
    // A null printer, an unknown connection type, a failed connection and a missing answer all end
    // here.
    filaments.append(placeholder());
    return false;
}

void PrinterInfo::filementClear()
{
    // Unlike a failed query this leaves no placeholder, so getFilament(0) then returns a default
    // FilamentInfo.
    filaments.clear();
}

FilamentInfo PrinterInfo::getFilament(int index) const
{
    if (index >= 0 && index < filaments.size())
        return filaments.at(index);
    return FilamentInfo();
}
