#pragma once
// Room in the address space held back for what has to run once memory has
// run out: unwinding the failed step, drawing the plate, telling the user.
// Under a cap on the address space the libraries beneath the window (the
// software GL renderer, the OpenMP runtime) end the program when an
// allocation of their own fails; with the room held back, the program's own
// allocations through `new` fail first, by this rule:
//
// | where `new` fails                         | the room        | then                                    |
// |-------------------------------------------|-----------------|-----------------------------------------|
// | asking more than the room could give      | kept            | bad_alloc at once                       |
// | in a FailureCaught: a step of the window, | kept            | bad_alloc; a worker's reaches the       |
// | a worker that carries it (future, region) |                 | window's thread, which gives the room   |
// |                                           |                 | back as it tells the user               |
// | where nothing catches (Qt's own code, on  | given back once | tried again in it; the window is told   |
// | any thread)                               |                 | through failureNotice()                 |
// | the same, the room already given back     | -               | bad_alloc                               |
//
// Nothing waits inside an allocation and the C library's allocator is its
// own: where a thread of Qt's works for a step (a file dialog reading its
// folder), the step checks for room first (needRoom()), as drawing does.
#include <cstddef>

namespace memoryreserve {

// The room: a software renderer's frame of a large plate, and the message.
constexpr size_t kReserveBytes = size_t(320) << 20;
// What a thread of Qt's may take for work it does for a step.
constexpr size_t kRoomForQtWork = size_t(64) << 20;

// Maps the room (address space, never memory) and puts the rule in force; false without room.
bool install();
// True when the room was held.
bool release();
// Takes the room again, only where as much again stays free; false without.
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

inline thread_local int t_caught = 0;

// A failed allocation on the calling thread is caught and told while it lasts. Nests.
struct FailureCaught {
    FailureCaught() { ++t_caught; }
    ~FailureCaught() { --t_caught; }
    FailureCaught(const FailureCaught&) = delete;
    FailureCaught& operator=(const FailureCaught&) = delete;
};

} // namespace memoryreserve
