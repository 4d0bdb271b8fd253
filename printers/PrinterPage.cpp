#include "printers/PrinterPage.h"

#include <QStringList>

namespace {
// Four decimal octets 0-255; "010" is ten.
bool parseDottedQuad(const QString& text, QString* normalized)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    QStringList octets;
    for (const QString& part : parts) {
        if (part.isEmpty() || part.size() > 3)
            return false;
        for (QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        const int value = part.toInt();
        if (value > 255)
            return false;
        octets << QString::number(value);
    }
    if (normalized)
        *normalized = octets.join(QLatin1Char('.'));
    return true;
}
} // namespace

namespace discovery {

QUrl printerPageUrl(const QString& address, const QString& path)
{
    QString host;
    if (!parseDottedQuad(address, &host))
        return QUrl();
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(host);
    if (!path.isEmpty())
        url.setPath(path);
    return url;
}

} // namespace discovery
