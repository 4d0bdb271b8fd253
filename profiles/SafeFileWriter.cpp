#include "profiles/SafeFileWriter.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

// The regular file now at path, held open; -1 when there is none.
int openReplaced(const QString& path)
{
    // Never waits on a pipe or a device that stands where the file goes.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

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
    // Unbuffered: with a buffer, QSaveFile::commit() misses a failure of the
    // last write and renames a short file over the old one.
    if (m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return true;
    fail(m_file.errorString());
    m_done = true;
    return false;
}

bool SafeFileWriter::write(const char* data, qint64 size)
{
    if (m_failed || !m_file.isOpen()) {
        if (!m_failed)
            fail(QStringLiteral("the file is not open"));
        return false;
    }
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

bool SafeFileWriter::commit()
{
    if (m_done)
        return false;
    if (m_failed || !m_file.isOpen()) {
        cancel();
        return false;
    }
    // A delayed block allocation or a network file system may only fail here.
    if (::fsync(m_file.handle()) != 0 && errno != EINVAL) {
        fail(QString::fromLocal8Bit(std::strerror(errno)));
        cancel();
        return false;
    }
    m_done = true;
    // The file replaced is let go once the new one is in place, off this
    // thread: freeing a large file's blocks takes about as long as writing them.
    const int replaced = openReplaced(m_path);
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
