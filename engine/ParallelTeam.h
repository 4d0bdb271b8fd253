#pragma once
// Under a cap on the address space the OpenMP runtime ends the program when
// it cannot start a thread, and Qt's image conversions wait forever for a
// pool thread that did not start: threads are made small, started early and kept.

namespace engine {

// Threads started from now on take 2 MiB stacks and share a heap per core,
// at most a quarter of a cap. Call it before any thread starts.
void keepThreadsSmall();

// The calling thread's OpenMP team, every thread the runtime would use, started now.
void makeParallelTeam();

// Threads a region of `used` workers needs to keep the team whole.
int wholeTeam(int used);

// Qt's global pool, every thread started now and kept for the program's life.
void keepPoolThreads();

} // namespace engine
