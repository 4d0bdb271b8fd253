#pragma once
// Positional reader shared by the slicing profile and machine settings files:
// every non-blank line is one group, a key word followed by one or three numbers.
#include "profiles/ProfileData.h"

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

struct ProfileLineNumbers {
    double v = 0;
    double lo = 0;
    double hi = 0;
};

enum class ProfileReadStatus { Ok, CannotOpen, Corrupt };

struct ProfileReadResult {
    ProfileReadStatus status = ProfileReadStatus::Ok;
    std::string reason;                        // why a file was refused
    std::vector<ProfileLineNumbers> groups;    // always `positions` long; missing groups are 0
    int groupsRead = 0;                        // groups the file held, at most `positions`
};

// Largest profile or machine file accepted: real ones are a few kilobytes.
constexpr qint64 kMaxProfileFileBytes = 1 << 20;

// Reads the first `positions` groups of the file at `path`. Keys are never
// looked at. A file with no group, a word or a non-finite number where a number
// belongs, or a line with other than one or three numbers (a file cut mid-line)
// is refused.
ProfileReadResult readProfileGroups(const QString& path, int positions);

// True when v truncated toward zero fits a 32-bit signed integer.
bool fitsInt32(double v);

// Writes bytes to path through a temporary file that replaces it only when
// everything was written; a failure leaves any older file in place and is
// reported on standard error under `who`.
bool writeFileAtomically(const char* who, const char* path, const std::string& bytes);

} // namespace profiles
