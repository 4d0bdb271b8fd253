#pragma once
// Under a cap on the address space the OpenMP runtime ends the program when
// it cannot start a thread, and Qt's image conversions wait forever for a
// pool thread that did not start: the threads are made small, and started
// early, while there is room, and kept.

namespace engine {

// Threads started from now on take 2 MiB stacks, and all share a heap per
// core, at most a quarter of a cap. Call it before any thread starts.
void keepThreadsSmall();

// The calling thread's OpenMP team, every thread the runtime would use, started now.
void makeParallelTeam();

// Threads a region needs to keep the calling thread's team whole when only
// `used` of them work: a smaller region lets the others go.
int wholeTeam(int used);

// Qt's global pool, every thread started now and kept for the program's life.
void keepPoolThreads();

} // namespace engine
