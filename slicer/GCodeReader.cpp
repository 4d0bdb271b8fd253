#include "slicer/GCodeReader.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <QString>

#include "engine/GCodeExport.h"
#include "profiles/RegularFile.h"
#include "slicer/ProcessorWindow.h"
#include "slicer/ZOLTfffProcessor.h"
#include "slicer/zoltDataStorage.h"

namespace gcodereader {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Skips an optional sign at i; true when it was a minus.
bool takeSign(std::string_view text, size_t& i)
{
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        return text[i++] == '-';
    return false;
}

size_t skipDigits(std::string_view text, size_t i)
{
    while (i < text.size() && isDigit(text[i]))
        ++i;
    return i;
}

} // namespace

Number leadingDouble(std::string_view text, double& value)
{
    size_t i = 0;
    const bool negative = takeSign(text, i);
    const size_t start = i;
    i = skipDigits(text, i);
    size_t digits = i - start;
    if (i < text.size() && text[i] == '.') {
        const size_t fraction = ++i;
        i = skipDigits(text, i);
        digits += i - fraction;
    }
    if (digits == 0)
        return Number::None;
    size_t end = i;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        takeSign(text, j);
        const size_t exponent = skipDigits(text, j);
        if (exponent > j)
            end = exponent;
    }
    double parsed = 0.0;
    const auto result = std::from_chars(text.data() + start, text.data() + end, parsed);
    if (result.ec != std::errc() || !std::isfinite(parsed))
        return Number::OutOfRange;
    value = negative ? -parsed : parsed;
    return Number::Ok;
}

Number leadingInt(std::string_view text, int32_t& value)
{
    size_t i = 0;
    const bool negative = takeSign(text, i);
    const size_t start = i;
    const size_t end = skipDigits(text, i);
    if (end == start)
        return Number::None;
    int64_t magnitude = 0;
    for (size_t k = start; k < end; ++k) {
        magnitude = magnitude * 10 + (text[k] - '0');
        if (magnitude > int64_t(std::numeric_limits<int32_t>::max()) + 1)
            return Number::OutOfRange;
    }
    const int64_t v = negative ? -magnitude : magnitude;
    if (v > std::numeric_limits<int32_t>::max() || v < std::numeric_limits<int32_t>::min())
        return Number::OutOfRange;
    value = int32_t(v);
    return Number::Ok;
}

} // namespace gcodereader

namespace {

using gcodereader::kPieceBytes;
using gcodereader::Number;

bool isWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && std::memcmp(text.data(), prefix.data(), prefix.size()) == 0;
}

// Buffered reading of one file by line pieces (for the header) and by words
// (for the body), with a way back to an earlier offset.
class ByteStream {
public:
    explicit ByteStream(FILE* file) : file(file), buffer(size_t(1) << 18) {}

    bool failed() const { return error; }

    // As fgets with a 10,000-byte buffer: through the next '\n', at most kPieceBytes bytes.
    bool readLine(std::string& piece, int64_t& start)
    {
        piece.clear();
        start = bufferStart + int64_t(pos);
        while (piece.size() < kPieceBytes) {
            if (pos == len && !refill())
                break;
            const size_t want = std::min(len - pos, kPieceBytes - piece.size());
            const char* from = buffer.data() + pos;
            const void* newline = std::memchr(from, '\n', want);
            const size_t take = newline ? size_t(static_cast<const char*>(newline) - from) + 1 : want;
            piece.append(from, take);
            pos += take;
            if (newline)
                break;
        }
        return !piece.empty();
    }

    bool seek(int64_t to)
    {
        if (to >= bufferStart && to <= bufferStart + int64_t(len)) {
            pos = size_t(to - bufferStart);
            return true;
        }
        if (fseeko(file, off_t(to), SEEK_SET) != 0) {
            error = true;
            return false;
        }
        bufferStart = to;
        pos = len = 0;
        atEnd = false;
        return true;
    }

    // The next run of non-white bytes, white space before it skipped. Of a
    // longer word only its first kPieceBytes bytes are kept.
    bool nextWord(std::string_view& word)
    {
        for (;;) {
            if (pos == len && !refill())
                return false;
            while (pos < len && isWhite(buffer[pos]))
                ++pos;
            if (pos < len)
                break;
        }
        const size_t begin = pos;
        while (pos < len && !isWhite(buffer[pos]))
            ++pos;
        if (pos < len && pos - begin <= kPieceBytes) {
            word = std::string_view(buffer.data() + begin, pos - begin);
            return true;
        }
        // The word reaches the end of the buffer or is too long to keep whole.
        spill.assign(buffer.data() + begin, std::min(pos - begin, kPieceBytes));
        while (pos == len && refill()) {
            const size_t from = pos;
            while (pos < len && !isWhite(buffer[pos]))
                ++pos;
            if (spill.size() < kPieceBytes)
                spill.append(buffer.data() + from, std::min(pos - from, kPieceBytes - spill.size()));
        }
        word = spill;
        return true;
    }

private:
    bool refill()
    {
        if (atEnd || error)
            return false;
        const size_t n = std::fread(buffer.data(), 1, buffer.size(), file);
        if (n == 0) {
            error = std::ferror(file) != 0;
            atEnd = true;
            return false;
        }
        bufferStart += int64_t(len);
        len = n;
        pos = 0;
        return true;
    }

    FILE* file;
    std::vector<char> buffer;
    size_t pos = 0;
    size_t len = 0;
    int64_t bufferStart = 0; // file offset of buffer[0]
    bool atEnd = false;
    bool error = false;
    std::string spill;
};

// The window's side; a reader without a window only fills the plate store.
struct WindowValues {
    ProcessorWindow* window;

    void model(const char* code) const
    {
        if (window)
            window->setGcodeModel(QString::fromLatin1(code));
    }
    void material(int index) const
    {
        if (window)
            window->setGcodeMaterial(index);
    }
    void printTime(double seconds) const
    {
        if (window)
            window->setGcodePrintTime(seconds);
    }
    void filament(double millimetres) const
    {
        if (window)
            window->setGcodeFilament(millimetres);
    }
    void mass(double grams) const
    {
        if (window)
            window->setGcodeMass(grams);
    }
    void summary() const
    {
        if (window)
            window->setPrintString();
    }
    void addLayer(engine::GCodeExport& gcode) const
    {
        if (window)
            window->updateLayerPaths(gcode);
    }
    void clearLayers() const
    {
        if (window)
            window->clearLayerPaths();
    }
};

// Fields of a header line: split at ' ', '[', ':' and ']', empty ones
// skipped; the line end stays in the field it follows.
std::vector<std::string_view> headerFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    size_t begin = 0;
    for (size_t i = 0; i <= line.size(); ++i) {
        const bool separator =
            i == line.size() || line[i] == ' ' || line[i] == '[' || line[i] == ':' || line[i] == ']';
        if (!separator)
            continue;
        if (i > begin)
            fields.push_back(line.substr(begin, i - begin));
        begin = i + 1;
    }
    return fields;
}

int32_t intOrZero(std::string_view field)
{
    int32_t v = 0;
    return gcodereader::leadingInt(field, v) == Number::Ok ? v : 0;
}

// The header lines after the marker, up to the stop rules.
class HeaderScan {
public:
    explicit HeaderScan(const WindowValues& out) : out(out) {}

    bool materialRead = false;

    // Takes one line piece; true when the scan ends with it.
    bool line(std::string_view piece)
    {
        if (startsWith(piece, ";PRINTER_MODEL:")) {
            const auto f = headerFields(piece);
            const std::string_view code = f.size() > 1 ? f[1] : std::string_view();
            out.model(code == "KV520" ? "KV520" : code == "KV521" ? "KV521" : "NONE");
        } else if (startsWith(piece, ";ESTIMATION_TIME:")) {
            const auto f = headerFields(piece);
            // A line without all three fields has no time to show.
            double seconds = 0.0;
            if (f.size() > 3)
                seconds = double(intOrZero(f[1])) * 3600.0 + double(intOrZero(f[2])) * 60.0 + double(intOrZero(f[3]));
            out.printTime(seconds);
            timeRead = true;
        } else if (startsWith(piece, ";ESTIMATION_FILAMENT:")) {
            const auto f = headerFields(piece);
            out.filament(f.size() > 1 ? double(intOrZero(f[1])) : 0.0);
        } else if (startsWith(piece, ";MASS:")) {
            const auto f = headerFields(piece);
            double grams = 0.0;
            if (f.size() > 1 && gcodereader::leadingDouble(f[1], grams) != Number::Ok)
                grams = 0.0;
            out.mass(grams);
            massRead = true;
        } else if (startsWith(piece, ";MATERIAL:")) {
            static const char* const names[] = {"PLA", "ABS", "WOOD", "PETG", "HIPS"};
            const auto f = headerFields(piece);
            for (int i = 0; i < 5 && f.size() > 1; ++i)
                if (f[1] == names[i])
                    out.material(i);
            materialRead = true;
        }

        if (!timeRead)
            return false;
        counter += materialRead ? 2 : 1;
        if (materialRead && (massRead || counter == 15))
            return true;
        if (counter == 10) {
            if (!massRead)
                out.mass(0.0);
            return true;
        }
        return false;
    }

private:
    const WindowValues& out;
    bool timeRead = false;
    bool massRead = false;
    int counter = 0;
};

// A line where the body has begun: a layer mark or a G0/G1 move.
bool isBodyLine(std::string_view piece)
{
    size_t i = 0;
    while (i < piece.size() && isWhite(piece[i]))
        ++i;
    const std::string_view rest = piece.substr(i);
    if (startsWith(rest, ";LAYER:"))
        return true;
    if (rest.size() < 2 || rest[0] != 'G' || (rest[1] != '0' && rest[1] != '1'))
        return false;
    return rest.size() == 2 || isWhite(rest[2]);
}

// Extent of the printed points, micrometres.
struct Extent {
    bool any = false;
    double lo[3] = {0, 0, 0};
    double hi[3] = {0, 0, 0};

    void add(const FPoint3& p)
    {
        const double v[3] = {p.x * 1000.0, p.y * 1000.0, p.z * 1000.0};
        for (int k = 0; k < 3; ++k) {
            if (!any || v[k] < lo[k])
                lo[k] = v[k];
            if (!any || v[k] > hi[k])
                hi[k] = v[k];
        }
        any = true;
    }
};

// The body's word machine: moves become runs of the exporter's path store,
// handed to the window at every layer mark after the first.
class BodyParser {
public:
    BodyParser(engine::GCodeExport& gcode, const WindowValues& out) : gcode(gcode), store(gcode.layerPaths), out(out)
    {
        const ClipperLib::IntPoint xy = gcode.getPositionXY();
        current = FPoint3(double(xy.X) / 1000.0, double(xy.Y) / 1000.0, double(gcode.getPositionZ()) / 1000.0);
        previous = current;
    }

    void word(std::string_view w)
    {
        switch (w[0]) {
        case 'X':
            axisWord(w, 0, current.x);
            return;
        case 'Y':
            axisWord(w, 1, current.y);
            return;
        case 'Z':
            axisWord(w, 2, current.z);
            return;
        case 'G':
            if (w == "G0") {
                commit(travel);
                if (type != engine::PATH_OVERMOVE0 && type != engine::PATH_OVERMOVEX)
                    travel = true;
                otherCommand = movedByOther = settingPosition = false;
                openedType = type;
            } else if (w == "G1") {
                commit(travel);
                travel = false;
                otherCommand = movedByOther = settingPosition = false;
                openedType = type;
            } else {
                // G90 and G91 switch the moves' coordinates between absolute and
                // relative; G92 names the place the head is at anew.
                if (w == "G90")
                    relative = false;
                else if (w == "G91")
                    relative = true;
                settingPosition = w == "G92";
                otherCommand = otherCommand || (isCommand(w) && !settingPosition);
            }
            return;
        case 'M':
            if (isCommand(w)) {
                otherCommand = true;
                settingPosition = false;
            }
            return;
        case ';':
            if (startsWith(w, ";TYPE:"))
                typeWord(w.substr(6));
            else if (startsWith(w, ";LAYER:"))
                endLayer();
            return;
        default:
            return;
        }
    }

    // Commits what is pending and hands over the last layer; false when
    // nothing was printed.
    bool finish(Extent& result)
    {
        // No later move word closes the pending move. A pending travel stays
        // one, and so does a point that another command moved (the end code's
        // homing, "G28 X0 Y0"): no printed line runs to the bed corner.
        commit(travel || movedByOther);
        widen();
        if (!store.empty()) {
            out.addLayer(gcode);
            store.clear();
        }
        result = extent;
        return extent.any;
    }

private:
    // A coordinate word: where the head goes, on the bed's own axes.
    void axisWord(std::string_view w, int k, double& axis)
    {
        double v = 0.0;
        switch (gcodereader::leadingDouble(w.substr(1), v)) {
        case Number::None:
            v = 0.0;
            break;
        case Number::Ok:
            break;
        case Number::OutOfRange:
            return;
        }
        if (settingPosition) {
            // The head stays; its place is called v from now on.
            offset[k] = axis - v;
            return;
        }
        double to = v;
        if (!otherCommand)
            to = relative ? axis + v : v + offset[k];
        // A value no printer can reach would wrap the extent: keep the old one.
        if (!(std::fabs(to) <= gcodereader::kCoordinateLimitMM))
            return;
        axis = to;
        movedByOther = movedByOther || otherCommand;
    }

    // "G28", "M84": a letter and a digit.
    static bool isCommand(std::string_view w) { return w.size() > 1 && w[1] >= '0' && w[1] <= '9'; }

    void typeWord(std::string_view name)
    {
        static const char* const names[] = {"SKIRT",       "SKIN",      "WALL-INNER",  "WALL-OUTER", "FILL",
                                            "SUPPORT",     "PRERETRACT0", "OVERMOVE0", "PRERETRACTX", "OVERMOVEX"};
        for (int i = 0; i < 10; ++i)
            if (name == names[i]) {
                type = i + 1;
                return;
            }
    }

    void commit(bool asTravel)
    {
        int code = asTravel ? int(engine::PATH_TRAVEL) : type;
        if (code == -1)
            return;
        // A move begun before the first path type (the priming move from the
        // home corner to the raft) is no printed line.
        if (openedType == -1)
            code = int(engine::PATH_TRAVEL);
        if (store.empty() || int(store.back().type) != code) {
            engine::PathG run;
            run.type = engine::PathType(code);
            run.points.push_back(previous);
            store.paths.push_back(std::move(run));
        }
        store.back().points.push_back(current);
        previous = current;
    }

    void endLayer()
    {
        if (firstLayer) {
            firstLayer = false;
            return;
        }
        out.addLayer(gcode);
        widen();
        store.clear();
    }

    void widen()
    {
        for (const engine::PathG& run : store)
            if (run.type != engine::PATH_TRAVEL)
                for (const FPoint3& p : run.points)
                    extent.add(p);
    }

    engine::GCodeExport& gcode;
    engine::LayerPathG& store;
    const WindowValues& out;
    FPoint3 current;
    FPoint3 previous;
    int type = -1;
    // After G91 until G90: the moves' coordinates are steps from where the head is.
    bool relative = false;
    // Since a G92 and until the next command: its coordinates rename the place the head is at.
    bool settingPosition = false;
    // What G92 made of the bed's axes: a move to v goes to v + offset.
    double offset[3] = {0.0, 0.0, 0.0};
    // The type in force when the pending move's G0 or G1 came.
    int openedType = -1;
    bool travel = true;
    // Since the last G0 or G1: a command other than these came, and a
    // coordinate word came after it.
    bool otherCommand = false;
    bool movedByOther = false;
    bool firstLayer = true;
    Extent extent;
};

void parseWords(std::string_view text, BodyParser& body)
{
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isWhite(text[i]))
            ++i;
        const size_t begin = i;
        while (i < text.size() && !isWhite(text[i]))
            ++i;
        if (i > begin)
            body.word(text.substr(begin, std::min(i - begin, kPieceBytes)));
    }
}

struct FileCloser {
    FILE* f;
    ~FileCloser() { std::fclose(f); }
};

} // namespace

bool readGCodeFile(const char* path, engine::GCodeExport& gcode, ProcessorWindow* window, zoltDataStorage* plate,
                   std::string* failure)
{
    const auto fail = [failure](const char* why) {
        if (failure)
            *failure = why;
        return false;
    };
    // A pipe or device could block the window for ever.
    std::string why;
    FILE* file = profiles::openRegularFileStream(path, &why);
    if (!file) {
        if (failure)
            *failure = "the file cannot be opened: " + why;
        return false;
    }
    FileCloser closer{file};

    const WindowValues out{window};
    gcode.clear();
    out.clearLayers();
    out.model("NONE");
    // Values of an earlier file must not show with this one.
    out.printTime(0.0);
    out.filament(0.0);
    out.mass(0.0);

    ByteStream in(file);
    BodyParser body(gcode, out);

    // Header probe: a marker within the first ten line pieces.
    std::string piece;
    std::string beforeMarker;
    int64_t pieceStart = 0;
    bool header = false;
    for (int n = 0; n < 10 && in.readLine(piece, pieceStart); ++n) {
        if (startsWith(piece, ";IMAGE") || startsWith(piece, ";PLOVA")) {
            header = true;
            break;
        }
        beforeMarker += piece;
    }

    bool materialRead = false;
    if (!header) {
        // Everything the probe read is body.
        in.seek(0);
    } else {
        parseWords(beforeMarker, body);
        HeaderScan scan(out);
        while (in.readLine(piece, pieceStart)) {
            if (isBodyLine(piece)) {
                // The body has begun without the usual header end: read it as body.
                in.seek(pieceStart);
                break;
            }
            if (scan.line(piece))
                break;
        }
        materialRead = scan.materialRead;
    }
    // The summary is shown from the values as they stand after the header.
    if (!materialRead)
        out.material(9);
    out.summary();

    std::string_view word;
    while (in.nextWord(word))
        body.word(word);

    Extent extent;
    const bool printed = body.finish(extent);
    if (in.failed() || !printed) {
        const char* why = in.failed() ? "read error" : "no printed move";
        std::fprintf(stderr, "%s: %s\n", path, why);
        gcode.layerPaths.clear();
        out.clearLayers();
        return fail(why);
    }
    if (plate) {
        Point3 lo(int32_t(extent.lo[0]), int32_t(extent.lo[1]), int32_t(extent.lo[2]));
        Point3 hi(int32_t(extent.hi[0]), int32_t(extent.hi[1]), int32_t(extent.hi[2]));
        plate->modelMin = lo;
        plate->modelMax = hi;
        plate->modelSize = Point3(hi.x - lo.x, hi.y - lo.y, hi.z - lo.z);
    }
    return true;
}

bool ZOLTfffProcessor::loadPathfromGCode(const char* path) { return readGCodeFile(path, gcode, window, storage); }
