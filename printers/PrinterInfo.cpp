#include "printers/PrinterInfo.h"

#include "printers/PJLControl.h"
#include "printers/control.h"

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
        control network(stop);
        if (network.checkConnection(printer->ip, 1000)) {
            const QString color = network.getFilaColor(printer->ip);
            const int length = network.getFilaLength(printer->ip);
            const int used = network.getFilaUsed(printer->ip);
            const QString material = network.getFilaMaterial(printer->ip);
            filaments.append(FilamentInfo(material, color, length, used));
            return true;
        }
    } else if (printer && printer->connectionType == QLatin1String("USB")) {
        PJLControl usbQuery;
        PrinterInterface handle = usbQuery.getSelectPrinter(printer->ip, false);
        if (handle.Get()) {
            filaments.append(usbQuery.getFilaInfo(handle));
            return true;
        }
    }
    filaments.append(placeholder());
    return false;
}

void PrinterInfo::filementClear()
{
    filaments.clear();
}

FilamentInfo PrinterInfo::getFilament(int index) const
{
    if (index >= 0 && index < filaments.size())
        return filaments.at(index);
    return FilamentInfo();
}
