#include "model/HugePages.h"

#include <algorithm>
#include <cstdint>
#include <sys/mman.h>

namespace {

constexpr std::uintptr_t kPage = 4096;
constexpr std::uintptr_t kHuge = std::uintptr_t(2) << 20;

// The whole units of `unit` bytes inside bytes at data; empty when none.
struct Span {
    std::uintptr_t begin = 0, end = 0;
    bool empty() const { return end <= begin; }
};

Span wholeUnits(const void* data, std::size_t bytes, std::uintptr_t unit)
{
    if (!data)
        return {};
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(data);
    return {(at + unit - 1) & ~(unit - 1), (at + bytes) & ~(unit - 1)};
}

// A kernel without the advice leaves the pages to be faulted later.
void populate(std::uintptr_t from, std::uintptr_t to)
{
#ifdef MADV_POPULATE_WRITE
    madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
    (void)from;
    (void)to;
#endif
}

} // namespace

void adviseHugePages(const void* data, std::size_t bytes)
{
#ifdef MADV_HUGEPAGE
    const Span huge = wholeUnits(data, bytes, kHuge);
    if (!huge.empty())
        madvise(reinterpret_cast<void*>(huge.begin), huge.end - huge.begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

void populatePagesAtOnce(const void* data, std::size_t bytes)
{
    const Span pages = wholeUnits(data, bytes, kPage);
    if (!pages.empty())
        populate(pages.begin, pages.end);
}

void populatePages(const void* data, std::size_t bytes)
{
    constexpr std::uintptr_t kChunk = kHuge;
    if (bytes < 4 * kChunk)
        return;
    // Whole pages inside the buffer only: the edges are touched by their filler.
    const Span pages = wholeUnits(data, bytes, kPage);
    if (pages.empty())
        return;
    const int64_t chunks = int64_t((pages.end - pages.begin + kChunk - 1) / kChunk);
#pragma omp parallel for schedule(static)
    for (int64_t i = 0; i < chunks; ++i) {
        const std::uintptr_t from = pages.begin + std::uintptr_t(i) * kChunk;
        populate(from, std::min(pages.end, from + kChunk));
    }
}
