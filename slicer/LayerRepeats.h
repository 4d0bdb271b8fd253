#pragma once
// Layers whose stage inputs equal an earlier layer's: a prism or a plate cut
// at many heights gives the same outlines again and again. The stages are
// pure functions of those inputs, so a repeated layer takes the earlier
// layer's result instead of working it out again; the outcome is the same
// to the byte.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/SliceLayer.h"

namespace layerrepeats {

// For every layer L of [0, count): the first layer R <= L that has the same
// key as L (R == L when none before it). sameAs(a, b) decides exactly;
// hashOf only narrows the candidates. Hashes are taken in parallel.
std::vector<int> firstOfEach(int count, const std::function<uint64_t(int)>& hashOf,
                             const std::function<bool(int, int)>& sameAs);

// Hash and exact comparison of the outlines of a layer's parts, in order.
uint64_t outlinesHash(const SliceLayer& layer);
bool sameOutlines(const SliceLayer& a, const SliceLayer& b);

// Mixes v into h.
inline uint64_t mix(uint64_t h, uint64_t v)
{
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h * 0xFF51AFD7ED558CCDull;
}

} // namespace layerrepeats
