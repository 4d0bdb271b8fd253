#include "printers/findUSBThread.h"

#include "printers/PJLControl.h"

#include <cstdio>

findUSBThread::findUSBThread(std::shared_ptr<ModelMatchList> list)
    : SearchWorker(std::move(list))
{
}

void findUSBThread::run()
{
    {
        // The stop flag is only set when the program goes: it ends the
        // exchange under way instead of waiting out a silent printer.
        PJLControl pjl(&m_stopFlag);
        const std::vector<PrinterInterface> printers = pjl.getAllTarvenPrinter(false);
        for (const PrinterInterface& printer : printers) {
            if (m_stopFlag)
                break;
            const PrinterData data = pjl.getPrinterInfo(printer, modelMatchList.get());
            // The serial is how a USB printer is found again; without one it
            // could never be chosen for a print.
            if (data.ip.isEmpty()) {
                std::fprintf(stderr, "A USB printer (%s) gave no serial number and is not listed\n",
                             data.printerName.toUtf8().constData());
                continue;
            }
            emit gotMachine(data.printerName, data.ip, data.model);
        }
    }
    emit stopProgress();
}
