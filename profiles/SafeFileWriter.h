#pragma once
// Files the user keeps (profiles, the printer list, G-code, the thumbnail) are
// written beside their place and renamed over the old file only when every
// byte reached the disk. A failed write, a full disk or a file-size limit
// leaves the old file as it was and no temporary file behind.
//
// Only a regular file is ever replaced, with its mode, owner and group kept
// where the process may. A character device or a named pipe at the path is
// written through as it stands (a slice timed into /dev/null); a pipe nobody
// reads, a block device, a socket or a folder is refused with the reason.
// Replacing one name of a hard-linked file leaves its other names the old file.
// A place made of an open descriptor is written through as it is open, its
// file never replaced.
//
// The temporary file and the rename go through the folder held open by a
// FilePlace: a place opened before the writer leaves no path to change.
#include "profiles/FilePlace.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <string>

class SafeFileWriter {
public:
    explicit SafeFileWriter(const QString& path);
    explicit SafeFileWriter(const FilePlace& place);
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // Creates the temporary file; false when the folder does not take it.
    bool open();
    // Writes all of `size` bytes or fails; after one failure every later call fails.
    bool write(const char* data, qint64 size);
    bool write(const QByteArray& bytes) { return write(bytes.constData(), bytes.size()); }
    bool write(const std::string& bytes) { return write(bytes.data(), static_cast<qint64>(bytes.size())); }
    // Puts the file in place once it is flushed to the disk; false (and the
    // temporary removed) when anything before failed, the flush fails, or
    // `stop` is set when the file is flushed, just before it goes in place.
    bool commit(const std::atomic<bool>* stop = nullptr);
    // Removes the temporary file; the old file stays.
    void cancel();

    // Why the last step failed, for a developer.
    QString errorString() const { return m_error; }
    QString path() const { return m_place.path(); }

    // Whether the folder would take the file at its commit, told before the
    // work that makes it: a folder read-only, not the user's, immutable or
    // append-only, or on a full disk, refuses now. Nothing in the folder gets
    // a name or changes, its times included, whatever ends the program
    // meanwhile: the create is an unnamed file, or where the file system has
    // none the kernel's access check alone, and a full disk shows in the file
    // system's count of free blocks. True for a descriptor place.
    static bool tryFolder(const FilePlace& place, QString* error);

    // Removes the named temporary files of every writer in the process. System
    // calls only, so an end that skips the writers' own clean-up (a signal
    // handler, a forced exit) may call it; unnamed ones go with the process.
    static void removeNamedTemporaries() noexcept;

private:
    bool openThrough();
    bool openDescriptor();
    bool openTemporary(mode_t mode, bool exactMode);
    bool nameTemporary();
    bool tryCreating();
    // False, failed, when the file system counts no free block for the writer.
    bool hasRoom();
    bool tryReplacing();
    bool commitThrough();
    bool commitReplacing(const std::atomic<bool>* stop);
    void dropTemporary();
    void fail(const QString& why);

    FilePlace m_place;
    QString m_error;
    // The device or pipe written through, or the temporary file; -1 before open.
    int m_fd = -1;
    bool m_through = false;
    // The temporary's name in the folder, empty while it has none (O_TMPFILE).
    QByteArray m_temporary;
    int m_registered = -1;
    bool m_failed = false;
    bool m_done = false;
};

// The whole of `bytes` into `path` through SafeFileWriter; `error` gets the reason.
bool writeFileSafely(const QString& path, const QByteArray& bytes, QString* error = nullptr);
