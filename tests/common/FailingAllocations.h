#pragma once
// Replaces the program's allocation functions: an allocation throws
// std::bad_alloc wherever the test's allocationFails() says so, as it would
// under a cap on the address space. Included by one file of a test program,
// which defines allocationFails().
#include <cstdlib>
#include <new>

bool allocationFails();

void* operator new(std::size_t size)
{
    if (allocationFails())
        throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
