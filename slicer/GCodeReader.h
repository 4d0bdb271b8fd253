#pragma once
// Reads a G-code file back for the layer view: the header values go to the
// window, the body's moves become typed runs handed over layer by layer, and
// the extent of the printed points goes to the plate store.
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {
class GCodeExport;
}
class ProcessorWindow;
class zoltDataStorage;

// False when the file cannot be opened (nothing is touched then), cannot be
// read to its end, or holds no printed point (the view is left empty and the
// plate's extent unchanged); then `failure`, when given, says which.
bool readGCodeFile(const char* path, engine::GCodeExport& gcode, ProcessorWindow* window, zoltDataStorage* plate,
                   std::string* failure = nullptr);

namespace gcodereader {

// Longest line piece of the header, and longest body word kept, in bytes.
constexpr size_t kPieceBytes = 9999;
// Coordinates beyond this many millimetres are refused: in micrometres they
// must fit a 32-bit extent and their differences.
constexpr double kCoordinateLimitMM = 1.0e6;

enum class Number { None, Ok, OutOfRange };

// The leading decimal number of text ("12.5mm" gives 12.5); None when text
// does not begin with one, OutOfRange for a value that is not finite.
Number leadingDouble(std::string_view text, double& value);
// The leading decimal integer of text; OutOfRange beyond the int32 range.
Number leadingInt(std::string_view text, int32_t& value);

} // namespace gcodereader
