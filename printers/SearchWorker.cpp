#include "printers/SearchWorker.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

namespace discovery {

namespace {
PrinterProbeFactory& installedProbeFactory()
{
    static PrinterProbeFactory factory;
    return factory;
}

QMutex& registryMutex()
{
    static QMutex mutex;
    return mutex;
}

QSet<SearchWorker*>& registry()
{
    static QSet<SearchWorker*> workers;
    return workers;
}
} // namespace

void setPrinterProbeFactory(PrinterProbeFactory factory)
{
    installedProbeFactory() = std::move(factory);
}

std::unique_ptr<PrinterProbe> makePrinterProbe()
{
    const PrinterProbeFactory& factory = installedProbeFactory();
    return factory ? factory() : makeControlProbe();
}

SearchWorker::SearchWorker(std::shared_ptr<ModelMatchList> list)
    : modelMatchList(std::move(list))
{
    QMutexLocker lock(&registryMutex());
    registry().insert(this);
}

SearchWorker::~SearchWorker()
{
    QMutexLocker lock(&registryMutex());
    registry().remove(this);
}

void stopAndJoinSearchWorkers(int msecs)
{
    QList<SearchWorker*> workers;
    {
        QMutexLocker lock(&registryMutex());
        workers = registry().values();
    }
    for (SearchWorker* worker : workers) {
        worker->m_abandonFlag = true;
        worker->m_stopFlag = true;
    }
    // One deadline for them all: they stop together, not one after another.
    const QDeadlineTimer deadline(msecs);
    for (SearchWorker* worker : workers) {
        // A worker still running after its deadline is left alone: destroying a
        // running thread would abort the program.
        if (worker->wait(deadline))
            delete worker;
    }
}

int liveSearchWorkers()
{
    QMutexLocker lock(&registryMutex());
    return registry().size();
}

} // namespace discovery
