// What every program of the project sets before anything else runs. Linked
// into each program as an object, never into a library: its entry in the
// program's .preinit_array runs before any shared library initialises.
//
// A write past the process file-size limit would kill the program with
// SIGXFSZ; ignored, the write fails as any other and the writer reports it.
//
// OpenMP threads that spin while they wait take the cores that a busy machine
// needs for other work: beside two dozen busy processes a half-million
// triangle plate took about 1.9 times as long spinning as sleeping. The
// runtime reads its wait policy once, from the environment, while the shared
// libraries initialise; it has no call to change it later. The environment
// array the C library will read is the one the kernel laid out, which has no
// room for another entry, so when no policy is set one entry nobody reads
// before main (`_`, `OLDPWD`, `SHLVL`, `PWD`, `PATH`) is lent to the passive
// policy while the libraries initialise, and given back before the program's
// own code runs. Starting the program again with the policy added cost more:
// a second mapping of every library, 17 ms of a 0.2 s slice. Only an
// environment with none of those entries still starts again, once.
//
// The programs this one starts (the browser, the converters) get the user's
// environment as it was. Under a debugger, strace or valgrind the program
// never starts again, so the tool follows the run it was started for.
//
// The allocator keeps its own defaults: the heap on huge pages, a larger top
// pad, a higher mmap threshold and later trimming each cost memory and gained
// no time beyond the noise on any model, from ten thousand triangles to a million.
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr char kPolicyName[] = "OMP_WAIT_POLICY";
char passive[] = "OMP_WAIT_POLICY=passive";
// Marks the start again, so it happens once; removed before main.
constexpr char kStartedAgainName[] = "PLOVA_STARTED_AGAIN";
char startedAgain[] = "PLOVA_STARTED_AGAIN=1";
constexpr char kStartedAgainEntry[] = "PLOVA_STARTED_AGAIN=";
char programPath[4096];
// The entry lent to the policy; given back at the program's own initialisation.
char* lentEntry = nullptr;
char statusText[4096];

bool startsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// A debugger or strace shows in /proc as the tracer; valgrind runs the program
// itself and preloads a library of its own.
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

// Entries no library of the programs reads while it initialises, in the
// order they are lent.
constexpr const char* kLendable[] = {"_=", "OLDPWD=", "SHLVL=", "PWD=", "PATH="};

// No allocation here: the C library has not initialised yet.
void setPassiveWait(int argc, char** argv, char** env)
{
    if (argc < 1 || !argv || !env)
        return;
    int count = 0;
    for (; env[count]; ++count) {
        // Started again already, or the user chose a policy.
        if (startsWith(env[count], kStartedAgainEntry) || startsWith(env[count], "OMP_WAIT_POLICY="))
            return;
    }
    for (const char* name : kLendable) {
        for (int i = 0; i < count; ++i) {
            if (startsWith(env[i], name)) {
                lentEntry = env[i];
                env[i] = passive;
                return;
            }
        }
    }
    if (underATool(env))
        return;
    char* changed[count + 3];
    std::memcpy(changed, env, sizeof(char*) * size_t(count));
    changed[count] = passive;
    changed[count + 1] = startedAgain;
    changed[count + 2] = nullptr;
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
    // An ignored signal stays ignored across a start again.
    std::signal(SIGXFSZ, SIG_IGN);
    setPassiveWait(argc, argv, env);
}

// The runtime has read its policy by now; what was lent or added for it is no
// business of the program or of what it starts.
__attribute__((constructor)) void forgetPassiveWait()
{
    if (lentEntry) {
        // A library that set a variable while initialising moved the entries
        // to an array of its own: the lent one is found by what it holds.
        for (int i = 0; environ && environ[i]; ++i) {
            if (environ[i] == passive) {
                environ[i] = lentEntry;
                break;
            }
        }
        lentEntry = nullptr;
        return;
    }
    if (!getenv(kStartedAgainName))
        return;
    unsetenv(kPolicyName);
    unsetenv(kStartedAgainName);
}

} // namespace

__attribute__((section(".preinit_array"), used)) static void (*const kAtProgramStart)(int, char**, char**) =
    atProgramStart;
