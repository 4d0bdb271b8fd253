/*
 * Loads the program's image resources once per process, and routes http and https links to an
 * OpenedPages object from its construction until its destruction.
 */
#include "DiscoveryTestSupport.h"

#include "resources/AppResources.h"

#include <QDesktopServices>

namespace discoverytest {

void useAppImages()
{
    static bool done = false;
    if (!done)
        initAppResources();
    done = true;
}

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
