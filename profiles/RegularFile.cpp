#include "profiles/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace profiles {

namespace {

const char* kindOf(mode_t mode)
{
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "something else";
}

int refuse(std::string* why, std::string reason)
{
    if (why)
        *why = std::move(reason);
    return -1;
}

} // namespace

std::string notRegularFileReason(unsigned mode)
{
    return std::string("it is ") + kindOf(mode_t(mode)) + ", not a regular file";
}

int openRegularFile(const char* path, std::string* why)
{
    if (!path || !*path)
        return refuse(why, "no file name");
    // Looked at before it is opened: a socket does not open at all ("No such
    // device or address"), and opening a device may act on it.
    struct stat status;
    if (::stat(path, &status) == 0 && !S_ISREG(status.st_mode))
        return refuse(why, notRegularFileReason(status.st_mode));
    // Not blocking: a pipe put at the path since would otherwise wait for a writer.
    // Nor does a terminal that happens to be named become ours.
    int fd;
    do
        fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return refuse(why, std::strerror(errno));
    if (::fstat(fd, &status) != 0) {
        const int error = errno;
        ::close(fd);
        return refuse(why, std::strerror(error));
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        return refuse(why, notRegularFileReason(status.st_mode));
    }
    // Reads of a regular file never wait anyway; the flag goes so no reader sees EAGAIN.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

FILE* openRegularFileStream(const char* path, std::string* why)
{
    const int fd = openRegularFile(path, why);
    if (fd < 0)
        return nullptr;
    FILE* stream = ::fdopen(fd, "rb");
    if (!stream) {
        const int error = errno;
        ::close(fd);
        refuse(why, std::strerror(error));
    }
    return stream;
}

bool openRegularFile(QFile& file, QString* why)
{
    std::string reason;
    const int fd = openRegularFile(QFile::encodeName(file.fileName()).constData(), &reason);
    if (fd >= 0 && file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return true;
    if (fd >= 0) {
        reason = file.errorString().toStdString();
        ::close(fd);
    }
    if (why)
        *why = QString::fromLocal8Bit(reason.c_str());
    return false;
}

} // namespace profiles
