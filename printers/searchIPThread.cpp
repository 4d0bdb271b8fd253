#include "printers/searchIPThread.h"

#include "printers/SearchPlan.h"

searchIPThread::searchIPThread(int startIndex, std::shared_ptr<ModelMatchList> list)
    : SearchWorker(std::move(list)), startIndex(startIndex)
{
}

void searchIPThread::setPlan(const QStringList& addresses)
{
    plan = addresses;
    hasPlan = true;
}

void searchIPThread::setProbe(std::unique_ptr<discovery::PrinterProbe> p)
{
    probe = std::move(p);
}

void searchIPThread::run()
{
    if (!probe)
        probe = discovery::makePrinterProbe();
    if (!hasPlan)
        plan = discovery::programSearchPlan(m_localAddress, startIndex);
    for (const QString& address : plan) {
        // Once a host answered as a family printer it is named and reported
        // even when the dialog's stop came meanwhile: the user may be waiting
        // for it. The program's end cuts that short too.
        if (probe->isFamilyPrinter(address, &m_stopFlag)) {
            const QString name = probe->printerName(address, &m_abandonFlag);
            const QString model = probe->printerModel(address, modelMatchList.get(), &m_abandonFlag);
            emit gotMachine(name, address, model);
        }
        if (m_stopFlag)
            break;
    }
    probe.reset();
    emit stopProgress();
}
