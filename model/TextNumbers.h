#pragma once
// Numbers in model text files, read the way the C library reads them (blanks
// skipped, the longest number prefix taken) but whatever the process locale.
#include <cstdint>
#include <string_view>

namespace modeltext {

enum class Scan { Ok, NotANumber, OutOfRange };

// Reads a floating number at s, advancing s past it. An underflow reads as
// zero; an overflow gives OutOfRange with value set to the signed infinity.
Scan scanDouble(const char*& s, const char* end, double& value);

// Reads a decimal integer at s (optional sign), advancing s past it.
// OutOfRange when it does not fit in 64 bits.
Scan scanInt(const char*& s, const char* end, int64_t& value);

// Whole-word conversions: true when the word starts with a number (trailing
// text is ignored, as atof and atoi ignore it).
bool wordToDouble(std::string_view word, double& value);
bool wordToInt(std::string_view word, int64_t& value);

inline bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace modeltext
