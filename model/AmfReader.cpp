// AMF, plain XML or zipped. The text is walked with libxml2 as it streams from
// the file or from the archive entry inflating piece by piece, and copied on
// its way to "result.txt" in the data folder; each object becomes one model
// and each volume one material record. A text that ends inside its root is
// refused there; other text libxml2 refuses and TinyXML may still take is read
// whole from "result.txt", as every AMF file once was.
#include "model/HugePages.h"
#include "model/ModelIO.h"
#include "model/TextNumbers.h"

#include "profiles/PathFinder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>
#include <algorithm>
#include <array>
#include <cctype>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <minizip/unzip.h>
#include <mutex>
#include <sys/stat.h>
#include <string_view>
#include <system_error>
#include <thread>
#include <tinyxml.h>

namespace {

// TinyXML parses and frees elements recursively: nesting deeper than any AMF
// file needs is refused before it can exhaust the stack, by both readers, so
// they take the same files.
constexpr int kDeepestNesting = 256;
// Read whole, larger text than this would not fit in memory once parsed.
constexpr int64_t kLargestText = int64_t(2) << 30;
// An archive entry inflating further than this is a bomb, not a model: the XML
// of a mesh packs to a fifth or a tenth of its size.
constexpr int64_t kLargestInflation = 100;
constexpr int64_t kLargestEntry = int64_t(4) << 30;
constexpr size_t kPieceSize = size_t(1) << 16;
constexpr int64_t kUnset = std::numeric_limits<int64_t>::min();

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

size_t tinyXmlLength(unsigned c);

bool tinyXmlBlank(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The deepest element nesting of an XML text, counted up to limit + 1. With
// asTinyXml set it is read as TinyXML reads it: a declaration's version,
// encoding and standalone values are read to their closing quote, and once
// a byte-order mark or the first declaration outside the root makes it read
// UTF-8, a lead byte in text and attribute values takes its whole length
// whatever follows; a numeric character reference may run far; and a "<"
// that starts no name is read to the next ">". Any of these can put markup
// TinyXML parses where a plain scan sees a quoted value or a comment.
int nestingDepth(const std::string& text, int limit, bool asTinyXml)
{
    int depth = 0;
    int deepest = 0;
    const size_t n = text.size();
    bool utf8 = asTinyXml && text.compare(0, 3, "\xEF\xBB\xBF") == 0;
    bool encodingKnown = utf8;
    std::string encoding; // the last declaration's
    auto skipTo = [&](size_t from, const char* end) {
        const size_t at = text.find(end, from);
        return at == std::string::npos ? n : at + std::strlen(end);
    };
    // Past one character of text or of an attribute value. A numeric
    // reference runs to the next ";" wherever that is, as long as the
    // characters before it back to the last "x" (or "#") are its digits.
    auto advance = [&](size_t at) {
        if (asTinyXml && text[at] == '&' && at + 2 < n && text[at + 1] == '#') {
            const bool hex = text[at + 2] == 'x';
            const size_t semicolon = text.find(';', at + (hex ? 3 : 2));
            if (semicolon == std::string::npos)
                return at + 1;
            size_t q = semicolon - 1;
            for (;; --q) {
                const char c = text[q];
                if (c == (hex ? 'x' : '#'))
                    return semicolon + 1;
                if (!(c >= '0' && c <= '9') && !(hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))))
                    return at + 1;
            }
        }
        return at + (utf8 ? tinyXmlLength(static_cast<unsigned char>(text[at])) : size_t(1));
    };
    auto pastQuoted = [&](size_t quote) {
        size_t k = quote + 1;
        while (k < n && text[k] != text[quote])
            k = advance(k);
        return k < n ? k + 1 : n;
    };
    auto skipBlanks = [&](size_t k) {
        for (;;) {
            if (k < n && tinyXmlBlank(text[k]))
                ++k;
            else if (utf8 && k + 3 <= n && text[k] == '\xEF'
                     && ((text[k + 1] == '\xBB' && text[k + 2] == '\xBF')
                         || (text[k + 1] == '\xBF' && (text[k + 2] == '\xBE' || text[k + 2] == '\xBF'))))
                k += 3;
            else
                return k;
        }
    };
    auto startsWith = [&](size_t k, const char* word) {
        for (; *word; ++word, ++k)
            if (k >= n || std::tolower(static_cast<unsigned char>(text[k])) != *word)
                return false;
        return true;
    };
    auto startsName = [&](size_t k) {
        const unsigned char c = k < n ? static_cast<unsigned char>(text[k]) : 0;
        return c >= 127 || std::isalpha(c) || c == '_';
    };
    // Past a declaration, its encoding noted; n where TinyXML stops reading.
    auto pastDeclaration = [&](size_t k) {
        encoding.clear();
        for (k += 5; k < n;) {
            if (text[k] == '>')
                return k + 1;
            k = skipBlanks(k);
            if (!startsWith(k, "version") && !startsWith(k, "encoding") && !startsWith(k, "standalone")) {
                while (k < n && text[k] != '>' && !tinyXmlBlank(text[k]))
                    ++k;
                continue;
            }
            const bool isEncoding = startsWith(k, "encoding");
            while (k < n
                   && (static_cast<unsigned char>(text[k]) >= 127 || std::isalnum(static_cast<unsigned char>(text[k]))
                       || std::strchr("_-.:", text[k])))
                ++k;
            k = skipBlanks(k);
            if (k >= n || text[k] != '=')
                return n;
            k = skipBlanks(k + 1);
            const size_t value = k;
            if (k < n && (text[k] == '"' || text[k] == '\'')) {
                k = pastQuoted(k);
                if (isEncoding)
                    encoding = text.substr(value + 1, k - value - 2);
                continue;
            }
            for (; k < n && !tinyXmlBlank(text[k]) && text[k] != '/' && text[k] != '>'; ++k)
                if (text[k] == '"' || text[k] == '\'')
                    return n;
            if (isEncoding)
                encoding = text.substr(value, k - value);
        }
        return n;
    };
    size_t i = 0;
    while (i < n && deepest <= limit) {
        while (i < n && text[i] != '<')
            i = asTinyXml ? advance(i) : std::min(n, text.find('<', i));
        if (i >= n)
            break;
        if (asTinyXml && startsWith(i, "<?xml")) {
            i = pastDeclaration(i);
            if (depth == 0 && !encodingKnown) {
                // As TinyXML names it: blank, "UTF-8" or "UTF8" at its start.
                encodingKnown = true;
                std::transform(encoding.begin(), encoding.end(), encoding.begin(),
                               [](char c) { return char(std::tolower(static_cast<unsigned char>(c))); });
                utf8 = encoding.empty() || encoding.rfind("utf-8", 0) == 0 || encoding.rfind("utf8", 0) == 0;
            }
        } else if (text.compare(i, 4, "<!--") == 0) {
            i = skipTo(i + 4, "-->");
        } else if (text.compare(i, 9, "<![CDATA[") == 0) {
            i = skipTo(i + 9, "]]>");
        } else if (i + 1 < n && (text[i + 1] == '?' || text[i + 1] == '!')) {
            i = skipTo(i + 2, ">");
        } else if (i + 1 < n && text[i + 1] == '/') {
            depth = depth > 0 ? depth - 1 : 0;
            i = skipTo(i + 2, ">");
        } else if (asTinyXml && !startsName(i + 1)) {
            i = skipTo(i + 1, ">"); // not an element to TinyXML
        } else {
            // An opening tag: find its end outside quoted attribute values.
            size_t j = i + 1;
            char quote = 0;
            while (j < n) {
                const char c = text[j];
                if (quote && c != quote) {
                    j = advance(j);
                    continue;
                }
                if (quote)
                    quote = 0;
                else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '>')
                    break;
                ++j;
            }
            j = std::min(j, n);
            if (j >= n || text[j - 1] != '/')
                deepest = std::max(deepest, ++depth);
            i = j + 1;
        }
    }
    return deepest;
}

// The deepest nesting TinyXML can reach, counted both ways.
int nestingDepth(const std::string& text, int limit)
{
    const int plain = nestingDepth(text, limit, false);
    return plain > limit ? plain : std::max(plain, nestingDepth(text, limit, true));
}

const char* parentName(const TiXmlNode* node)
{
    const TiXmlNode* p = node ? node->Parent() : nullptr;
    return p && p->Type() == TiXmlNode::TINYXML_ELEMENT ? p->Value() : "";
}

bool named(const char* value, const char* name)
{
    return std::strcmp(value, name) == 0;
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
    };
    struct Material {
        bool hasId = false;
        int id = 0;
        ModelColor color = ModelColor(0, 0, 0, 255);
    };
    std::vector<Object> objects;
    std::vector<Material> materials;
    double millimetresPerUnit = 1.0; // from the root's unit
    bool tooDeep = false;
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

    bool zipped() const { return m_zipped; }
    int64_t total() const { return m_total; }

    // False, with why set, when the file or its first entry cannot be opened.
    bool open(const char* path, bool zipped, std::string& why)
    {
        m_zipped = zipped;
        if (!zipped) {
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
        if (unzGetCurrentFileInfo(m_zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK
            || unzOpenCurrentFile(m_zip) != UNZ_OK) {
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
                why = "the file cannot be copied to \"result.txt\"";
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

    // After the last piece: the archive entry's checksum. False with why set.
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

bool isXmlBlank(unsigned c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A valid UTF-8 sequence's length at p, 0 when the bytes at hand begin one
// that goes on past them, -1 when none begins there.
int utf8Sequence(const unsigned char* p, size_t available)
{
    const unsigned c = p[0];
    int need = 0;
    unsigned low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        need = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        need = 3;
        if (c == 0xE0)
            low = 0xA0; // no overlong form
        else if (c == 0xED)
            high = 0x9F; // no surrogate
    } else if (c >= 0xF0 && c <= 0xF4) {
        need = 4;
        if (c == 0xF0)
            low = 0x90;
        else if (c == 0xF4)
            high = 0x8F; // nothing past U+10FFFF
    } else {
        return -1;
    }
    for (int k = 1; k < need; ++k) {
        if (size_t(k) >= available)
            return 0;
        const unsigned d = p[k];
        if (d < (k == 1 ? low : 0x80) || d > (k == 1 ? high : 0xBF))
            return -1;
    }
    return need;
}

// Where the run of ASCII bytes from b[i] ends, b[n] at the latest.
size_t asciiRunEnd(const unsigned char* b, size_t i, size_t n)
{
    for (uint64_t word = 0; i + 8 <= n; i += 8) {
        std::memcpy(&word, b + i, 8);
        if (word & 0x8080808080808080ull)
            break;
    }
    while (i < n && b[i] < 0x80)
        ++i;
    return i;
}

void appendLatin1(unsigned char c, std::string& out)
{
    out.push_back(char(0xC0 | (c >> 6)));
    out.push_back(char(0x80 | (c & 0x3F)));
}

// The encoding named by the XML declaration at the text's start, "" when it
// names none; declared tells whether there is a declaration at all.
std::string declaredEncoding(const char* bytes, size_t size, bool& declared)
{
    const std::string head(bytes, std::min(size, size_t(1024)));
    size_t i = head.find_first_not_of(" \t\r\n");
    declared = i != std::string::npos && head.compare(i, 5, "<?xml") == 0 && i + 5 < head.size()
        && isXmlBlank(static_cast<unsigned char>(head[i + 5]));
    const size_t end = declared ? head.find("?>", i) : std::string::npos;
    size_t at = head.find("encoding", i);
    if (end == std::string::npos || at == std::string::npos || at > end)
        return std::string();
    at = head.find_first_not_of(" \t\r\n", at + 8);
    if (at >= end || head[at] != '=')
        return std::string();
    at = head.find_first_not_of(" \t\r\n", at + 1);
    if (at >= end || (head[at] != '"' && head[at] != '\''))
        return std::string();
    const size_t close = head.find(head[at], at + 1);
    return close > end ? std::string() : head.substr(at + 1, close - at - 1);
}

// How many bytes TinyXML takes for a character starting with byte c when it
// reads UTF-8.
size_t tinyXmlLength(unsigned c)
{
    return c >= 0xF5 ? 1 : (c >= 0xF0 ? 4 : (c >= 0xE0 ? 3 : (c >= 0xC2 ? 2 : 1)));
}

// The text piece by piece as UTF-8, for the parser: read or inflated from the
// source and copied as it is to "result.txt". UTF-16 and UTF-32 are known by
// their byte-order mark or their first character; other text is decoded as
// its declaration says, and UTF-8 text (declared or not) reads a byte that is
// not part of a UTF-8 sequence as Latin-1, as TinyXML took such bytes. Blanks
// before the first markup are dropped, as TinyXML skipped them.
class AmfPieces {
public:
    AmfPieces(AmfSource& source, FilePtr out)
        : m_source(source)
        , m_out(std::move(out))
        , m_raw(kPieceSize)
    {
    }

    // The next piece (it may be empty); false at the end of the text or on a
    // failure, which failure() then tells.
    bool next(std::string& piece)
    {
        piece.clear();
        if (m_ended)
            return false;
        const int64_t got = m_source.read(m_raw.data(), m_raw.size(), m_failure);
        if (got < 0)
            return false;
        if (got == 0) {
            m_ended = true;
            finish();
            if (!m_failure.empty())
                return false;
            // A sequence cut by the text's end.
            for (size_t k = 0; k < m_carry.size(); ++k) {
                swallowed(reinterpret_cast<const unsigned char*>(m_carry.data()) + k, m_carry.size() - k);
                appendLatin1(static_cast<unsigned char>(m_carry[k]), piece);
            }
            m_carry.clear();
            finishPiece(piece);
            return !piece.empty();
        }
        if (std::fwrite(m_raw.data(), 1, size_t(got), m_out.get()) != size_t(got)) {
            m_failure = "\"result.txt\" cannot be written";
            return false;
        }
        decode(m_raw.data(), size_t(got), piece);
        if (!m_begun) {
            const size_t first = piece.find_first_not_of(" \t\r\n");
            m_begun = first != std::string::npos;
            locate(piece.data(), m_begun ? first : piece.size());
            piece.erase(0, m_begun ? first : piece.size());
        }
        finishPiece(piece);
        return true;
    }

    const std::string& failure() const { return m_failure; }
    // UTF-16 or UTF-32, which TinyXML never read; known with the first piece.
    bool wide() const { return m_wide; }
    const char* wideName() const { return m_wideName; }
    // Bytes that are not UTF-8 where TinyXML read UTF-8 otherwise.
    bool leftToTinyXml() const { return m_leftToTinyXml; }
    // Whether TinyXML read this text as UTF-8; known with the first piece.
    bool readsAsTinyXmlUtf8() const { return m_tinyUtf8; }
    // Where the text read so far ends: line and column from 1, and its bytes.
    int64_t line() const { return m_line; }
    int64_t column() const { return m_column; }
    int64_t bytes() const { return m_source.total(); }

private:
    enum class Decoding { Utf8, Table, Codec };

    void finish()
    {
        if (!m_source.close(m_failure))
            return;
        if (std::fclose(m_out.release()) != 0)
            m_failure = m_source.zipped() ? "\"result.txt\" cannot be written"
                                          : "the file cannot be copied to \"result.txt\"";
        else if (m_source.zipped() && m_source.total() == 0)
            m_failure = "nothing was extracted from the zip archive";
    }

    // The decoding, from the first piece.
    size_t start(const char* bytes, size_t size)
    {
        const auto* u = reinterpret_cast<const unsigned char*>(bytes);
        auto begins = [&](const char* mark, size_t n) { return size >= n && std::memcmp(bytes, mark, n) == 0; };
        const char* wide = nullptr;
        size_t mark = 0;
        if (begins("\xEF\xBB\xBF", 3)) {
            mark = 3;
        } else if (begins("\xFF\xFE\0\0", 4) || begins("\0\0\xFE\xFF", 4)) {
            wide = u[0] ? "UTF-32LE" : "UTF-32BE";
            mark = 4;
        } else if (begins("\xFF\xFE", 2) || begins("\xFE\xFF", 2)) {
            wide = u[0] == 0xFF ? "UTF-16LE" : "UTF-16BE";
            mark = 2;
        } else if (size >= 4) {
            // Without a mark, by where the zero bytes of "<" stand.
            const bool z0 = !u[0], z1 = !u[1], z2 = !u[2], z3 = !u[3];
            if (!z0 && z1 && !z2 && z3)
                wide = "UTF-16LE";
            else if (z0 && !z1 && z2 && !z3)
                wide = "UTF-16BE";
            else if (!z0 && z1 && z2 && z3)
                wide = "UTF-32LE";
            else if (z0 && z1 && z2 && !z3)
                wide = "UTF-32BE";
        }
        QTextCodec* wideCodec = wide ? QTextCodec::codecForName(wide) : nullptr;
        if (wideCodec) {
            m_wide = true;
            m_wideName = wide;
            m_decoding = Decoding::Codec;
            m_decoder.reset(wideCodec->makeDecoder(QTextCodec::IgnoreHeader));
            return mark;
        }
        if (mark) {
            m_tinyUtf8 = true;
            return mark;
        }
        bool declared = false;
        const std::string name = declaredEncoding(bytes, size, declared);
        const QByteArray upper = QByteArray(name.c_str()).toUpper();
        m_tinyUtf8 = declared && (name.empty() || upper.startsWith("UTF-8") || upper.startsWith("UTF8"));
        if (name.empty())
            return 0;
        QTextCodec* codec = QTextCodec::codecForName(QByteArray(name.c_str()));
        if (codec) {
            const int mib = codec->mibEnum();
            // UTF-8, or a wide encoding declared in text the bytes show is
            // not wide.
            if (mib == 106 || (mib >= 1013 && mib <= 1019))
                return 0;
        }
        // An encoding Qt does not know is read as Latin-1, as TinyXML read it.
        if (!codec)
            codec = QTextCodec::codecForMib(4);
        QByteArray all(256, '\0');
        for (int b = 0; b < 256; ++b)
            all[b] = char(b);
        const QString whole = codec->toUnicode(all);
        bool single = whole.size() == 256;
        for (int b = 0; b < 256 && single; ++b) {
            const QString one = codec->toUnicode(all.constData() + b, 1);
            single = one.size() == 1 && one[0] == whole[b] && !whole[b].isSurrogate();
        }
        if (!single) {
            m_decoding = Decoding::Codec;
            m_decoder.reset(codec->makeDecoder());
            return 0;
        }
        m_decoding = Decoding::Table;
        m_asciiAsItIs = true;
        for (int b = 0; b < 128; ++b)
            m_asciiAsItIs = m_asciiAsItIs && whole[b].unicode() == ushort(b);
        for (int b = 0; b < 256; ++b) {
            const QByteArray utf8 = QString(whole[b]).toUtf8();
            m_table[size_t(b)].size = uint8_t(utf8.size());
            std::memcpy(m_table[size_t(b)].bytes, utf8.constData(), size_t(utf8.size()));
        }
        return 0;
    }

    void decode(const char* bytes, size_t size, std::string& out)
    {
        if (!m_started) {
            m_started = true;
            const size_t mark = start(bytes, size);
            bytes += mark;
            size -= mark;
        }
        switch (m_decoding) {
        case Decoding::Utf8:
            decodeUtf8(reinterpret_cast<const unsigned char*>(bytes), size, out);
            break;
        case Decoding::Table: {
            const auto* b = reinterpret_cast<const unsigned char*>(bytes);
            out.reserve(size + size / 8);
            for (size_t i = 0; i < size;) {
                const size_t ascii = m_asciiAsItIs ? asciiRunEnd(b, i, size) : i;
                out.append(bytes + i, ascii - i);
                if (ascii < size) {
                    const Encoded& e = m_table[b[ascii]];
                    out.append(e.bytes, e.size);
                }
                i = ascii + 1;
            }
            break;
        }
        case Decoding::Codec:
            out = m_decoder->toUnicode(bytes, int(size)).toUtf8().toStdString();
            break;
        }
    }

    void decodeUtf8(const unsigned char* b, size_t n, std::string& out)
    {
        out.reserve(n + 8);
        size_t i = 0;
        if (!m_carry.empty()) {
            // The sequence begun at the last piece's end, with what follows.
            std::string head;
            head.swap(m_carry);
            const size_t carried = head.size();
            const size_t taken = std::min(n, size_t(4));
            head.append(reinterpret_cast<const char*>(b), taken);
            const auto* h = reinterpret_cast<const unsigned char*>(head.data());
            size_t k = 0;
            while (k < carried) {
                const int length = utf8Sequence(h + k, head.size() - k);
                if (length > 0) {
                    out.append(head, k, size_t(length));
                    k += size_t(length);
                } else if (length == 0) {
                    m_carry = head.substr(k); // the piece was shorter still
                    return;
                } else {
                    swallowed(h + k, head.size() - k);
                    appendLatin1(h[k++], out);
                }
            }
            i = k - carried;
        }
        while (i < n) {
            if (b[i] < 0x80) {
                const size_t j = asciiRunEnd(b, i, n);
                out.append(reinterpret_cast<const char*>(b + i), j - i);
                i = j;
                continue;
            }
            const int length = utf8Sequence(b + i, n - i);
            if (length > 0) {
                out.append(reinterpret_cast<const char*>(b + i), size_t(length));
                i += size_t(length);
            } else if (length == 0 || (m_tinyUtf8 && n - i < tinyXmlLength(b[i]))) {
                m_carry.assign(reinterpret_cast<const char*>(b + i), n - i);
                return;
            } else {
                swallowed(b + i, n - i);
                appendLatin1(b[i++], out);
            }
        }
    }

    // TinyXML reading UTF-8 takes a lead byte's whole length whatever
    // follows it: where that swallows markup, it reads the text otherwise,
    // and the text is left to it.
    void swallowed(const unsigned char* p, size_t available)
    {
        if (!m_tinyUtf8)
            return;
        const size_t length = tinyXmlLength(p[0]);
        if (available < length)
            m_leftToTinyXml = true;
        for (size_t k = 1; k < std::min(length, available); ++k)
            if (p[k] < 0x80 && !std::isalnum(p[k]) && p[k] != ' ')
                m_leftToTinyXml = true;
    }

    void finishPiece(std::string& piece)
    {
        locate(piece.data(), piece.size());
        if (!m_wide) {
            squeeze(piece, m_squeezed);
            piece.swap(m_squeezed);
        }
    }

    // Whitespace runs only slow the parser down: a run between two pieces of
    // markup is at most the end of a text node, and any other shrinks to its
    // first character, which changes no number, no blankness and no markup.
    // A run is held until the byte after it shows which. UTF-16 and UTF-32
    // text is left as it is, so that the lines and columns the parser gives
    // with its reasons hold.
    void squeeze(const std::string& text, std::string& out)
    {
        out.resize(text.size() + 1);
        char* to = out.data();
        const char* d = text.data();
        const size_t n = text.size();
        size_t i = 0;
        while (i < n) {
            size_t j = i;
            while (j < n && !isXmlBlank(static_cast<unsigned char>(d[j])))
                ++j;
            if (j > i) {
                if (m_run) {
                    if (!m_runAfterMarkup || d[i] != '<')
                        *to++ = m_run;
                    m_run = 0;
                }
                std::memcpy(to, d + i, j - i);
                to += j - i;
                m_afterMarkup = d[j - 1] == '>';
            }
            if (j < n && !m_run) {
                m_run = d[j];
                m_runAfterMarkup = m_afterMarkup;
            }
            while (j < n && isXmlBlank(static_cast<unsigned char>(d[j])))
                ++j;
            i = j;
        }
        out.resize(size_t(to - out.data()));
    }

    void locate(const char* text, size_t size)
    {
        const int64_t breaks = std::count(text, text + size, '\n');
        size_t from = 0;
        if (breaks > 0) {
            m_line += breaks;
            m_column = 1;
            from = size_t(static_cast<const char*>(memrchr(text, '\n', size)) - text) + 1;
        }
        for (size_t i = from; i < size; ++i)
            m_column += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 ? 1 : 0;
    }

    struct Encoded {
        char bytes[4];
        uint8_t size = 0;
    };

    AmfSource& m_source;
    FilePtr m_out;
    std::vector<char> m_raw;
    std::string m_failure;
    bool m_ended = false;
    bool m_started = false;
    bool m_begun = false; // past the blanks before the first markup
    bool m_wide = false;
    const char* m_wideName = "";
    bool m_tinyUtf8 = false; // TinyXML read this text as UTF-8
    bool m_leftToTinyXml = false;
    Decoding m_decoding = Decoding::Utf8;
    std::array<Encoded, 256> m_table {};
    bool m_asciiAsItIs = false; // the table leaves ASCII as it is
    std::unique_ptr<QTextDecoder> m_decoder;
    std::string m_carry; // a UTF-8 sequence the piece's end cut
    std::string m_squeezed;
    char m_run = 0; // the first character of a held whitespace run
    bool m_runAfterMarkup = false;
    bool m_afterMarkup = false;
    int64_t m_line = 1;
    int64_t m_column = 1;
};

class PieceReader {
public:
    explicit PieceReader(AmfPieces& pieces)
        : m_pieces(pieces)
    {
        try {
            m_thread = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            m_serial = true;
        }
    }
    PieceReader(const PieceReader&) = delete;
    PieceReader& operator=(const PieceReader&) = delete;
    ~PieceReader()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    // The next piece; false at the end, with failure() set on a failure.
    bool next(std::string& piece)
    {
        if (m_serial)
            return m_pieces.next(piece);
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_ready.empty() || m_done; });
        if (m_ready.empty())
            return false;
        piece.swap(m_ready.front());
        m_ready.pop_front();
        m_changed.notify_all();
        return true;
    }

    std::string failure() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_serial ? m_pieces.failure() : m_failure;
    }

private:
    void run()
    {
        std::string piece;
        std::string failure;
        for (;;) {
            bool more = false;
            try {
                more = m_pieces.next(piece);
                if (!more)
                    failure = m_pieces.failure();
            } catch (const std::bad_alloc&) {
                failure = "not enough memory";
            } catch (const std::exception& e) {
                failure = std::string("the text cannot be read: ") + e.what();
            }
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!more) {
                m_failure = failure;
                m_done = true;
                m_changed.notify_all();
                return;
            }
            m_changed.wait(lock, [this] { return m_ready.size() < kPiecesAhead || m_stop; });
            if (m_stop)
                return;
            m_ready.push_back(std::move(piece));
            piece = std::string();
            m_changed.notify_all();
        }
    }

    static constexpr size_t kPiecesAhead = 8;
    AmfPieces& m_pieces;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::string> m_ready;
    std::string m_failure;
    bool m_done = false;
    bool m_stop = false;
    bool m_serial = false;
    std::thread m_thread;
};

// The elements the walk acts on; names match exactly, case and prefix included.
// The elements the walk acts on; names match exactly, case and prefix included.
enum class Tag : uint8_t {
    Other, Object, Material, Vertices, Vertex, Coordinates, X, Y, Z, Triangle, V1, V2, V3, Volume, Color, R, G, B,
    Texture
};

// For the stream's names and TinyXML's alike.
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

// TinyXML's reading of an integer attribute, so ids read as they always have;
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

// What a kept text does to the walk, for both walks; `owner` is the element
// whose colour an r, g or b belongs to.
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
            corner = -1; // not a number: no vertex
            if (modeltext::wordToDouble(text, v) && std::fabs(v) < 9.0e15)
                corner = int64_t(v);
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

// Walks the XML as its pieces arrive, with the effects the whole-document walk
// (ModelIO::parseXML) has on the same text: a text node is the text between
// two pieces of markup, dropped when blank, and a CDATA section is one of its
// own. Text that libxml2 refuses, or whose reading by TinyXML may differ
// (declared entities, markup after the root), is left to the whole-document
// read; a text that ends inside the root is cut, which no reader takes.
class AmfStreamWalk {
public:
    enum class State { Streaming, AfterRoot, Unreadable, Cut, TooDeep };

    AmfStreamWalk(ModelIO::AmfWalk& walk, ModelColor& workingColor)
        : m_walk(walk)
        , m_workingColor(workingColor)
    {
        // Once, whichever thread reads first.
        static const bool initialised = (xmlInitParser(), true);
        (void)initialised;
        xmlSAXHandler sax {};
        sax.startElement = &AmfStreamWalk::onStart;
        sax.endElement = &AmfStreamWalk::onEnd;
        sax.characters = &AmfStreamWalk::onText;
        sax.ignorableWhitespace = &AmfStreamWalk::onText;
        sax.cdataBlock = &AmfStreamWalk::onCdata;
        sax.comment = &AmfStreamWalk::onComment;
        sax.processingInstruction = &AmfStreamWalk::onInstruction;
        // Declared entities and attribute defaults, which TinyXML leaves alone.
        sax.entityDecl = [](void* data, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
            self(data).refuseDeclaration();
        };
        sax.attributeDecl = [](void* data, const xmlChar*, const xmlChar*, int, int, const xmlChar*,
                               xmlEnumerationPtr tree) {
            xmlFreeEnumeration(tree);
            self(data).refuseDeclaration();
        };
        sax.elementDecl = [](void* data, const xmlChar*, int, xmlElementContentPtr) { self(data).refuseDeclaration(); };
        sax.notationDecl = [](void* data, const xmlChar*, const xmlChar*, const xmlChar*) {
            self(data).refuseDeclaration();
        };
        sax.unparsedEntityDecl = [](void* data, const xmlChar*, const xmlChar*, const xmlChar*, const xmlChar*) {
            self(data).refuseDeclaration();
        };
        sax.reference = [](void* data, const xmlChar*) {
            if (self(data).m_state == State::Streaming)
                self(data).refuse("an unresolved entity");
        };
        // Its reasons are read from the context, never printed.
        sax.warning = &AmfStreamWalk::silent;
        sax.error = &AmfStreamWalk::silent;
        sax.fatalError = &AmfStreamWalk::silent;
        m_parser = xmlCreatePushParserCtxt(&sax, this, nullptr, 0, nullptr);
        if (!m_parser)
            throw std::bad_alloc();
        // The pieces are UTF-8 whatever the declaration says.
        xmlCtxtUseOptions(m_parser, XML_PARSE_HUGE | XML_PARSE_IGNORE_ENC | XML_PARSE_NONET);
        xmlSwitchEncoding(m_parser, XML_CHAR_ENCODING_UTF8);
    }
    AmfStreamWalk(const AmfStreamWalk&) = delete;
    AmfStreamWalk& operator=(const AmfStreamWalk&) = delete;
    ~AmfStreamWalk()
    {
        // An entity declaration, refused as it is, still lands in a document
        // libxml2 makes for it and leaves to its caller.
        if (m_parser->myDoc)
            xmlFreeDoc(m_parser->myDoc);
        xmlFreeParserCtxt(m_parser);
    }

    State state() const { return m_state; }
    const std::string& refusal() const { return m_refusal; }
    // Whether TinyXML read the text as UTF-8, where it skipped byte-order
    // marks with the blanks at a text's start.
    void setSkipsMarks(bool skips) { m_skipsMarks = skips; }

    // Hands the next piece to the parser and walks what it completes.
    void feed(const std::string& piece)
    {
        if (m_state == State::AfterRoot) {
            afterRoot(piece.data(), piece.size());
            return;
        }
        if (m_state != State::Streaming || piece.empty())
            return;
        const int failed = xmlParseChunk(m_parser, piece.data(), int(piece.size()), 0);
        if (m_state == State::Streaming && (failed || !m_parser->wellFormed))
            refuse(parserError());
    }

    // At the end of the text.
    void end()
    {
        if (m_state == State::Streaming) {
            const int failed = xmlParseChunk(m_parser, nullptr, 0, 1);
            if (m_state == State::Streaming) {
                // Cut when what the parser could not take is one piece of
                // markup or text the end broke off; damage before it is
                // left to the whole-document read.
                const xmlParserInputPtr in = m_parser->input;
                const char* rest = in && in->cur ? text(in->cur) : nullptr;
                const size_t left = rest ? size_t(in->end - in->cur) : 0;
                const bool broken = rest && (left == 0 || !std::memchr(rest + 1, '<', left - 1));
                if (!m_stack.empty() && broken)
                    m_state = State::Cut;
                else
                    refuse(failed || !m_parser->wellFormed ? parserError() : std::string("the text holds no root element"));
            }
        }
        if (m_state == State::AfterRoot && (m_tailComment || !m_tailHeld.empty()))
            refuse("markup after the root element that does not end");
    }

    // A node under the deepest element stopped the walk.
    bool nodeTooDeep() const { return m_nodeTooDeep; }

private:
    static AmfStreamWalk& self(void* data) { return *static_cast<AmfStreamWalk*>(data); }
    static const char* text(const xmlChar* t) { return reinterpret_cast<const char*>(t); }
    static void silent(void*, const char*, ...) {}

    static void onStart(void* data, const xmlChar* name, const xmlChar** attributes)
    {
        AmfStreamWalk& w = self(data);
        if (w.m_state == State::Streaming && w.deepChecked(false))
            w.startElement(text(name), reinterpret_cast<const char**>(attributes));
    }

    static void onEnd(void* data, const xmlChar*)
    {
        AmfStreamWalk& w = self(data);
        if (w.m_state == State::Streaming && w.deepChecked(true))
            w.endElement();
    }

    static void onText(void* data, const xmlChar* characters, int size)
    {
        AmfStreamWalk& w = self(data);
        if (w.m_state == State::Streaming && w.deepChecked(false))
            w.characters(text(characters), size_t(size));
    }

    static void onCdata(void* data, const xmlChar* characters, int size)
    {
        AmfStreamWalk& w = self(data);
        if (w.m_state != State::Streaming || !w.deepChecked(false))
            return;
        w.endText();
        w.openText();
        w.m_inCdata = true;
        w.appendText(text(characters), size_t(size));
        w.m_textBlank = false; // a CDATA section is a node even when blank
        w.endText();
        w.m_inCdata = false;
    }

    static void onComment(void* data, const xmlChar*)
    {
        AmfStreamWalk& w = self(data);
        if (w.m_state != State::Streaming || !w.deepChecked(false))
            return;
        w.endText();
        w.node();
    }

    static void onInstruction(void* data, const xmlChar*, const xmlChar*) { onComment(data, nullptr); }

    void refuseDeclaration()
    {
        if (m_state == State::Streaming)
            refuse("a document type with declarations");
    }

    std::string parserError() const
    {
        const xmlError* e = xmlCtxtGetLastError(m_parser);
        // Its own words for a mismatch name the start tag's line, which it
        // does not keep here.
        std::string why = e && e->code == XML_ERR_TAG_NAME_MISMATCH ? "mismatched tag"
                                                                    : (e && e->message ? e->message : "not well-formed");
        while (!why.empty() && isXmlBlank(static_cast<unsigned char>(why.back())))
            why.pop_back();
        return e ? why + " (line " + std::to_string(e->line) + ", column " + std::to_string(e->int2) + ")" : why;
    }

    void refuse(const std::string& why)
    {
        if (m_state == State::Streaming)
            xmlStopParser(m_parser);
        m_state = State::Unreadable;
        m_refusal = why;
    }

    // Only an empty element may stand one below the deepest: the next event
    // after its start is its end, two bytes on ("/>").
    bool deepChecked(bool isEnd)
    {
        if (m_deepElement < 0)
            return true;
        if (isEnd && xmlByteConsumed(m_parser) == m_deepElement + 2) {
            m_deepElement = -1;
            node();
            return true;
        }
        m_state = State::TooDeep;
        xmlStopParser(m_parser);
        return false;
    }

    // What follows the root, as TinyXML read it: blanks and whole comments
    // are nodes of no effect, and at a character that starts no markup it
    // stopped reading. Other markup is left to the whole-document read.
    void afterRoot(const char* bytes, size_t size)
    {
        if (m_state != State::AfterRoot || m_tailIgnored)
            return;
        std::string s;
        s.swap(m_tailHeld);
        s.append(bytes, size);
        size_t i = 0;
        while (i < s.size()) {
            if (m_tailComment) {
                const size_t close = s.find("-->", i);
                if (close == std::string::npos) {
                    m_tailHeld = s.substr(std::max(i, s.size() - std::min(s.size(), size_t(2))));
                    return;
                }
                m_tailComment = false;
                i = close + 3;
                continue;
            }
            const unsigned char c = static_cast<unsigned char>(s[i]);
            if (isXmlBlank(c) || c == '\v' || c == '\f') {
                ++i;
                continue;
            }
            if (c >= 0x80) {
                refuse("content after the root element");
                return;
            }
            if (c != '<') {
                m_tailIgnored = true;
                return;
            }
            if (s.size() - i < 4) {
                m_tailHeld = s.substr(i);
                return;
            }
            if (s.compare(i, 4, "<!--") != 0) {
                refuse("markup after the root element");
                return;
            }
            m_tailComment = true;
            i += 4;
        }
    }

    ModelIO::AmfWalk::Object* object() { return m_walk.objects.empty() ? nullptr : &m_walk.objects.back(); }

    // A node under an element of the deepest nesting: the whole-document walk
    // stops there, and the read fails as nesting too deep.
    void node()
    {
        if (walking() && m_stack.size() >= size_t(kDeepestNesting)) {
            m_nodeTooDeep = true;
            m_stopped = true;
        }
    }

    bool walking() const { return !m_stopped && m_textureDepth == 0; }

    void startElement(const char* name, const char** attributes)
    {
        endText();
        if (m_stack.empty() && std::strcmp(name, "amf") == 0)
            m_walk.millimetresPerUnit = millimetresPerUnit(textAttribute(attributes, "unit"));
        if (m_stack.size() >= size_t(kDeepestNesting)) {
            m_deepElement = xmlByteConsumed(m_parser);
            m_stack.push_back(Tag::Other);
            return;
        }
        const Tag tag = tagOf(name);
        const Tag parent = m_stack.empty() ? Tag::Other : m_stack.back();
        m_stack.push_back(tag);
        if (!walking())
            return;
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
        endText();
        if (m_textureDepth == m_stack.size())
            m_textureDepth = 0;
        m_stack.pop_back();
        if (m_stack.empty()) {
            // The root's end: the parser goes no further, what follows (the
            // rest of what it was given, then the next pieces) is read here
            // as TinyXML read it.
            m_state = State::AfterRoot;
            const xmlParserInputPtr in = m_parser->input;
            const std::string rest(text(in->cur), size_t(in->end - in->cur));
            xmlStopParser(m_parser);
            afterRoot(rest.data(), rest.size());
        }
    }

    void characters(const char* text, size_t size)
    {
        if (!m_inCdata) {
            if (!m_inText)
                openText();
            if (m_textStarting) {
                const size_t skipped = leadingSkip(text, size);
                text += skipped;
                size -= skipped;
                if (size == 0)
                    return;
                m_textStarting = false;
            }
            for (size_t i = 0; m_textBlank && i < size; ++i)
                m_textBlank = isXmlBlank(static_cast<unsigned char>(text[i]));
        }
        appendText(text, size);
    }

    // What TinyXML skipped at a text node's start: blanks and, reading
    // UTF-8, the byte-order mark and the two non-characters after it.
    size_t leadingSkip(const char* text, size_t size) const
    {
        size_t i = 0;
        for (;;) {
            if (i < size && isXmlBlank(static_cast<unsigned char>(text[i]))) {
                ++i;
            } else if (m_skipsMarks && size - i >= 3 && text[i] == '\xEF'
                       && ((text[i + 1] == '\xBB' && text[i + 2] == '\xBF')
                           || (text[i + 1] == '\xBF' && (text[i + 2] == '\xBE' || text[i + 2] == '\xBF')))) {
                i += 3;
            } else {
                return i;
            }
        }
    }

    void openText()
    {
        m_inText = true;
        m_textStarting = true;
        m_textBlank = true;
        m_text.clear();
        const size_t n = m_stack.size();
        m_textKind = Tag::Other;
        if (!walking() || n < 2)
            return;
        m_textKind = keptText(m_stack[n - 1], m_stack[n - 2]);
    }

    void appendText(const char* text, size_t size)
    {
        if (m_textKind == Tag::Other)
            return;
        // Numbers are read from the front; leading blanks are skipped there
        // too, and a character beyond ASCII ends a number as its bytes did.
        size_t i = 0;
        while (m_text.empty() && i < size && isXmlBlank(static_cast<unsigned char>(text[i])))
            ++i;
        const size_t from = m_text.size();
        m_text.append(text + i, size - i);
        for (size_t k = from; k < m_text.size(); ++k)
            if (static_cast<unsigned char>(m_text[k]) >= 0x80)
                m_text[k] = '\x80';
    }

    void endText()
    {
        if (!m_inText)
            return;
        m_inText = false;
        if (m_textBlank)
            return;
        node();
        if (!walking() || m_textKind == Tag::Other)
            return;
        const size_t n = m_stack.size();
        applyKeptText(m_walk, m_workingColor, m_textKind, n >= 3 ? m_stack[n - 3] : Tag::Other, m_text);
    }

    ModelIO::AmfWalk& m_walk;
    ModelColor& m_workingColor;
    xmlParserCtxtPtr m_parser = nullptr;
    State m_state = State::Streaming;
    std::string m_refusal;
    std::vector<Tag> m_stack;
    size_t m_textureDepth = 0; // the open texture element's depth, 0 outside one
    int64_t m_deepElement = -1; // where the start of an element below the deepest stands
    bool m_stopped = false;
    bool m_nodeTooDeep = false;
    bool m_inText = false;
    bool m_inCdata = false;
    bool m_textStarting = false; // nothing but what TinyXML skipped read yet
    bool m_skipsMarks = false;
    bool m_textBlank = true;
    Tag m_textKind = Tag::Other;
    std::string m_text;
    // After the root.
    bool m_tailComment = false;
    bool m_tailIgnored = false;
    std::string m_tailHeld; // markup a piece's end cut
};

} // namespace

bool ModelIO::loadModelAMF(const char* path, std::vector<zoltVolume>& models)
{
    const QString text = PathFinder::FilePathInApplictionDataLocationDirectory(QStringLiteral("result.txt"));
    const QByteArray textPath = text.toUtf8();
    if (!QDir().mkpath(QFileInfo(text).absolutePath())) {
        setFailure("the data folder cannot be created", true);
        return false;
    }
    // A stale copy from an earlier file must never load under this name.
    if (QFile::exists(text) && !QFile::remove(text)) {
        setFailure("the old \"result.txt\" cannot be removed", true);
        return false;
    }
    AmfWalk walk;
    bool wholeDocument = false;
    const ModelColor colourBefore = workingColor;
    if (!streamAMF(path, textPath.constData(), walk, wholeDocument)) {
        // "result.txt" holds a whole text or nothing; a text refused before
        // its end leaves the colour as a whole read would, untouched.
        QFile::remove(text);
        workingColor = colourBefore;
        return false;
    }
    if (wholeDocument) {
        walk = AmfWalk();
        workingColor = colourBefore;
        return loadVolumeAMF(textPath.constData(), models);
    }
    return buildAMF(walk, models);
}

bool ModelIO::streamAMF(const char* path, const char* textPath, AmfWalk& walk, bool& wholeDocument)
{
    std::string why;
    AmfSource source;
    if (!source.open(path, isZippedAMF(path), why)) {
        setFailure(why, true);
        return false;
    }
    FilePtr out(std::fopen(textPath, "wb"));
    if (!out) {
        setFailure("\"result.txt\" cannot be written", true);
        return false;
    }
    AmfPieces pieces(source, std::move(out));
    AmfStreamWalk stream(walk, workingColor);
    {
        PieceReader reader(pieces);
        std::string piece;
        while (reader.next(piece)) {
            if (cancelRequested) {
                setFailure("loading cancelled", true);
                return false;
            }
            // Such a file was never read; it is told as what it is, not as broken XML.
            if (pieces.wide()) {
                setFailure(std::string("the text is ") + pieces.wideName()
                               + ", which is not read: AMF files are read as UTF-8 or a single-byte encoding",
                           true);
                return false;
            }
            stream.setSkipsMarks(pieces.readsAsTinyXmlUtf8());
            stream.feed(piece);
            if (stream.state() == AmfStreamWalk::State::TooDeep) {
                setFailure("the XML nests deeper than " + std::to_string(kDeepestNesting) + " elements", true);
                return false;
            }
        }
        why = reader.failure();
    }
    if (!why.empty()) {
        setFailure(why, true);
        return false;
    }
    stream.end();
    if (pieces.leftToTinyXml()) {
        std::fprintf(stderr, "%s: read whole, its bytes that are not UTF-8 swallow markup\n", path);
        wholeDocument = true;
        return true;
    }
    switch (stream.state()) {
    case AmfStreamWalk::State::TooDeep:
        setFailure("the XML nests deeper than " + std::to_string(kDeepestNesting) + " elements", true);
        return false;
    case AmfStreamWalk::State::Cut:
        setFailure("not readable XML: the text ends at line " + std::to_string(pieces.line()) + ", column "
                       + std::to_string(pieces.column()) + " (byte " + std::to_string(pieces.bytes())
                       + ") before its root element is closed",
                   true);
        return false;
    case AmfStreamWalk::State::Unreadable:
        // TinyXML may still take it.
        std::fprintf(stderr, "%s: read whole, the stream reader refused it: %s\n", path, stream.refusal().c_str());
        wholeDocument = true;
        return true;
    case AmfStreamWalk::State::Streaming:
    case AmfStreamWalk::State::AfterRoot:
        break;
    }
    if (stream.nodeTooDeep())
        walk.tooDeep = true;
    return true;
}

void ModelIO::parseXML(const TiXmlNode* node, unsigned depth, AmfWalk& walk)
{
    if (!node)
        return;
    if (depth > unsigned(kDeepestNesting)) {
        walk.tooDeep = true;
        return;
    }
    AmfWalk::Object* object = walk.objects.empty() ? nullptr : &walk.objects.back();
    const char* value = node->Value();

    if (node->Type() == TiXmlNode::TINYXML_ELEMENT) {
        const TiXmlElement* element = node->ToElement();
        if (node->Parent() && node->Parent()->Type() == TiXmlNode::TINYXML_DOCUMENT && named(value, "amf"))
            walk.millimetresPerUnit = millimetresPerUnit(element->Attribute("unit"));
        if (named(value, "object")) {
            walk.objects.emplace_back();
        } else if (named(value, "material")) {
            AmfWalk::Material m;
            m.hasId = element->QueryIntAttribute("id", &m.id) == TIXML_SUCCESS;
            walk.materials.push_back(m);
        } else if (!object) {
            // Mesh elements before the first object belong to nothing.
        } else if (named(value, "vertex") && named(parentName(node), "vertices")) {
            object->points.emplace_back(0.0, 0.0, 0.0);
        } else if (named(value, "triangle")) {
            object->triangles.push_back({kUnset, kUnset, kUnset});
        } else if (named(value, "volume")) {
            if (!object->volumes.empty())
                object->volumes.back().faceEnd = object->triangles.size();
            AmfWalk::Volume v;
            if (element->QueryIntAttribute("materialid", &v.materialId) != TIXML_SUCCESS)
                v.materialId = -1;
            object->volumes.push_back(v);
        }
    } else if (node->Type() == TiXmlNode::TINYXML_TEXT) {
        const TiXmlNode* holder = node->Parent();
        const Tag kind = keptText(tagOf(parentName(node)), tagOf(parentName(holder)));
        if (kind != Tag::Other)
            applyKeptText(walk, workingColor, kind, tagOf(parentName(holder->Parent())), value);
    }

    if (node->Type() == TiXmlNode::TINYXML_ELEMENT && named(value, "texture"))
        return;
    for (const TiXmlNode* child = node->FirstChild(); child && !walk.tooDeep; child = child->NextSibling())
        parseXML(child, depth + 1, walk);
}

bool ModelIO::loadVolumeAMF(const char* textPath, std::vector<zoltVolume>& models)
{
    if (cancelRequested) {
        setFailure("loading cancelled", true);
        return false;
    }
    AmfWalk walk;
    {
        std::string text;
        {
            FilePtr f(std::fopen(textPath, "rb"));
            struct stat st {};
            if (!f || fstat(fileno(f.get()), &st) != 0) {
                setFailure("\"result.txt\" cannot be read", true);
                return false;
            }
            if (int64_t(st.st_size) > kLargestText) {
                setFailure("the XML text is larger than 2 GiB", true);
                return false;
            }
            // TinyXML takes a lead byte's whole length even where the text
            // ends inside it: zeros after the text stop it there.
            const size_t size = size_t(st.st_size);
            text.assign(size + 3, '\0');
            if (std::fread(text.data(), 1, size, f.get()) != size) {
                setFailure("\"result.txt\" cannot be read", true);
                return false;
            }
        }
        if (nestingDepth(text, kDeepestNesting) > kDeepestNesting) {
            setFailure("the XML nests deeper than " + std::to_string(kDeepestNesting) + " elements", true);
            return false;
        }
        TiXmlDocument doc;
        doc.Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
        std::string().swap(text);
        if (doc.Error()) {
            std::printf("Failed to parse file \"%s\"\n", textPath);
            // Row 0 is an error TinyXML could not place.
            std::string where;
            if (doc.ErrorRow() > 0)
                where = " (line " + std::to_string(doc.ErrorRow()) + ", column " + std::to_string(doc.ErrorCol()) + ")";
            setFailure(std::string("not readable XML: ") + doc.ErrorDesc() + where, true);
            return false;
        }
        parseXML(&doc, 0, walk);
    }
    return buildAMF(walk, models);
}

bool ModelIO::buildAMF(AmfWalk& walk, std::vector<zoltVolume>& models)
{
    materialColors.clear();
    objectColors.clear();
    if (walk.tooDeep) {
        setFailure("the XML nests too deep", true);
        return false;
    }
    if (walk.objects.empty()) {
        setFailure("no object found", true);
        return false;
    }
    for (const AmfWalk::Material& m : walk.materials)
        materialColors.append(m.color);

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
                    setFailure(name + ", triangle " + std::to_string(t + 1) + ": "
                                   + (corner == kUnset ? std::string("a corner is missing")
                                                       : "corner " + std::to_string(corner) + " is not one of its "
                                                           + std::to_string(points) + " vertices"),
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
            } else {
                m.color = ModelColor(255, 255, 255, 255);
                for (const AmfWalk::Material& mat : walk.materials)
                    if (mat.hasId && mat.id == v.materialId) {
                        m.color = ModelColor(mat.color.red(), mat.color.green(), mat.color.blue(), 255);
                        break;
                    }
            }
            model.materials.push_back(m);
        }
        if (!finishIndexed())
            return false;
    }
    return true;
}
