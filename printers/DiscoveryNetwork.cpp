#include "printers/DiscoveryNetwork.h"

#if __has_include("dialogs/MakerServer.h")
#include "dialogs/MakerServer.h"
#else
#include <QUrl>
static QUrl makerServerUrl(const QString& p) { return QUrl("http://127.0.0.1:9" + p); } // TEMP
#endif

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
