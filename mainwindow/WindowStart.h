#pragma once
#include <memory>

class morvaP;

// The window, its first frame drawn and the room for failures held back; null
// where it cannot be made (under the cap, without graphics), the user told why.
std::unique_ptr<morvaP> startWindow();
