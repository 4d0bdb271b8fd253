#pragma once
// Positional reader shared by the slicing profile and machine settings files:
// every non-blank line is one group, a key word followed by one or three numbers.
#include <QString>
#include <string>
#include <vector>

namespace profiles {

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
// everything was written; a failure leaves any older file in place.
bool writeFileAtomically(const QString& path, const std::string& bytes, std::string* error = nullptr);

} // namespace profiles
