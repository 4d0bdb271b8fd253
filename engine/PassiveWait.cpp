// OpenMP threads that spin while they wait take the cores that a busy machine
// needs for other work. The runtime reads its wait policy once, from the
// environment, while the shared libraries initialise, which is before main and
// after anything the program could set. So when no policy is set, the program
// starts itself again with the passive one, from its .preinit_array, which
// runs before any library has initialised: the cost is mapping the libraries
// twice. A policy the user set is kept. Linked into each program as an object,
// never into a library.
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

} // namespace

__attribute__((section(".preinit_array"), used)) static void (*const kPreferPassiveWait)(int, char**, char**) =
    preferPassiveWait;
