#include "printers/SearchWorker.h"

#include "printers/control.h"

namespace discovery {

namespace {
// The SNMP probe: each question is cut short by the flag it is given.
class ControlProbe : public PrinterProbe {
public:
    bool isFamilyPrinter(const QString& address, const std::atomic<bool>* stop) override
    {
        return control(stop).checkTarvenMachine(address);
    }
    std::optional<QString> printerName(const QString& address, const std::atomic<bool>* stop) override
    {
        return control(stop).askUserPrinterName(address);
    }
    std::optional<QString> printerModel(const QString& address, ModelMatchList* list,
                                        const std::atomic<bool>* stop) override
    {
        return control(stop).askModel(address, list);
    }
};
} // namespace

std::unique_ptr<PrinterProbe> makeControlProbe()
{
    return std::make_unique<ControlProbe>();
}

} // namespace discovery
