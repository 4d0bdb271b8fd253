#pragma once
#include <QString>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

// Writes bytes to path, creating parent folders; fails the test on error.
void writeFile(const QString& path, const std::string& bytes);
std::string readFile(const QString& path);

// The folder the test binary runs from (where the shipped data sits).
QString binDir();

// Bytes this process has read through read() and its kind so far ("rchar"
// in /proc/self/io); -1 when it cannot be read.
long long bytesReadSoFar();

// Runs the current test again in a child process of this program with the
// environment variable `flag` set, where the test does its own work, and
// fails unless the child ends normally with 0. A step that ends the
// program then ends only the child. `hangGuardMs` only guards against a
// hang: the child ends by itself.
void runCurrentTestInChild(const char* flag, int hangGuardMs);

// A hang guard for a wait that may never end: unless it is destroyed within
// `deadline`, the whole program ends with `message` on standard error.
class Watchdog {
public:
    Watchdog(std::chrono::seconds deadline, const char* message);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_done = false; // guarded by m_lock
    std::thread m_thread;
};

} // namespace testsupport
