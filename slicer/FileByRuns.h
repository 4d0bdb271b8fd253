#pragma once
// Per-bucket lists of items filed on all threads, in the order one thread
// visiting the runs one after another would file them: every run counts its
// items per bucket, then fills from where the runs before it leave off.
#include <cstdint>
#include <vector>

#include "engine/RegionFailure.h"

// visit(run, emit) calls emit(bucket, item) for the run's items in order.
// firstOfBucket gets buckets + 1 entries: where each list starts, and the
// total last. allocate(total) gives room for the lists, each entry of which
// is written once.
template <typename Visit, typename Allocate>
void fileByRuns(int64_t runs, int64_t buckets, const Visit& visit, std::vector<int64_t>& firstOfBucket,
                const Allocate& allocate)
{
    // [run][bucket]: first the run's count in the bucket, then where it starts.
    std::vector<int64_t> place(size_t(runs * buckets), 0);
    engine::RegionFailure failure;
#pragma omp parallel for schedule(dynamic, 1) if (runs > 1)
    for (int64_t r = 0; r < runs; ++r) {
        int64_t* counts = &place[size_t(r * buckets)];
        failure.guard([&] { visit(r, [counts](int64_t b, const auto&) { ++counts[b]; }); });
    }
    failure.rethrow();
    firstOfBucket.assign(size_t(buckets) + 1, 0);
    int64_t at = 0;
    for (int64_t b = 0; b < buckets; ++b) {
        firstOfBucket[size_t(b)] = at;
        for (int64_t r = 0; r < runs; ++r) {
            int64_t& slot = place[size_t(r * buckets + b)];
            const int64_t n = slot;
            slot = at;
            at += n;
        }
    }
    firstOfBucket[size_t(buckets)] = at;
    auto* list = allocate(at);
#pragma omp parallel for schedule(dynamic, 1) if (runs > 1)
    for (int64_t r = 0; r < runs; ++r) {
        int64_t* fill = &place[size_t(r * buckets)];
        failure.guard([&] { visit(r, [fill, list](int64_t b, const auto& item) { list[fill[b]++] = item; }); });
    }
    failure.rethrow();
}
