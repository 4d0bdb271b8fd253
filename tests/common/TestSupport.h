#pragma once
#include <QString>
#include <string>

namespace testsupport {

// Writes bytes to path, creating parent folders; fails the test on error.
void writeFile(const QString& path, const std::string& bytes);
std::string readFile(const QString& path);

// The folder the test binary runs from (where the shipped data sits).
QString binDir();

// Bytes this process has read through read() and its kind so far ("rchar"
// in /proc/self/io); -1 when it cannot be read.
long long bytesReadSoFar();

} // namespace testsupport
