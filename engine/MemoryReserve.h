#pragma once
// Room in the address space held back from the start for what has to run
// once memory has run out: unwinding the failed step, drawing the plate and
// telling the user. Under a cap on the address space the libraries beneath
// the window (the software GL renderer, the OpenMP runtime) end the program
// when an allocation of their own fails; with the room held back, the
// program's own allocations fail first.
//
// The rule, for an allocation through `new` that fails after install():
//
// | where it fails                                | room            | then                                  |
// |-----------------------------------------------|-----------------|---------------------------------------|
// | any thread, more than the room could give     | kept            | bad_alloc at once, no notice          |
// | the window's thread, inside a Step            | given back      | bad_alloc: the step is undone, told   |
// | another thread, inside a FailureCaught        | kept            | bad_alloc, carried to the window's    |
// |                                               |                 | thread (a future, a region's guard),  |
// |                                               |                 | which undoes and tells as above       |
// | where nothing catches (a thread of Qt's, the  | given back once | tried again in it; the window hears   |
// | window's thread outside a step: Qt drawing)   |                 | of it through failureNotice()         |
// | the same, the room already given back         | -               | bad_alloc (a thread of Qt's ends)     |
//
// The room goes back in release(), for a failure that did not pass here too
// (Qt's containers, the view's room check, a worker's failure): the window
// calls it as it tells the user. It is taken again in retake(), as the next
// step begins. Nothing waits inside an allocation, and the C library's own
// allocator is left as it is: where a thread of Qt's works for a step of
// ours (a file dialog reading its folder, a picture drawn), the step checks
// for room before it starts that work, as drawing does.
#include <cstddef>

namespace memoryreserve {

// The room held back: a software renderer's frame of a large plate, and the message.
constexpr size_t kReserveBytes = size_t(320) << 20;

// Maps the room (no access, so it costs address space, never memory) and
// puts the rule in force; the calling thread is the window's. Later calls
// do nothing.
void install();

// The room goes back now; true when it was held.
bool release();

// Taken again, once a failure has been told, as the next step begins; false
// while the room and as much again are not free.
bool retake();

bool held();

// Whether `bytes` more of address space can be mapped now.
bool hasRoom(size_t bytes);

// What a thread of Qt's may take for work it does for a step: a file dialog
// reading a large folder.
constexpr size_t kRoomForQtWork = size_t(64) << 20;

// Throws std::bad_alloc where `bytes` more cannot be mapped now: the step
// fails there, as one that ran out, before it hands work to a thread where
// a failure would end the program.
void needRoom(size_t bytes = kRoomForQtWork);

// Free memory at the top of the heaps, up to `bytes`, stays mapped rather
// than going back to the system, only while the room is held. A pad on each
// growth would do the same, but would make a growth fail under a cap where
// the plain growth fits.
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
