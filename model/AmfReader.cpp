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
#include <cmath>
#include <cstdio>
#include <cstring>
#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <limits>
#include <memory>
#include <minizip/unzip.h>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// Deeper than any AMF file needs; refused where it is met.
constexpr size_t kDeepestNesting = 256;
// An archive entry inflating further than this is a bomb, not a model: the XML
// of a mesh packs to a fifth or a tenth of its size.
constexpr int64_t kLargestInflation = 100;
constexpr int64_t kLargestEntry = int64_t(4) << 30;
constexpr size_t kPieceSize = size_t(1) << 16;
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

} // namespace

struct ModelIO::AmfWalk {
    struct Volume {
        int materialId = -1;
        ModelColor color; // invalid until the file gives one
        size_t faceEnd = 0;
    };
    struct Object {
        std::vector<FPoint3> points;
        std::vector<std::array<int64_t, 3>> triangles;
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
                why = "the file cannot be read";
            return bool(m_file);
        }
        m_zip = unzOpen(path);
        if (!m_zip) {
            why = "not a readable zip archive";
            return false;
        }
        unz_global_info global {};
        if (unzGetGlobalInfo(m_zip, &global) != UNZ_OK || global.number_entry == 0 || unzGoToFirstFile(m_zip) != UNZ_OK) {
            why = "the zip archive holds no file";
            return false;
        }
        unz_file_info info {};
        char name[512];
        if (unzGetCurrentFileInfo(m_zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) {
            why = "the first file of the zip archive cannot be opened";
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
            why = "the first file of the zip archive cannot be opened";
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
                why = "the file cannot be read";
                return -1;
            }
            m_total += int64_t(got);
            return int64_t(got);
        }
        const int got = unzReadCurrentFile(m_zip, buffer, unsigned(size));
        if (got < 0) {
            std::printf("error %d\n", got);
            why = "the zip archive is damaged";
            return -1;
        }
        m_total += got;
        if (m_total > m_limit) {
            why = m_total > kLargestEntry ? "the zipped file is larger than 4 GiB"
                                          : "the zipped file inflates past 100 times its packed size";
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
            std::printf("error %d\n", closed);
            why = "the zip archive is damaged";
            return false;
        }
        if (m_total == 0) {
            why = "nothing was extracted from the zip archive";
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

Tag tagOf(const char* name)
{
    if (name[0] && !name[1]) {
        static const char kLetters[] = "xyzrgb";
        static const Tag kLetterTags[] = {Tag::X, Tag::Y, Tag::Z, Tag::R, Tag::G, Tag::B};
        const char* at = std::strchr(kLetters, name[0]);
        return at ? kLetterTags[at - kLetters] : Tag::Other;
    }
    auto is = [name](const char* text) { return std::strcmp(name + 1, text + 1) == 0; };
    switch (name[0]) {
    case 'v':
        if (name[1] >= '1' && name[1] <= '3' && !name[2])
            return name[1] == '1' ? Tag::V1 : (name[1] == '2' ? Tag::V2 : Tag::V3);
        return is("vertex") ? Tag::Vertex : (is("vertices") ? Tag::Vertices : (is("volume") ? Tag::Volume : Tag::Other));
    case 'c':
        return is("coordinates") ? Tag::Coordinates : (is("color") ? Tag::Color : Tag::Other);
    case 't':
        return is("triangle") ? Tag::Triangle : (is("texture") ? Tag::Texture : Tag::Other);
    case 'o':
        return is("object") ? Tag::Object : Tag::Other;
    case 'm':
        return is("material") ? Tag::Material : Tag::Other;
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

// A declared encoding that is unknown, or that the bytes break (libxml2 then
// halts with no reason of its own, its answer the code).
bool isEncodingFailure(int code)
{
    return code == XML_ERR_UNKNOWN_ENCODING || code == XML_ERR_UNSUPPORTED_ENCODING || code == XML_ERR_INVALID_ENCODING
        || code == XML_I18N_CONV_FAILED || code == XML_I18N_NO_HANDLER;
}

// What a refusal of libxml2's is, by its code and the parser's state when
// it was raised.
enum class Refusal : uint8_t {
    Other,
    TooLong,        // a token past what libxml2 holds unparsed
    StrayLessThan,  // a "<" in text, not written as "&lt;"
};

// libxml2's first complaint: its code and words, and the place it concerns.
struct ParserError {
    int code = 0;
    Refusal kind = Refusal::Other;
    int line = 0;
    int column = 0;
    std::string message;
};

// A place in the parser's text.
struct Place {
    int line = 0;
    int column = 0;
};

// Where a start tag ends: its byte in the parser's whole text, and its place.
struct TagEnd {
    uint64_t offset = 0;
    Place place;
};

// Characters, not bytes: libxml2 counts a column per character.
int charactersIn(const xmlChar* from, const xmlChar* to)
{
    int n = 0;
    for (; from < to; ++from)
        n += (*from & 0xC0) != 0x80;
    return n;
}

// The place of `at`, given the place of `cur` after it in the same buffer,
// which starts at `base`.
Place placeBefore(const xmlChar* base, const xmlChar* at, const xmlChar* cur, Place ofCur)
{
    const int lines = int(std::count(at, cur, '\n'));
    if (lines == 0)
        return {ofCur.line, std::max(1, ofCur.column - charactersIn(at, cur))};
    const xmlChar* lineStart = at;
    while (lineStart > base && lineStart[-1] != '\n')
        --lineStart;
    return {ofCur.line - lines, 1 + charactersIn(lineStart, at)};
}

// The last "<" in [from, to), null when there is none.
const xmlChar* lastLessThan(const xmlChar* from, const xmlChar* to)
{
    while (to > from)
        if (*--to == '<')
            return to;
    return nullptr;
}

// The user's words for what libxml2 refused, its own words after them.
std::string describeParserError(const ParserError& e)
{
    std::string words = e.message;
    const size_t lineEnd = words.find('\n');
    words.erase(lineEnd == std::string::npos ? words.size() : lineEnd);
    while (!words.empty() && isXmlBlank(static_cast<unsigned char>(words.back())))
        words.pop_back();
    // Its own words name the start tag's line, which it does not keep here.
    if (e.code == XML_ERR_TAG_NAME_MISMATCH)
        words = "mismatched tag";
    const QString line = QString::number(e.line), column = QString::number(e.column);
    switch (e.kind) {
    case Refusal::TooLong:
        return said(QT_TRANSLATE_NOOP("AmfReader",
                                      "a comment, CDATA section, tag or attribute value is longer than this reader "
                                      "takes (line %1, column %2)"),
                    {line, column})
            + ". libxml2: " + words;
    case Refusal::StrayLessThan:
        return said(QT_TRANSLATE_NOOP("AmfReader",
                                      "a \"<\" in a name or other text is not written as &lt; (line %1, column %2)"),
                    {line, column})
            + ". libxml2: " + words;
    case Refusal::Other:
        break;
    }
    switch (e.code) {
    case XML_ERR_ENTITYREF_SEMICOL_MISSING:
    case XML_ERR_ENTITYREF_NO_NAME:
    case XML_ERR_UNDECLARED_ENTITY:
    case XML_WAR_UNDECLARED_ENTITY:
    case XML_ERR_INVALID_CHARREF:
    case XML_ERR_INVALID_DEC_CHARREF:
    case XML_ERR_INVALID_HEX_CHARREF:
        return said(QT_TRANSLATE_NOOP("AmfReader", "a \"&\" begins a reference to no known character (line %1, column %2)"),
                    {line, column})
            + ". libxml2: " + words;
    case XML_ERR_ATTRIBUTE_NOT_STARTED:
    case XML_ERR_ATTRIBUTE_WITHOUT_VALUE:
        return said(QT_TRANSLATE_NOOP("AmfReader", "an attribute's value is not in quotes (line %1, column %2)"),
                    {line, column})
            + ". libxml2: " + words;
    case XML_ERR_VERSION_MISSING:
        return said(QT_TRANSLATE_NOOP("AmfReader", "the XML declaration at the start gives no version")) + ". libxml2: "
            + words;
    default:
        return said(QT_TRANSLATE_NOOP("AmfReader", "not readable XML: %1 (line %2, column %3)"),
                    {q(words), line, column});
    }
}

// libxml2's push parser over the text's pieces, walking its events into the
// models. A kept element's text is its own character data and CDATA joined,
// read at its end. The walk ends with the root element: what follows it is
// not read. The parser is made once the text's encoding is known.
class AmfParse {
public:
    enum class State { Reading, Done, Refused, Cut, TooDeep };

    AmfParse(ModelIO::AmfWalk& walk, ModelColor& workingColor)
        : m_walk(walk)
        , m_workingColor(workingColor)
    {
    }

    // utf8 reads the text as UTF-8 whatever it declares: the pump made it so.
    void begin(bool utf8)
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
                                   {QString::fromUtf8(text(name))}),
                              0);
        };
        // Its reasons are kept from the first, never printed.
        sax.warning = &AmfParse::silent;
        sax.error = &AmfParse::onError;
        sax.fatalError = &AmfParse::onError;
        m_parser = xmlCreatePushParserCtxt(&sax, this, nullptr, 0, nullptr);
        if (!m_parser)
            throw std::bad_alloc();
        // Its own bounds on a single token stand: no file a program writes
        // comes near them, and past them it refuses at once.
        xmlCtxtUseOptions(m_parser, XML_PARSE_NONET | (utf8 ? XML_PARSE_IGNORE_ENC : 0));
        m_declaredEncoding = !utf8;
    }
    bool begun() const { return m_parser != nullptr; }
    AmfParse(const AmfParse&) = delete;
    AmfParse& operator=(const AmfParse&) = delete;
    ~AmfParse()
    {
        if (!m_parser)
            return;
        // Entity declarations land in a document libxml2 makes for them and
        // leaves to its caller.
        if (m_parser->myDoc)
            xmlFreeDoc(m_parser->myDoc);
        xmlFreeParserCtxt(m_parser);
    }

    State state() const { return m_state; }
    const std::string& reason() const { return m_reason; }
    // libxml2's code for the refusal, 0 when it is the walk's own.
    int code() const { return m_code; }

    void feed(const char* bytes, size_t size)
    {
        if (m_state != State::Reading || size == 0)
            return;
        const int failed = xmlParseChunk(m_parser, bytes, int(size), 0);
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
        const int code = m_error.code ? m_error.code : failed;
        if (!m_stack.empty() && !isEncodingFailure(code)) {
            m_state = State::Cut;
            m_reason = m_error.line > 0
                ? said(QT_TRANSLATE_NOOP("AmfReader", "the text is cut short: it ends before its root element is "
                                                      "closed (line %1, column %2)"),
                       {QString::number(m_error.line), QString::number(m_error.column)})
                : said(QT_TRANSLATE_NOOP("AmfReader",
                                         "the text is cut short: it ends before its root element is closed"));
            return;
        }
        if (!m_sawRoot && !isEncodingFailure(code))
            refuse(said(QT_TRANSLATE_NOOP("AmfReader", "not readable XML: the text holds no root element")), failed);
        else
            refuseAsParser(failed);
    }

private:
    static AmfParse& self(void* data) { return *static_cast<AmfParse*>(data); }
    static const char* text(const xmlChar* t) { return reinterpret_cast<const char*>(t); }
    static void silent(void*, const char*, ...) {}

    static void onStart(void* data, const xmlChar* name, const xmlChar** attributes)
    {
        AmfParse& p = self(data);
        if (p.m_state == State::Reading)
            p.startElement(text(name), reinterpret_cast<const char**>(attributes));
    }

    static void onEnd(void* data, const xmlChar*)
    {
        AmfParse& p = self(data);
        if (p.m_state == State::Reading)
            p.endElement();
    }

    static void onText(void* data, const xmlChar* characters, int size)
    {
        AmfParse& p = self(data);
        if (p.m_state == State::Reading && p.m_textDepth == p.m_stack.size())
            p.appendText(text(characters), size_t(size));
    }

    static void onCData(void* data, const xmlChar* characters, int size)
    {
        AmfParse& p = self(data);
        // A section's first piece starts where its opening ends: a section
        // too long is told where it opens, not where libxml2 stopped in it.
        static constexpr char kOpening[] = "<![CDATA[";
        constexpr int kLength = int(sizeof kOpening - 1);
        const xmlParserInputPtr in = p.m_parser->input;
        if (in && characters == in->cur && in->cur - in->base >= kLength
            && std::memcmp(in->cur - kLength, kOpening, size_t(kLength)) == 0)
            p.m_cdataOpened = {in->line, in->col - kLength};
        onText(data, characters, size);
    }

    static void onError(void* data, const char*, ...)
    {
        AmfParse& p = self(data);
        const xmlError* e = p.m_parser ? xmlCtxtGetLastError(p.m_parser) : nullptr;
        if (!e || p.m_error.code || e->level < XML_ERR_ERROR)
            return;
        p.m_error.code = e->code;
        p.m_error.line = e->line;
        p.m_error.column = e->int2;
        p.m_error.message = e->message ? e->message : "";
        p.classify(*e);
    }

    // By libxml2's code and where its parser stands, never its words.
    void classify(const xmlError& e)
    {
        const xmlParserInputPtr in = m_parser->input;
        switch (e.code) {
        case XML_ERR_NAME_TOO_LONG:
            m_error.kind = Refusal::TooLong;
            break;
        case XML_ERR_INTERNAL_ERROR:
            // It halts once it holds more unparsed than its bound: a token
            // that long. Inside a CDATA section it has passed on some of it.
            if (in && (in->end - in->cur > XML_MAX_LOOKUP_LIMIT || in->cur - in->base > XML_MAX_LOOKUP_LIMIT)) {
                m_error.kind = Refusal::TooLong;
                if (m_parser->instate == XML_PARSER_CDATA_SECTION && m_cdataOpened.line > 0) {
                    m_error.line = m_cdataOpened.line;
                    m_error.column = m_cdataOpened.column;
                }
            }
            break;
        case XML_ERR_NAME_REQUIRED: {
            // In a start tag: its "<" is followed by no name, or another "<"
            // comes before its end; either way that "<" stands in text.
            if (!in || in->cur <= in->base)
                break;
            const xmlChar* opening = lastLessThan(in->base, in->cur);
            if (opening && opening[1] != '!' && opening[1] != '?' && (opening + 1 == in->cur || *in->cur == '<')) {
                const Place at = placeBefore(in->base, opening, in->cur, {e.line, e.int2});
                m_error.kind = Refusal::StrayLessThan;
                m_error.line = at.line;
                m_error.column = at.column;
            }
            break;
        }
        case XML_ERR_LT_IN_ATTRIBUTE:
            m_error.kind = Refusal::StrayLessThan;
            break;
        case XML_ERR_TAG_NAME_MISMATCH:
            // An end tag of an element around the open one: the open one's
            // "<" stands in that element's text.
            if (e.str2 && !m_starts.empty() && m_starts.size() == m_stack.size())
                for (int i = 0; i + 1 < m_parser->nameNr; ++i)
                    if (std::strcmp(text(m_parser->nameTab[i]), e.str2) == 0) {
                        const Place at = openedAt(m_starts.back());
                        m_error.kind = Refusal::StrayLessThan;
                        m_error.line = at.line;
                        m_error.column = at.column;
                        break;
                    }
            break;
        default:
            break;
        }
    }

    void refuseAsParser(int failed)
    {
        if (!m_error.code) {
            // A conversion that failed tells no reason of its own: libxml2
            // only halts, its reason on the generic channel.
            if (m_declaredEncoding)
                failed = XML_ERR_INVALID_ENCODING;
            refuse(isEncodingFailure(failed)
                       ? said(QT_TRANSLATE_NOOP("AmfReader", "the text does not decode as its declared encoding"))
                       : said(QT_TRANSLATE_NOOP("AmfReader", "not readable XML: libxml2 error %1"),
                              {QString::number(failed)}),
                   failed);
            return;
        }
        refuse(describeParserError(m_error), m_error.code);
    }

    void stop(State state)
    {
        if (m_parser)
            xmlStopParser(m_parser);
        m_state = state;
    }

    void refuse(const std::string& why, int code)
    {
        if (m_state != State::Reading)
            return;
        stop(State::Refused);
        m_reason = why;
        m_code = code;
    }

    bool walking() const { return m_textureDepth == 0; }
    ModelIO::AmfWalk::Object* object() { return m_walk.objects.empty() ? nullptr : &m_walk.objects.back(); }

    // Where the start tag just read ends: libxml2 tells its element while
    // it stands there.
    TagEnd tagEnd() const
    {
        const xmlParserInputPtr in = m_parser->input;
        if (!in)
            return {};
        return {uint64_t(in->consumed) + uint64_t(in->cur - in->base), {in->line, in->col}};
    }

    // Where the open element's start tag opens, found while the parser still
    // holds the tag, as it does unless much text followed; else where it ends.
    Place openedAt(const TagEnd& end) const
    {
        const xmlParserInputPtr in = m_parser->input;
        if (!in || end.offset < in->consumed || end.offset - in->consumed > uint64_t(in->end - in->base))
            return end.place;
        const xmlChar* at = in->base + (end.offset - in->consumed);
        const xmlChar* opening = (*at == '>' || *at == '/') ? lastLessThan(in->base, at) : nullptr;
        return opening ? placeBefore(in->base, opening, at, end.place) : end.place;
    }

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
        const Tag parent = m_stack.empty() ? Tag::Other : m_stack.back();
        m_stack.push_back(tag);
        m_starts.push_back(tagEnd());
        if (!walking())
            return;
        if (const Tag kind = keptText(tag, parent); kind != Tag::Other) {
            m_textKind = kind;
            m_textDepth = m_stack.size();
            m_text.clear();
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
            o->points.emplace_back(0.0, 0.0, 0.0);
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
            if (!m_text.empty())
                applyKeptText(m_walk, m_workingColor, m_textKind, n >= 3 ? m_stack[n - 3] : Tag::Other, m_text);
            m_textDepth = 0;
        }
        if (m_textureDepth == n)
            m_textureDepth = 0;
        m_stack.pop_back();
        m_starts.pop_back();
        if (m_stack.empty())
            stop(State::Done);
    }

    void appendText(const char* characters, size_t size)
    {
        size_t i = 0;
        while (m_text.empty() && i < size && isXmlBlank(static_cast<unsigned char>(characters[i])))
            ++i;
        m_text.append(characters + i, std::min(size - i, kLongestNumber - std::min(kLongestNumber, m_text.size())));
    }

    ModelIO::AmfWalk& m_walk;
    ModelColor& m_workingColor;
    xmlParserCtxtPtr m_parser = nullptr;
    ParserError m_error;
    bool m_declaredEncoding = false;
    State m_state = State::Reading;
    bool m_sawRoot = false;
    std::string m_reason;
    int m_code = 0;
    std::vector<Tag> m_stack;
    std::vector<TagEnd> m_starts; // where each open element's start tag ends
    Place m_cdataOpened;         // where the last CDATA section opened
    size_t m_textureDepth = 0; // the open texture element's depth, 0 outside one
    size_t m_textDepth = 0;    // the open kept element's depth, 0 when none is innermost
    Tag m_textKind = Tag::Other;
    std::string m_text;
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

// The bytes of a text that names an encoding other than UTF-8, put through
// libxml2's own converter for it before the parser gets them: a name it has
// no converter for, a declaration that does not read as itself (it was
// written in ASCII, so the encoding is not what the bytes are: UTF-16 or
// EBCDIC named over 8-bit bytes), or bytes the converter refuses, each
// shows the encoding named is not the text's, whatever libxml2 would call it.
class DeclaredEncoding {
public:
    explicit DeclaredEncoding(const std::string& name)
        : m_handler(xmlFindCharEncodingHandler(name.c_str()))
        , m_in(xmlBufferCreate())
        , m_out(xmlBufferCreate())
    {
        if (!m_in || !m_out) {
            release();
            throw std::bad_alloc();
        }
    }
    ~DeclaredEncoding() { release(); }
    DeclaredEncoding(const DeclaredEncoding&) = delete;
    DeclaredEncoding& operator=(const DeclaredEncoding&) = delete;

    // False once the text so far is not of the encoding; its first bytes are
    // its declaration, whole.
    bool take(const char* bytes, size_t size, bool last)
    {
        if (!m_handler)
            return false;
        if (m_first && size > 0) {
            m_first = false;
            const size_t end = std::string_view(bytes, size).find("?>");
            if (end != std::string_view::npos) {
                const size_t declaration = end + 2;
                if (!convert(bytes, declaration, false) || xmlBufferLength(m_in) != 0
                    || size_t(xmlBufferLength(m_out)) != declaration
                    || std::memcmp(xmlBufferContent(m_out), bytes, declaration) != 0)
                    return false;
                bytes += declaration;
                size -= declaration;
            }
        }
        return convert(bytes, size, last);
    }

private:
    void release()
    {
        xmlBufferFree(m_in);
        xmlBufferFree(m_out);
        if (m_handler)
            xmlCharEncCloseFunc(m_handler);
    }

    bool convert(const char* bytes, size_t size, bool last)
    {
        xmlBufferEmpty(m_out);
        while (size > 0) {
            // In steps, so the buffer stays small whatever the piece.
            const size_t step = std::min(size, size_t(1) << 14);
            if (xmlBufferAdd(m_in, reinterpret_cast<const xmlChar*>(bytes), int(step)) != 0)
                throw std::bad_alloc();
            bytes += step;
            size -= step;
            if (!drain())
                return false;
            if (size > 0)
                xmlBufferEmpty(m_out);
        }
        // What is left is a character the piece's end cut, or at the end
        // one the text never finishes.
        return !last || xmlBufferLength(m_in) == 0;
    }

    // Converts all it can of what is held; false on bytes it refuses.
    bool drain()
    {
        while (xmlBufferLength(m_in) > 0) {
            const int held = xmlBufferLength(m_in);
            const int converted = xmlCharEncInFunc(m_handler, m_out, m_in);
            if (converted == -2 || converted == -1)
                return false;
            if (xmlBufferLength(m_in) == held)
                return true;
        }
        return true;
    }

    xmlCharEncodingHandlerPtr m_handler;
    xmlBufferPtr m_in;
    xmlBufferPtr m_out;
    bool m_first = true;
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
    std::string why;
    AmfSource source;
    if (!source.open(path, why)) {
        setFailure(why, true);
        return AmfRead::Failed;
    }
    const QuietGenericErrors quiet;
    AmfParse parse(walk, workingColor);
    amftext::Pump pump(asLatin1);
    std::vector<char> piece(kPieceSize);
    std::string pumped;
    bool first = true;
    bool begun = false;
    bool toldLatin1 = false;
    std::unique_ptr<DeclaredEncoding> declared;
    while (parse.state() == AmfParse::State::Reading) {
        if (stopAsked())
            return AmfRead::Failed;
        const int64_t got = source.read(piece.data(), kPieceSize, why);
        if (got < 0) {
            setFailure(why, true);
            return AmfRead::Failed;
        }
        const char* bytes = piece.data();
        size_t size = size_t(got);
        if (first) {
            first = false;
            // Such a file was never read; it is told as what it is, not as broken XML.
            if (const char* wide = wideEncoding(reinterpret_cast<const unsigned char*>(bytes), size)) {
                setFailure(std::string("the text is ") + wide
                               + ", which is not read: AMF files are read as UTF-8 or a single-byte encoding",
                           true);
                return AmfRead::Failed;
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
        const bool last = got == 0;
        pumped.clear();
        pump.push(bytes, size, last, pumped);
        if (!parse.begun() && pump.bytes() != amftext::Pump::Bytes::Undecided) {
            parse.begin(pump.bytes() != amftext::Pump::Bytes::Declared);
            if (pump.bytes() == amftext::Pump::Bytes::Declared)
                declared = std::make_unique<DeclaredEncoding>(pump.declaredEncoding());
        }
        if (declared && !declared->take(pumped.data(), pumped.size(), last)) {
            // Other programs wrote names in windows-1252 under declarations of
            // an encoding no reader knows, or of one the bytes then break.
            std::fprintf(stderr, "%s: read again as Latin-1; as it stands: the text is not %s\n", path,
                         pump.declaredEncoding().c_str());
            return AmfRead::AgainAsLatin1;
        }
        if (pump.latin1FromLine() != 0 && !toldLatin1) {
            toldLatin1 = true;
            std::fprintf(stderr, "%s: not UTF-8 from line %lld on, read as Latin-1 from there\n", path,
                         static_cast<long long>(pump.latin1FromLine()));
        }
        parse.feed(pumped.data(), pumped.size());
        updateReadProgress(source.position());
        if (last) {
            if (!source.close(why)) {
                setFailure(why, true);
                return AmfRead::Failed;
            }
            parse.end();
        }
    }
    switch (parse.state()) {
    case AmfParse::State::Done:
        return AmfRead::Read;
    case AmfParse::State::TooDeep:
        setFailure("the XML nests deeper than " + std::to_string(kDeepestNesting) + " elements", true);
        return AmfRead::Failed;
    case AmfParse::State::Refused:
        // Other programs wrote names in windows-1252 under declarations of an
        // encoding no reader knows, or of one the bytes then break.
        if (!asLatin1 && pump.bytes() == amftext::Pump::Bytes::Declared && isEncodingFailure(parse.code())) {
            std::fprintf(stderr, "%s: read again as Latin-1; as it stands: %s\n", path, parse.reason().c_str());
            return AmfRead::AgainAsLatin1;
        }
        break;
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
        setFailure("no object found", true);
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
        const std::string name = "object " + std::to_string(o + 1);
        if (object.triangles.empty()) {
            setFailure(name + " has no triangle", true);
            return false;
        }
        const int64_t points = int64_t(object.points.size());
        for (size_t t = 0; t < object.triangles.size(); ++t)
            for (int64_t corner : object.triangles[t])
                if (corner < 0 || corner >= points) {
                    if (corner == kUnset)
                        setFailure(name + ", triangle " + std::to_string(t + 1) + ": a corner is missing", true);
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
        for (const auto& t : object.triangles)
            for (int64_t corner : t)
                if (renumber[size_t(corner)] == -1)
                    renumber[size_t(corner)] = int32_t(used++);
        reserveHuge(model.vertices, used, true);
        reserveHuge(model.faces, object.triangles.size(), true);
        for (const auto& t : object.triangles)
            for (int64_t corner : t)
                if (size_t(renumber[size_t(corner)]) == model.vertices.size()) {
                    const FPoint3 p = object.points[size_t(corner)] * walk.millimetresPerUnit;
                    if (!acceptPoint(p, ("object " + std::to_string(o + 1) + ", vertex " + std::to_string(corner)).c_str()))
                        return false;
                    model.vertices.emplace_back(p, micrometrePoint(p));
                }
        model.faces.resize(object.triangles.size());
        for (size_t t = 0; t < object.triangles.size(); ++t)
            for (int k = 0; k < 3; ++k)
                model.faces[t].vertexIndex[k] = renumber[size_t(object.triangles[t][size_t(k)])];
        std::vector<std::array<int64_t, 3>>().swap(object.triangles);
        std::vector<FPoint3>().swap(object.points);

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
