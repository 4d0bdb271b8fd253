#include "engine/MemoryReserve.h"

#include <atomic>
#include <chrono>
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

bool onOwner()
{
    return std::this_thread::get_id() == g_owner.load();
}

// On a thread where nothing catches a failure, while the room is given back:
// true after a short wait, false once the thread has waited kRoomWait.
bool waitedForRoom()
{
    using Clock = std::chrono::steady_clock;
    constexpr auto kRoomWait = std::chrono::seconds(10);
    constexpr auto kRetry = std::chrono::milliseconds(10);
    thread_local Clock::time_point t_firstTry, t_lastTry;
    const Clock::time_point now = Clock::now();
    if (now - t_lastTry > std::chrono::seconds(1))
        t_firstTry = now; // a new run of failures
    t_lastTry = now;
    if (now - t_firstTry > kRoomWait)
        return false;
    std::this_thread::sleep_for(kRetry);
    return true;
}

// Whether an allocation that failed on this thread is tried again (see the
// header for the rule); false where it fails.
bool triedAgain()
{
    // On the window's thread only a step of the program's own decides: the
    // events it hands out are caught there too, the toolkit's own included.
    if (onOwner() ? t_steps > 0 : t_caught > 0)
        return false;
    if (release()) {
        // Tried again in the room. Only a write: the thread may hold any lock of Qt's.
        const char failed = 1;
        if (write(g_notice[1], &failed, 1) < 0) {
            // A full pipe has the failure noted already.
        }
        return true;
    }
    if (onOwner())
        return false; // nobody else frees: waiting would not help
    // The room went back for another thread's failure, which is being told:
    // what that thread frees as it undoes its step comes back. Failed here,
    // the allocation would end the program, so it is tried again for a while.
    return waitedForRoom();
}

// The new handler.
void outOfMemory()
{
    if (onOwner() && t_steps > 0)
        release();
    if (!triedAgain())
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
    if (pipe2(g_notice, O_CLOEXEC | O_NONBLOCK) != 0)
        g_notice[0] = g_notice[1] = -1;
    g_room = mapRoom(kReserveBytes);
    std::set_new_handler(outOfMemory);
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

void caught()
{
    // Another thread's catcher hands the failure to the window's thread, which gives the room back there.
    if (onOwner())
        release();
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

// A sanitizer's allocator replaces malloc itself and must see every allocation.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MEMORYRESERVE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define MEMORYRESERVE_SANITIZED 1
#endif
#endif

#if defined(__GLIBC__) && !defined(MEMORYRESERVE_SANITIZED)
// Every allocation of the process passes here, the libraries' own too: Qt's
// containers throw by themselves and the GL library reads a null pointer,
// where the new handler never hears of the failure. A failure follows the
// same rule as in the handler; the allocator is the C library's own.
extern "C" {
void* __libc_malloc(size_t bytes);
void* __libc_calloc(size_t count, size_t bytes);
void* __libc_realloc(void* block, size_t bytes);

namespace {
// Only where the room could help: an impossible size fails at once.
bool mayTryAgain(size_t bytes)
{
    return memoryreserve::g_active.load(std::memory_order_relaxed) && bytes <= memoryreserve::kReserveBytes &&
        memoryreserve::triedAgain();
}
} // namespace

void* malloc(size_t bytes) noexcept
{
    void* block = __libc_malloc(bytes);
    while (!block && mayTryAgain(bytes))
        block = __libc_malloc(bytes);
    return block;
}

void* calloc(size_t count, size_t bytes) noexcept
{
    void* block = __libc_calloc(count, bytes);
    size_t total = 0;
    while (!block && !__builtin_mul_overflow(count, bytes, &total) && mayTryAgain(total))
        block = __libc_calloc(count, bytes);
    return block;
}

void* realloc(void* block, size_t bytes) noexcept
{
    void* moved = __libc_realloc(block, bytes);
    while (!moved && bytes && mayTryAgain(bytes))
        moved = __libc_realloc(block, bytes);
    return moved;
}
}
#endif
