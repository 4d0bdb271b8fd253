#include "engine/MemoryReserve.h"

#include <atomic>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <thread>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace memoryreserve {
namespace {

std::mutex g_lock;
void* g_room = nullptr;     // guarded by g_lock
size_t g_heapPad = 0;       // guarded by g_lock; 0: the allocator's own
bool g_installed = false;   // guarded by g_lock
std::atomic<std::thread::id> g_owner; // the thread that installed it
// The allocator's own top pad (mallopt(3)).
constexpr size_t kDefaultHeapPad = 128 * 1024;

void applyHeapPad(size_t bytes)
{
#ifdef __GLIBC__
    mallopt(M_TOP_PAD, int(bytes));
#else
    (void)bytes;
#endif
}

void* mapRoom(size_t bytes)
{
    void* room = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return room == MAP_FAILED ? nullptr : room;
}

[[noreturn]] void outOfMemory()
{
    // The room is its owner's. Another thread that runs out frees what it
    // built as it unwinds; given the room, its fellow threads would take
    // it up and keep it in their heaps, and the owner would find none.
    if (std::this_thread::get_id() == g_owner.load())
        release();
    throw std::bad_alloc();
}

} // namespace

void install()
{
    const std::lock_guard<std::mutex> lock(g_lock);
    if (g_installed)
        return;
    g_installed = true;
    g_owner.store(std::this_thread::get_id());
    g_room = mapRoom(kReserveBytes);
    std::set_new_handler(outOfMemory);
}

void release()
{
    const std::lock_guard<std::mutex> lock(g_lock);
    if (!g_room)
        return;
    munmap(g_room, kReserveBytes);
    g_room = nullptr;
    if (g_heapPad)
        applyHeapPad(kDefaultHeapPad);
}

bool retake()
{
    const std::lock_guard<std::mutex> lock(g_lock);
    if (!g_installed || g_room)
        return g_room != nullptr;
    // Taken back only where as much again stays free: the failed step's
    // memory may still sit in other threads' heaps, and room held back then
    // would leave the next paint none.
    void* twice = mapRoom(2 * kReserveBytes);
    if (!twice)
        return false;
    munmap(static_cast<char*>(twice) + kReserveBytes, kReserveBytes);
    g_room = twice;
    if (g_heapPad)
        applyHeapPad(g_heapPad);
    return true;
}

bool held()
{
    const std::lock_guard<std::mutex> lock(g_lock);
    return g_room != nullptr;
}

bool hasRoom(size_t bytes)
{
    void* room = mapRoom(bytes);
    if (!room)
        return false;
    munmap(room, bytes);
    return true;
}

void setHeapPad(size_t bytes)
{
    const std::lock_guard<std::mutex> lock(g_lock);
    g_heapPad = bytes;
    if (g_room || !g_installed)
        applyHeapPad(bytes);
}

} // namespace memoryreserve
