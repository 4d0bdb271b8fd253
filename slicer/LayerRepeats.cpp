/*
 * Finds repeated layers in three steps: hash each layer, group the layers by hash, then confirm
 * equality with exact comparisons. The confirming pass compares each later member of a group with
 * the group's first in parallel, and only groups where that fails get a slower serial pass. Both
 * callbacks can run on several threads at once, and layers that sameAs accepts must hash alike, or
 * the repeat is missed. outlinesHash and sameOutlines form such a pair.
 */
#include "slicer/LayerRepeats.h"

#include "engine/RegionFailure.h"

#include <unordered_map>
#include <utility>

namespace layerrepeats {

std::vector<int> firstOfEach(int count, const std::function<uint64_t(int)>& hashOf,
                             const std::function<bool(int, int)>& sameAs)
{
    std::vector<uint64_t> hashes(size_t(std::max(count, 0)));
    engine::RegionFailure failure;
#pragma omp parallel for schedule(dynamic, 4) if (count > 8)
    // Each iteration writes only its own slot, so no lock is needed. An exception must not leave
    // an OpenMP region, hence the guard inside and the rethrow after.
    for (int L = 0; L < count; ++L)
        failure.guard([&] { hashes[size_t(L)] = hashOf(L); });
    failure.rethrow();

    // Layers by hash, in order. Mostly a hash is one kind of layer: then
    // every later layer of it equals the first, which threads check apart.
    std::vector<std::vector<int>> groups;
    {
        std::unordered_map<uint64_t, size_t> group;
        for (int L = 0; L < count; ++L) {
            // The size passed here is the index the new group will get; for a known hash, emplace
            // keeps the old index.
            const auto at = group.emplace(hashes[size_t(L)], groups.size());
            if (at.second)
                groups.emplace_back();
            groups[at.first->second].push_back(L);
        }
    }
    std::vector<int> first(hashes.size());
    for (int L = 0; L < count; ++L)
        first[size_t(L)] = L;
    std::vector<std::pair<size_t, size_t>> checks; // group, member
    for (size_t g = 0; g < groups.size(); ++g) {
        for (size_t k = 1; k < groups[g].size(); ++k)
            checks.emplace_back(g, k);
    }
    const int n = int(checks.size());
    // Chars rather than vector<bool>, whose packed bits would make neighbouring writes from
    // different threads race.
    std::vector<char> same(checks.size(), 0);
#pragma omp parallel for schedule(dynamic, 4) if (n > 8)
    for (int c = 0; c < n; ++c) {
        const std::vector<int>& members = groups[checks[size_t(c)].first];
        failure.guard([&] { same[size_t(c)] = sameAs(members[checks[size_t(c)].second], members[0]) ? 1 : 0; });
    }
    failure.rethrow();
    std::vector<char> mixed(groups.size(), 0);
    for (int c = 0; c < n; ++c) {
        const size_t g = checks[size_t(c)].first;
        if (same[size_t(c)])
            first[size_t(groups[g][checks[size_t(c)].second])] = groups[g][0];
        else
            mixed[g] = 1;
    }
    // A hash shared by layers of different kinds: each layer against the
    // first layers of each kind before it, in order.
    for (size_t g = 0; g < groups.size(); ++g) {
        if (!mixed[g])
            continue;
        std::vector<int> candidates;
        for (int L : groups[g]) {
            // Starts over from the layer itself. With group {2, 5, 7}, where 5 differs from 2 but
            // equals 7, the first pass leaves 7 at 7; here 5 becomes a candidate and 7 maps to 5.
            first[size_t(L)] = L;
            for (int R : candidates) {
                if (sameAs(L, R)) {
                    first[size_t(L)] = R;
                    break;
                }
            }
            if (first[size_t(L)] == L)
                candidates.push_back(L);
        }
    }
    return first;
}

uint64_t outlinesHash(const SliceLayer& layer)
{
    // Counts go in ahead of contents, so the same points split differently into parts or paths
    // feed a different sequence.
    uint64_t h = mix(0, layer.parts.size());
    for (const SliceLayerPart& part : layer.parts) {
        h = mix(h, part.outline.paths().size());
        for (const ClipperLib::Path& path : part.outline.paths()) {
            h = mix(h, path.size());
            for (const ClipperLib::IntPoint& p : path)
                h = mix(mix(h, uint64_t(p.X)), uint64_t(p.Y));
        }
    }
    return h;
}

bool sameOutlines(const SliceLayer& a, const SliceLayer& b)
{
    if (a.parts.size() != b.parts.size())
        return false;
    for (size_t k = 0; k < a.parts.size(); ++k) {
        if (a.parts[k].outline.paths() != b.parts[k].outline.paths())
            return false;
    }
    return true;
}

} // namespace layerrepeats
