/*
 * Reads a USB printer's state and filament through PJLControl, opens a sender for jobs and lists
 * the printers from a background thread. Each query looks the printer up again by its serial
 * number and holds it only for that call, while a sender keeps its printer for its own lifetime.
 * The getters return what the last query stored, so one of the two info methods has to run before
 * their values mean anything.
 */
#include "printers/USBPrinter.h"

#include "printers/PJLControl.h"
#include "printers/usb/Exceptions.h"
#include "printers/usb/Logger.h"

#include <cstdio>
#include <vector>

USBPrinter::USBPrinter(QObject* mainWindow, const QString& serial, const QString& name)
    : mainWindow(mainWindow), name(name), id(serial)
{
}

bool USBPrinter::CheckConnectionToPrinter() const
{
    // Only looks the printer up; connected and status keep what GetPrinterInfoForPrinting last
    // stored.
    return PJLControl().getSelectPrinter(id, false).Get() != nullptr;
}

void USBPrinter::GetPrinterInfoForPrinting()
{
    PJLControl pjl;
    PrinterInterface printer = pjl.getSelectPrinter(id, false);
    if (!printer.Get()) {
        connected = false;
        status = QStringLiteral("5");
        return;
    }
    const std::optional<QString> state = pjl.getStatus(printer);
    // A printer that leaves its state unanswered is as out of reach as one not found.
    if (!state) {
        // Leaving here keeps the filament values of the previous query, so they are current only
        // while connected is true.
        connected = false;
        status = QStringLiteral("5");
        return;
    }
    connected = true;
    status = *state;
    filaColor = pjl.getFilaColor(printer);
    filaTotal = pjl.getFilaLength(printer);
    filaUsed = pjl.getFilaUsed(printer);
    filaMaterial = pjl.getFilaMaterial(printer);
}

void USBPrinter::GetPrinterInfo(const QString& defaultMaterial)
{
    PJLControl pjl;
    PrinterInterface printer = pjl.getSelectPrinter(id, false);
    // This query fills the filament values alone and does not touch connected or status.
    if (printer.Get()) {
        filaColor = pjl.getFilaColor(printer);
        filaTotal = pjl.getFilaLength(printer);
        filaUsed = pjl.getFilaUsed(printer);
        filaMaterial = pjl.getFilaMaterial(printer);
    } else {
        Logger::GetInstance() << "getPrinterInfo fails not able to get in USB handle\n";
    }
    // The default fills only an empty material: after a failed lookup, a material read earlier
    // stays.
    if (filaMaterial.isEmpty())
        filaMaterial = defaultMaterial;
}

SenderInterface USBPrinter::GetPrinterSender()
{
    Sender* sender = nullptr;
    try {
        // An exception of the caught type leaves null, so the caller gets an interface around
        // nothing and must test Get() before writing.
        sender = new USBPrinterSender(id, true);
    } catch (const CommonDef::Excpetion&) {
        sender = nullptr;
    }
    return SenderInterface(sender);
}

USBPrinterSender::USBPrinterSender(const QString& serial, bool flag)
    : printer(PJLControl().getSelectPrinter(serial, flag))
{
    // Throwing here means a constructed sender holds a printer, which is why WriteDataToPrinter
    // uses it without a test.
    if (!printer.Get())
        throw CommonException("USBPrinterSender fail to find interface to usb");
}

bool USBPrinterSender::WriteDataToPrinter(const char* data, int size)
{
    return printer->WriteDataToPrinter(data, size);
}

USBPrinterFinderThread::USBPrinterFinderThread() = default;

USBPrinterFinderThread::~USBPrinterFinderThread()
{
    std::printf("destructor called\n");
    if (isRunning()) {
        // run reads stopFlag, a member of this object, so the thread has to end before the members
        // go; the flag must be set before the wait.
        StopThread();
        wait(PJLControl::maxExchangeMs + 5000);
    }
}

void USBPrinterFinderThread::StopThread()
{
    stopFlag.store(true);
}

void USBPrinterFinderThread::run()
{
    // The control gets the flag's address, so a stop also reaches an exchange already under way,
    // not just the checks between printers.
    PJLControl pjl(&stopFlag);
    const std::vector<PrinterInterface> printers = pjl.getAllTarvenPrinter(false);
    for (const PrinterInterface& printer : printers) {
        if (stopFlag.load())
            break;
        const QString name = pjl.getUserPrinterName(printer);
        // A stop may have cut the name question short, so the flag is read again before the name
        // is used.
        if (stopFlag.load())
            return;
        if (name.isEmpty())
            continue;
        // Inside this class the name means the signal, not the USBPrinter class.
        emit USBPrinter(name, pjl.getSerial(printer));
    }
    emit stopProgress();
}
