#include "model/VertexHash.h"

#include <stdexcept>

void VertexHash::clear()
{
    std::vector<Slot>().swap(m_slots);
    std::vector<Node>().swap(m_nodes);
    m_mask = 0;
    m_keys = 0;
}

void VertexHash::reserve(size_t indices)
{
    size_t slots = 16;
    while (slots < indices * 2)
        slots *= 2;
    if (slots > m_slots.size())
        grow(slots);
    m_nodes.reserve(indices);
}

void VertexHash::grow(size_t slots)
{
    std::vector<Slot> old;
    old.swap(m_slots);
    m_slots.assign(slots, Slot {Cell {0, 0, 0}, kNone, kNone});
    m_mask = slots - 1;
    for (const Slot& slot : old) {
        if (slot.head == kNone)
            continue;
        size_t s = slotOf(slot.cell);
        while (m_slots[s].head != kNone)
            s = (s + 1) & m_mask;
        m_slots[s] = slot;
    }
}

void VertexHash::insert(const Cell& cell, uint32_t index)
{
    if (m_nodes.size() >= kNone)
        throw std::length_error("welding hash full");
    if ((m_keys + 1) * 2 > m_slots.size())
        grow(m_slots.empty() ? 16 : m_slots.size() * 2);
    const uint32_t node = static_cast<uint32_t>(m_nodes.size());
    m_nodes.push_back(Node {index, kNone});
    size_t s = slotOf(cell);
    for (;; s = (s + 1) & m_mask) {
        Slot& slot = m_slots[s];
        if (slot.head == kNone) {
            slot = Slot {cell, node, node};
            ++m_keys;
            return;
        }
        if (slot.cell == cell) {
            m_nodes[slot.tail].next = node;
            slot.tail = node;
            return;
        }
    }
}
