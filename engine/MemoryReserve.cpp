#include "engine/MemoryReserve.h"

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace memoryreserve {
namespace {

std::mutex g_lock;
void* g_room = nullptr;     // guarded by g_lock
size_t g_heapKept = 0;      // guarded by g_lock; 0: the allocator's own
bool g_installed = false;   // guarded by g_lock
std::atomic<bool> g_active {false}; // installed: failed allocations follow the rule
std::atomic<std::thread::id> g_owner; // the window's thread, which installed it
int g_notice[2] = {-1, -1}; // read and write ends of the failure notice
thread_local int t_caught = 0; // FailureCaught scopes the thread is in
thread_local int t_steps = 0;  // Step scopes the thread is in
// The allocator's own trim threshold (mallopt(3)).
constexpr size_t kDefaultHeapKept = 128 * 1024;

void applyHeapKept(size_t bytes)
{
#ifdef __GLIBC__
    mallopt(M_TRIM_THRESHOLD, int(bytes));
#else
    (void)bytes;
#endif
}

void* mapRoom(size_t bytes)
{
    void* room = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return room == MAP_FAILED ? nullptr : room;
}

// The header's table: true where the allocation of `bytes` is tried again.
bool triedAgain(size_t bytes)
{
    if (!g_active.load(std::memory_order_relaxed) || bytes > kReserveBytes)
        return false;
    const bool window = std::this_thread::get_id() == g_owner.load();
    // On the window's thread only a step of the program's own decides: the
    // events it hands out are caught there too, the toolkit's own included.
    if (window ? t_steps > 0 : t_caught > 0) {
        if (window)
            release();
        return false;
    }
    if (!release())
        return false;
    // Only a write: the thread may hold any lock of Qt's.
    const char failed = 1;
    if (write(g_notice[1], &failed, 1) < 0) {
        // A full pipe has the failure noted already.
    }
    return true;
}

} // namespace

void install()
{
    const std::lock_guard<std::mutex> lock(g_lock);
    if (g_installed)
        return;
    g_installed = true;
    g_owner.store(std::this_thread::get_id());
    if (pipe2(g_notice, O_CLOEXEC | O_NONBLOCK) != 0)
        g_notice[0] = g_notice[1] = -1;
    g_room = mapRoom(kReserveBytes);
    g_active.store(true);
}

bool release()
{
    const std::lock_guard<std::mutex> lock(g_lock);
    if (!g_room)
        return false;
    munmap(g_room, kReserveBytes);
    g_room = nullptr;
    if (g_heapKept)
        applyHeapKept(kDefaultHeapKept);
    return true;
}

bool retake()
{
    const std::lock_guard<std::mutex> lock(g_lock);
    if (!g_installed || g_room)
        return g_room != nullptr;
#ifdef __GLIBC__
    // What the failed step freed at the heaps' tops goes back first.
    malloc_trim(0);
#endif
    // Taken back only where as much again stays free: the failed step's
    // memory may still sit in other threads' heaps, and room held back then
    // would leave the next paint none.
    void* twice = mapRoom(2 * kReserveBytes);
    if (!twice)
        return false;
    munmap(static_cast<char*>(twice) + kReserveBytes, kReserveBytes);
    g_room = twice;
    if (g_heapKept)
        applyHeapKept(g_heapKept);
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

void needRoom(size_t bytes)
{
    if (!hasRoom(bytes))
        throw std::bad_alloc();
}

void keepHeapTop(size_t bytes)
{
    const std::lock_guard<std::mutex> lock(g_lock);
    g_heapKept = bytes;
    if (g_room || !g_installed)
        applyHeapKept(bytes);
}

Step::Step()
{
    ++t_steps;
}

Step::~Step()
{
    --t_steps;
}

FailureCaught::FailureCaught()
{
    ++t_caught;
}

FailureCaught::~FailureCaught()
{
    --t_caught;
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

// Every `new` of the program passes here (new[] and the nothrow forms call
// it); the C library's allocator is its own. Weak: a test that fails
// allocations on purpose brings its own. A sanitizer's allocator must pair
// each new with its own delete, and keeps its own.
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
