#pragma once
#include <memory>

class morvaP;

// The window, shown and its first frame drawn, with the room for failures
// held back; null where it could not be made under the cap on the address
// space or without graphics, the user told why (the caller ends with status 1).
std::unique_ptr<morvaP> startWindow();
