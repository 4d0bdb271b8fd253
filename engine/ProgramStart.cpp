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
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {

constexpr char kPassive[] = "OMP_WAIT_POLICY=passive";

void preferPassiveWait(int argc, char** argv, char** env)
{
    int count = 0;
    for (; env && env[count]; ++count) {
        if (std::strncmp(env[count], "OMP_WAIT_POLICY=", 16) == 0)
            return;
    }
    if (argc < 1 || !argv)
        return;
    // No allocation here: the C library has not initialised yet.
    char* withPolicy[count + 2];
    for (int i = 0; i < count; ++i)
        withPolicy[i] = env[i];
    withPolicy[count] = const_cast<char*>(kPassive);
    withPolicy[count + 1] = nullptr;
    execve("/proc/self/exe", argv, withPolicy);
    // Not started again: run on with the runtime's default.
}

void atProgramStart(int argc, char** argv, char** env)
{
    // An ignored signal stays ignored across the start again.
    std::signal(SIGXFSZ, SIG_IGN);
    preferPassiveWait(argc, argv, env);
}

} // namespace

__attribute__((section(".preinit_array"), used)) static void (*const kAtProgramStart)(int, char**, char**) =
    atProgramStart;
