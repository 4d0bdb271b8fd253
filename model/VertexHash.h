#pragma once
// Welding hash of the mesh builder: for each 30-micrometre cell, the vertex
// indices filed in it, in insertion order; 16 bytes a slot, at most half full.
//
// Vertices are filed by their cell itself rather than by a 32-bit key folded
// from the three cell indices. Adjacent cells never share a folded key, and
// only vertices in the same or an adjacent cell can be close enough to weld,
// so the same vertices weld either way; folded keys, however, collide in
// masses for models around the origin (negative indices cancel in the xor)
// and turn welding quadratic.
#include <cstddef>
#include <cstdint>
#include <vector>

class VertexHash {
public:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    struct Cell {
        int32_t x, y, z;
        bool operator==(const Cell& o) const { return x == o.x && y == o.y && z == o.z; }
    };

    void clear();
    // Makes room for the given number of indices without rehashing.
    void reserve(size_t indices);
    bool empty() const { return m_count == 0; }
    size_t size() const { return m_count; }

    // The first index filed in cell, in insertion order, for which
    // match(index) holds; kNone when there is none.
    template <class Match>
    uint32_t find(const Cell& cell, Match&& match) const
    {
        if (m_slots.empty())
            return kNone;
        for (size_t s = slotOf(cell); m_slots[s].index != kNone; s = (s + 1) & m_mask)
            if (m_slots[s].cell == cell && match(m_slots[s].index))
                return m_slots[s].index;
        return kNone;
    }

    // Files index in cell, after the indices already there.
    void insert(const Cell& cell, uint32_t index);

    // Starts loading the slot a later find or insert of cell reads first;
    // readers call it a few triangles ahead to hide the memory latency.
    void prefetch(const Cell& cell) const
    {
        if (!m_slots.empty())
            __builtin_prefetch(&m_slots[slotOf(cell)]);
    }

private:
    // One slot per filed index. Linear probing without removal keeps the
    // indices of one cell in insertion order along its probe sequence.
    struct Slot {
        Cell cell;
        uint32_t index; // kNone marks a free slot
    };

    size_t slotOf(const Cell& c) const
    {
        uint64_t h = uint64_t(uint32_t(c.x)) * 0x9E3779B97F4A7C15ull;
        h ^= uint64_t(uint32_t(c.y)) * 0xC2B2AE3D27D4EB4Full;
        h ^= uint64_t(uint32_t(c.z)) * 0x165667B19E3779F9ull;
        h ^= h >> 29;
        return size_t(h) & m_mask;
    }
    void grow(size_t slots);

    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    size_t m_count = 0;
};
