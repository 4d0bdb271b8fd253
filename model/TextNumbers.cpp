#include "model/TextNumbers.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace modeltext {

namespace {
// Skips blanks and a plus sign, which the C library allows and from_chars
// does not; null when the sign is doubled.
const char* numberStart(const char*& s, const char* end)
{
    while (s < end && isBlank(*s))
        ++s;
    const char* start = s;
    if (start < end && *start == '+') {
        ++start;
        if (start < end && (*start == '-' || *start == '+'))
            return nullptr;
    }
    return start;
}
} // namespace

Scan scanDouble(const char*& s, const char* end, double& value)
{
    const char* start = numberStart(s, end);
    if (!start)
        return Scan::NotANumber;
    const auto res = std::from_chars(start, end, value, std::chars_format::general);
    if (res.ec == std::errc::invalid_argument)
        return Scan::NotANumber;
    s = res.ptr;
    if (res.ec == std::errc::result_out_of_range) {
        const bool negative = *start == '-';
        // Too small reads as zero, as the C library has it: a negative
        // exponent, or without one an integer part of zeros only.
        const char* e = std::find_if(start, res.ptr, [](char c) { return c == 'e' || c == 'E'; });
        const char* digits = start + (negative ? 1 : 0);
        const bool tiny = e < res.ptr ? (e + 1 < res.ptr && e[1] == '-')
                                      : std::all_of(digits, std::find(digits, e, '.'), [](char c) { return c == '0'; });
        if (tiny) {
            value = negative ? -0.0 : 0.0;
            return Scan::Ok;
        }
        value = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        return Scan::OutOfRange;
    }
    return Scan::Ok;
}

Scan scanInt(const char*& s, const char* end, int64_t& value)
{
    const char* start = numberStart(s, end);
    if (!start)
        return Scan::NotANumber;
    long long v = 0;
    const auto res = std::from_chars(start, end, v, 10);
    if (res.ec == std::errc::invalid_argument)
        return Scan::NotANumber;
    s = res.ptr;
    if (res.ec == std::errc::result_out_of_range)
        return Scan::OutOfRange;
    value = v;
    return Scan::Ok;
}

bool wordToDouble(std::string_view word, double& value)
{
    const char* s = word.data();
    const Scan r = scanDouble(s, word.data() + word.size(), value);
    return r != Scan::NotANumber; // an overflow reads as infinity, which the coordinate check refuses
}

bool wordToInt(std::string_view word, int64_t& value)
{
    const char* s = word.data();
    return scanInt(s, word.data() + word.size(), value) == Scan::Ok;
}

} // namespace modeltext
