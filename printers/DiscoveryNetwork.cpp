#include "printers/DiscoveryNetwork.h"

#include "dialogs/MakerServer.h"

#include <QDesktopServices>
#include <atomic>

namespace discovery {

namespace {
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

void openDownloadPage()
{
    QDesktopServices::openUrl(makerServerUrl(QStringLiteral("/Downloads")));
}

} // namespace discovery
