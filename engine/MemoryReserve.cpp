#include "engine/MemoryReserve.h"

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace memoryreserve {
namespace {

std::mutex g_lock;
void* g_room = nullptr; // guarded by g_lock
size_t g_heapKept = 0;  // guarded by g_lock; 0: the allocator's own threshold
int g_notice[2] = {-1, -1}; // made under g_lock, before g_installed
std::atomic<bool> g_installed {false};

void* mapRoom(size_t bytes)
{
    void* room = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return room == MAP_FAILED ? nullptr : room;
}

// Under g_lock: the room held from `room`; the heaps' tops kept but while it is given back.
bool hold(void* room)
{
    g_room = room;
#ifdef __GLIBC__
    if (g_heapKept)
        mallopt(M_TRIM_THRESHOLD, int(room || !g_installed ? g_heapKept : 128 * 1024));
#endif
    return room != nullptr;
}

// The header's table: true where the failed allocation is tried again.
bool triedAgain(size_t bytes)
{
    if (!g_installed || bytes > kReserveBytes || t_caught > 0 || !release())
        return false;
    // Only a write: the thread may hold any lock of Qt's. A full pipe has it noted already.
    const char failed = 1;
    [[maybe_unused]] const ssize_t written = write(g_notice[1], &failed, 1);
    return true;
}

} // namespace

bool install()
{
    const std::lock_guard<std::mutex> lock(g_lock);
    if (g_notice[1] < 0 && pipe2(g_notice, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    g_installed = g_room || hold(mapRoom(kReserveBytes));
    return g_installed;
}

bool release()
{
    const std::lock_guard<std::mutex> lock(g_lock);
    if (!g_room)
        return false;
    munmap(g_room, kReserveBytes);
    return !hold(nullptr);
}

bool retake()
{
    const std::lock_guard<std::mutex> lock(g_lock);
    if (!g_installed || g_room)
        return g_room != nullptr;
#ifdef __GLIBC__
    malloc_trim(0); // what the failed step freed at the heaps' tops goes back first
#endif
    // The failed step's memory may sit in other threads' heaps: without as
    // much again free, the next paint would find no room.
    char* twice = static_cast<char*>(mapRoom(2 * kReserveBytes));
    if (twice)
        munmap(twice + kReserveBytes, kReserveBytes);
    return hold(twice);
}

bool held()
{
    const std::lock_guard<std::mutex> lock(g_lock);
    return g_room != nullptr;
}

bool hasRoom(size_t bytes)
{
    void* room = mapRoom(bytes);
    if (room)
        munmap(room, bytes);
    return room != nullptr;
}

void needRoom(size_t bytes)
{
    if (!hasRoom(bytes))
        throw std::bad_alloc();
}

void keepHeapTop(size_t bytes)
{
    const std::lock_guard<std::mutex> lock(g_lock);
    g_heapKept = bytes;
    hold(g_room);
}

int failureNotice()
{
    return g_notice[0];
}

bool takeFailureNotice()
{
    bool noted = false;
    char buffer[64];
    while (g_notice[0] >= 0 && read(g_notice[0], buffer, sizeof buffer) > 0)
        noted = true;
    return noted;
}

} // namespace memoryreserve

// Every `new` passes here (new[] and the nothrow forms call it). Weak: a
// test that fails allocations on purpose brings its own; a sanitizer pairs
// each new with its own delete.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
__attribute__((weak)) void* operator new(std::size_t bytes)
{
    for (;;) {
        if (void* block = std::malloc(bytes ? bytes : 1))
            return block;
        if (!memoryreserve::triedAgain(bytes))
            throw std::bad_alloc();
    }
}
#endif
