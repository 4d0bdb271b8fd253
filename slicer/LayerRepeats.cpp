#include "slicer/LayerRepeats.h"

#include <unordered_map>

namespace layerrepeats {

std::vector<int> firstOfEach(int count, const std::function<uint64_t(int)>& hashOf,
                             const std::function<bool(int, int)>& sameAs)
{
    std::vector<uint64_t> hashes(size_t(std::max(count, 0)));
#pragma omp parallel for schedule(dynamic, 4) if (count > 8)
    for (int L = 0; L < count; ++L)
        hashes[size_t(L)] = hashOf(L);

    std::vector<int> first(hashes.size());
    std::unordered_map<uint64_t, std::vector<int>> seen; // hash -> first layers with it
    for (int L = 0; L < count; ++L) {
        std::vector<int>& candidates = seen[hashes[size_t(L)]];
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
    return first;
}

uint64_t outlinesHash(const SliceLayer& layer)
{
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
