#pragma once
// Typed value cells of the slicing and machine profiles: plain values whose
// members the dialogs, the profile files and the conversion use directly.
#include <cstdint>

struct ProfileDataD {
    double min = 0;
    double max = 0;
    double defaultValue = 0;
    double value = 0;
};

struct ProfileDataI {
    // Limits start at 0 so a cell read before any file supplied them holds no garbage.
    int32_t min = 0;
    int32_t max = 0;
    int32_t defaultValue = 0;
    int32_t value = 0;
};

struct ProfileDataB {
    bool value = false;
    bool defaultValue = false;
};

// Any cell's value back to its default.
template <class Cell>
void takeDefault(Cell& cell)
{
    cell.value = cell.defaultValue;
}
