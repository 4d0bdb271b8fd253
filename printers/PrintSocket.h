#pragma once
// The raw print port as the print job and the printer checks use it: a
// connect with a limit that a stop ends early, a small kernel send queue, and
// the reset that tells a printer its job was aborted.
#include <QString>
#include <QtGlobal>
#include <functional>

class QTcpSocket;

namespace printsocket {

enum class Connect { Made, Failed, Stopped };

// One connection attempt to the dotted IPv4 `host` with its whole limit,
// asking `stopped` (when given) every 100 ms. On Made, `socket` holds the
// connection; its send queue is already small.
Connect connectWithin(QTcpSocket& socket, const QString& host, quint16 port, int limitMs,
                      const std::function<bool()>& stopped = {});

// Ends the connection with a reset: the bytes still queued are dropped and the
// printer sees an aborted job, never a clean end.
void reset(QTcpSocket& socket);

} // namespace printsocket
