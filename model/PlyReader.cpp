// PLY, ASCII and binary in either byte order. Every property is read by its
// declared type; the vertex table is the file's own (no welding) and faces of
// any size are split into fans.
#include "model/ModelIO.h"
#include "model/RefusalWords.h"
#include "model/TextNumbers.h"
#include "profiles/RegularFile.h"

#include "engine/TextFormat.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <sys/stat.h>

using modelwords::q;
using modelwords::readerSaid;

namespace {

// Selects both the byte width and the decoding of a binary value. ASCII values are parsed as
// doubles whatever type was declared.
enum class PlyType { Int8, UInt8, Int16, UInt16, Int32, UInt32, Float32, Float64 };

struct TypeName {
    const char* name;
    PlyType type;
};

// Each type goes by two spellings, the C-like name and the sized one, and both lead to the same
// decoding.
const TypeName kTypeNames[] = {
    {"char", PlyType::Int8},      {"int8", PlyType::Int8},       {"uchar", PlyType::UInt8},
    {"uint8", PlyType::UInt8},    {"short", PlyType::Int16},     {"int16", PlyType::Int16},
    {"ushort", PlyType::UInt16},  {"uint16", PlyType::UInt16},   {"int", PlyType::Int32},
    {"int32", PlyType::Int32},    {"uint", PlyType::UInt32},     {"uint32", PlyType::UInt32},
    {"float", PlyType::Float32},  {"float32", PlyType::Float32}, {"double", PlyType::Float64},
    {"float64", PlyType::Float64},
};

// Exact, case-sensitive match. On a miss `type` keeps its old value, so callers must test the
// result before using it.
bool typeOf(std::string_view word, PlyType& type)
{
    for (const TypeName& t : kTypeNames)
        if (word == t.name) {
            type = t.type;
            return true;
        }
    return false;
}

// Bytes one value takes in a binary body. The body reader advances by this much, and the header
// check uses it as the least room a property can need.
int widthOf(PlyType t)
{
    switch (t) {
    case PlyType::Int8:
    case PlyType::UInt8:
        return 1;
    case PlyType::Int16:
    case PlyType::UInt16:
        return 2;
    case PlyType::Int32:
    case PlyType::UInt32:
    case PlyType::Float32:
        return 4;
    case PlyType::Float64:
        return 8;
    }
    return 1;
}

// Colons and commas separate words too, so "3:0,1,2" splits into the same four words as "3 0 1 2".
// A carriage return counts as well, which keeps CRLF line ends out of the last word.
bool isPlySeparator(char c)
{
    return c == ' ' || c == ':' || c == ',' || c == '\t' || c == '\r';
}

// The words are views into `line`, not copies: they hold only while its buffer is neither changed
// nor freed. Runs of separators yield no empty words, and a blank line gives an empty list.
void splitWords(std::string_view line, std::vector<std::string_view>& words)
{
    words.clear();
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isPlySeparator(line[i]))
            ++i;
        const size_t start = i;
        while (i < line.size() && !isPlySeparator(line[i]))
            ++i;
        if (i > start)
            words.push_back(line.substr(start, i - start));
    }
}

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// Bounds what is gathered in memory when the input has no line feed for a long stretch, as a
// binary file that is no PLY may not.
constexpr size_t kLongestHeaderLine = 65536;
constexpr int64_t kProgressEvery = 4096;

// Puts a word from the file into a message, cut to its first 64 bytes so that a huge word can't
// swamp the text.
std::string quoted(std::string_view w)
{
    return "\"" + std::string(w.substr(0, 64)) + "\"";
}

} // namespace

// The parsed header, filled by readPlyHeader and then read by PlyBody. The element and property
// positions are indexes into the vectors here, with -1 for absent. After a successful parse
// vertexElement and the three xyz entries are set; faceElement may still be -1, which gives a
// model without faces.
struct ModelIO::PlyHeader {
    enum Format { Unknown, Ascii, BinaryLittleEndian, BinaryBigEndian };
    struct Property {
        std::string name;
        bool list = false;
        // Used only for a list, as the type of the length in front of the items; `type` is then
        // the type of each item.
        PlyType countType = PlyType::UInt8;
        PlyType type = PlyType::Float32;
    };
    struct Element {
        std::string name;
        int64_t count = 0;
        std::vector<Property> properties;
    };
    Format format = Unknown;
    std::vector<Element> elements;
    // Offset of the first byte after the end_header line, where the body reader seeks to after
    // reopening the file.
    int64_t bodyOffset = 0;
    int64_t fileSize = 0;
    // Start value for the line count of an ASCII body, so that errors there name lines counted
    // from the top of the file.
    int64_t headerLines = 0;
    int vertexElement = -1;
    int faceElement = -1;
    int xyz[3] = {-1, -1, -1}; // property positions in the vertex element
    int faceList = -1;         // the face element's list of corners
};

namespace {

// Fills a model from a PLY body; the two encodings differ only in how a
// value is taken from the file.
class PlyBody {
public:
    using Header = ModelIO::PlyHeader;

    // The header and the model are held by reference and must outlive this object. `progress`
    // receives the position in the file and returns false to stop the reading.
    PlyBody(const Header& header, zoltVolume& model, std::function<bool(int64_t)> progress)
        : m_header(header)
        , m_model(model)
        , m_progress(std::move(progress))
    {
    }

    // Set on each path that makes readBinary or readAscii return false, so the caller can report
    // it without a fallback text.
    std::string error;
    int64_t shortFaces = 0;

    // Expects the file already positioned at bodyOffset: m_position is only set to match it,
    // nothing seeks here.
    bool readBinary(FILE* f)
    {
        m_file = f;
        m_bigEndian = m_header.format == Header::BinaryBigEndian;
        m_buffer.resize(1 << 16);
        m_position = m_header.bodyOffset;
        return readElements(false, [this](PlyType t, double& v) { return binaryValue(t, v); });
    }

    // The declared type is dropped here, so a corner index written as "4.0" passes as long as its
    // value is whole.
    bool readAscii(FILE* f)
    {
        m_file = f;
        m_position = m_header.bodyOffset;
        m_lineNumber = m_header.headerLines;
        return readElements(true, [this](PlyType, double& v) { return asciiValue(v); });
    }

    // getline allocates the line buffer with malloc and grows it as needed, so it is released with
    // free, once for the whole read.
    ~PlyBody() { std::free(m_line); }

private:
    // Walks the elements in file order, because the body holds their records one after another in
    // that order. `value` is a template parameter, so the choice of encoding is made once per
    // file, not once per value.
    template <class Value>
    bool readElements(bool lines, Value&& value)
    {
        for (size_t e = 0; e < m_header.elements.size(); ++e) {
            const Header::Element& el = m_header.elements[e];
            // Records without properties hold no bytes in a binary body. In an ASCII body they
            // could only be blank lines, which nextLine passes over anyway.
            if (el.properties.empty())
                continue;
            const bool isVertex = int(e) == m_header.vertexElement;
            const bool isFace = int(e) == m_header.faceElement;
            m_element = &el;
            for (int64_t r = 0; r < el.count; ++r) {
                m_record = r;
                if (lines && !nextLine())
                    return false;
                // A text line nobody needs is skipped whole; binary values
                // are always read, to keep the place.
                if ((!lines || isVertex || isFace) && !readRecord(el, isVertex, isFace, value))
                    return false;
                // Cancelling is noticed after at most 4096 records here, and once more at the end
                // of each element below, which also covers elements shorter than that.
                if ((r + 1) % kProgressEvery == 0 && !m_progress(m_position)) {
                    error = readerSaid(QT_TRANSLATE_NOOP("ModelReader", "loading cancelled"));
                    return false;
                }
            }
            if (!m_progress(m_position)) {
                error = readerSaid(QT_TRANSLATE_NOOP("ModelReader", "loading cancelled"));
                return false;
            }
        }
        return true;
    }

    // Reads one record property by property in declared order. Values that are not wanted are
    // still taken, since the next property starts where this one ends.
    template <class Value>
    bool readRecord(const Header::Element& el, bool isVertex, bool isFace, Value& value)
    {
        double xyz[3] = {0.0, 0.0, 0.0};
        for (size_t p = 0; p < el.properties.size(); ++p) {
            const Header::Property& prop = el.properties[p];
            if (!prop.list) {
                double v;
                if (!value(prop.type, v))
                    return false;
                // xyz holds positions within the vertex element, so x, y and z may stand in any
                // order and between other properties such as normals or colours.
                if (isVertex)
                    for (int k = 0; k < 3; ++k)
                        if (m_header.xyz[k] == int(p))
                            xyz[k] = v;
                continue;
            }
            double countValue;
            if (!value(prop.countType, countValue))
                return false;
            int64_t count;
            if (!wholeNumber(countValue, count) || count < 0) {
                fail(readerSaid(QT_TRANSLATE_NOOP("ModelReader", "a list length is not a count")));
                return false;
            }
            // Every binary list item takes at least one byte, so a length
            // beyond what the file holds is a broken file, not an allocation.
            if (m_header.format != Header::Ascii && count > m_header.fileSize - m_position) {
                fail(readerSaid(QT_TRANSLATE_NOOP("ModelReader", "a list is longer than the file")));
                return false;
            }
            // A face element may carry further lists, such as texture coordinates. Their items are
            // read to keep the place but are neither checked as indexes nor turned into triangles.
            const bool corners = isFace && int(p) == m_header.faceList;
            if (corners)
                m_corners.clear();
            for (int64_t i = 0; i < count; ++i) {
                double v;
                if (!value(prop.type, v))
                    return false;
                if (!corners)
                    continue;
                int64_t index;
                // The vertex table has its full size before the body is read, so this check also
                // works when the faces come before the vertices in the file.
                if (!wholeNumber(v, index) || index < 0 || index >= int64_t(m_model.vertices.size())) {
                    fail(readerSaid(QT_TRANSLATE_NOOP("ModelReader", "face corner %1 names vertex %2 of %3"),
                                    {QString::number(i + 1), q(numberText(v)),
                                     QString::number(qulonglong(m_model.vertices.size()))}));
                    return false;
                }
                m_corners.push_back(int32_t(index));
            }
            if (corners)
                addFan();
        }
        if (isVertex) {
            const FPoint3 p(xyz[0], xyz[1], xyz[2]);
            // Checked before the conversion below, so that a coordinate that doesn't fit stops the
            // load instead of reaching micrometrePoint.
            if (!micrometresFit(p)) {
                error = ModelIO::cornerRefusal(ModelIO::CornerPlace::Vertex, m_record + 1);
                return false;
            }
            // m_record stays below the element's count, and the table was sized from that same
            // count, so the index is in range.
            VolumeVertex& vertex = m_model.vertices[size_t(m_record)];
            vertex.pointMM = p;
            vertex.point = micrometrePoint(p);
        }
        return true;
    }

    // Splits the polygon into triangles that share its first corner, keeping its winding: corners
    // 0 1 2 3 4 give (0,1,2), (0,2,3) and (0,3,4). A face with n corners adds n - 2 triangles; one
    // with fewer than three adds none and is counted.
    void addFan()
    {
        if (m_corners.size() < 3) {
            ++shortFaces;
            return;
        }
        for (size_t k = 1; k + 1 < m_corners.size(); ++k) {
            m_model.faces.emplace_back();
            VolumeFace& f = m_model.faces.back();
            f.vertexIndex[0] = m_corners[0];
            f.vertexIndex[1] = m_corners[k];
            f.vertexIndex[2] = m_corners[k + 1];
        }
    }

    // Up to 9.0e15, just under 2^53, a double holds each integer exactly, so the comparison after
    // the cast is reliable. The range test is written as a negated "inside" so that NaN fails it
    // too and never reaches the cast.
    static bool wholeNumber(double v, int64_t& out)
    {
        if (!(v >= -9.0e15 && v <= 9.0e15) || v != double(int64_t(v)))
            return false;
        out = int64_t(v);
        return true;
    }

    static std::string numberText(double v)
    {
        // The range first: a number past int64_t's has no whole-number cast.
        return std::fabs(v) < 9.0e15 && v == double(int64_t(v)) ? std::to_string(int64_t(v)) : engine::strprintf("%g", v);
    }

    // `what` in the user's words; the place names the file's own element.
    void fail(const std::string& what)
    {
        error = readerSaid(QT_TRANSLATE_NOOP("ModelReader", "%1 (%2 %3)"),
                           {q(what), q(m_element->name), QString::number(m_record + 1)});
    }

    // Binary ---------------------------------------------------------------

    bool take(unsigned char* out, int width)
    {
        // The next value may straddle the end of the buffer. With 3 bytes of a 4-byte float left,
        // those 3 move to the front and fread continues at offset 3. The buffer is far larger than
        // the widest value, so one refill is enough unless the file ends.
        if (m_end - m_next < size_t(width)) {
            const size_t left = m_end - m_next;
            std::memmove(m_buffer.data(), m_buffer.data() + m_next, left);
            m_next = 0;
            m_end = left + std::fread(m_buffer.data() + left, 1, m_buffer.size() - left, m_file);
            if (m_end < size_t(width)) {
                error = readerSaid(QT_TRANSLATE_NOOP("ModelReader", "the file ends inside %1 %2 of %3"),
                                   {q(m_element->name), QString::number(m_record + 1), QString::number(m_element->count)});
                return false;
            }
        }
        // Big-endian bytes are reversed while copying, so they leave here lowest byte first in
        // either encoding, as the copies in binaryValue expect on a little-endian host.
        const unsigned char* b = m_buffer.data() + m_next;
        if (m_bigEndian)
            for (int i = 0; i < width; ++i)
                out[i] = b[width - 1 - i];
        else
            std::memcpy(out, b, size_t(width));
        m_next += size_t(width);
        // Counts bytes handed out, not bytes buffered. The list length check subtracts this from
        // the file size, so it must not run ahead by what fread took in advance.
        m_position += width;
        return true;
    }

    // The bytes go through memcpy because they carry no alignment. Each type here converts to
    // double without loss, 32-bit integers included, so one value type serves the whole reader.
    bool binaryValue(PlyType t, double& v)
    {
        unsigned char b[8];
        if (!take(b, widthOf(t)))
            return false;
        switch (t) {
        case PlyType::Int8: v = double(int8_t(b[0])); break;
        case PlyType::UInt8: v = double(b[0]); break;
        case PlyType::Int16: { int16_t x; std::memcpy(&x, b, 2); v = x; break; }
        case PlyType::UInt16: { uint16_t x; std::memcpy(&x, b, 2); v = x; break; }
        case PlyType::Int32: { int32_t x; std::memcpy(&x, b, 4); v = x; break; }
        case PlyType::UInt32: { uint32_t x; std::memcpy(&x, b, 4); v = x; break; }
        case PlyType::Float32: { float x; std::memcpy(&x, b, 4); v = double(x); break; }
        case PlyType::Float64: { std::memcpy(&v, b, 8); break; }
        }
        return true;
    }

    // ASCII ----------------------------------------------------------------

    // Moves to the next line that holds a word: one record per line.
    bool nextLine()
    {
        for (;;) {
            const ssize_t n = getline(&m_line, &m_lineCapacity, m_file);
            // getline gives -1 at the end of the file or on an error; beyond this test the line
            // has at least one byte, so m_line[n - 1] is valid.
            if (n <= 0) {
                error = readerSaid(QT_TRANSLATE_NOOP("ModelReader", "the file ends before %1 %2 of %3"),
                                   {q(m_element->name), QString::number(m_record + 1), QString::number(m_element->count)});
                return false;
            }
            m_position += n;
            ++m_lineNumber;
            // The line feed is cut off only if there is one, because the last line of a file may
            // end without it.
            splitWords(std::string_view(m_line, size_t(n)).substr(0, size_t(n) - (m_line[n - 1] == '\n')), m_words);
            if (!m_words.empty())
                break;
        }
        // Starting over at the first word drops whatever the previous record left unread, so
        // surplus values on a line do no harm to the next record.
        m_word = 0;
        return true;
    }

    // Takes the next word of the current line and never moves on to another, so a record broken
    // over two lines fails with "too few values".
    bool asciiValue(double& v)
    {
        if (m_word >= m_words.size()) {
            fail(readerSaid(QT_TRANSLATE_NOOP("ModelReader", "too few values on line %1"), {QString::number(m_lineNumber)}));
            return false;
        }
        const std::string_view w = m_words[m_word++];
        if (!modeltext::wordToDouble(w, v)) {
            fail(readerSaid(QT_TRANSLATE_NOOP("ModelReader", "%1 is not a number"), {q(quoted(w))}));
            return false;
        }
        return true;
    }

    const Header& m_header;
    zoltVolume& m_model;
    std::function<bool(int64_t)> m_progress;
    FILE* m_file = nullptr;
    int64_t m_position = 0;
    const Header::Element* m_element = nullptr;
    int64_t m_record = 0;
    // Corners of the face being read, collected completely before addFan splits them. Reused from
    // face to face to avoid an allocation each time.
    std::vector<int32_t> m_corners;

    bool m_bigEndian = false;
    std::vector<unsigned char> m_buffer;
    // Unread bytes lie in m_buffer from m_next up to m_end. Both start at 0, so the first value
    // read triggers the first fill.
    size_t m_next = 0, m_end = 0;

    char* m_line = nullptr;
    size_t m_lineCapacity = 0;
    int64_t m_lineNumber = 0;
    // Views into m_line, valid until the next getline call overwrites or moves that buffer.
    std::vector<std::string_view> m_words;
    size_t m_word = 0;
};

} // namespace

// Parses the header and checks it as a whole, so that readPlyBody can size its tables from it. On
// failure the reason is set through setFailure and `h` may be half filled, so it must not be used.
bool ModelIO::readPlyHeader(const char* path, PlyHeader& h)
{
    FilePtr f(profiles::openRegularFileStream(path));
    struct stat st {};
    if (!f || fstat(fileno(f.get()), &st) != 0) {
        std::printf("Wrong file path\n");
        setFailure(readerSaid(QT_TRANSLATE_NOOP("ModelReader", "the file cannot be read")), true);
        return false;
    }
    h = PlyHeader();
    h.fileSize = int64_t(st.st_size);

    // `why` marked QT_TRANSLATE_NOOP("ModelReader", ...), filled with `args`.
    auto bad = [&](const char* why, std::initializer_list<QString> args = {}) {
        setFailure(readerSaid(QT_TRANSLATE_NOOP("ModelReader", "not a readable PLY header: %1"),
                              {q(readerSaid(why, args))}),
                   true);
        return false;
    };

    std::string line;
    std::vector<std::string_view> words;
    int64_t lineNumber = 0;
    bool ended = false;
    while (!ended) {
        line.clear();
        int c;
        while ((c = getc_unlocked(f.get())) != EOF && c != '\n') {
            // The limit is tested before the append, so a line of exactly 65536 characters passes
            // and one more is refused.
            if (line.size() >= kLongestHeaderLine)
                return bad(QT_TRANSLATE_NOOP("ModelReader", "line %1 is too long"), {QString::number(lineNumber + 1)});
            line.push_back(char(c));
        }
        // A last line without a line feed is still processed. If it isn't end_header, the next
        // round finds the end of the file with nothing read and stops here.
        if (c == EOF && line.empty())
            return bad(QT_TRANSLATE_NOOP("ModelReader", "no end_header line"));
        ++lineNumber;
        // Taken after each line and overwritten by the next, so when end_header leaves the loop it
        // points at the first byte of the body.
        h.bodyOffset = int64_t(std::ftell(f.get()));
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t'))
            line.pop_back();
        splitWords(line, words);
        if (lineNumber == 1) {
            if (words.size() != 1 || words[0] != "ply")
                return bad(QT_TRANSLATE_NOOP("ModelReader", "the first line is not \"ply\""));
            continue;
        }
        if (words.empty())
            continue;
        const std::string_view key = words[0];
        const QString at = QString::number(lineNumber);
        if (key == "format") {
            if (words.size() < 2)
                return bad(QT_TRANSLATE_NOOP("ModelReader", "format without a name on line %1"), {at});
            if (words[1] == "ascii")
                h.format = PlyHeader::Ascii;
            else if (words[1] == "binary_little_endian")
                h.format = PlyHeader::BinaryLittleEndian;
            else if (words[1] == "binary_big_endian")
                h.format = PlyHeader::BinaryBigEndian;
            else
                return bad(QT_TRANSLATE_NOOP("ModelReader", "unknown format %1 on line %2"), {q(quoted(words[1])), at});
        } else if (key == "element") {
            long long count = 0;
            if (words.size() < 3)
                return bad(QT_TRANSLATE_NOOP("ModelReader", "element without a name or count on line %1"), {at});
            if (!engine::parseInt(words[2], count) || count < 0)
                return bad(QT_TRANSLATE_NOOP("ModelReader", "element count %1 is not a count on line %2"),
                           {q(quoted(words[2])), at});
            PlyHeader::Element el;
            el.name = std::string(words[1]);
            el.count = count;
            if (el.name == "vertex" || el.name == "face") {
                int& slot = el.name == "vertex" ? h.vertexElement : h.faceElement;
                // The header keeps one index for each of these two names, so a repeat would leave
                // one table unread. Other element names may repeat, as their records are only
                // passed over.
                if (slot != -1)
                    return bad(QT_TRANSLATE_NOOP("ModelReader", "a second %1 element on line %2"), {q(el.name), at});
                slot = int(h.elements.size());
            }
            h.elements.push_back(std::move(el));
        } else if (key == "property") {
            // A property belongs to the element declared last, so their order in the header is
            // also the order of values in a record.
            if (h.elements.empty())
                return bad(QT_TRANSLATE_NOOP("ModelReader", "property before any element on line %1"), {at});
            PlyHeader::Property prop;
            if (words.size() >= 2 && words[1] == "list") {
                if (words.size() < 5)
                    return bad(QT_TRANSLATE_NOOP("ModelReader", "list property without its types and name on line %1"), {at});
                // The first type is the length's, the second the items': "property list uchar int
                // vertex_indices" means one byte of length, then four bytes per corner.
                if (!typeOf(words[2], prop.countType) || !typeOf(words[3], prop.type))
                    return bad(QT_TRANSLATE_NOOP("ModelReader", "unknown property type on line %1"), {at});
                prop.list = true;
                prop.name = std::string(words[4]);
            } else {
                if (words.size() < 3)
                    return bad(QT_TRANSLATE_NOOP("ModelReader", "property without a type or name on line %1"), {at});
                if (!typeOf(words[1], prop.type))
                    return bad(QT_TRANSLATE_NOOP("ModelReader", "unknown property type %1 on line %2"),
                               {q(quoted(words[1])), at});
                prop.name = std::string(words[2]);
            }
            h.elements.back().properties.push_back(std::move(prop));
        } else if (key == "end_header") {
            ended = true;
        }
        // comment, obj_info and other lines say nothing about the body
    }
    h.headerLines = lineNumber;
    if (h.format == PlyHeader::Unknown)
        return bad(QT_TRANSLATE_NOOP("ModelReader", "no format line"));
    if (h.vertexElement == -1)
        return bad(QT_TRANSLATE_NOOP("ModelReader", "no vertex element"));

    const PlyHeader::Element& vertex = h.elements[size_t(h.vertexElement)];
    // Matches the names "x", "y" and "z" exactly and skips lists. If a name is declared twice, the
    // later property wins.
    for (size_t p = 0; p < vertex.properties.size(); ++p)
        for (int k = 0; k < 3; ++k)
            if (!vertex.properties[p].list && vertex.properties[p].name == std::string(1, char('x' + k)))
                h.xyz[k] = int(p);
    if (h.xyz[0] < 0 || h.xyz[1] < 0 || h.xyz[2] < 0)
        return bad(QT_TRANSLATE_NOOP("ModelReader", "the vertex element lacks x, y or z"));
    if (h.faceElement != -1) {
        const PlyHeader::Element& face = h.elements[size_t(h.faceElement)];
        // The two usual names are looked for first; only if neither is there does the next loop
        // take the first list of any name. This keeps a texture list declared earlier from being
        // read as corners.
        for (size_t p = 0; p < face.properties.size() && h.faceList == -1; ++p)
            if (face.properties[p].list
                && (face.properties[p].name == "vertex_indices" || face.properties[p].name == "vertex_index"))
                h.faceList = int(p);
        for (size_t p = 0; p < face.properties.size() && h.faceList == -1; ++p)
            if (face.properties[p].list)
                h.faceList = int(p);
        // A face element with no records may lack the list, since no record will ever need it.
        if (h.faceList == -1 && face.count > 0)
            return bad(QT_TRANSLATE_NOOP("ModelReader", "the face element has no list of corners"));
    }

    // Every record takes room in the file: declared counts beyond what the
    // body can hold are refused before anything is allocated.
    int64_t room = h.fileSize - h.bodyOffset + (h.format == PlyHeader::Ascii ? 1 : 0); // a last line needs no line end
    for (const PlyHeader::Element& el : h.elements) {
        int64_t least = 0;
        // The least size of one record. A list may be empty, so it counts only its length; an
        // ASCII value needs a digit and a separator. Three binary floats make 12 bytes, and three
        // ASCII numbers make 6, as in "1 2 3" with its line end.
        for (const PlyHeader::Property& p : el.properties)
            least += h.format == PlyHeader::Ascii ? 2 : widthOf(p.list ? p.countType : p.type);
        if (least == 0)
            continue;
        // Dividing avoids the overflow that count times least could have with a huge count. With
        // 1200 bytes of room and 12 per record, 100 records pass and 101 are refused. The product
        // below is then at most `room`.
        if (el.count > room / least)
            return bad(QT_TRANSLATE_NOOP("ModelReader", "element %1 declares %2 records, more than the file holds"),
                       {q(el.name), QString::number(el.count)});
        // The elements share one body, so what this one needs is no longer there for those after
        // it.
        room -= el.count * least;
    }
    return true;
}

// Needs a header that readPlyHeader accepted for the same path. The current volume's mesh is
// emptied before the body is read, so a failure partway leaves it partly filled, not as it was.
bool ModelIO::readPlyBody(const char* path, const PlyHeader& header)
{
    if (stopAsked())
        return false;
    FilePtr f(profiles::openRegularFileStream(path));
    if (!f || std::fseek(f.get(), long(header.bodyOffset), SEEK_SET) != 0) {
        std::printf("Wrong file path\n");
        setFailure(readerSaid(QT_TRANSLATE_NOOP("ModelReader", "the file cannot be read")), true);
        return false;
    }
    zoltVolume* model = currentVolume;
    // Swapping with an empty vector gives the old memory back before the new tables are allocated;
    // clear() would keep the capacity.
    std::vector<VolumeVertex>().swap(model->vertices);
    std::vector<VolumeFace>().swap(model->faces);
    // Sized in full up front, because vertices are written by record number and corners are
    // checked against this size.
    model->vertices.resize(size_t(header.elements[size_t(header.vertexElement)].count));
    if (header.faceElement != -1)
        model->faces.reserve(size_t(header.elements[size_t(header.faceElement)].count));

    // Serves both purposes of the progress call: it reports the position and passes a cancel
    // request back as false, which ends the read.
    PlyBody body(header, *model, [this](int64_t position) {
        updateReadProgress(position);
        return !cancelRequested;
    });
    const bool ok = header.format == PlyHeader::Ascii ? body.readAscii(f.get()) : body.readBinary(f.get());
    f.reset();
    if (!ok) {
        setFailure(body.error, true);
        return false;
    }
    // Faces that gave no triangle don't fail the load; their number goes along with the reason
    // they were left out.
    return finishIndexedLeavingOut(path, body.shortFaces, QT_TRANSLATE_NOOP("ModelReader", "fewer than three corners"), true);
}

// Parses the whole header, not just the format line, so a file with a broken header also answers
// false and has its failure set.
bool ModelIO::isBinaryPLY(const char* path)
{
    PlyHeader header;
    return readPlyHeader(path, header) && header.format != PlyHeader::Ascii;
}

bool ModelIO::loadModelPLY(const char* path)
{
    PlyHeader header;
    if (!readPlyHeader(path, header))
        return false;
    return readPlyBody(path, header);
}

bool ModelIO::loadVolumePLY_binary(const char* path)
{
    return loadPlyEncoded(path, false);
}

bool ModelIO::loadVolumePLY_ascii(const char* path)
{
    return loadPlyEncoded(path, true);
}

bool ModelIO::loadPlyEncoded(const char* path, bool ascii)
{
    PlyHeader header;
    if (!readPlyHeader(path, header))
        return false;
    // Compares the header's own format with the one the caller asked for, before readPlyBody
    // discards the current mesh. A mismatch therefore leaves the model as it was.
    if ((header.format == PlyHeader::Ascii) != ascii) {
        setFailure(ascii ? readerSaid(QT_TRANSLATE_NOOP("ModelReader", "not an ASCII PLY file"))
                         : readerSaid(QT_TRANSLATE_NOOP("ModelReader", "not a binary PLY file")),
                   false);
        return false;
    }
    return readPlyBody(path, header);
}
