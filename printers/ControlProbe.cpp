#include "printers/SearchWorker.h"

#include "printers/control.h"

namespace discovery {

namespace {
// The SNMP probe: the stop flag cuts the identity check short; a printer that
// already answered as one of the family is named without it.
class ControlProbe : public PrinterProbe {
public:
    bool isFamilyPrinter(const QString& address, const std::atomic<bool>* stop) override
    {
        return control(stop).checkTarvenMachine(address);
    }
    QString printerName(const QString& address) override { return net.getUserPrinterName(address); }
    QString printerModel(const QString& address, ModelMatchList* list) override { return net.getModel(address, list); }

private:
    control net;
};
} // namespace

std::unique_ptr<PrinterProbe> makeControlProbe()
{
    return std::make_unique<ControlProbe>();
}

} // namespace discovery
