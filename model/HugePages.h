#pragma once
// Large model tables are filled once, front to back. Backing them with huge
// pages turns a hundred thousand page faults of a big model into a few
// hundred; the kernel here only does that for memory that asks for it.
#include <cstddef>
#include <vector>

// Hint for bytes at data, best done before the memory is first touched.
// Does nothing for small buffers or where the kernel declines.
void adviseHugePages(const void* data, std::size_t bytes);

// Reserves room for count elements and hints the new buffer.
template <class T>
void reserveHuge(std::vector<T>& v, std::size_t count)
{
    if (count <= v.capacity())
        return;
    v.reserve(count);
    adviseHugePages(v.data(), v.capacity() * sizeof(T));
}
