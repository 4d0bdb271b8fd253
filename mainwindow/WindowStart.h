#pragma once
// The window as the program starts it. Under a cap on the address space
// (ulimit -v, prlimit --as) the libraries beneath the window end the program
// when a mapping of their own fails while it is made: the OpenMP runtime
// exits, the software GL renderer crashes or waits for ever for a thread
// that never started. The program says why instead and ends with status 1.
#include <memory>

class morvaP;

// The window, shown and its first frame drawn; null where it could not be
// made, the user told why on standard error and, where there was still
// room, in a message (the caller ends with status 1). A library that
// crashes, exits or stops while the window is made ends the program with
// status 1 and the same words on standard error.
std::unique_ptr<morvaP> startWindow();
