#include "mainwindow/TemporaryGcodeOwner.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

const char* const kSuffixes[] = {".tempGcod", ".tempGcod2", ".lock"};

// The same file still stands at `path`: a remover may have taken it away
// between the open and the lock.
bool stillAt(int fd, const QByteArray& path)
{
    struct stat opened {}, named {};
    return fstat(fd, &opened) == 0 && lstat(path.constData(), &named) == 0 && opened.st_dev == named.st_dev
        && opened.st_ino == named.st_ino;
}

bool removeRegular(const QByteArray& path)
{
    struct stat st {};
    return lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.constData()) == 0;
}

} // namespace

TemporaryGcodeOwner::TemporaryGcodeOwner(QString folder, QString base)
    : m_folder(std::move(folder))
    , m_base(std::move(base))
{
    const QByteArray path = QFile::encodeName(lockPath());
    // A start that found this file unlocked between our open and our lock
    // removed it: then it is made again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
        if (fd < 0)
            return;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            // A file system without locks: no lock file either, so others
            // go by this process instead of keeping the file for good.
            if (errno != EWOULDBLOCK)
                ::unlink(path.constData());
            ::close(fd);
            return;
        }
        if (stillAt(fd, path)) {
            m_fd = fd;
            return;
        }
        ::close(fd);
    }
}

TemporaryGcodeOwner::~TemporaryGcodeOwner()
{
    if (m_fd < 0)
        return;
    ::unlink(QFile::encodeName(lockPath()).constData());
    ::close(m_fd);
}

int TemporaryGcodeOwner::removeLeftovers(const QString& folder, const QString& ownBase)
{
    // Start time and process number, as the window names them.
    static const QRegularExpression name(
        QStringLiteral("^(\\d{2}_\\d{2}_\\d{2}_(\\d{1,10}))\\.(tempGcod|tempGcod2|lock)$"));
    QSet<QString> bases;
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries) {
        const QRegularExpressionMatch m = name.match(entry);
        if (m.hasMatch() && m.captured(1) != ownBase)
            bases.insert(m.captured(1));
    }
    int removed = 0;
    for (const QString& base : std::as_const(bases)) {
        const QByteArray lock = QFile::encodeName(folder + base + ".lock");
        int fd = ::open(lock.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY);
        if (fd < 0) {
            if (errno != ENOENT)
                continue;
            // No lock: only files whose process is gone go.
            bool isNumber = false;
            const qlonglong pid = base.section('_', 3).toLongLong(&isNumber);
            if (!isNumber || pid <= 0 || pid > qlonglong(INT32_MAX))
                continue;
            if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
                continue;
        } else if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !stillAt(fd, lock)) {
            // Its instance runs (or another start is clearing it right now).
            ::close(fd);
            continue;
        }
        for (const char* suffix : kSuffixes)
            if (removeRegular(QFile::encodeName(folder + base + suffix)))
                ++removed;
        if (fd >= 0)
            ::close(fd);
    }
    return removed;
}
