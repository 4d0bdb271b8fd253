#include "profiles/SafeFileWriter.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <optional>
#include <poll.h>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>

namespace {

QString lastError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Written through rather than replaced: /dev/null, a terminal, a pipe someone reads.
bool writtenThrough(mode_t mode) { return S_ISCHR(mode) || S_ISFIFO(mode); }

// A file system without O_TMPFILE says so in one of these ways.
bool noUnnamedFiles(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

QString leftAsItStands(const QString& path, mode_t mode)
{
    const char* kind = S_ISDIR(mode)    ? "a folder"
                       : S_ISBLK(mode)  ? "a block device"
                       : S_ISSOCK(mode) ? "a socket"
                                        : "not a regular file";
    return QStringLiteral("%1 is %2; it is left as it stands").arg(path, QLatin1String(kind));
}

// The regular file now at the place, held open; -1 when there is none.
int openReplaced(const FilePlace& place)
{
    // Never waits on a pipe or a device that came to stand where the file goes.
    const int fd = ::openat(place.folder(), place.name().constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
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

// Named temporaries of the live writers, in plain memory for the ends that
// skip the writers' clean-up. A slot is free (0), being filled (1) or named (2).
struct NamedTemporary {
    std::atomic<int> state {0};
    int folder = -1;
    char name[NAME_MAX + 1] = {};
};
NamedTemporary g_named[16];

int registerNamed(int folder, const QByteArray& name)
{
    if (name.size() > NAME_MAX)
        return -1;
    for (int i = 0; i < int(sizeof g_named / sizeof g_named[0]); ++i) {
        int expected = 0;
        if (!g_named[i].state.compare_exchange_strong(expected, 1))
            continue;
        g_named[i].folder = folder;
        std::memcpy(g_named[i].name, name.constData(), size_t(name.size()) + 1);
        g_named[i].state.store(2, std::memory_order_release);
        return i;
    }
    return -1;
}

void unregisterNamed(int slot)
{
    if (slot >= 0)
        g_named[slot].state.store(0, std::memory_order_release);
}

// "<name>.XXXXXX", cut to fit a file name.
QByteArray temporaryName(const QByteArray& name)
{
    static thread_local std::mt19937 random {std::random_device {}()};
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray out = name.left(NAME_MAX - 8) + '.';
    for (int i = 0; i < 6; ++i)
        out += kLetters[random() % (sizeof kLetters - 1)];
    return out;
}

} // namespace

SafeFileWriter::SafeFileWriter(const QString& path) : m_place(path) {}

SafeFileWriter::SafeFileWriter(const FilePlace& place) : m_place(place) {}

SafeFileWriter::~SafeFileWriter()
{
    if (!m_done)
        cancel();
}

void SafeFileWriter::removeNamedTemporaries() noexcept
{
    const int saved = errno;
    for (NamedTemporary& named : g_named)
        if (named.state.load(std::memory_order_acquire) == 2)
            ::unlinkat(named.folder, named.name, 0);
    errno = saved;
}

bool SafeFileWriter::open()
{
    QString why;
    if (!m_place.open(&why)) {
        fail(why);
        m_done = true;
        return false;
    }
    if (m_place.openDescriptor() >= 0)
        return openDescriptor();
    struct stat standing;
    const bool exists = ::fstatat(m_place.folder(), m_place.name().constData(), &standing, 0) == 0;
    if (exists && !S_ISREG(standing.st_mode)) {
        if (writtenThrough(standing.st_mode))
            return openThrough();
        fail(leftAsItStands(path(), standing.st_mode));
        m_done = true;
        return false;
    }
    // Writes go straight to the file, each checked: nothing waits in a buffer
    // to fail unseen after the rename.
    if (openTemporary(exists ? standing.st_mode & 07777 : 0666, exists))
        return true;
    m_done = true;
    return false;
}

bool SafeFileWriter::openTemporary(mode_t mode, bool exactMode)
{
    const int folder = m_place.folder();
    // Unnamed where the file system allows: nothing is left behind whatever ends the program.
    m_fd = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (m_fd < 0 && !noUnnamedFiles(errno)) {
        fail(QStringLiteral("cannot create a file beside %1: %2").arg(path(), lastError()));
        return false;
    }
    if (m_fd < 0) {
        for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
            m_temporary = temporaryName(m_place.name());
            // Named before the file exists: an end meanwhile still finds it.
            m_registered = registerNamed(folder, m_temporary);
            m_fd = ::openat(folder, m_temporary.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW,
                            mode);
            if (m_fd < 0) {
                const int error = errno;
                unregisterNamed(m_registered);
                m_registered = -1;
                m_temporary.clear();
                if (error != EEXIST) {
                    errno = error;
                    break;
                }
            }
        }
        if (m_fd < 0) {
            fail(QStringLiteral("cannot create a file beside %1: %2").arg(path(), lastError()));
            return false;
        }
    }
    // The mode of the file replaced, not the one the umask leaves.
    if (exactMode && ::fchmod(m_fd, mode) != 0) {
        // Kept as the umask made it.
    }
    return true;
}

bool SafeFileWriter::openThrough()
{
    // Without waiting: a pipe nobody reads refuses at once instead of holding the program.
    const int fd = ::openat(m_place.folder(), m_place.name().constData(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat opened;
    if (fd < 0) {
        fail(errno == ENXIO ? QStringLiteral("nothing reads from %1").arg(path()) : lastError());
    } else if (::fstat(fd, &opened) != 0 || !writtenThrough(opened.st_mode)) {
        fail(QStringLiteral("%1 changed while it was opened").arg(path()));
    } else {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) {
            m_fd = fd;
            m_through = true;
            return true;
        }
        fail(lastError());
    }
    if (fd >= 0)
        ::close(fd);
    m_done = true;
    return false;
}

bool SafeFileWriter::openDescriptor()
{
    const int fd = ::fcntl(m_place.openDescriptor(), F_DUPFD_CLOEXEC, 3);
    const int flags = fd >= 0 ? ::fcntl(fd, F_GETFL) : -1;
    pollfd ready {fd, POLLOUT, 0};
    if (fd < 0 || flags < 0) {
        fail(lastError());
    } else if ((flags & O_ACCMODE) == O_RDONLY) {
        fail(QStringLiteral("%1 is open for reading only").arg(path()));
    } else if (::poll(&ready, 1, 0) == 1 && (ready.revents & (POLLERR | POLLNVAL))) {
        // A pipe whose reader is gone says so here, before anything is written.
        fail(QStringLiteral("nothing reads from %1").arg(path()));
    } else {
        m_fd = fd;
        m_through = true;
        return true;
    }
    if (fd >= 0)
        ::close(fd);
    m_done = true;
    return false;
}

bool SafeFileWriter::write(const char* data, qint64 size)
{
    if (m_failed || m_fd < 0 || m_done) {
        if (!m_failed)
            fail(QStringLiteral("the file is not open"));
        return false;
    }
    // A pipe whose reader left fails the write instead of ending the program.
    std::optional<NoPipeSignal> quiet;
    if (m_through)
        quiet.emplace();
    for (qint64 done = 0; done < size;) {
        const ssize_t n = ::write(m_fd, data + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        // A descriptor someone else opened without blocking: wait for room.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd room {m_fd, POLLOUT, 0};
            if (::poll(&room, 1, -1) >= 0 || errno == EINTR)
                continue;
        }
        if (n <= 0) {
            fail(n < 0 ? lastError() : QStringLiteral("nothing was written"));
            return false;
        }
        done += n;
    }
    return true;
}

bool SafeFileWriter::commit(const std::atomic<bool>* stop)
{
    if (m_done)
        return false;
    if (m_failed || m_fd < 0) {
        cancel();
        return false;
    }
    return m_through ? commitThrough() : commitReplacing(stop);
}

bool SafeFileWriter::commitThrough()
{
    m_done = true;
    // A pipe or a terminal has nothing to flush; a device that has reports its errors here.
    bool ok = ::fsync(m_fd) == 0 || errno == EINVAL || errno == EROFS;
    if (!ok)
        fail(lastError());
    if (::close(m_fd) != 0 && errno != EINTR && ok) {
        ok = false;
        fail(lastError());
    }
    m_fd = -1;
    return ok;
}

bool SafeFileWriter::nameTemporary()
{
    if (!m_temporary.isEmpty())
        return true;
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = temporaryName(m_place.name());
        m_registered = registerNamed(m_place.folder(), name);
        if (::linkat(AT_FDCWD, self.constData(), m_place.folder(), name.constData(), AT_SYMLINK_FOLLOW) == 0
            || ::linkat(m_fd, "", m_place.folder(), name.constData(), AT_EMPTY_PATH) == 0) {
            m_temporary = name;
            return true;
        }
        const int error = errno;
        unregisterNamed(m_registered);
        m_registered = -1;
        if (error != EEXIST) {
            errno = error;
            break;
        }
    }
    fail(QStringLiteral("cannot name the file beside %1: %2").arg(path(), lastError()));
    return false;
}

bool SafeFileWriter::tryFolder(const FilePlace& place, QString* error)
{
    SafeFileWriter probe(place);
    QString why;
    bool ok = probe.m_place.open(&why);
    if (!ok)
        probe.fail(why);
    else if (probe.m_place.openDescriptor() < 0)
        ok = probe.tryReplacing() && probe.tryCreating();
    probe.cancel();
    if (!ok && error)
        *error = probe.errorString();
    return ok;
}

bool SafeFileWriter::tryCreating()
{
    const int folder = m_place.folder();
    // An unnamed file is a real create (mode, read-only mount, immutable
    // flag, a server's or a security module's refusal) that gives no name and
    // leaves nothing, whatever ends the program. It takes no block, so a full
    // disk makes one too: the file system's count of free blocks tells that.
    m_fd = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (m_fd >= 0)
        return hasRoom();
    if (noUnnamedFiles(errno)) {
        // No unnamed files here, and a named one is a trace a kill leaves:
        // the kernel's own answer for a create, without making one. What only
        // a create shows (a server's refusal) fails the commit, which leaves
        // the old file.
        if (::faccessat(folder, ".", W_OK | X_OK, AT_EACCESS) == 0)
            return hasRoom();
    }
    fail(QStringLiteral("cannot create a file beside %1: %2").arg(path(), lastError()));
    return false;
}

bool SafeFileWriter::hasRoom()
{
    // A block written to try would show to a watcher of the folder: the file
    // system's count is asked instead. Root may write into the blocks kept
    // back for it; a file system that counts no blocks (some servers) says
    // nothing here.
    struct statvfs room {};
    if (::fstatvfs(m_place.folder(), &room) != 0 || room.f_blocks == 0)
        return true;
    if ((::geteuid() == 0 ? room.f_bfree : room.f_bavail) > 0)
        return true;
    fail(QStringLiteral("cannot create a file beside %1: %2").arg(path(), QString::fromLocal8Bit(std::strerror(ENOSPC))));
    return false;
}

bool SafeFileWriter::tryReplacing()
{
    // The commit renames the file into place: a folder whose files can be
    // neither renamed nor removed takes the temporary, then keeps it.
    struct statx folder {};
    if (::statx(m_place.folder(), "", AT_EMPTY_PATH, 0, &folder) != 0)
        return true;
    const auto flagged = [&](uint64_t attribute) {
        return (folder.stx_attributes_mask & attribute) && (folder.stx_attributes & attribute);
    };
    if (flagged(STATX_ATTR_IMMUTABLE))
        fail(QStringLiteral("the folder of %1 is immutable").arg(path()));
    else if (flagged(STATX_ATTR_APPEND))
        fail(QStringLiteral("the folder of %1 is append-only: a file in it can be neither renamed nor removed")
                 .arg(path()));
    return !m_failed;
}

bool SafeFileWriter::commitReplacing(const std::atomic<bool>* stop)
{
    // A delayed block allocation or a network file system may only fail here.
    if (::fsync(m_fd) != 0 && errno != EINVAL) {
        fail(lastError());
        cancel();
        return false;
    }
    if (stop && stop->load(std::memory_order_acquire)) {
        fail(QStringLiteral("stopped"));
        cancel();
        return false;
    }
    // What stands at the place now, not at open(), is what the rename would replace.
    const int folder = m_place.folder();
    const char* name = m_place.name().constData();
    struct stat standing;
    const bool exists = ::fstatat(folder, name, &standing, 0) == 0;
    if (exists && !S_ISREG(standing.st_mode)) {
        fail(leftAsItStands(path(), standing.st_mode));
        cancel();
        return false;
    }
    if (exists)
        keepOwner(m_fd, standing);
    if (!nameTemporary()) {
        cancel();
        return false;
    }
    m_done = true;
    // The file replaced is let go once the new one is in place, off this
    // thread: freeing a large file's blocks takes about as long as writing them.
    const int replaced = exists ? openReplaced(m_place) : -1;
    const bool renamed = ::renameat(folder, m_temporary.constData(), folder, name) == 0;
    if (!renamed) {
        fail(lastError());
        ::unlinkat(folder, m_temporary.constData(), 0);
    }
    unregisterNamed(m_registered);
    m_registered = -1;
    m_temporary.clear();
    ::close(m_fd);
    m_fd = -1;
    letGo(replaced);
    return renamed;
}

void SafeFileWriter::cancel()
{
    if (m_done)
        return;
    m_done = true;
    dropTemporary();
}

void SafeFileWriter::dropTemporary()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temporary.isEmpty())
        ::unlinkat(m_place.folder(), m_temporary.constData(), 0);
    unregisterNamed(m_registered);
    m_registered = -1;
    m_temporary.clear();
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
