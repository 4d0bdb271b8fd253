#pragma once
// Room in the address space held back from the start for what has to run
// once memory has run out: unwinding the failed step, drawing the plate and
// telling the user. Under a cap on the address space the libraries beneath
// the window (the software GL renderer, the OpenMP runtime) end the program
// when an allocation of their own fails. With the room held back, the
// program's own allocations fail first, and give it back as they do.
//
// One rule on every thread: the room goes back where the failure ends. On
// the window's thread, a step of the program's own (inside a Step scope)
// gives the room back and throws, and the step is undone; outside any step
// (the toolkit drawing a dialog, which an exception would leave half-done and
// crash in later) the thread is treated as one where nothing catches. A
// thread that catches it (inside a FailureCaught scope: an event handed out,
// a team thread's work, a guarded part of a parallel region) throws, and the
// failure travels to the window's thread, which gives the room back as it
// undoes the step and tells the user: handed to a worker, the room would be
// taken up by its fellow threads and kept in their heaps, and the window
// would find none to draw the message. A thread where nothing catches it (one
// of Qt's own, which ends the program on any exception) is given the room and
// tries the allocation again, and the window hears of it once, on its own
// thread, through failureNotice(). Where the room is already given back for
// another thread's failure, it waits up to 10 s for that thread to undo its
// step, trying again, before the failure ends the program. After install()
// the rule holds for malloc, calloc and realloc too, which the program wraps:
// the libraries' own allocations never reach the new handler.
#include <cstddef>

namespace memoryreserve {

// The room held back: a software renderer's frame of a large plate, and the message.
constexpr size_t kReserveBytes = size_t(320) << 20;

// Maps the room (no access, so it costs address space, never memory) and
// installs the new handler; the calling thread is the window's. Later calls
// do nothing.
void install();

// Given back now, whoever asks: the window's thread, when the step it
// undoes or the frame it draws needs the room. True when room was held.
bool release();

// A failure caught that did not pass the new handler (Qt's containers throw
// by themselves): the room goes back by the handler's rule.
void caught();

// Taken again once the failed step is undone; false while the room and as
// much again are not free.
bool retake();

bool held();

// Whether `bytes` more of address space can be mapped now.
bool hasRoom(size_t bytes);

// Free memory at the top of the heaps, up to `bytes`, stays mapped rather
// than going back to the system, only while the room is held. A pad on each
// growth would do the same, but would make a growth fail under a cap where
// the plain growth fits, and C code (the GL library's) gets no room back.
void keepHeapTop(size_t bytes);

// The window's thread runs a step of the program's own while the scope
// lasts: a failed allocation throws there, and the step is undone. Nests.
class Step {
public:
    Step();
    ~Step();
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;
};

// The calling thread catches a failed allocation while the scope lasts:
// there the allocation throws. Nests.
class FailureCaught {
public:
    FailureCaught();
    ~FailureCaught();
    FailureCaught(const FailureCaught&) = delete;
    FailureCaught& operator=(const FailureCaught&) = delete;
};

// A descriptor that becomes readable when a thread where nothing catches a
// failure ran out and went on in the room; -1 before install().
int failureNotice();

// Empties the notice; true when a failure was noted since the last call.
bool takeFailureNotice();

} // namespace memoryreserve
