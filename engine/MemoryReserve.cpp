#include "engine/MemoryReserve.h"

#include <malloc.h>
#include <mutex>
#include <new>
#include <sys/mman.h>

namespace memoryreserve {
namespace {

std::mutex g_lock;
void* g_room = nullptr; // guarded by g_lock

void* mapRoom(size_t bytes)
{
    void* room = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return room == MAP_FAILED ? nullptr : room;
}

} // namespace

bool install()
{
    const std::lock_guard<std::mutex> lock(g_lock);
    if (!g_room)
        g_room = mapRoom(kReserveBytes);
    return g_room != nullptr;
}

void release()
{
    const std::lock_guard<std::mutex> lock(g_lock);
    if (g_room)
        munmap(g_room, kReserveBytes);
    g_room = nullptr;
}

bool retake()
{
    const std::lock_guard<std::mutex> lock(g_lock);
    if (g_room)
        return true;
    malloc_trim(0); // what the failed step freed at the heaps' tops goes back first
    // The failed step's memory may sit in other threads' heaps: without as
    // much again free, the next paint would find no room.
    char* twice = static_cast<char*>(mapRoom(2 * kReserveBytes));
    if (twice)
        munmap(twice + kReserveBytes, kReserveBytes);
    g_room = twice;
    return twice != nullptr;
}

bool held()
{
    const std::lock_guard<std::mutex> lock(g_lock);
    return g_room != nullptr;
}

bool hasRoom(size_t bytes)
{
    void* room = mapRoom(bytes);
    return room && munmap(room, bytes) == 0;
}

void needRoom(size_t bytes)
{
    if (!hasRoom(bytes))
        throw std::bad_alloc();
}

} // namespace memoryreserve
