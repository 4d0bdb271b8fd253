#pragma once
// Room in the address space held back from the start for what has to run
// once memory has run out: unwinding the failed step, drawing the plate and
// telling the user. Under a cap on the address space the libraries beneath
// the window (the software GL renderer, the OpenMP runtime) end the program
// when an allocation of their own fails. With the room held back, the
// program's own allocations fail first, and give it back as they do.
#include <cstddef>

namespace memoryreserve {

// The room held back: a software renderer's frame of a large plate, and the message.
constexpr size_t kReserveBytes = size_t(320) << 20;

// Maps the room (no access, so it costs address space, never memory) and
// installs the new handler that gives it back where an allocation of the
// calling thread fails. Later calls do nothing.
void install();

// Given back: the failing allocation still throws std::bad_alloc, and what
// runs after it finds room. The new handler calls it; so does whoever
// catches a failure that did not pass the handler (Qt's containers throw by
// themselves, a thread that cannot start has no handler, another thread's
// failure is told by the owner).
void release();

// Taken again once the failed step is undone; false while the room and as
// much again are not free.
bool retake();

bool held();

// Whether `bytes` more of address space can be mapped now.
bool hasRoom(size_t bytes);

// The heap's top pad, kept only while the room is held: with memory short, a
// heap that grows by a large pad fails where a plain growth would fit.
void setHeapPad(size_t bytes);

} // namespace memoryreserve
