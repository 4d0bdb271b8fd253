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
            // The serial is how a USB printer is found again, the model string
            // what it is: a printer silent on either is not listed, never
            // listed as one of a model the program does not know.
            const std::optional<PrinterData> data = pjl.getPrinterInfo(printer, modelMatchList.get());
            if (!data) {
                std::fprintf(stderr, "A USB printer left its serial number or model unanswered and is not listed\n");
                continue;
            }
            emit gotMachine(data->printerName, data->ip, data->model);
        }
    }
    emit stopProgress();
}
