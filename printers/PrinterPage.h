#pragma once
// The printer's own web pages. Only a dotted IPv4 address becomes a page:
// a USB serial number or any other text must not turn into a host name
// that is looked up and asked.
#include <QString>
#include <QUrl>

namespace discovery {

// http://<address><path> for an address passing the printer address rule;
// an empty (invalid) URL otherwise.
QUrl printerPageUrl(const QString& address, const QString& path = QString());

} // namespace discovery
