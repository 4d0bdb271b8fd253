#pragma once
// Where a file goes: its folder, held open once it is opened, and its name in
// that folder. A writer that creates and renames through the open folder
// writes where the place was checked, whatever becomes of the path meanwhile
// (a folder renamed, a link put in its stead).
#include <QByteArray>
#include <QString>
#include <sys/types.h>

class FilePlace {
public:
    // Not opened yet: the path is taken as it stands when open() is called.
    explicit FilePlace(const QString& path = QString());
    FilePlace(const FilePlace& other);
    FilePlace& operator=(const FilePlace& other);
    ~FilePlace();

    // An open descriptor (standard output) written as it is open, at its
    // offset or its end: never replaced by a name, which for a file opened
    // to append would wipe what it held. `path` is for messages.
    static FilePlace descriptor(int fd, const QString& path);

    // Fixes the place now. A link at the file's own name is followed, as a
    // replacement replaces what it points to, unless a device or a pipe stands
    // there (/dev/stdout): that is written through by its name. False, with
    // the reason, when the folder cannot be opened.
    bool open(QString* error = nullptr);
    bool isOpen() const { return m_folder >= 0 || m_descriptor >= 0; }
    // The descriptor of a place made by descriptor(), held by the place; -1 for a named one.
    int openDescriptor() const { return m_descriptor; }
    // The folder, opened for lookups only; -1 before open().
    int folder() const { return m_folder; }
    // The file's name in the folder.
    const QByteArray& name() const { return m_name; }
    // The path as the caller gave it, for messages.
    const QString& path() const { return m_path; }

private:
    QString m_path;
    QByteArray m_name;
    int m_folder = -1;
    int m_descriptor = -1;
    bool m_byDescriptor = false;
};
