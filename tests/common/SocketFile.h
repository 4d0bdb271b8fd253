#pragma once
// A Unix socket's name at a path, as a user may name one by mistake where a
// file belongs. Opening it fails with "No such device or address", which does
// not tell the user what stands there.
#include "common/NotRegularFiles.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

// Binds a socket at `path` and closes it again: the name stays. False when it cannot.
inline bool makeSocketFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (size_t(name.size()) >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()) + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

// The kinds of NotRegularFiles.h and a socket.
inline const std::vector<NotRegular>& notRegularKindsAndSocket()
{
    static const std::vector<NotRegular> kinds = [] {
        std::vector<NotRegular> all = notRegularKinds();
        all.push_back({"Socket", "it is a socket, not a regular file"});
        return all;
    }();
    return kinds;
}

// makeNotRegular, with "Socket" too.
inline bool makeNotRegularOrSocket(const std::string& kind, const QString& path)
{
    return kind == "Socket" ? makeSocketFile(path) : makeNotRegular(kind, path);
}

} // namespace testsupport
