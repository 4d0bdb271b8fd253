#pragma once
// Room in the address space held back for what has to run once memory has
// run out under a cap (ulimit -v): unwinding the failed step, drawing the
// plate, telling the user. The libraries beneath the window end the program
// when an allocation of their own fails; with the room held back, the
// program's own allocations through `new` fail first, by this rule:
//
// | where `new` fails                           | the room        | then                                 |
// |---------------------------------------------|-----------------|--------------------------------------|
// | asking more than the room could give        | kept            | bad_alloc at once                    |
// | in a FailureCaught: a step of the window,   | kept            | bad_alloc, carried to the window,    |
// | a worker (its future, a region's guard)     |                 | which gives the room back as it tells|
// | where nothing catches (Qt's own code)       | given back once | tried again; the window is told      |
// | the same, the room already given back       | -               | bad_alloc                            |
//
// Nothing waits inside an allocation. Where a thread of Qt's works for a
// step (a file dialog reading its folder), the step checks room first.
#include <cstddef>

namespace memoryreserve {

// The room: a software renderer's frame of a large plate, and the message.
constexpr size_t kReserveBytes = size_t(320) << 20;
// What a thread of Qt's may take for work it does for a step.
constexpr size_t kRoomForQtWork = size_t(64) << 20;

// Maps the room (address space, never memory) and puts the rule in force.
bool install();
// True when the room was held.
bool release();
// Takes the room again where as much again stays free.
bool retake();
bool held();
bool hasRoom(size_t bytes);
// Throws std::bad_alloc without `bytes` free: the step fails as one that ran out.
void needRoom(size_t bytes = kRoomForQtWork);
// Free memory at the heaps' tops, up to `bytes`, stays mapped while the room is held.
void keepHeapTop(size_t bytes);
// Readable once a thread where nothing catches went on in the room; -1 before install().
int failureNotice();
// Empties the notice; true when a failure was noted since the last call.
bool takeFailureNotice();

inline thread_local int t_caught = 0;

// A failed allocation on the calling thread is caught and told while it lasts. Nests.
struct FailureCaught {
    FailureCaught() { ++t_caught; }
    ~FailureCaught() { --t_caught; }
    FailureCaught(const FailureCaught&) = delete;
    FailureCaught& operator=(const FailureCaught&) = delete;
};

} // namespace memoryreserve
