#pragma once
// Large model tables are filled once, front to back. Backing them with huge
// pages turns a hundred thousand page faults of a big model into a few
// hundred; the kernel here only does that for memory that asks for it.
#include <cstddef>
#include <vector>

// Hint for bytes at data, best done before the memory is first touched.
// Does nothing for small buffers or where the kernel declines.
void adviseHugePages(const void* data, std::size_t bytes);

// Faults in bytes at data on all threads. The kernel zeroes every fresh page
// in the thread that first touches it: left to the one thread that fills a
// big table, that zeroing is a third of loading a large binary STL.
void populatePages(const void* data, std::size_t bytes);

// Faults in the whole pages of bytes at data in one call, on this thread.
// A fresh page faulted on first touch costs about ten times as much as one
// asked for in bulk: for buffers about to be written whole.
void populatePagesAtOnce(const void* data, std::size_t bytes);

// Reserves room for count elements and hints the new buffer. With populate,
// the room is faulted in at once, in parallel: only for counts known to be
// used, since it costs the memory whether it is filled or not.
template <class T>
void reserveHuge(std::vector<T>& v, std::size_t count, bool populate = false)
{
    if (count <= v.capacity())
        return;
    v.reserve(count);
    adviseHugePages(v.data(), v.capacity() * sizeof(T));
    if (populate)
        populatePages(v.data(), count * sizeof(T));
}
