#include "printers/searchIPThread.h"

#include "printers/SearchPlan.h"

#include <cstdio>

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
        // for it. The program's end cuts that short too. A printer that falls
        // silent before it has told its name and model is not listed: its
        // silence is no unknown model.
        if (probe->isFamilyPrinter(address, &m_stopFlag)) {
            const std::optional<QString> name = probe->printerName(address, &m_abandonFlag);
            const std::optional<QString> model =
                name ? probe->printerModel(address, modelMatchList.get(), &m_abandonFlag) : std::nullopt;
            if (name && model)
                emit gotMachine(*name, address, *model);
            else
                std::fprintf(stderr, "The printer at %s did not tell its name and model and is not listed\n",
                             qUtf8Printable(address));
        }
        if (m_stopFlag)
            break;
    }
    probe.reset();
    emit stopProgress();
}
