#pragma once
// Room in the address space held back for what has to run once memory has
// run out: unwinding the failed step, drawing the plate, telling the user.
// Under a cap on the address space the libraries beneath the window (the
// software GL renderer, the OpenMP runtime) end the program when an
// allocation of their own fails; with the room held back, the program's own
// allocations through `new` fail first, by this rule:
//
// | where `new` fails                        | the room        | then                                  |
// |------------------------------------------|-----------------|---------------------------------------|
// | asking more than the room could give     | kept            | bad_alloc at once                     |
// | the window's thread, in a Step           | given back      | bad_alloc: the step is undone, told   |
// | another thread, in a FailureCaught       | kept            | bad_alloc, carried to the window's    |
// |                                          |                 | thread (a future, a region's guard)   |
// | where nothing catches (a thread of Qt's, | given back once | tried again in it; the window tells   |
// | the window's thread drawing Qt's own)    |                 | through failureNotice()               |
// | the same, the room already given back    | -               | bad_alloc                             |
//
// A failure that did not pass `new` (Qt's containers, a room check, a
// worker's) finds the room held: the window gives it back with release() as
// it tells the user. retake() takes it again as the next step begins.
// Nothing waits inside an allocation, and the C library's allocator is its
// own: where a thread of Qt's works for a step (a file dialog reading its
// folder), the step checks for room first, as drawing does (needRoom()).
#include <cstddef>

namespace memoryreserve {

// The room: a software renderer's frame of a large plate, and the message.
constexpr size_t kReserveBytes = size_t(320) << 20;
// What a thread of Qt's may take for work it does for a step.
constexpr size_t kRoomForQtWork = size_t(64) << 20;

// Maps the room (no access: address space, never memory) and puts the rule
// in force; the calling thread is the window's. Later calls do nothing.
void install();
// True when the room was held.
bool release();
// False while the room and as much again are not free.
bool retake();
bool held();
// Whether `bytes` more of address space can be mapped now.
bool hasRoom(size_t bytes);
// Throws std::bad_alloc without `bytes` free: the step fails as one that
// ran out, before it hands work to a thread where a failure ends the program.
void needRoom(size_t bytes = kRoomForQtWork);
// Free memory at the heaps' tops, up to `bytes`, stays mapped while the room is held.
void keepHeapTop(size_t bytes);
// Readable once a thread where nothing catches went on in the room; -1 before install().
int failureNotice();
// Empties the notice; true when a failure was noted since the last call.
bool takeFailureNotice();

inline thread_local int t_steps = 0;
inline thread_local int t_caught = 0;

// The window's thread runs a step of the program's own while it lasts. Nests.
struct Step {
    Step() { ++t_steps; }
    ~Step() { --t_steps; }
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;
};

// The calling thread catches a failed allocation while it lasts. Nests.
struct FailureCaught {
    FailureCaught() { ++t_caught; }
    ~FailureCaught() { --t_caught; }
    FailureCaught(const FailureCaught&) = delete;
    FailureCaught& operator=(const FailureCaught&) = delete;
};

} // namespace memoryreserve
