#include "model/HugePages.h"

#include <algorithm>
#include <cstdint>
#include <sys/mman.h>

void adviseHugePages(const void* data, std::size_t bytes)
{
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t kHuge = std::uintptr_t(2) << 20;
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kHuge - 1);
    if (data && end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

void populatePagesAtOnce(const void* data, std::size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    constexpr std::uintptr_t kPage = 4096;
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + kPage - 1) & ~(kPage - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kPage - 1);
    // A kernel without the advice leaves the pages to be faulted later.
    if (data && end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)bytes;
#endif
}

void populatePages(const void* data, std::size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    constexpr std::uintptr_t kChunk = std::uintptr_t(2) << 20;
    if (!data || bytes < 4 * kChunk)
        return;
    // Whole pages inside the buffer only: the edges are touched by their filler.
    constexpr std::uintptr_t kPage = 4096;
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + kPage - 1) & ~(kPage - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kPage - 1);
    if (end <= begin)
        return;
    const int64_t chunks = int64_t((end - begin + kChunk - 1) / kChunk);
    // A kernel without the advice just leaves the pages to be faulted later.
#pragma omp parallel for schedule(static)
    for (int64_t i = 0; i < chunks; ++i) {
        const std::uintptr_t from = begin + std::uintptr_t(i) * kChunk;
        const std::uintptr_t to = std::min(end, from + kChunk);
        madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
    }
#else
    (void)data;
    (void)bytes;
#endif
}
