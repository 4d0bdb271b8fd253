#include "engine/ParallelTeam.h"

#include <algorithm>
#include <atomic>
#include <malloc.h>
#include <omp.h>
#include <pthread.h>
#include <sys/resource.h>

#include <QSemaphore>
#include <QThreadPool>

namespace engine {

namespace {
// The deepest work on a thread (the slicing stages, the GL library's
// rasteriser) uses a small part of it; the main thread keeps the system's own.
constexpr size_t kThreadStackBytes = size_t(2) << 20;
constexpr rlim_t kHeapBytes = rlim_t(64) << 20; // what each of malloc's heaps holds
} // namespace

void keepThreadsSmall()
{
    pthread_attr_t attr;
    if (pthread_getattr_default_np(&attr) == 0) {
        pthread_attr_setstacksize(&attr, kThreadStackBytes);
        pthread_setattr_default_np(&attr);
        pthread_attr_destroy(&attr);
    }
    QThreadPool::globalInstance()->setStackSize(uint(kThreadStackBytes));
    // A heap per core, so a team does not wait on one lock; under a cap a
    // quarter of it at most: where no aligned 64 MiB heap fits, malloc maps a
    // page per allocation, and near the cap a start took minutes.
    int heaps = omp_get_num_procs();
    rlimit cap {};
    if (getrlimit(RLIMIT_AS, &cap) == 0 && cap.rlim_cur != RLIM_INFINITY)
        heaps = int(std::clamp<rlim_t>(cap.rlim_cur / (kHeapBytes * 4), 1, rlim_t(heaps)));
    mallopt(M_ARENA_MAX, heaps);
}

void makeParallelTeam()
{
    // Work of its own, so the region is not left out as empty.
    std::atomic<int> started {0};
#pragma omp parallel
    started.fetch_add(1, std::memory_order_relaxed);
}

int wholeTeam(int used)
{
    return std::max(used, omp_get_max_threads());
}

void keepPoolThreads()
{
    QThreadPool& pool = *QThreadPool::globalInstance();
    pool.setExpiryTimeout(-1);
    // Each piece waits until all have begun, so each needs a thread of its own.
    const int count = pool.maxThreadCount();
    QSemaphore begun;
    QSemaphore ended;
    for (int i = 0; i < count; ++i)
        pool.start([&begun, &ended, count] {
            begun.release();
            begun.acquire(count);
            begun.release(count);
            ended.release();
        });
    ended.acquire(count);
}

} // namespace engine
