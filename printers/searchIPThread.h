#pragma once
// One of the eight threads of a network search: probes its share of the
// address plan and reports each printer of the family it finds.
#include "printers/SearchWorker.h"

#include <QHostAddress>
#include <QStringList>
#include <QVector>

class searchIPThread : public discovery::SearchWorker {
    Q_OBJECT
public:
    searchIPThread(int startIndex, std::shared_ptr<ModelMatchList> list);

    // The machine's own address; the plan is built from it when none was given.
    QHostAddress m_localAddress;

    // The addresses to probe, in order (tests and the search dialog's factory).
    void setPlan(const QStringList& plan);
    // The probe to use instead of the process's probe factory.
    void setProbe(std::unique_ptr<discovery::PrinterProbe> probe);

protected:
    void run() override;

private:
    int startIndex;
    QStringList plan;
    bool hasPlan = false;
    std::unique_ptr<discovery::PrinterProbe> probe;
};
