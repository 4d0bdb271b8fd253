#include "engine/ParallelTeam.h"

#include <algorithm>
#include <atomic>
#include <omp.h>

#include <QSemaphore>
#include <QThreadPool>

namespace engine {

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
