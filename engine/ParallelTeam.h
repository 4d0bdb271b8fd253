#pragma once
// The OpenMP runtime keeps a team of threads for each thread that starts
// parallel work, and ends the program when it cannot start a thread of it.
// A thread that runs parallel work makes its team early, while memory is
// plentiful, and keeps it whole: a region with fewer threads lets the others
// go, and the next full region would start them again.

namespace engine {

// The calling thread's team, every thread the runtime would use, started now.
void makeParallelTeam();

// Threads a region needs to keep the calling thread's team whole when only
// `used` of them work: the others wait it out at the region's end.
int wholeTeam(int used);

// Every thread costs address space, which a cap on it counts: 8 MiB of stack
// by default from its start, and a heap of its own (64 MiB held, up to eight
// per core) once it allocates. Threads started from now on (the OpenMP
// teams, the team threads, Qt's pool and Qt's own threads, the GL library's)
// take small stacks, and all threads share a heap per core. Call it before
// any of them starts.
void keepThreadsSmall();

// Qt's image conversions split large images over the global thread pool and
// wait for every piece: a pool thread that cannot start leaves that wait
// hanging. The pool's threads are started now and kept for the program's life.
void keepPoolThreads();

} // namespace engine
