#include "printers/SearchWorker.h"

namespace discovery {

// PLACEHOLDER until the SNMP queries land.
std::unique_ptr<PrinterProbe> makeControlProbe()
{
    return nullptr;
}

} // namespace discovery
