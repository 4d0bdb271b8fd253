// AMF, plain XML or zipped. The text goes from the file, or from the
// archive's first entry as it inflates, piece by piece through the pump that
// mends what other programs write (model/AmfTextPump.h) into libxml2's push
// parser, and one walk over the parser's events builds the models: each
// object one model, each volume one material record. No copy of the text is
// made on disk, and nothing recurses per element, so no nesting can exhaust
// the stack.
#include "model/AmfTextPump.h"
#include "model/HugePages.h"
#include "model/ModelIO.h"
#include "model/TextNumbers.h"

#include <QCoreApplication>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/SAX2.h>
#include <libxml/chvalid.h>
#include <libxml/xmlerror.h>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <minizip/unzip.h>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace {

// Deeper than any AMF file needs; refused where it is met.
constexpr size_t kDeepestNesting = 256;
// An archive entry inflating further than this is a bomb, not a model: the XML
// of a mesh packs to a fifth or a tenth of its size.
constexpr int64_t kLargestInflation = 100;
constexpr int64_t kLargestEntry = int64_t(4) << 30;
constexpr size_t kPieceSize = size_t(1) << 18;
// Of a number's text no more is kept; the rest cannot change a double.
constexpr size_t kLongestNumber = 1024;
constexpr int64_t kUnset = std::numeric_limits<int64_t>::min();
constexpr int64_t kNoIndex = kUnset + 1;   // a corner that is no number
constexpr int64_t kBeyondAll = kUnset + 2; // a number past any vertex count

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

bool isXmlBlank(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

int colourChannel(std::string_view text)
{
    double v = 0.0;
    if (!modeltext::wordToDouble(text, v) || !(v == v))
        v = 0.0;
    // Truncated, but a fraction written with six decimals must read back as
    // the channel it was written from.
    const double scaled = std::trunc(v * 255.0 + 1e-3);
    return scaled < 0 ? 0 : (scaled > 255 ? 255 : int(scaled));
}

// Millimetres per unit the root's unit attribute names; a unit it does not
// know is taken for millimetres, as every file was read before.
double millimetresPerUnit(const char* unit)
{
    static const std::pair<const char*, double> kUnits[] = {
        {"inch", 25.4}, {"feet", 304.8}, {"meter", 1000.0}, {"micron", 0.001}};
    for (const auto& [name, millimetres] : kUnits)
        if (unit && std::strcmp(unit, name) == 0)
            return millimetres;
    return 1.0;
}

// UTF-16 and UTF-32 by their byte-order mark or the zero bytes around the
// first character; null for any other text.
const char* wideEncoding(const unsigned char* b, size_t n)
{
    if (n >= 4 && std::memcmp(b, "\xFF\xFE\0\0", 4) == 0)
        return "UTF-32LE";
    if (n >= 4 && std::memcmp(b, "\0\0\xFE\xFF", 4) == 0)
        return "UTF-32BE";
    if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE)
        return "UTF-16LE";
    if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF)
        return "UTF-16BE";
    if (n < 4)
        return nullptr;
    const bool z0 = !b[0], z1 = !b[1], z2 = !b[2], z3 = !b[3];
    if (!z0 && z1 && !z2 && z3)
        return "UTF-16LE";
    if (z0 && !z1 && z2 && !z3)
        return "UTF-16BE";
    if (!z0 && z1 && z2 && z3)
        return "UTF-32LE";
    if (z0 && z1 && z2 && !z3)
        return "UTF-32BE";
    return nullptr;
}

// A table filled front to back in blocks that never move: growing copies
// nothing. A full block is one huge page, faulted in with one call: left to
// the walk's first writes, page after fresh page costs a fault each. The
// first block grows as a vector does, so a small object takes little room.
// A block that cannot be had throws std::bad_alloc.
template <class T>
class BlockTable {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    static constexpr size_t kBlockBytes = size_t(2) << 20;

public:
    static constexpr size_t kBlock = kBlockBytes / sizeof(T);

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T& operator[](size_t i) { return m_blocks[i / kBlock].get()[i % kBlock]; }
    const T& operator[](size_t i) const { return m_blocks[i / kBlock].get()[i % kBlock]; }
    T& back() { return (*this)[m_size - 1]; }

    void push_back(const T& value)
    {
        if (m_size == m_room)
            makeRoom();
        new (&(*this)[m_size]) T(value);
        ++m_size;
    }

    template <class Visit>
    void forEach(Visit&& visit) const
    {
        for (size_t b = 0; b * kBlock < m_size; ++b) {
            const T* block = m_blocks[b].get();
            const size_t n = std::min(kBlock, m_size - b * kBlock);
            for (size_t i = 0; i < n; ++i)
                visit(block[i]);
        }
    }

    void release()
    {
        m_blocks.clear();
        m_blocks.shrink_to_fit();
        m_size = m_room = 0;
    }

private:
    // Full blocks on a huge page's bounds, smaller ones as they come.
    struct Free {
        bool whole = false;
        void operator()(T* p) const
        {
            if (whole)
                ::operator delete(p, std::align_val_t(kBlockBytes));
            else
                ::operator delete(p);
        }
    };
    using Block = std::unique_ptr<T, Free>;

    static Block allocate(size_t count)
    {
        const bool whole = count == kBlock;
        // A whole block takes the huge page whole, or it holds none.
        const size_t bytes = whole ? kBlockBytes : count * sizeof(T);
        Block block(static_cast<T*>(whole ? ::operator new(bytes, std::align_val_t(kBlockBytes)) : ::operator new(bytes)),
                    Free {whole});
        adviseHugePages(block.get(), bytes);
        populatePagesAtOnce(block.get(), bytes);
        return block;
    }

    void makeRoom()
    {
        if (m_room >= kBlock) {
            m_blocks.push_back(allocate(kBlock));
            m_room += kBlock;
            return;
        }
        const size_t room = std::min(kBlock, std::max<size_t>(256, 2 * m_room));
        Block grown = allocate(room);
        if (m_size > 0)
            std::memcpy(static_cast<void*>(grown.get()), m_blocks[0].get(), m_size * sizeof(T));
        if (m_blocks.empty())
            m_blocks.push_back(std::move(grown));
        else
            m_blocks[0] = std::move(grown);
        m_room = room;
    }

    std::vector<Block> m_blocks;
    size_t m_size = 0;
    size_t m_room = 0;
};

} // namespace

struct ModelIO::AmfWalk {
    struct Volume {
        int materialId = -1;
        ModelColor color; // invalid until the file gives one
        size_t faceEnd = 0;
    };
    struct Object {
        BlockTable<FPoint3> points;
        BlockTable<std::array<int64_t, 3>> triangles;
        std::vector<Volume> volumes;
        ModelColor color;
        std::string badCorner; // the first corner that is no index, as written
    };
    struct Material {
        bool hasId = false;
        int id = 0;
        ModelColor color = ModelColor(0, 0, 0, 255);
    };
    std::vector<Object> objects;
    std::vector<Material> materials;
    double millimetresPerUnit = 1.0; // from the root's unit
};

bool ModelIO::isZippedAMF(const char* path)
{
    // An archive starts with its local header's "PK"; anything else is taken
    // for XML, with or without a declaration or byte-order mark.
    FilePtr f(std::fopen(path, "rb"));
    char head[2] = {0, 0};
    return f && std::fread(head, 1, 2, f.get()) == 2 && head[0] == 'P' && head[1] == 'K';
}

namespace {

// The program's own words for a refusal, in the user's language.
std::string said(const char* text, std::initializer_list<QString> args = {})
{
    // In one pass, so a file name holding "%2" stays as it is.
    const QString words = QCoreApplication::translate("AmfReader", text);
    const QString* a = args.begin();
    switch (args.size()) {
    case 0:
        return words.toStdString();
    case 1:
        return words.arg(a[0]).toStdString();
    case 2:
        return words.arg(a[0], a[1]).toStdString();
    case 3:
        return words.arg(a[0], a[1], a[2]).toStdString();
    default:
        return words.arg(a[0], a[1], a[2], a[3]).toStdString();
    }
}

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

// The zip methods a user may meet, by the names archivers give them.
std::string packingName(unsigned long method)
{
    switch (method) {
    case 9:
        return "Deflate64";
    case 12:
        return "bzip2";
    case 14:
        return "LZMA";
    case 93:
        return "Zstandard";
    case 95:
        return "XZ";
    case 98:
        return "PPMd";
    default:
        return "method " + std::to_string(method);
    }
}

// The AMF text as it arrives: the plain file's bytes, or the archive's first
// entry inflated as it is read and refused once it grows past its bound.
class AmfSource {
public:
    AmfSource() = default;
    AmfSource(const AmfSource&) = delete;
    AmfSource& operator=(const AmfSource&) = delete;
    ~AmfSource()
    {
        if (m_entryOpen)
            unzCloseCurrentFile(m_zip);
        if (m_zip)
            unzClose(m_zip);
    }

    // False, with why set, when the file or its first entry cannot be opened.
    bool open(const char* path, std::string& why)
    {
        m_zipped = ModelIO::isZippedAMF(path);
        if (!m_zipped) {
            m_file.reset(std::fopen(path, "rb"));
            if (!m_file)
                why = said(QT_TRANSLATE_NOOP("AmfReader", "the file cannot be read"));
            return bool(m_file);
        }
        m_zip = unzOpen(path);
        if (!m_zip) {
            why = said(QT_TRANSLATE_NOOP("AmfReader", "not a readable zip archive"));
            return false;
        }
        unz_global_info global {};
        if (unzGetGlobalInfo(m_zip, &global) != UNZ_OK || global.number_entry == 0 || unzGoToFirstFile(m_zip) != UNZ_OK) {
            why = said(QT_TRANSLATE_NOOP("AmfReader", "the zip archive holds no file"));
            return false;
        }
        unz_file_info info {};
        char name[512];
        if (unzGetCurrentFileInfo(m_zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) {
            why = said(QT_TRANSLATE_NOOP("AmfReader", "the first file of the zip archive cannot be opened"));
            return false;
        }
        // Other methods' bytes would reach the parser still packed.
        if (info.compression_method != 0 && info.compression_method != Z_DEFLATED) {
            why = said(QT_TRANSLATE_NOOP("AmfReader", "the zipped file %1 is packed with %2, which this reader cannot "
                                                      "unpack; only stored or deflated files are read"),
                       {q(std::string(name, strnlen(name, sizeof name))), q(packingName(info.compression_method))});
            return false;
        }
        if (unzOpenCurrentFile(m_zip) != UNZ_OK) {
            why = said(QT_TRANSLATE_NOOP("AmfReader", "the first file of the zip archive cannot be opened"));
            return false;
        }
        m_entryOpen = true;
        // The packed size bounds what is read of the archive, so its multiple
        // bounds the text whatever the headers claim it inflates to.
        const uint64_t packed = uint64_t(info.compressed_size);
        m_limit = packed > uint64_t(kLargestEntry / kLargestInflation) ? kLargestEntry
                                                                       : int64_t(packed) * kLargestInflation;
        return true;
    }

    // The next piece into buffer: its size, 0 at the end, or -1 with why set.
    int64_t read(char* buffer, size_t size, std::string& why)
    {
        if (!m_zipped) {
            const size_t got = std::fread(buffer, 1, size, m_file.get());
            if (got == 0 && std::ferror(m_file.get())) {
                why = said(QT_TRANSLATE_NOOP("AmfReader", "the file cannot be read"));
                return -1;
            }
            m_total += int64_t(got);
            return int64_t(got);
        }
        const int got = unzReadCurrentFile(m_zip, buffer, unsigned(size));
        if (got < 0) {
            why = said(QT_TRANSLATE_NOOP("AmfReader", "the zip archive is damaged"));
            return -1;
        }
        m_total += got;
        if (m_total > m_limit) {
            why = m_total > kLargestEntry
                ? said(QT_TRANSLATE_NOOP("AmfReader", "the zipped file is larger than 4 GiB"))
                : said(QT_TRANSLATE_NOOP("AmfReader", "the zipped file inflates past 100 times its packed size"));
            return -1;
        }
        return got;
    }

    // How far into the file the pieces so far reach, for progress.
    int64_t position() const
    {
        return m_zipped ? int64_t(unzGetCurrentFileZStreamPos64(m_zip)) : m_total;
    }

    // After the last piece: the archive entry's checksum, and an entry that
    // gave nothing. False with why set.
    bool close(std::string& why)
    {
        if (!m_entryOpen)
            return true;
        m_entryOpen = false;
        const int closed = unzCloseCurrentFile(m_zip);
        if (closed != UNZ_OK) {
            why = said(QT_TRANSLATE_NOOP("AmfReader", "the zip archive is damaged"));
            return false;
        }
        if (m_total == 0) {
            why = said(QT_TRANSLATE_NOOP("AmfReader", "nothing was extracted from the zip archive"));
            return false;
        }
        return true;
    }

private:
    bool m_zipped = false;
    FilePtr m_file;
    unzFile m_zip = nullptr;
    bool m_entryOpen = false;
    int64_t m_limit = 0;
    int64_t m_total = 0;
};

// The elements the walk acts on; names match exactly, case and prefix included.
enum class Tag : uint8_t {
    Other, Object, Material, Vertices, Vertex, Coordinates, X, Y, Z, Triangle, V1, V2, V3, Volume, Color, R, G, B,
    Texture
};
// Each tag's name as written, in the order above.
constexpr const char* kTagNames[] = {"", "object", "material", "vertices", "vertex", "coordinates", "x", "y", "z",
                                     "triangle", "v1", "v2", "v3", "volume", "color", "r", "g", "b", "texture"};
static_assert(std::size(kTagNames) == size_t(Tag::Texture) + 1, "a name for every tag");

Tag tagOf(const char* name)
{
    if (name[0] && !name[1]) {
        static const char kLetters[] = "xyzrgb";
        static const Tag kLetterTags[] = {Tag::X, Tag::Y, Tag::Z, Tag::R, Tag::G, Tag::B};
        const char* at = std::strchr(kLetters, name[0]);
        return at ? kLetterTags[at - kLetters] : Tag::Other;
    }
    // The first letter is known to match.
    auto oneOf = [name](std::initializer_list<Tag> tags) {
        for (const Tag tag : tags)
            if (std::strcmp(name + 1, kTagNames[size_t(tag)] + 1) == 0)
                return tag;
        return Tag::Other;
    };
    switch (name[0]) {
    case 'v':
        if (name[1] >= '1' && name[1] <= '3' && !name[2])
            return name[1] == '1' ? Tag::V1 : (name[1] == '2' ? Tag::V2 : Tag::V3);
        return oneOf({Tag::Vertex, Tag::Vertices, Tag::Volume});
    case 'c':
        return oneOf({Tag::Coordinates, Tag::Color});
    case 't':
        return oneOf({Tag::Triangle, Tag::Texture});
    case 'o':
        return oneOf({Tag::Object});
    case 'm':
        return oneOf({Tag::Material});
    default:
        return Tag::Other;
    }
}

const char* textAttribute(const char** attributes, const char* name)
{
    for (; attributes && attributes[0]; attributes += 2)
        if (std::strcmp(attributes[0], name) == 0)
            return attributes[1];
    return nullptr;
}

// An integer attribute read as ids always were: a number at its start;
// the attributes come as name and value pairs, or none at all.
bool intAttribute(const char** attributes, const char* name, int& value)
{
    const char* text = textAttribute(attributes, name);
    return text && std::sscanf(text, "%d", &value) == 1;
}

Tag keptText(Tag element, Tag parent)
{
    const bool kept = (parent == Tag::Coordinates && (element == Tag::X || element == Tag::Y || element == Tag::Z))
        || (parent == Tag::Triangle && (element == Tag::V1 || element == Tag::V2 || element == Tag::V3))
        || (parent == Tag::Color && (element == Tag::R || element == Tag::G || element == Tag::B));
    return kept ? element : Tag::Other;
}

// What a kept text does to the walk; `owner` is the element whose colour an
// r, g or b belongs to.
void applyKeptText(ModelIO::AmfWalk& walk, ModelColor& workingColor, Tag kind, Tag owner, std::string_view text)
{
    ModelIO::AmfWalk::Object* o = walk.objects.empty() ? nullptr : &walk.objects.back();
    if (kind == Tag::X || kind == Tag::Y || kind == Tag::Z) {
        if (!o || o->points.empty())
            return;
        double v = 0.0;
        if (!modeltext::wordToDouble(text, v))
            v = 0.0;
        o->points.back()[kind == Tag::X ? 0 : (kind == Tag::Y ? 1 : 2)] = v;
    } else if (kind == Tag::V1 || kind == Tag::V2 || kind == Tag::V3) {
        if (!o || o->triangles.empty())
            return;
        // Plain digits, as nearly every corner is written, are the number
        // they read as.
        int64_t corner = 0;
        const bool digits = !text.empty() && text.size() <= 15
            && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (digits) {
            for (char c : text)
                corner = corner * 10 + (c - '0');
        } else {
            double v = 0.0;
            const bool number = modeltext::wordToDouble(text, v);
            if (number && std::fabs(v) < 9.0e15) {
                corner = int64_t(v);
            } else {
                // Told as written, not as a number it does not read as.
                const size_t sign = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
                const bool numeric = number
                    || (text.size() > sign && ((text[sign] >= '0' && text[sign] <= '9') || text[sign] == '.'));
                corner = numeric ? kBeyondAll : kNoIndex;
                if (o->badCorner.empty()) {
                    o->badCorner = std::string(text.substr(0, 64));
                    while (!o->badCorner.empty() && isXmlBlank(static_cast<unsigned char>(o->badCorner.back())))
                        o->badCorner.pop_back();
                }
            }
        }
        o->triangles.back()[kind == Tag::V1 ? 0 : (kind == Tag::V2 ? 1 : 2)] = corner;
    } else if (kind == Tag::R || kind == Tag::G || kind == Tag::B) {
        // Channels carry over from one colour to the next; "b" stores it.
        if (!workingColor.isValid())
            workingColor = ModelColor(0, 0, 0, 255);
        const int channel = colourChannel(text);
        if (kind == Tag::R)
            workingColor.setRed(channel);
        else if (kind == Tag::G)
            workingColor.setGreen(channel);
        else
            workingColor.setBlue(channel);
        if (kind == Tag::B) {
            if (owner == Tag::Material && !walk.materials.empty())
                walk.materials.back().color = workingColor;
            else if (owner == Tag::Volume && o && !o->volumes.empty())
                o->volumes.back().color = workingColor;
            else if (owner == Tag::Object && o)
                o->color = workingColor;
        }
    }
}

// What a refusal of libxml2's is, by its code and the text where it was
// raised.
enum class Refusal : uint8_t {
    Other,
    TooLong,         // a token past what libxml2 holds unparsed
    StrayLessThan,   // a "<" in text, not written as "&lt;"
    BadReference,    // a character reference to no character XML allows
    Reference,       // another "&" that begins no reference libxml2 takes
    MismatchedEnd,   // an end tag of another element than the open one
};

// A place in the parser's text.
struct Place {
    int line = 0;
    int column = 0;
};

// libxml2's first complaint: its code and words, and the place it concerns.
struct ParserError {
    int code = 0;
    Refusal kind = Refusal::Other;
    Place place;
    std::string message;
    std::string detail; // the reference, or the end tag's name, as written
    std::string open;   // the open element a mismatched end tag meets
};

// Characters, not bytes: a column counts characters.
int charactersIn(const char* from, const char* to)
{
    int n = 0;
    for (; from < to; ++from)
        n += (static_cast<unsigned char>(*from) & 0xC0) != 0x80;
    return n;
}

// The character reference text[at, end) stands for, when it is one ("&#"
// and digits, or "&#x" and hex digits, then ";"); past U+10FFFF it is taken
// as U+110000.
bool referencedCharacter(std::string_view text, uint32_t& c)
{
    if (text.size() < 4 || text.compare(0, 2, "&#") != 0 || text.back() != ';')
        return false;
    const bool hex = text[2] == 'x';
    const std::string_view digits = text.substr(hex ? 3 : 2, text.size() - (hex ? 4 : 3));
    if (digits.empty())
        return false;
    uint32_t value = 0;
    for (char d : digits) {
        int v;
        if (d >= '0' && d <= '9')
            v = d - '0';
        else if (hex && d >= 'a' && d <= 'f')
            v = d - 'a' + 10;
        else if (hex && d >= 'A' && d <= 'F')
            v = d - 'A' + 10;
        else
            return false;
        value = std::min<uint32_t>(value * (hex ? 16 : 10) + uint32_t(v), 0x110000);
    }
    c = value;
    return true;
}

// The user's words for what libxml2 refused, its own words after them.
std::string describeParserError(const ParserError& e)
{
    std::string words = e.message;
    const size_t lineEnd = words.find('\n');
    words.erase(lineEnd == std::string::npos ? words.size() : lineEnd);
    while (!words.empty() && isXmlBlank(static_cast<unsigned char>(words.back())))
        words.pop_back();
    // Its own words name the start tag's line, which its push parser does
    // not keep.
    if (e.code == XML_ERR_TAG_NAME_MISMATCH)
        words = "mismatched tag";
    const std::string libxml2 = ". libxml2: " + words;
    const QString line = QString::number(e.place.line), column = QString::number(e.place.column);
    switch (e.kind) {
    case Refusal::TooLong:
        return said(QT_TRANSLATE_NOOP("AmfReader",
                                      "a comment, CDATA section, tag or attribute value is longer than this reader "
                                      "takes (line %1, column %2)"),
                    {line, column})
            + libxml2;
    case Refusal::StrayLessThan:
        return said(QT_TRANSLATE_NOOP("AmfReader",
                                      "a \"<\" in a name or other text is not written as &lt; (line %1, column %2)"),
                    {line, column})
            + libxml2;
    case Refusal::BadReference:
        return said(QT_TRANSLATE_NOOP("AmfReader", "the character reference %1 stands for no character an XML text "
                                                   "may hold (line %2, column %3)"),
                    {q(e.detail), line, column})
            + libxml2;
    case Refusal::Reference:
        return said(QT_TRANSLATE_NOOP("AmfReader", "a \"&\" begins a reference to no known character (line %1, column %2)"),
                    {line, column})
            + libxml2;
    case Refusal::MismatchedEnd:
        return said(QT_TRANSLATE_NOOP("AmfReader",
                                      "the end tag </%1> does not close the open element <%2> (line %3, column %4)"),
                    {q(e.detail), q(e.open), line, column})
            + libxml2;
    case Refusal::Other:
        break;
    }
    switch (e.code) {
    case XML_ERR_ATTRIBUTE_NOT_STARTED:
    case XML_ERR_ATTRIBUTE_WITHOUT_VALUE:
        return said(QT_TRANSLATE_NOOP("AmfReader", "an attribute's value is not in quotes (line %1, column %2)"),
                    {line, column})
            + libxml2;
    case XML_ERR_VERSION_MISSING:
        return said(QT_TRANSLATE_NOOP("AmfReader", "the XML declaration at the start gives no version")) + libxml2;
    default:
        return said(QT_TRANSLATE_NOOP("AmfReader", "not readable XML (line %1, column %2)"), {line, column}) + libxml2;
    }
}

// libxml2's bound on the text it holds unparsed (its XML_MAX_LOOKUP_LIMIT):
// past it, it halts.
constexpr uint64_t kParserLookupLimit = 10000000;
// Of the text given to the parser, this much before the newest piece stays
// at hand to place a refusal in.
constexpr size_t kKeptText = size_t(1) << 14;

// libxml2's push parser over the text's pieces, walking its events into the
// models. The text reaches it as UTF-8, whatever it was written in. A kept
// element's text is its own character data and CDATA joined, read at its
// end. The walk ends with the root element: what follows it is not read.
// Refusals are placed in the text the parser was given, of which the latest
// stretch is kept, by where libxml2 stood (xmlByteConsumed) when it raised
// them.
class AmfParse {
public:
    enum class State { Reading, Done, Refused, Cut, TooDeep };

    AmfParse(ModelIO::AmfWalk& walk, ModelColor& workingColor)
        : m_walk(walk)
        , m_workingColor(workingColor)
    {
        // Once, whichever thread reads first.
        static const bool initialised = (xmlInitParser(), true);
        (void)initialised;
        // SAX1: names come as written, prefix and all, and no attribute
        // default of a document type is added.
        xmlSAXHandler sax {};
        sax.startElement = &AmfParse::onStart;
        sax.endElement = &AmfParse::onEnd;
        sax.characters = &AmfParse::onText;
        sax.ignorableWhitespace = &AmfParse::onText;
        sax.cdataBlock = &AmfParse::onCData;
        // The pump lets no entity's name through but the five XML declares
        // itself; one that still came here, dropped, would change a number
        // unseen.
        sax.reference = [](void* data, const xmlChar* name) {
            self(data).refuse(said(QT_TRANSLATE_NOOP("AmfReader", "the entity &%1; is declared outside the file"),
                                   {QString::fromUtf8(text(name))}));
        };
        // Its reasons are kept from the first, never printed.
        sax.warning = &AmfParse::silent;
        sax.error = &AmfParse::onError;
        sax.fatalError = &AmfParse::onError;
        m_parser = xmlCreatePushParserCtxt(&sax, this, nullptr, 0, nullptr);
        if (!m_parser)
            throw std::bad_alloc();
        // Its own bounds on a single token stand: no file a program writes
        // comes near them, and past them it refuses at once. The text is
        // UTF-8 by the time it arrives, so a declaration's encoding is
        // passed over.
        xmlCtxtUseOptions(m_parser, XML_PARSE_NONET | XML_PARSE_IGNORE_ENC);
    }
    AmfParse(const AmfParse&) = delete;
    AmfParse& operator=(const AmfParse&) = delete;
    ~AmfParse()
    {
        // Entity declarations land in a document libxml2 makes for them and
        // leaves to its caller.
        if (m_parser->myDoc)
            xmlFreeDoc(m_parser->myDoc);
        xmlFreeParserCtxt(m_parser);
    }

    State state() const { return m_state; }
    const std::string& reason() const { return m_reason; }

    // Where the next piece's text is appended; what the parser has had of the
    // text before it is kept only as far back as a refusal needs.
    std::string& text()
    {
        if (m_text.size() > kKeptText && m_given - m_textStart >= m_text.size()) {
            const size_t dropped = m_text.size() - kKeptText;
            m_text.erase(0, dropped);
            m_textStart += dropped;
        }
        return m_text;
    }

    // Gives the parser what text() gained since.
    void feed()
    {
        const size_t from = size_t(m_given - m_textStart);
        const size_t size = m_text.size() - from;
        if (m_state != State::Reading || size == 0)
            return;
        m_given += size;
        const int failed = xmlParseChunk(m_parser, m_text.data() + from, int(size), 0);
        if (m_state == State::Reading && (failed || !m_parser->wellFormed || m_error.code))
            refuseAsParser(failed);
    }

    // At the end of the text.
    void end()
    {
        if (m_state != State::Reading)
            return;
        const int failed = xmlParseChunk(m_parser, nullptr, 0, 1);
        if (m_state != State::Reading)
            return;
        if (!m_stack.empty()) {
            m_state = State::Cut;
            const Place& at = m_error.place;
            m_reason = at.line > 0
                ? said(QT_TRANSLATE_NOOP("AmfReader", "the text is cut short: it ends before its root element is "
                                                      "closed (line %1, column %2)"),
                       {QString::number(at.line), QString::number(at.column)})
                : said(QT_TRANSLATE_NOOP("AmfReader",
                                         "the text is cut short: it ends before its root element is closed"));
            return;
        }
        if (!m_sawRoot)
            refuse(said(QT_TRANSLATE_NOOP("AmfReader", "not readable XML: the text holds no root element")));
        else
            refuseAsParser(failed);
    }

private:
    // An open element: what the walk takes it for, where its start tag's
    // name ends in the text given, and its name when the tag says too little.
    struct Open {
        Tag tag;
        uint32_t nameAt; // in m_otherNames, for Tag::Other
        uint64_t tagEnd;
    };

    static AmfParse& self(void* data) { return *static_cast<AmfParse*>(data); }
    static const char* text(const xmlChar* t) { return reinterpret_cast<const char*>(t); }
    static void silent(void*, const char*, ...) {}

    static void onStart(void* data, const xmlChar* name, const xmlChar** attributes)
    {
        AmfParse& p = self(data);
        p.m_inCData = false;
        if (p.m_state == State::Reading)
            p.startElement(text(name), reinterpret_cast<const char**>(attributes));
    }

    static void onEnd(void* data, const xmlChar*)
    {
        AmfParse& p = self(data);
        p.m_inCData = false;
        if (p.m_state == State::Reading)
            p.endElement();
    }

    static void onText(void* data, const xmlChar* characters, int size)
    {
        AmfParse& p = self(data);
        p.m_inCData = false;
        p.keepText(characters, size);
    }

    static void onCData(void* data, const xmlChar* characters, int size)
    {
        AmfParse& p = self(data);
        p.m_inCData = true;
        // A section's first piece starts where its opening ends: a section
        // too long is told where it opens, not where libxml2 stopped in it.
        static constexpr std::string_view kOpening = "<![CDATA[";
        const uint64_t at = p.where();
        const char* opening = p.textAt(at - std::min<uint64_t>(at, kOpening.size()));
        if (opening && at >= kOpening.size() && std::string_view(opening, kOpening.size()) == kOpening) {
            const Place here = {xmlSAX2GetLineNumber(p.m_parser), xmlSAX2GetColumnNumber(p.m_parser)};
            p.m_cdataOpened = p.placeOf(at - kOpening.size(), at, here);
        }
        p.m_cdataEnd = at + uint64_t(size);
        p.keepText(characters, size);
    }

    static void onError(void* data, const char*, ...)
    {
        AmfParse& p = self(data);
        const xmlError* e = xmlCtxtGetLastError(p.m_parser);
        if (!e || p.m_error.code || e->level < XML_ERR_ERROR)
            return;
        p.m_error.code = e->code;
        p.m_error.message = e->message ? e->message : "";
        p.m_raisedAt = p.where();
        p.m_raisedPlace = {e->line, e->int2};
        p.m_error.place = p.placeOf(p.m_raisedAt, p.m_raisedAt, p.m_raisedPlace);
        p.classify(*e);
    }

    void keepText(const xmlChar* characters, int size)
    {
        if (m_state == State::Reading && m_textDepth == m_stack.size())
            appendText(text(characters), size_t(size));
    }

    // Where the parser stands in the text given.
    uint64_t where() const
    {
        const long at = xmlByteConsumed(m_parser);
        return at < 0 ? m_given : std::min(uint64_t(at), m_given);
    }

    // The kept text from offset on, null when it is no longer kept.
    const char* textAt(uint64_t offset) const
    {
        return offset >= m_textStart && offset <= m_textStart + m_text.size() ? m_text.data() + (offset - m_textStart)
                                                                             : nullptr;
    }

    // The place of offset, given that of a later offset: counted in the
    // kept text from the start of its line, or else back from the later
    // place; that place when the text between is gone.
    Place placeOf(uint64_t offset, uint64_t later, Place ofLater) const
    {
        const char* at = textAt(offset);
        const char* end = textAt(later);
        if (!at || !end || at > end)
            return ofLater;
        const int lines = int(std::count(at, end, '\n'));
        const char* kept = m_text.data();
        const char* lineStart = at;
        while (lineStart > kept && lineStart[-1] != '\n')
            --lineStart;
        if (lineStart > kept || m_textStart == 0)
            return {ofLater.line - lines, 1 + charactersIn(lineStart, at)};
        if (lines == 0)
            return {ofLater.line, std::max(1, ofLater.column - charactersIn(at, end))};
        return ofLater;
    }

    // The offset of the last `what` that starts before offset, within the
    // kept text and no further back than `within` bytes; 0 with found unset
    // when there is none.
    uint64_t lastBefore(uint64_t offset, std::string_view what, size_t within, bool& found) const
    {
        found = false;
        const char* end = textAt(offset);
        if (!end)
            return 0;
        const char* from = std::max(m_text.data(), end - std::min<size_t>(within, size_t(end - m_text.data())));
        const std::string_view span(from, size_t(end - from));
        const size_t at = span.rfind(what);
        if (at == std::string_view::npos)
            return 0;
        found = true;
        return offset - (span.size() - at);
    }

    // The place of a refusal that starts at offset, before where it was raised.
    void placeAt(Refusal kind, uint64_t offset)
    {
        m_error.kind = kind;
        m_error.place = placeOf(offset, m_raisedAt, m_raisedPlace);
    }

    // The name of an open element, as its tag wrote it.
    std::string_view nameOf(const Open& o) const
    {
        if (o.tag != Tag::Other)
            return kTagNames[size_t(o.tag)];
        return std::string_view(m_otherNames.data() + o.nameAt);
    }

    // By libxml2's code and the text it stood in, never its words.
    void classify(const xmlError& e)
    {
        bool found = false;
        switch (e.code) {
        case XML_ERR_NAME_TOO_LONG:
            m_error.kind = Refusal::TooLong;
            break;
        case XML_ERR_INTERNAL_ERROR:
            // It halts once it holds more unparsed than its bound: a token
            // that long. Inside a CDATA section, where it stands right
            // after the last piece it passed on, the section is.
            if (m_inCData && m_raisedAt == m_cdataEnd && m_cdataOpened.line > 0) {
                m_error.kind = Refusal::TooLong;
                m_error.place = m_cdataOpened;
            } else if (m_given - m_raisedAt > kParserLookupLimit) {
                m_error.kind = Refusal::TooLong;
            }
            break;
        case XML_ERR_NAME_REQUIRED: {
            // In a start tag: its "<" is followed by no name, or another "<"
            // comes before its end; either way that "<" stands in text.
            const uint64_t opening = lastBefore(m_raisedAt, "<", kKeptText, found);
            const char* o = found ? textAt(opening) : nullptr;
            const char* here = textAt(m_raisedAt);
            const bool atEnd = m_raisedAt == m_textStart + m_text.size();
            if (o && o[1] != '!' && o[1] != '?' && (opening + 1 == m_raisedAt || (!atEnd && *here == '<')))
                placeAt(Refusal::StrayLessThan, opening);
            break;
        }
        case XML_ERR_LT_IN_ATTRIBUTE:
            m_error.kind = Refusal::StrayLessThan;
            break;
        case XML_ERR_INVALID_CHAR:
        case XML_ERR_INVALID_CHARREF:
        case XML_ERR_INVALID_DEC_CHARREF:
        case XML_ERR_INVALID_HEX_CHARREF:
        case XML_ERR_ENTITYREF_SEMICOL_MISSING:
        case XML_ERR_ENTITYREF_NO_NAME:
        case XML_ERR_UNDECLARED_ENTITY:
        case XML_WAR_UNDECLARED_ENTITY: {
            // libxml2 stands past the reference it refused; a character
            // that is no XML character is refused where it stands.
            const uint64_t amp = lastBefore(m_raisedAt, "&", 80, found);
            const char* a = found ? textAt(amp) : nullptr;
            uint32_t c = 0;
            if (a && referencedCharacter(std::string_view(a, size_t(m_raisedAt - amp)), c) && !xmlIsCharQ(c)) {
                m_error.detail.assign(a, size_t(m_raisedAt - amp));
                placeAt(Refusal::BadReference, amp);
            } else if (e.code != XML_ERR_INVALID_CHAR) {
                if (a)
                    placeAt(Refusal::Reference, amp);
                else
                    m_error.kind = Refusal::Reference;
            }
            break;
        }
        case XML_ERR_TAG_NAME_MISMATCH: {
            if (m_stack.empty())
                break;
            // The end tag's name as written, up to its blanks or its ">".
            const uint64_t endTag = lastBefore(m_raisedAt, "</", kKeptText, found);
            std::string_view name;
            if (found) {
                name = std::string_view(textAt(endTag) + 2, size_t(m_raisedAt - endTag - 2));
                name = name.substr(0, std::min(name.find('>'), name.find_first_of(" \t\r\n")));
            }
            // An end tag of an element around the open one: the open one's
            // "<" stands in that element's text.
            const Open& open = m_stack.back();
            for (size_t i = 0; found && i + 1 < m_stack.size(); ++i)
                if (nameOf(m_stack[i]) == name) {
                    bool opened = false;
                    const uint64_t at = lastBefore(open.tagEnd, "<", kKeptText, opened);
                    if (opened)
                        placeAt(Refusal::StrayLessThan, at);
                    else
                        m_error.kind = Refusal::StrayLessThan;
                    return;
                }
            if (found) {
                m_error.detail = std::string(name);
                m_error.open = std::string(nameOf(open));
                placeAt(Refusal::MismatchedEnd, endTag);
            }
            break;
        }
        default:
            break;
        }
    }

    void refuseAsParser(int failed)
    {
        if (!m_error.code) {
            refuse(said(QT_TRANSLATE_NOOP("AmfReader", "not readable XML: libxml2 error %1"), {QString::number(failed)}));
            return;
        }
        refuse(describeParserError(m_error));
    }

    void stop(State state)
    {
        xmlStopParser(m_parser);
        m_state = state;
    }

    void refuse(const std::string& why)
    {
        if (m_state != State::Reading)
            return;
        stop(State::Refused);
        m_reason = why;
    }

    bool walking() const { return m_textureDepth == 0; }
    ModelIO::AmfWalk::Object* object() { return m_walk.objects.empty() ? nullptr : &m_walk.objects.back(); }

    void startElement(const char* name, const char** attributes)
    {
        m_sawRoot = true;
        if (m_stack.size() >= kDeepestNesting) {
            stop(State::TooDeep);
            return;
        }
        if (m_stack.empty() && std::strcmp(name, "amf") == 0)
            m_walk.millimetresPerUnit = millimetresPerUnit(textAttribute(attributes, "unit"));
        const Tag tag = tagOf(name);
        const Tag parent = m_stack.empty() ? Tag::Other : m_stack.back().tag;
        // libxml2 tells an element while it stands at its start tag's end.
        m_stack.push_back({tag, uint32_t(m_otherNames.size()), where()});
        if (tag == Tag::Other)
            m_otherNames.append(name, std::strlen(name) + 1);
        if (!walking())
            return;
        if (const Tag kind = keptText(tag, parent); kind != Tag::Other) {
            m_textKind = kind;
            m_textDepth = m_stack.size();
            m_kept.clear();
        }
        if (tag == Tag::Texture) {
            m_textureDepth = m_stack.size();
            return;
        }
        ModelIO::AmfWalk::Object* o = object();
        if (tag == Tag::Object) {
            m_walk.objects.emplace_back();
        } else if (tag == Tag::Material) {
            ModelIO::AmfWalk::Material m;
            m.hasId = intAttribute(attributes, "id", m.id);
            m_walk.materials.push_back(m);
        } else if (!o) {
            // Mesh elements before the first object belong to nothing.
        } else if (tag == Tag::Vertex && parent == Tag::Vertices) {
            o->points.push_back(FPoint3(0.0, 0.0, 0.0));
        } else if (tag == Tag::Triangle) {
            o->triangles.push_back({kUnset, kUnset, kUnset});
        } else if (tag == Tag::Volume) {
            if (!o->volumes.empty())
                o->volumes.back().faceEnd = o->triangles.size();
            ModelIO::AmfWalk::Volume v;
            if (!intAttribute(attributes, "materialid", v.materialId))
                v.materialId = -1;
            o->volumes.push_back(v);
        }
    }

    void endElement()
    {
        const size_t n = m_stack.size();
        if (m_textDepth == n) {
            // Blank text sets nothing, as no text does.
            if (!m_kept.empty())
                applyKeptText(m_walk, m_workingColor, m_textKind, n >= 3 ? m_stack[n - 3].tag : Tag::Other, m_kept);
            m_textDepth = 0;
        }
        if (m_textureDepth == n)
            m_textureDepth = 0;
        if (m_stack.back().tag == Tag::Other)
            m_otherNames.resize(m_stack.back().nameAt);
        m_stack.pop_back();
        if (m_stack.empty())
            stop(State::Done);
    }

    void appendText(const char* characters, size_t size)
    {
        size_t i = 0;
        while (m_kept.empty() && i < size && isXmlBlank(static_cast<unsigned char>(characters[i])))
            ++i;
        m_kept.append(characters + i, std::min(size - i, kLongestNumber - std::min(kLongestNumber, m_kept.size())));
    }

    ModelIO::AmfWalk& m_walk;
    ModelColor& m_workingColor;
    xmlParserCtxtPtr m_parser = nullptr;
    std::string m_text;       // the latest text given, and the next piece
    uint64_t m_textStart = 0; // m_text's first byte in the whole text
    uint64_t m_given = 0;     // how much of the whole text the parser had
    ParserError m_error;
    uint64_t m_raisedAt = 0; // where libxml2 stood when it raised the error
    Place m_raisedPlace;     // and the place it gave
    State m_state = State::Reading;
    bool m_sawRoot = false;
    std::string m_reason;
    std::vector<Open> m_stack;
    std::string m_otherNames; // of open elements the walk takes for Tag::Other, each ended by a zero
    bool m_inCData = false;   // the last text came from a CDATA section
    Place m_cdataOpened;      // where the last CDATA section opened
    uint64_t m_cdataEnd = 0;  // where the last piece of CDATA ended
    size_t m_textureDepth = 0; // the open texture element's depth, 0 outside one
    size_t m_textDepth = 0;    // the open kept element's depth, 0 when none is innermost
    Tag m_textKind = Tag::Other;
    std::string m_kept;
};

void silentGeneric(void*, const char*, ...) {}

// libxml2 reports a failed conversion through its generic handler, on
// standard error: quiet on this thread while a text is read.
class QuietGenericErrors {
public:
    QuietGenericErrors()
        : m_handler(xmlGenericError)
        , m_context(xmlGenericErrorContext)
    {
        xmlSetGenericErrorFunc(nullptr, silentGeneric);
    }
    ~QuietGenericErrors() { xmlSetGenericErrorFunc(m_context, m_handler); }
    QuietGenericErrors(const QuietGenericErrors&) = delete;
    QuietGenericErrors& operator=(const QuietGenericErrors&) = delete;

private:
    xmlGenericErrorFunc m_handler;
    void* m_context;
};

// The bytes of a text that names an encoding other than UTF-8, turned into
// UTF-8 by libxml2's own converter for it as they go to the parser, which
// then reads them as UTF-8: one conversion, which is also the check. A name
// it has no converter for, a declaration that does not read as itself (it
// was written in ASCII, so the encoding is not what the bytes are: UTF-16 or
// EBCDIC named over 8-bit bytes), or bytes the converter refuses, each shows
// the encoding named is not the text's.
class DeclaredEncoding {
public:
    explicit DeclaredEncoding(const std::string& name)
        : m_handler(xmlFindCharEncodingHandler(name.c_str()))
        , m_in(xmlBufferCreate())
        , m_out(xmlBufferCreate())
        , m_asciiAsIs(keepsAscii(name))
    {
        if (!m_in || !m_out) {
            release();
            throw std::bad_alloc();
        }
    }
    ~DeclaredEncoding() { release(); }
    DeclaredEncoding(const DeclaredEncoding&) = delete;
    DeclaredEncoding& operator=(const DeclaredEncoding&) = delete;

    // Appends the UTF-8 of the next bytes to out; false once the text so far
    // is not of the encoding. Its first bytes are its declaration, whole.
    bool take(const char* bytes, size_t size, bool last, std::string& out)
    {
        if (!m_handler)
            return false;
        if (m_first && size > 0) {
            m_first = false;
            const size_t end = std::string_view(bytes, size).find("?>");
            if (end != std::string_view::npos) {
                const size_t declaration = end + 2;
                const size_t before = out.size();
                if (!convert(bytes, declaration, false, out) || xmlBufferLength(m_in) != 0
                    || out.size() - before != declaration || out.compare(before, declaration, bytes, declaration) != 0)
                    return false;
                bytes += declaration;
                size -= declaration;
            }
        }
        return convert(bytes, size, last, out);
    }

private:
    void release()
    {
        xmlBufferFree(m_in);
        xmlBufferFree(m_out);
        if (m_handler)
            xmlCharEncCloseFunc(m_handler);
    }

    // The single-byte encodings that leave ASCII as it is and carry no
    // state: windows-125x and ISO-8859-x.
    static bool keepsAscii(const std::string& name)
    {
        std::string lower(name);
        for (char& c : lower)
            c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
        for (const std::string_view family : {"windows-125", "cp125", "iso-8859-", "iso8859-", "iso_8859-"}) {
            if (lower.size() <= family.size() || lower.compare(0, family.size(), family) != 0)
                continue;
            return std::all_of(lower.begin() + std::ptrdiff_t(family.size()), lower.end(),
                               [](char c) { return c >= '0' && c <= '9'; });
        }
        return false;
    }

    // In an encoding that keeps ASCII, ASCII goes on as it is and only the
    // other bytes go through the converter, which still refuses any it has
    // no character for.
    bool convert(const char* bytes, size_t size, bool last, std::string& out)
    {
        if (!m_asciiAsIs)
            return convertAll(bytes, size, last, out);
        while (size > 0) {
            const size_t ascii = amftext::asciiPrefix(reinterpret_cast<const unsigned char*>(bytes), size);
            out.append(bytes, ascii);
            size_t other = ascii;
            while (other < size && static_cast<unsigned char>(bytes[other]) >= 0x80)
                ++other;
            if (other > ascii && !convertAll(bytes + ascii, other - ascii, false, out))
                return false;
            bytes += other;
            size -= other;
        }
        return !last || xmlBufferLength(m_in) == 0;
    }

    bool convertAll(const char* bytes, size_t size, bool last, std::string& out)
    {
        while (size > 0) {
            // In steps, so the buffers stay small whatever the piece.
            const size_t step = std::min(size, size_t(1) << 14);
            if (xmlBufferAdd(m_in, reinterpret_cast<const xmlChar*>(bytes), int(step)) != 0)
                throw std::bad_alloc();
            bytes += step;
            size -= step;
            if (!drain(out))
                return false;
        }
        // What is left is a character the piece's end cut, or at the end
        // one the text never finishes.
        return !last || xmlBufferLength(m_in) == 0;
    }

    // Converts all it can of what is held; false on bytes it refuses.
    bool drain(std::string& out)
    {
        bool ok = true;
        while (xmlBufferLength(m_in) > 0) {
            const int held = xmlBufferLength(m_in);
            const int converted = xmlCharEncInFunc(m_handler, m_out, m_in);
            if (converted == -2 || converted == -1) {
                ok = false;
                break;
            }
            if (xmlBufferLength(m_in) == held)
                break;
        }
        out.append(reinterpret_cast<const char*>(xmlBufferContent(m_out)), size_t(xmlBufferLength(m_out)));
        xmlBufferEmpty(m_out);
        return ok;
    }

    xmlCharEncodingHandlerPtr m_handler;
    xmlBufferPtr m_in;
    xmlBufferPtr m_out;
    const bool m_asciiAsIs;
    bool m_first = true;
};
// The AMF text on its way to the parser, made on a thread of its own a few
// pieces ahead of the parse: the file read (or inflated), put through the
// pump, and a declared encoding turned into UTF-8. The parse takes the
// pieces in order; the thread stops when it is told to or the text ends.
class PumpedText {
public:
    enum class Outcome { Piece, Failed, AgainAsLatin1 };
    struct Piece {
        Outcome outcome = Outcome::Piece;
        std::string text; // UTF-8
        int64_t position = 0; // how far into the file it reaches, for progress
        bool last = false;
        std::string why; // for a failure
    };

    // cancel, when set, stops the reading ahead before its next read.
    PumpedText(const char* path, bool asLatin1, const std::atomic<bool>* cancel)
        : m_path(path)
        , m_asLatin1(asLatin1)
        , m_cancel(cancel)
    {
        // No room for the thread's stack is no room to read.
        try {
            m_thread = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            throw std::bad_alloc();
        }
    }
    ~PumpedText()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    PumpedText(const PumpedText&) = delete;
    PumpedText& operator=(const PumpedText&) = delete;

    // The next piece into piece, whose text buffer goes back to be filled
    // again; false when none came within the wait, so the caller can look
    // for a stop.
    bool next(Piece& piece, std::chrono::milliseconds wait)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_changed.wait_for(lock, wait, [this] { return !m_ready.empty() || m_error; }))
            return false;
        if (m_ready.empty())
            std::rethrow_exception(m_error);
        if (piece.text.capacity() > 0) {
            piece.text.clear();
            m_spare.push_back(std::move(piece.text));
        }
        piece = std::move(m_ready.front());
        m_ready.pop_front();
        lock.unlock();
        m_changed.notify_all();
        return true;
    }

private:
    static constexpr size_t kAhead = 4;

    // Hands a piece over; false once the parse wants no more.
    bool put(Piece&& piece)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_stop || m_ready.size() < kAhead; });
        if (m_stop)
            return false;
        m_ready.push_back(std::move(piece));
        lock.unlock();
        m_changed.notify_all();
        return true;
    }

    std::string spare()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_spare.empty())
            return std::string();
        std::string s = std::move(m_spare.back());
        m_spare.pop_back();
        return s;
    }

    // The text ends with a failure; the parse takes it after what came before.
    void fail(Outcome outcome, std::string why)
    {
        Piece piece;
        piece.outcome = outcome;
        piece.why = std::move(why);
        piece.last = true;
        put(std::move(piece));
    }

    void run()
    {
        try {
            produce();
        } catch (...) {
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_error = std::current_exception();
            }
            m_changed.notify_all();
        }
    }

    void produce()
    {
        const QuietGenericErrors quiet; // on this thread, where the converter runs
        std::string why;
        AmfSource source;
        if (!source.open(m_path, why)) {
            fail(Outcome::Failed, why);
            return;
        }
        amftext::Pump pump(m_asLatin1);
        std::vector<char> raw(kPieceSize);
        std::string pumped;
        std::unique_ptr<DeclaredEncoding> declared;
        bool first = true;
        bool begun = false;
        bool toldLatin1 = false;
        for (;;) {
            // A cancelled load reads no more of its file, whatever the
            // parse, held at a step, has yet to take.
            if (m_cancel && m_cancel->load())
                return;
            const int64_t got = source.read(raw.data(), kPieceSize, why);
            if (got < 0) {
                fail(Outcome::Failed, why);
                return;
            }
            const char* bytes = raw.data();
            size_t size = size_t(got);
            if (first) {
                first = false;
                // Such a file was never read; it is told as what it is, not
                // as broken XML.
                if (const char* wide = wideEncoding(reinterpret_cast<const unsigned char*>(bytes), size)) {
                    fail(Outcome::Failed,
                         said(QT_TRANSLATE_NOOP("AmfReader", "the text is %1, which is not read: AMF files are read as "
                                                             "UTF-8 or a single-byte encoding"),
                              {QString::fromLatin1(wide)}));
                    return;
                }
                // A mark says UTF-8, the default; read as Latin-1 it would be text.
                if (size >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0) {
                    bytes += 3;
                    size -= 3;
                }
            }
            if (!begun) {
                // Blanks before the declaration were always taken.
                while (size > 0 && isXmlBlank(static_cast<unsigned char>(*bytes))) {
                    ++bytes;
                    --size;
                }
                begun = size > 0;
            }
            Piece piece;
            piece.text = spare();
            piece.last = got == 0;
            // UTF-8 goes straight into the piece; a declared encoding's
            // bytes are turned into it.
            if (pump.bytes() == amftext::Pump::Bytes::Utf8 || pump.bytes() == amftext::Pump::Bytes::Latin1) {
                pump.push(bytes, size, piece.last, piece.text);
            } else {
                pumped.clear();
                pump.push(bytes, size, piece.last, pumped);
                if (!declared && pump.bytes() == amftext::Pump::Bytes::Declared)
                    declared = std::make_unique<DeclaredEncoding>(pump.declaredEncoding());
                if (!declared) {
                    piece.text += pumped;
                } else if (!declared->take(pumped.data(), pumped.size(), piece.last, piece.text)) {
                    // Other programs wrote names in windows-1252 under
                    // declarations of an encoding no reader knows, or of one
                    // the bytes then break.
                    std::fprintf(stderr, "%s: read again as Latin-1; as it stands: the text is not %s\n", m_path,
                                 pump.declaredEncoding().c_str());
                    fail(Outcome::AgainAsLatin1, std::string());
                    return;
                }
            }
            if (pump.latin1FromLine() != 0 && !toldLatin1) {
                toldLatin1 = true;
                std::fprintf(stderr, "%s: not UTF-8 from line %lld on, read as Latin-1 from there\n", m_path,
                             static_cast<long long>(pump.latin1FromLine()));
            }
            piece.position = source.position();
            if (piece.last && !source.close(why)) {
                fail(Outcome::Failed, why);
                return;
            }
            if (!put(std::move(piece)) || got == 0)
                return;
        }
    }

    const char* m_path;
    const bool m_asLatin1;
    const std::atomic<bool>* m_cancel;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Piece> m_ready;
    std::vector<std::string> m_spare;
    std::exception_ptr m_error;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace

bool ModelIO::loadModelAMF(const char* path, std::vector<zoltVolume>& models)
{
    // A failed read leaves the colour as it found it.
    const ModelColor colourBefore = workingColor;
    AmfWalk walk;
    AmfRead read = readAMF(path, false, walk);
    if (read == AmfRead::AgainAsLatin1) {
        // Other programs wrote names in windows-1252 under declarations of an
        // encoding no reader knows, or of one the bytes then break.
        walk = AmfWalk();
        workingColor = colourBefore;
        progressShown = 0; // read again from the start
        read = readAMF(path, true, walk);
    }
    if (read != AmfRead::Read) {
        workingColor = colourBefore;
        return false;
    }
    return buildAMF(walk, models);
}

ModelIO::AmfRead ModelIO::readAMF(const char* path, bool asLatin1, AmfWalk& walk)
{
    const QuietGenericErrors quiet;
    AmfParse parse(walk, workingColor);
    PumpedText text(path, asLatin1, cancelRequested.flag());
    PumpedText::Piece piece;
    while (parse.state() == AmfParse::State::Reading) {
        if (stopAsked())
            return AmfRead::Failed;
        // The wait is short so a stop is seen; the text keeps coming.
        if (!text.next(piece, std::chrono::milliseconds(100)))
            continue;
        if (piece.outcome == PumpedText::Outcome::AgainAsLatin1)
            return AmfRead::AgainAsLatin1;
        if (piece.outcome == PumpedText::Outcome::Failed) {
            setFailure(piece.why, true);
            return AmfRead::Failed;
        }
        parse.text() += piece.text;
        parse.feed();
        updateReadProgress(piece.position);
        if (piece.last)
            parse.end();
    }
    switch (parse.state()) {
    case AmfParse::State::Done:
        return AmfRead::Read;
    case AmfParse::State::TooDeep:
        setFailure(said(QT_TRANSLATE_NOOP("AmfReader", "the XML nests deeper than %1 elements"),
                        {QString::number(kDeepestNesting)}),
                   true);
        return AmfRead::Failed;
    case AmfParse::State::Refused:
    case AmfParse::State::Cut:
    case AmfParse::State::Reading:
        break;
    }
    setFailure(parse.reason(), true);
    return AmfRead::Failed;
}

bool ModelIO::buildAMF(AmfWalk& walk, std::vector<zoltVolume>& models)
{
    materialColors.clear();
    objectColors.clear();
    if (walk.objects.empty()) {
        setFailure(said(QT_TRANSLATE_NOOP("AmfReader", "no object found")), true);
        return false;
    }
    // The first material of an id gives its colour.
    std::unordered_map<int, const AmfWalk::Material*> materialById;
    materialById.reserve(walk.materials.size());
    for (const AmfWalk::Material& m : walk.materials) {
        materialColors.append(m.color);
        if (m.hasId)
            materialById.emplace(m.id, &m);
    }

    // Check every object before any model is made.
    for (size_t o = 0; o < walk.objects.size(); ++o) {
        AmfWalk::Object& object = walk.objects[o];
        objectColors.append(object.color.isValid() ? object.color : ModelColor(255, 255, 255, 0));
        if (object.triangles.empty()) {
            setFailure(said(QT_TRANSLATE_NOOP("AmfReader", "object %1 has no triangle"), {QString::number(o + 1)}),
                       true);
            return false;
        }
        const int64_t points = int64_t(object.points.size());
        for (size_t t = 0; t < object.triangles.size(); ++t)
            for (int64_t corner : object.triangles[t])
                if (corner < 0 || corner >= points) {
                    if (corner == kUnset)
                        setFailure(said(QT_TRANSLATE_NOOP("AmfReader", "object %1, triangle %2: a corner is missing"),
                                        {QString::number(o + 1), QString::number(t + 1)}),
                                   true);
                    else if (corner == kNoIndex)
                        setFailure(said(QT_TRANSLATE_NOOP("AmfReader",
                                                          "object %1, triangle %2: corner \"%3\" is not a vertex "
                                                          "number"),
                                        {QString::number(o + 1), QString::number(t + 1), q(object.badCorner)}),
                                   true);
                    else
                        setFailure(said(QT_TRANSLATE_NOOP("AmfReader",
                                                          "object %1, triangle %2: corner %3 is not one of its %4 "
                                                          "vertices"),
                                        {QString::number(o + 1), QString::number(t + 1),
                                         corner == kBeyondAll ? q(object.badCorner) : QString::number(corner),
                                         QString::number(points)}),
                                   true);
                    return false;
                }
    }

    models.reserve(models.size() + walk.objects.size());
    for (size_t o = 0; o < walk.objects.size(); ++o) {
        AmfWalk::Object& object = walk.objects[o];
        models.emplace_back();
        zoltVolume& model = models.back();
        currentVolume = &model;

        // Only vertices that a triangle uses join the model, so a stray
        // vertex can never widen its bounds; they are numbered in the order
        // the triangles first use them, and their face lists are sized by
        // finishIndexed.
        std::vector<int32_t> renumber(object.points.size(), -1);
        size_t used = 0;
        object.triangles.forEach([&](const std::array<int64_t, 3>& t) {
            for (int64_t corner : t)
                if (renumber[size_t(corner)] == -1)
                    renumber[size_t(corner)] = int32_t(used++);
        });
        reserveHuge(model.vertices, used, true);
        reserveHuge(model.faces, object.triangles.size(), true);
        for (size_t t = 0; t < object.triangles.size(); ++t)
            for (int64_t corner : object.triangles[t])
                if (size_t(renumber[size_t(corner)]) == model.vertices.size()) {
                    const FPoint3 p = object.points[size_t(corner)] * walk.millimetresPerUnit;
                    // Its name is made only for a refusal.
                    if (!micrometresFit(p)
                        && !acceptPoint(p, ("object " + std::to_string(o + 1) + ", vertex " + std::to_string(corner)).c_str()))
                        return false;
                    model.vertices.emplace_back(p, micrometrePoint(p));
                }
        model.faces.resize(object.triangles.size());
        for (size_t t = 0; t < object.triangles.size(); ++t)
            for (int k = 0; k < 3; ++k)
                model.faces[t].vertexIndex[k] = renumber[size_t(object.triangles[t][size_t(k)])];
        object.triangles.release();
        object.points.release();

        if (object.volumes.empty())
            object.volumes.emplace_back(); // triangles outside any volume still need a region
        object.volumes.back().faceEnd = model.faces.size();
        for (const AmfWalk::Volume& v : object.volumes) {
            VolumeMaterial m;
            m.materialId = v.materialId;
            m.faceEnd = int32_t(v.faceEnd);
            if (v.color.isValid()) {
                m.color = v.color;
            } else if (object.color.isValid()) {
                m.color = object.color;
            } else if (const auto found = materialById.find(v.materialId); found != materialById.end()) {
                const ModelColor& c = found->second->color;
                m.color = ModelColor(c.red(), c.green(), c.blue(), 255);
            } else {
                m.color = ModelColor(255, 255, 255, 255);
            }
            model.materials.push_back(m);
        }
        if (!finishIndexed())
            return false;
    }
    return true;
}
