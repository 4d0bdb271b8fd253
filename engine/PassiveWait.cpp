// OpenMP threads that spin while they wait take the cores that a busy machine
// needs for other work. The runtime reads its wait policy once, from the
// environment, while it loads, which is before main. An entry in the
// program's .preinit_array runs before any shared library's initialiser, so
// the default set here is the one the runtime sees. A policy the user set is
// kept. Linked into each program as an object, never into a library.
#include <cstdlib>

namespace {

void preferPassiveWait(int, char**, char**)
{
    setenv("OMP_WAIT_POLICY", "passive", 0);
}

} // namespace

__attribute__((section(".preinit_array"), used)) static void (*const kPreferPassiveWait)(int, char**, char**) =
    preferPassiveWait;
