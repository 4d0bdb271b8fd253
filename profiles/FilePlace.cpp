#include "profiles/FilePlace.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The folder part of a path ("." for none, "/" for the root).
QByteArray folderOf(const QByteArray& path)
{
    const int slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// A link at the path's own name, followed to what it names at last; the path
// itself when it is no link. Only the last name is resolved: the folders are
// fixed when the folder is opened.
QByteArray followLinks(QByteArray path)
{
    for (int depth = 0; depth < 40; ++depth) {
        struct stat status;
        if (::lstat(path.constData(), &status) != 0 || !S_ISLNK(status.st_mode))
            return path;
        char target[PATH_MAX];
        const ssize_t n = ::readlink(path.constData(), target, sizeof target);
        if (n <= 0 || size_t(n) >= sizeof target)
            return path;
        const QByteArray to(target, int(n));
        path = to.startsWith('/') ? to : folderOf(path) + '/' + to;
    }
    return path;
}

} // namespace

FilePlace::FilePlace(const QString& path) : m_path(path) {}

FilePlace FilePlace::descriptor(int fd, const QString& path)
{
    FilePlace place(path);
    place.m_byDescriptor = true;
    place.m_descriptor = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    return place;
}

FilePlace::FilePlace(const FilePlace& other)
    : m_path(other.m_path), m_name(other.m_name), m_byDescriptor(other.m_byDescriptor)
{
    if (other.m_folder >= 0)
        m_folder = ::fcntl(other.m_folder, F_DUPFD_CLOEXEC, 3);
    if (other.m_descriptor >= 0)
        m_descriptor = ::fcntl(other.m_descriptor, F_DUPFD_CLOEXEC, 3);
}

FilePlace& FilePlace::operator=(const FilePlace& other)
{
    if (this != &other) {
        FilePlace copy(other);
        std::swap(m_path, copy.m_path);
        std::swap(m_name, copy.m_name);
        std::swap(m_folder, copy.m_folder);
        std::swap(m_descriptor, copy.m_descriptor);
        std::swap(m_byDescriptor, copy.m_byDescriptor);
    }
    return *this;
}

FilePlace::~FilePlace()
{
    if (m_folder >= 0)
        ::close(m_folder);
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

bool FilePlace::open(QString* error)
{
    if (isOpen())
        return true;
    // Never by its name instead: that is what a descriptor place is for.
    if (m_byDescriptor) {
        if (error)
            *error = QStringLiteral("%1 could not be held open").arg(m_path);
        return false;
    }
    QByteArray path = QFile::encodeName(m_path);
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    struct stat standing;
    const bool exists = ::stat(path.constData(), &standing) == 0;
    // A device or a pipe, often reached through a link of /proc
    // (/dev/stdout), is opened by its own name; its link may name no path.
    if (!exists || S_ISREG(standing.st_mode))
        path = followLinks(path);
    const int slash = path.lastIndexOf('/');
    m_name = slash < 0 ? path : path.mid(slash + 1);
    if (m_name.isEmpty() || m_name == "." || m_name == "..") {
        if (error)
            *error = QStringLiteral("%1 names a folder, not a file").arg(m_path);
        return false;
    }
    m_folder = ::open(folderOf(path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_folder < 0 && error)
        *error = QStringLiteral("the folder of %1: %2").arg(m_path, QString::fromLocal8Bit(std::strerror(errno)));
    return m_folder >= 0;
}
