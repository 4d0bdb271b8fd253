#pragma once
// What the printer search threads share: the stop flag, the probe seam and a
// registry of live workers, so the window can stop and join them at exit.
#include <QString>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class ModelMatchList;

namespace discovery {

// One probe of one address, as a network search asks it.
class PrinterProbe {
public:
    virtual ~PrinterProbe() = default;
    // Every question gives up early once *stop is set, answering as a silent
    // printer would. Is this host one of the family's printers?
    virtual bool isFamilyPrinter(const QString& address, const std::atomic<bool>* stop) = 0;
    // No value when the printer did not answer (or the question was cut short).
    virtual std::optional<QString> printerName(const QString& address, const std::atomic<bool>* stop) = 0;
    virtual std::optional<QString> printerModel(const QString& address, ModelMatchList* list,
                                                const std::atomic<bool>* stop) = 0;
};

// Makes each network thread's probe; tests replace it, null restores the
// SNMP probe.
using PrinterProbeFactory = std::function<std::unique_ptr<PrinterProbe>()>;
void setPrinterProbeFactory(PrinterProbeFactory factory);
std::unique_ptr<PrinterProbe> makePrinterProbe();
// The program's own probe, over SNMP, whatever factory is set.
std::unique_ptr<PrinterProbe> makeControlProbe();

class SearchWorker : public QThread {
    Q_OBJECT
public:
    explicit SearchWorker(std::shared_ptr<ModelMatchList> list);
    ~SearchWorker() override;

    // The stop request: set by the dialog, read by the worker after every probe.
    std::atomic<bool> m_stopFlag{false};
    // The program ends: every question gives up at once, even those naming a
    // printer already found.
    std::atomic<bool> m_abandonFlag{false};

signals:
    void gotMachine(QString name, QString address, QString model);
    void stopProgress();

protected:
    // Held here too: a worker left running at exit still reads it.
    std::shared_ptr<ModelMatchList> modelMatchList;
};

// Sets every live worker's stop and abandon flags and waits at most `msecs`
// for them all; workers that ended are freed. The window calls it when it goes.
void stopAndJoinSearchWorkers(int msecs);
// Workers alive now (for tests).
int liveSearchWorkers();

} // namespace discovery
