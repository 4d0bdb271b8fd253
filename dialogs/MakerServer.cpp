/*
 * Builds the server address from the environment anew on each call, and page URLs on top of it.
 */
#include "dialogs/MakerServer.h"

#include <QByteArray>

namespace {
const char* const kBuiltInHost = "www.tarven.com";
}

QString makerServer()
{
    // Trimmed first, so a variable of spaces alone counts as unset.
    const QByteArray fromEnvironment = qgetenv("PLOVA_SERVER").trimmed();
    const QString host = fromEnvironment.isEmpty() ? QString::fromLatin1(kBuiltInHost)
                                                   : QString::fromLocal8Bit(fromEnvironment);
    return QStringLiteral("http://") + host;
}

QUrl makerServerUrl(const QString& pathAndQuery)
{
    // The page names and language codes are plain text: parse leniently.
    return QUrl(makerServer() + pathAndQuery, QUrl::TolerantMode);
}
