#pragma once
// What may stand at a path a user names without being a regular file: a
// named pipe nobody writes into, a folder and a device. A reader that opened
// the pipe the usual way would wait for ever; each must be refused at once.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

struct NotRegular {
    const char* kind;
    const char* reason; // what the shared opener says
};

inline const std::vector<NotRegular>& notRegularKinds()
{
    static const std::vector<NotRegular> kinds = {
        {"NamedPipe", "it is a named pipe, not a regular file"},
        {"Folder", "it is a folder, not a regular file"},
        {"Device", "it is a device, not a regular file"},
    };
    return kinds;
}

// Makes `kind` at `path` (its folder must exist); false when it cannot.
inline bool makeNotRegular(const std::string& kind, const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    if (kind == "NamedPipe")
        return ::mkfifo(name.constData(), 0600) == 0;
    if (kind == "Folder")
        return QDir().mkdir(path);
    // A name of the user's choosing for an endless device.
    return ::symlink("/dev/zero", name.constData()) == 0;
}

} // namespace testsupport
