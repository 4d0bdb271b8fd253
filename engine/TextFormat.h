#pragma once
// Locale-independent text for every file the program writes or reads.
//
// Qt adopts LC_NUMERIC from the environment on Linux, so plain printf could
// write "0,200" into G-code. The rule for the whole code base:
//   * every entry point calls useCNumericLocale() right after creating the
//     Q(Core)Application, and
//   * file formatting and parsing goes through the functions below, which give
//     the same text whatever the process locale is.
#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// Puts LC_NUMERIC back to "C" for the process (Qt changes it at start-up).
void useCNumericLocale();

// printf-style formatting that always uses the "C" locale.
std::string strprintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string vstrprintf(const char* fmt, va_list args);

// Appends value with a fixed number of decimals, exactly as printf("%.Nf").
void appendFixed(std::string& out, double value, int decimals);
// Appends a signed integer in decimal.
void appendInt(std::string& out, long long value);

// Whole-string parsers; leading and trailing blanks are allowed, anything else
// fails. Non-finite results are refused.
bool parseDouble(std::string_view text, double& value);
bool parseInt(std::string_view text, long long& value);

} // namespace engine
