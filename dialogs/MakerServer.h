#pragma once
// The maker's web server: version check, help and download pages. Its host
// comes from PLOVA_SERVER ("host" or "host:port") when that is set, so tests
// and development runs answer from a server of their own on loopback.
#include <QString>
#include <QUrl>

// "http://host[:port]" without a trailing "/".
QString makerServer();
// The server's address followed by `pathAndQuery` ("/FAQs?morva_lang=en").
QUrl makerServerUrl(const QString& pathAndQuery);
