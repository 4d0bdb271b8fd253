/*
 * Builds a printer's page URL from the canonical form of its address, so text failing the address
 * rule never becomes a host.
 */
#include "printers/PrinterPage.h"

#include "printers/PrinterRules.h"

namespace discovery {

QUrl printerPageUrl(const QString& address, const QString& path)
{
    const QString host = printerrules::canonicalAddress(address);
    if (host.isEmpty())
        return QUrl();
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(host);
    if (!path.isEmpty())
        url.setPath(path);
    return url;
}

} // namespace discovery
