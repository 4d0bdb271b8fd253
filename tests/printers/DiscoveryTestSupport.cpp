#include "DiscoveryTestSupport.h"

#include <QDesktopServices>

namespace discoverytest {

OpenedPages::OpenedPages()
{
    QDesktopServices::setUrlHandler("http", this, "open");
    QDesktopServices::setUrlHandler("https", this, "open");
}

OpenedPages::~OpenedPages()
{
    QDesktopServices::unsetUrlHandler("http");
    QDesktopServices::unsetUrlHandler("https");
}

} // namespace discoverytest
