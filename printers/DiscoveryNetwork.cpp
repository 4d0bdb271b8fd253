/*
 * Holds one process-wide pointer to an interface source, owned by the caller, and opens the
 * download page.
 */
#include "printers/DiscoveryNetwork.h"

#include "dialogs/MakerServer.h"
#include "dialogs/webControl.h"

#include <atomic>

namespace discovery {

namespace {
// Atomic, so a swap in one thread and a read in another do not clash; the source itself must
// outlive its use.
std::atomic<const NetworkInterfaceSource*> installedSource{nullptr};
}

void setNetworkInterfaceSource(const NetworkInterfaceSource* source)
{
    installedSource = source;
}

const NetworkInterfaceSource* networkInterfaceSource()
{
    return installedSource;
}

void openDownloadPage(QWidget* parent)
{
    webControl::openPage(parent, makerServerUrl(QStringLiteral("/Downloads")));
}

} // namespace discovery
