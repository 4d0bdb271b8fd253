#pragma once
// Every file the user names (profiles, machine files, start and end code, the
// printer list, model files, G-code to view) is opened for reading here. Only
// a regular file is opened, and the open itself never waits: a named pipe
// would hold the program until someone writes into it, a device may never
// end, and a folder holds nothing to read. Those are refused at once with the
// reason.
#include <QString>
#include <cstdio>
#include <string>

class QFile;

namespace profiles {

// A descriptor open for reading on the regular file at `path`, or -1 with
// `why` (when given) saying why: "it is a named pipe, not a regular file"
// (or a folder, a device, a socket) or the system's reason for a file that
// cannot be opened.
int openRegularFile(const char* path, std::string* why = nullptr);
// The same as a binary stdio stream; null with `why` on failure.
FILE* openRegularFileStream(const char* path, std::string* why = nullptr);
// `file`, its name set, opened read-only on the regular file of that name.
bool openRegularFile(QFile& file, QString* why = nullptr);
// "it is a socket, not a regular file" and the like for what `mode` (from
// stat) says stands at a path.
std::string notRegularFileReason(unsigned mode);

} // namespace profiles
