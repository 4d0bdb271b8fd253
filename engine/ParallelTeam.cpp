#include "engine/ParallelTeam.h"

#include <algorithm>
#include <atomic>
#include <omp.h>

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

} // namespace engine
