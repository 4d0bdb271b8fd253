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
// Loading and slicing allocate and free many blocks on every thread. Memory
// the allocator gives back to the kernel is faulted in again page by page,
// zeroed each time, and blocks from 128 KiB up go to the kernel at once: the
// heap keeps what it has up to the limits below. The window gives the free
// memory back after a slice.
#include <malloc.h>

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

// After the shared libraries initialise, before main; they hold for what is
// allocated afterwards.
__attribute__((constructor)) void keepFreedHeap()
{
    constexpr int kMiB = 1 << 20;
    mallopt(M_MMAP_THRESHOLD, 32 * kMiB);
    mallopt(M_TOP_PAD, 64 * kMiB);
    mallopt(M_TRIM_THRESHOLD, 128 * kMiB);
}

} // namespace

__attribute__((section(".preinit_array"), used)) static void (*const kAtProgramStart)(int, char**, char**) =
    atProgramStart;
