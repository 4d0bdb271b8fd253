#include "model/VertexHash.h"
#include "model/HugePages.h"

#include <stdexcept>

void VertexHash::clear()
{
    std::vector<Slot>().swap(m_slots);
    m_mask = 0;
    m_count = 0;
}

void VertexHash::reserve(size_t indices)
{
    size_t slots = 16;
    while (slots < indices * 2)
        slots *= 2;
    if (slots > m_slots.size())
        grow(slots);
}

void VertexHash::grow(size_t slots)
{
    std::vector<Slot> old;
    old.swap(m_slots);
    reserveHuge(m_slots, slots, true); // every slot is written just below
    m_slots.assign(slots, Slot {Cell {0, 0, 0}, kNone});
    m_mask = slots - 1;
    if (old.empty())
        return;
    // Start just after a free slot: no probe run wraps past it, so every
    // cell's indices are met, and filed again, in their insertion order.
    size_t start = 0;
    while (old[start].index != kNone)
        ++start;
    for (size_t k = 1; k <= old.size(); ++k) {
        const Slot& slot = old[(start + k) % old.size()];
        if (slot.index == kNone)
            continue;
        size_t s = slotOf(slot.cell);
        while (m_slots[s].index != kNone)
            s = (s + 1) & m_mask;
        m_slots[s] = slot;
    }
}

void VertexHash::insert(const Cell& cell, uint32_t index)
{
    if (index == kNone)
        throw std::length_error("vertex index out of range");
    if ((m_count + 1) * 2 > m_slots.size())
        grow(m_slots.empty() ? 16 : m_slots.size() * 2);
    size_t s = slotOf(cell);
    while (m_slots[s].index != kNone)
        s = (s + 1) & m_mask;
    m_slots[s] = Slot {cell, index};
    ++m_count;
}
