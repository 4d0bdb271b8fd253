#include "profiles/SafeFileWriter.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

QString lastError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Written through rather than replaced: /dev/null, a terminal, a pipe someone reads.
bool writtenThrough(mode_t mode) { return S_ISCHR(mode) || S_ISFIFO(mode); }

QString leftAsItStands(const QString& path, mode_t mode)
{
    const char* kind = S_ISDIR(mode)    ? "a folder"
                       : S_ISBLK(mode)  ? "a block device"
                       : S_ISSOCK(mode) ? "a socket"
                                        : "not a regular file";
    return QStringLiteral("%1 is %2; it is left as it stands").arg(path, QLatin1String(kind));
}

// The regular file now at path, held open; -1 when there is none.
int openReplaced(const QByteArray& name)
{
    // Never waits on a pipe or a device that came to stand where the file goes.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The new file gets the old one's owner and group: as root both, as a user at
// least a group of theirs; where neither is allowed it stays the writer's.
void keepOwner(int fd, const struct stat& old)
{
    struct stat now;
    if (fd < 0 || ::fstat(fd, &now) != 0 || (now.st_uid == old.st_uid && now.st_gid == old.st_gid))
        return;
    if (::fchown(fd, old.st_uid, old.st_gid) == 0 || now.st_gid == old.st_gid)
        return;
    const int groupOnly = ::fchown(fd, uid_t(-1), old.st_gid);
    (void)groupOnly;
}

// While it lives, a reader of a pipe that goes away fails the write with
// EPIPE instead of killing the program with SIGPIPE.
class NoPipeSignal {
public:
    NoPipeSignal()
    {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_old);
        sigset_t pending;
        m_wasPending = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
    }
    ~NoPipeSignal()
    {
        // Take back only the signals the writes raised.
        const timespec now{0, 0};
        while (!m_wasPending && sigtimedwait(&m_pipe, nullptr, &now) == SIGPIPE) {
        }
        pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }
    NoPipeSignal(const NoPipeSignal&) = delete;
    NoPipeSignal& operator=(const NoPipeSignal&) = delete;

private:
    sigset_t m_pipe, m_old;
    bool m_wasPending = false;
};

void letGo(int fd)
{
    if (fd < 0)
        return;
    try {
        std::thread([fd] { ::close(fd); }).detach();
    } catch (const std::system_error&) {
        ::close(fd);
    }
}

} // namespace

SafeFileWriter::SafeFileWriter(const QString& path) : m_path(path), m_file(path)
{
    // Never write straight into the old file, even where the folder forbids a temporary.
    m_file.setDirectWriteFallback(false);
}

SafeFileWriter::~SafeFileWriter()
{
    if (!m_done)
        cancel();
}

bool SafeFileWriter::open()
{
    const QByteArray name = QFile::encodeName(m_path);
    struct stat standing;
    if (::stat(name.constData(), &standing) == 0 && !S_ISREG(standing.st_mode)) {
        if (writtenThrough(standing.st_mode))
            return openThrough(name);
        fail(leftAsItStands(m_path, standing.st_mode));
        m_done = true;
        return false;
    }
    // Unbuffered: with a buffer, QSaveFile::commit() misses a failure of the
    // last write and renames a short file over the old one.
    if (m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return true;
    fail(m_file.errorString());
    m_done = true;
    return false;
}

bool SafeFileWriter::openThrough(const QByteArray& name)
{
    // Without waiting: a pipe nobody reads refuses at once instead of holding the program.
    const int fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat opened;
    if (fd < 0) {
        fail(errno == ENXIO ? QStringLiteral("nothing reads from %1").arg(m_path) : lastError());
    } else if (::fstat(fd, &opened) != 0 || !writtenThrough(opened.st_mode)) {
        fail(QStringLiteral("%1 changed while it was opened").arg(m_path));
    } else {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) {
            m_through = fd;
            return true;
        }
        fail(lastError());
    }
    if (fd >= 0)
        ::close(fd);
    m_done = true;
    return false;
}

bool SafeFileWriter::write(const char* data, qint64 size)
{
    if (m_failed || (m_through < 0 && !m_file.isOpen())) {
        if (!m_failed)
            fail(QStringLiteral("the file is not open"));
        return false;
    }
    if (m_through >= 0)
        return writeThrough(data, size);
    qint64 done = 0;
    while (done < size) {
        const qint64 n = m_file.write(data + done, size - done);
        if (n <= 0) {
            fail(m_file.errorString());
            return false;
        }
        done += n;
    }
    return true;
}

bool SafeFileWriter::writeThrough(const char* data, qint64 size)
{
    const NoPipeSignal quiet;
    for (qint64 done = 0; done < size;) {
        const ssize_t n = ::write(m_through, data + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            fail(n < 0 ? lastError() : QStringLiteral("nothing was written"));
            return false;
        }
        done += n;
    }
    return true;
}

bool SafeFileWriter::commit()
{
    if (m_done)
        return false;
    if (m_failed || (m_through < 0 && !m_file.isOpen())) {
        cancel();
        return false;
    }
    return m_through >= 0 ? commitThrough() : commitReplacing();
}

bool SafeFileWriter::commitThrough()
{
    m_done = true;
    // A pipe or a terminal has nothing to flush; a device that has reports its errors here.
    bool ok = ::fsync(m_through) == 0 || errno == EINVAL || errno == EROFS;
    if (!ok)
        fail(lastError());
    if (::close(m_through) != 0 && errno != EINTR && ok) {
        ok = false;
        fail(lastError());
    }
    m_through = -1;
    return ok;
}

bool SafeFileWriter::commitReplacing()
{
    // A delayed block allocation or a network file system may only fail here.
    if (::fsync(m_file.handle()) != 0 && errno != EINVAL) {
        fail(lastError());
        cancel();
        return false;
    }
    // What stands at the path now, not at open(), is what the rename would replace.
    const QByteArray name = QFile::encodeName(m_path);
    struct stat standing;
    const bool exists = ::stat(name.constData(), &standing) == 0;
    if (exists && !S_ISREG(standing.st_mode)) {
        fail(leftAsItStands(m_path, standing.st_mode));
        cancel();
        return false;
    }
    if (exists)
        keepOwner(m_file.handle(), standing);
    m_done = true;
    // The file replaced is let go once the new one is in place, off this
    // thread: freeing a large file's blocks takes about as long as writing them.
    const int replaced = exists ? openReplaced(name) : -1;
    const bool committed = m_file.commit();
    letGo(replaced);
    if (!committed) {
        fail(m_file.errorString());
        return false;
    }
    return true;
}

void SafeFileWriter::cancel()
{
    if (m_done)
        return;
    m_done = true;
    if (m_through >= 0) {
        ::close(m_through);
        m_through = -1;
        return;
    }
    if (!m_file.isOpen())
        return;
    const QString why = m_error;
    m_file.cancelWriting();
    // commit() after cancelWriting() removes the temporary at once, not when the object dies.
    m_file.commit();
    if (!why.isEmpty())
        m_error = why;
}

void SafeFileWriter::fail(const QString& why)
{
    m_failed = true;
    if (m_error.isEmpty())
        m_error = why;
}

bool writeFileSafely(const QString& path, const QByteArray& bytes, QString* error)
{
    SafeFileWriter file(path);
    const bool ok = file.open() && file.write(bytes) && file.commit();
    if (!ok && error)
        *error = file.errorString();
    return ok;
}
