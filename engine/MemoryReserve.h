#pragma once
// Room in the address space held back for what has to run once memory has
// run out under a cap (ulimit -v): unwinding the failed step, drawing the
// plate, telling the user.
//
// | where an allocation fails               | then                                         |
// |-----------------------------------------|----------------------------------------------|
// | on the window's thread, in an event     | bad_alloc; the event loop's guard undoes the |
// | (a marked step names itself)            | step, gives the room back, tells the user    |
// | in a worker (its future, a region guard)| carried to the window's thread, as above     |
// | on a thread of Qt's, working for a step | not started: the step checks room first      |
//
// The room is given back once, by the window as it tells; the next step takes it again.
#include <cstddef>

namespace memoryreserve {

// The room: a software renderer's frame of a large plate, and the message.
constexpr size_t kReserveBytes = size_t(320) << 20;
// What a thread of Qt's may take for work it does for a step.
constexpr size_t kRoomForQtWork = size_t(64) << 20;

// Maps the room (address space, never memory); false without it.
bool install();
void release();
// Takes the room again where as much again stays free.
bool retake();
bool held();
bool hasRoom(size_t bytes);
// Throws std::bad_alloc without `bytes` free: the step fails as one that ran out.
void needRoom(size_t bytes = kRoomForQtWork);

} // namespace memoryreserve
