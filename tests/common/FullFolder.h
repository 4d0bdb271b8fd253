#pragma once
// A folder on a full disk, for tests of writers. As root (where mounting works)
// it is a small tmpfs of its own, filled up by fill(); otherwise the process
// file-size limit stands in for the full disk: after fill() no file of the
// process grows past kLimitBytes, so a test writes more than that.
// Both are undone in the destructor.
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace testsupport {

class FullFolder {
public:
    static constexpr rlim_t kLimitBytes = 256;

    // `folder`: where the small file system goes (created when missing); empty
    // for a fresh temporary folder. `kib`: its size while not filled.
    explicit FullFolder(const QString& folder = QString(), int kib = 256)
    {
        if (folder.isEmpty()) {
            m_temp = std::make_unique<QTemporaryDir>();
            m_path = m_temp->path();
        } else {
            m_path = QDir(folder).absolutePath();
            QDir().mkpath(m_path);
        }
        if (geteuid() == 0) {
            const QByteArray options = "size=" + QByteArray::number(kib) + "k,mode=0755";
            m_mounted = ::mount("plova-full", QFile::encodeName(m_path).constData(), "tmpfs",
                                MS_NOSUID | MS_NODEV | MS_NOEXEC, options.constData())
                == 0;
        }
    }

    ~FullFolder()
    {
        unfill();
        if (m_mounted)
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    }

    FullFolder(const FullFolder&) = delete;
    FullFolder& operator=(const FullFolder&) = delete;

    QString path() const { return m_path; }
    QString filePath(const QString& name) const { return m_path + QLatin1Char('/') + name; }
    bool mounted() const { return m_mounted; }

    // From here no file in the folder grows by one byte.
    void fill()
    {
        if (m_filled)
            return;
        m_filled = true;
        if (m_mounted) {
            const int fd = ::open(QFile::encodeName(filePath(fillerName())).constData(),
                                  O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0)
                return;
            static const char block[4096] = {};
            for (size_t step : {sizeof block, size_t(1)})
                while (::write(fd, block, step) > 0) {
                }
            ::close(fd);
            return;
        }
        getrlimit(RLIMIT_FSIZE, &m_oldLimit);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_oldLimit;
        limit.rlim_cur = kLimitBytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }

    // Room again.
    void unfill()
    {
        if (!m_filled)
            return;
        m_filled = false;
        if (m_mounted) {
            QFile::remove(filePath(fillerName()));
            return;
        }
        setrlimit(RLIMIT_FSIZE, &m_oldLimit);
        std::signal(SIGXFSZ, m_oldHandler);
    }

    // The files in the folder (or its sub-folder `sub`), hidden ones too, but not the filler.
    QStringList files(const QString& sub = QString()) const
    {
        const QDir dir(sub.isEmpty() ? m_path : filePath(sub));
        QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        names.removeAll(fillerName());
        return names;
    }

    static QString fillerName() { return QStringLiteral(".filler"); }

private:
    std::unique_ptr<QTemporaryDir> m_temp;
    QString m_path;
    bool m_mounted = false;
    bool m_filled = false;
    rlimit m_oldLimit{};
    void (*m_oldHandler)(int) = SIG_DFL;
};

} // namespace testsupport
