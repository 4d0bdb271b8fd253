#pragma once
// What a slicing profile file and a machine settings file may hold, line by
// line: the key, the count of numbers, the codes of a coded line and hard
// bounds that mark a number no printer of the family can use. Every reader of
// these files and the tests go by these tables. The bounds are fixed and
// generous: whatever the program itself writes stays inside them.
#include <string>
#include <vector>

namespace profiles {

enum class LineKind {
    Double,  // a number
    Integer, // a number truncated toward zero
    Code,    // an integer that names one of the choices lo to hi
    Flag,    // true when not 0; any finite number
};

struct ProfileLineRule {
    const char* key;
    bool limits;           // value, min and max; otherwise the value alone
    LineKind kind;
    double lo = 0;         // hard bounds of the value and of both limits
    double hi = 0;
    // The value, and a lower limit, must lie above 0: a layer, a nozzle or a
    // speed of 0 cannot be printed. So whatever the dialog lets a user type
    // within the limits stays above 0 as well. Limits of 0 and 0 are none.
    bool size = false;
    // A length the engine takes in whole micrometres: a value, or a limit,
    // other than 0 must be at least this large, or it would slice as
    // something else than it says (a layer of 0.0005 mm as one of 0). 0: no such floor.
    double least = 0;
};

using ProfileFileRules = std::vector<ProfileLineRule>;

// The 88 lines of a slicing profile file.
const ProfileFileRules& sliceProfileRules();
// The 17 lines of a machine settings file.
const ProfileFileRules& machineFileRules();

// The numbers of one line: the value, and min and max on a limit line.
struct ProfileLineNumbers {
    double v = 0;
    double lo = 0;
    double hi = 0;
};

// Why the numbers of a whole file (one group per line of `rules`) break a
// rule; empty when they keep every rule. A value outside its own line's
// limits is kept: the dialog shows it and clamps it at the next edit.
std::string brokenRule(const ProfileFileRules& rules, const std::vector<ProfileLineNumbers>& groups);

// False for a size of 0 or below (or not a number) and for a value other
// than 0 below the line's `least`: the engine would slice something else.
// The dialogs check what is typed with it.
bool slicesAsWritten(const ProfileLineRule& rule, double v);

// Why `v` cannot be the value of a line of `rule`: outside its hard bounds,
// not above 0 for a size, or below what the engine slices as written. Empty
// when it can.
std::string refusedValue(const ProfileLineRule& rule, double v);

// A key as reasons show it: without its closing ":" ("layer_height(mm)"), and
// for a coded line without its list of choices ("support").
std::string shownKey(const ProfileLineRule& rule);

} // namespace profiles
