/*
 * Formats and parses numbers so that the text is the same under any process locale. The
 * printf-style functions switch the calling thread to a "C" locale for the call, while the others
 * use charconv, which ignores locales. The parsers write the caller's value only on success.
 */
#include "engine/TextFormat.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <locale.h>
#include <vector>

namespace engine {

namespace {
// Made on the first call and kept for the life of the program.
locale_t cLocale()
{
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return loc;
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}
} // namespace

void useCNumericLocale()
{
    std::setlocale(LC_NUMERIC, "C");
}

std::string vstrprintf(const char* fmt, va_list args)
{
    // Changes this thread only, and must be undone before returning.
    locale_t previous = uselocale(cLocale());
    char small[256];
    va_list copy;
    // The first vsnprintf uses up the list it is given; the copy keeps args whole for the second.
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    std::string out;
    if (n < 0) {
        out.clear();
    } else if (static_cast<size_t>(n) < sizeof small) {
        out.assign(small, static_cast<size_t>(n));
    } else {
        // n leaves out the closing null: 255 characters still fit small, 256 come here and need
        // 257 bytes.
        std::vector<char> big(static_cast<size_t>(n) + 1);
        std::vsnprintf(big.data(), big.size(), fmt, args);
        out.assign(big.data(), static_cast<size_t>(n));
    }
    uselocale(previous);
    return out;
}

std::string strprintf(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    std::string out = vstrprintf(fmt, args);
    va_end(args);
    return out;
}

void appendFixed(std::string& out, double value, int decimals)
{
    if (!std::isfinite(value)) {
        // Same spelling as printf, so callers that guard late still see it.
        out += std::isnan(value) ? (std::signbit(value) ? "-nan" : "nan") : (value < 0 ? "-inf" : "inf");
        return;
    }
    // The largest double has 309 digits before the point, so with sign and point 89 decimals still
    // fit; longer results take the strprintf path.
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (res.ec == std::errc()) {
        out.append(buf, res.ptr);
    } else {
        out += strprintf("%.*f", decimals, value);
    }
}

void appendInt(std::string& out, long long value)
{
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, res.ptr);
}

bool parseDouble(std::string_view text, double& value)
{
    std::string_view s = trimmed(text);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    if (s.empty())
        return false;
    double v = 0;
    auto res = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    // Stopping before the end means trailing text, so "1.5mm" fails. from_chars accepts "inf" and
    // "nan", hence the last test.
    if (res.ec != std::errc() || res.ptr != s.data() + s.size() || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

bool parseInt(std::string_view text, long long& value)
{
    std::string_view s = trimmed(text);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    if (s.empty())
        return false;
    long long v = 0;
    auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    // A number beyond the range of long long sets ec and fails too.
    if (res.ec != std::errc() || res.ptr != s.data() + s.size())
        return false;
    value = v;
    return true;
}

} // namespace engine
