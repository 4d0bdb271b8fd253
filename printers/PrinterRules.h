#pragma once
// Rules every printer query shares: which texts are printer addresses, and
// how the printer's filament answers read.
#include <QString>

namespace printerrules {

// A network printer's address is four decimal octets 0-255 ("010" is ten).
// Anything else - a USB serial, "1.2.3", a host name - is not, and nothing may
// be sent to it. Returns the canonical dotted text, or an empty text.
QString canonicalAddress(const QString& text);
inline bool isAddress(const QString& text) { return !canonicalAddress(text).isEmpty(); }
// An address one printer can have: not 0.0.0.0 (which reaches this machine),
// not the broadcast 255.255.255.255, not multicast (224-239 in the first octet).
bool isSinglePrinterAddress(const QString& text);

// The colour a printer reports, as "r,g,b": three integers 0-255; black,
// which would vanish on the dark plate, reads as "30,30,30"; anything else
// (missing, "NA", out of range, not three numbers) reads as the default.
QString filamentColor(const QString& answer);
extern const char* const defaultFilamentColor; // "230,240,50"

// "NA" means no material is loaded.
QString filamentMaterial(const QString& answer);

// A decimal answer as an int: `whenEmpty` for a missing answer, 0 for text
// that is not a decimal integer, clamped to the int range.
int number(const QString& answer, int whenEmpty);

} // namespace printerrules
