// What every program of the project sets before anything else runs. Linked
// into each program as an object, never into a library: its entry in the
// program's .preinit_array runs before any shared library initialises.
//
// A write past the process file-size limit would kill the program with
// SIGXFSZ; ignored, the write fails as any other and the writer reports it.
//
// OpenMP threads that spin while they wait take the cores that a busy machine
// needs for other work. The runtime reads its wait policy once, from the
// environment, while the shared libraries initialise, which is before main and
// after anything the program could set. So when no policy is set, the program
// starts itself again with the passive one: the cost is mapping the libraries
// twice. A policy the user set is kept.
//
// The polygon clipping of the slicing stages chases pointers across hundreds
// of megabytes on every thread; in 4 KiB pages most of that time went to
// page faults and address translation. The allocator puts its heaps on huge
// pages when told so in the environment, which it reads even earlier: that
// setting rides along on the same start, added to what the user set, unless
// the user chose one.
//
// Once read, what the start again added leaves the environment: the programs
// this one starts (the browser, the converters) get the user's as it was.
// Under a debugger, strace or valgrind the program does not start again, so
// the tool sees the run it was started for.
//
// Loading and slicing allocate and free many blocks on every thread. Memory
// the allocator gives back to the kernel is faulted in again, zeroed each
// time, and blocks from 128 KiB up go to the kernel at once: the heap keeps
// what it has up to the limits below. The window gives the free memory back
// after a slice.
#include <malloc.h>
#include <sys/auxv.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr char kPassive[] = "OMP_WAIT_POLICY=passive";
constexpr char kTunables[] = "GLIBC_TUNABLES=";
constexpr char kHugePages[] = "glibc.malloc.hugetlb=1";
// Marks the start again, so it happens once whatever the C library makes of
// the tunables, and says what it added: the policy ('P' or '-'), then the
// tunables ('T' set by us, 'A' added to the user's, which follow, or '-').
// Removed before main.
constexpr char kStartedAgainName[] = "PLOVA_STARTED_AGAIN";
constexpr char kStartedAgain[] = "PLOVA_STARTED_AGAIN=";
constexpr size_t kTunablesRoom = 4096;
char startedAgain[sizeof(kStartedAgain) + 2 + kTunablesRoom];
// The user's tunables with the huge pages added.
char tunablesEntry[kTunablesRoom];
char programPath[4096];
char statusText[4096];

bool startsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// A debugger or strace follows the process through /proc; valgrind runs it
// itself and preloads its own library.
bool underATool(char** env)
{
    for (int i = 0; env[i]; ++i) {
        if (startsWith(env[i], "LD_PRELOAD=") && std::strstr(env[i], "vgpreload"))
            return true;
    }
    const int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const ssize_t length = read(fd, statusText, sizeof(statusText) - 1);
    close(fd);
    if (length <= 0)
        return false;
    statusText[length] = '\0';
    const char* tracer = std::strstr(statusText, "TracerPid:");
    if (!tracer)
        return false;
    for (tracer += sizeof("TracerPid:") - 1; *tracer == ' ' || *tracer == '\t'; ++tracer) {
    }
    return *tracer >= '1' && *tracer <= '9';
}

// No allocation here: the C library has not initialised yet.
void startAgainWithDefaults(int argc, char** argv, char** env)
{
    if (argc < 1 || !argv || !env)
        return;
    int count = 0, tunablesAt = -1;
    bool hasPolicy = false;
    for (; env[count]; ++count) {
        if (startsWith(env[count], kStartedAgain))
            return;
        if (startsWith(env[count], "OMP_WAIT_POLICY="))
            hasPolicy = true;
        else if (startsWith(env[count], kTunables))
            tunablesAt = count;
    }
    const char* theirs = tunablesAt >= 0 ? env[tunablesAt] + sizeof(kTunables) - 1 : "";
    const size_t length = std::strlen(theirs);
    // A program started with raised rights has its tunables dropped; tunables
    // too long to add to stay as they are.
    const bool addHugePages = getauxval(AT_SECURE) == 0 && !std::strstr(theirs, "glibc.malloc.hugetlb=") &&
                              sizeof(kTunables) + length + sizeof(kHugePages) <= kTunablesRoom;
    if ((hasPolicy && !addHugePages) || underATool(env))
        return;

    char* changed[count + 4];
    int n = 0;
    for (int i = 0; i < count; ++i) {
        if (!(addHugePages && i == tunablesAt))
            changed[n++] = env[i];
    }
    if (!hasPolicy)
        changed[n++] = const_cast<char*>(kPassive);
    if (addHugePages) {
        char* at = tunablesEntry;
        std::memcpy(at, kTunables, sizeof(kTunables) - 1);
        at += sizeof(kTunables) - 1;
        if (length > 0) {
            std::memcpy(at, theirs, length);
            at += length;
            *at++ = ':';
        }
        std::memcpy(at, kHugePages, sizeof(kHugePages));
        changed[n++] = tunablesEntry;
    }
    char* mark = startedAgain;
    std::memcpy(mark, kStartedAgain, sizeof(kStartedAgain) - 1);
    mark += sizeof(kStartedAgain) - 1;
    *mark++ = hasPolicy ? '-' : 'P';
    *mark++ = !addHugePages ? '-' : tunablesAt < 0 ? 'T' : 'A';
    if (addHugePages && tunablesAt >= 0) {
        std::memcpy(mark, theirs, length);
        mark += length;
    }
    *mark = '\0';
    changed[n++] = startedAgain;
    changed[n] = nullptr;
    // By its own path, so the process keeps its name rather than "exe".
    const ssize_t pathLength = readlink("/proc/self/exe", programPath, sizeof(programPath) - 1);
    if (pathLength > 0) {
        programPath[pathLength] = '\0';
        execve(programPath, argv, changed);
    }
    execve("/proc/self/exe", argv, changed);
    // Not started again: run on with the defaults.
}

void atProgramStart(int argc, char** argv, char** env)
{
    // An ignored signal stays ignored across the start again.
    std::signal(SIGXFSZ, SIG_IGN);
    startAgainWithDefaults(argc, argv, env);
}

// The runtime and the allocator have read their settings by now; what the
// start again added is no business of the program or of what it starts.
__attribute__((constructor)) void forgetStartAgain()
{
    const char* mark = getenv(kStartedAgainName);
    if (!mark)
        return;
    const char policy = mark[0];
    const char tunables = policy ? mark[1] : '\0';
    if (policy == 'P')
        unsetenv("OMP_WAIT_POLICY");
    if (tunables == 'T')
        unsetenv("GLIBC_TUNABLES");
    else if (tunables == 'A')
        setenv("GLIBC_TUNABLES", mark + 2, 1);
    unsetenv(kStartedAgainName);
}

// After the shared libraries initialise, before main; they hold for what is
// allocated afterwards. On huge pages a larger pad only adds resident memory.
__attribute__((constructor)) void keepFreedHeap()
{
    constexpr int kMiB = 1 << 20;
    mallopt(M_MMAP_THRESHOLD, 32 * kMiB);
    mallopt(M_TOP_PAD, 8 * kMiB);
    mallopt(M_TRIM_THRESHOLD, 128 * kMiB);
}

} // namespace

__attribute__((section(".preinit_array"), used)) static void (*const kAtProgramStart)(int, char**, char**) =
    atProgramStart;
