#pragma once
// The window as the program starts it. Under a cap on the address space
// (ulimit -v, prlimit --as) the libraries beneath the window end the program
// when a mapping of their own fails while it is made: the start checks first
// that the room it needs is there, and says why it does not start instead.
#include <memory>

class morvaP;

// The window, shown and its first frame drawn; null where it could not be
// made, the user told why on standard error and, where there was still
// room, in a message (the caller ends with status 1).
std::unique_ptr<morvaP> startWindow();
