#pragma once
// Positional reader shared by the slicing profile and machine settings files:
// every non-blank line is one group, a key word followed by one or three numbers.
#include "profiles/ProfileData.h"
#include "profiles/ProfileRules.h"

#include <QString>
#include <string>
#include <vector>

namespace profiles {

// A number as the files hold it into a cell's value or default: integers
// truncated toward zero, flags true when not 0.
inline void storeCell(ProfileDataD& c, double v, bool intoDefault) { (intoDefault ? c.defaultValue : c.value) = v; }
inline void storeCell(ProfileDataI& c, double v, bool intoDefault) { (intoDefault ? c.defaultValue : c.value) = static_cast<int32_t>(v); }
inline void storeCell(ProfileDataB& c, double v, bool intoDefault) { (intoDefault ? c.defaultValue : c.value) = v != 0; }
inline void storeLimits(ProfileDataD& c, double lo, double hi) { c.min = lo; c.max = hi; }
inline void storeLimits(ProfileDataI& c, double lo, double hi) { c.min = static_cast<int32_t>(lo); c.max = static_cast<int32_t>(hi); }
inline void storeLimits(ProfileDataB&, double, double) {}

// A cell's value, and " min max", as the files write them ("%g" for doubles).
void appendValue(std::string& out, const ProfileDataD& c);
void appendValue(std::string& out, const ProfileDataI& c);
void appendValue(std::string& out, const ProfileDataB& c);
void appendLimits(std::string& out, const ProfileDataD& c);
void appendLimits(std::string& out, const ProfileDataI& c);
inline void appendLimits(std::string&, const ProfileDataB&) {}

enum class ProfileReadStatus { Ok, CannotOpen, Corrupt };

struct ProfileReadResult {
    ProfileReadStatus status = ProfileReadStatus::Ok;
    std::string reason;                        // why a file was refused
    std::vector<ProfileLineNumbers> groups;    // one per position when the file was taken
};

// Largest profile or machine file accepted: real ones are a few kilobytes.
constexpr qint64 kMaxProfileFileBytes = 1 << 20;

// Reads a file that holds exactly the lines of `rules`, in that order, each
// number within its rule. Anything else is refused with a short reason: a
// wrong key where a line belongs (lines swapped, a file of another kind),
// fewer or more lines, a word or a non-finite number where a number belongs,
// another count of numbers than the line holds (a file cut mid-line), or a
// number that breaks its rule. Blank lines, line ends of CR LF and a UTF-8
// byte-order mark at the start are taken as an editor leaves them.
ProfileReadResult readProfileGroups(const QString& path, const ProfileFileRules& rules);

// readProfileGroups() for a loader: a refused file's reason goes to standard
// error and into `reason`, and "<what> loading complete!!" or "... failure!!"
// to standard output, as the loaders have always said.
ProfileReadResult readProfileGroupsTelling(const char* path, const ProfileFileRules& rules, const std::string& what,
                                           std::string* reason);

// Writes bytes to path through a temporary file that replaces it only when
// everything was written; a failure leaves any older file in place and is
// reported on standard error under `who`.
bool writeFileAtomically(const char* who, const char* path, const std::string& bytes);

} // namespace profiles
