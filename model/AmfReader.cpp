// AMF, plain XML or zipped. The text is walked as it streams from the file or
// from the archive entry inflating piece by piece, and copied on its way to
// "result.txt" in the data folder; each object becomes one model and each
// volume one material record. Text the stream reader refuses and TinyXML may
// still take is read whole from "result.txt", as every AMF file once was.
#include "model/ModelIO.h"
#include "model/TextNumbers.h"

#include "profiles/PathFinder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <algorithm>
#include <array>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <minizip/unzip.h>
#include <mutex>
#include <sys/stat.h>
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

// The deepest element nesting of an XML text, counted up to limit + 1.
int nestingDepth(const std::string& text, int limit)
{
    int depth = 0;
    int deepest = 0;
    const size_t n = text.size();
    auto skipTo = [&](size_t from, const char* end) {
        const size_t at = text.find(end, from);
        return at == std::string::npos ? n : at + std::strlen(end);
    };
    size_t i = 0;
    while (i < n && deepest <= limit) {
        i = text.find('<', i);
        if (i == std::string::npos)
            break;
        if (text.compare(i, 4, "<!--") == 0) {
            i = skipTo(i + 4, "-->");
        } else if (text.compare(i, 9, "<![CDATA[") == 0) {
            i = skipTo(i + 9, "]]>");
        } else if (i + 1 < n && (text[i + 1] == '?' || text[i + 1] == '!')) {
            i = skipTo(i + 2, ">");
        } else if (i + 1 < n && text[i + 1] == '/') {
            depth = depth > 0 ? depth - 1 : 0;
            i = skipTo(i + 2, ">");
        } else {
            // An opening tag: find its end outside quoted attribute values.
            size_t j = i + 1;
            char quote = 0;
            for (; j < n; ++j) {
                const char c = text[j];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
            }
            if (j >= n || text[j - 1] != '/')
                deepest = std::max(deepest, ++depth);
            i = j + 1;
        }
    }
    return deepest;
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

int colourChannel(const char* text)
{
    double v = 0.0;
    if (!modeltext::wordToDouble(text, v) || !(v == v))
        v = 0.0;
    // Truncated, but a fraction written with six decimals must read back as
    // the channel it was written from.
    const double scaled = std::trunc(v * 255.0 + 1e-3);
    return scaled < 0 ? 0 : (scaled > 255 ? 255 : int(scaled));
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

bool isXmlBlank(ushort c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The text piece by piece: read or inflated from the source, copied to
// "result.txt" and squeezed for the stream reader.
class AmfPieces {
public:
    AmfPieces(AmfSource& source, FilePtr out)
        : m_source(source)
        , m_out(std::move(out))
        , m_raw(kPieceSize)
    {
    }

    // The next squeezed piece (it may be empty); false at the end of the
    // text or on a failure, which failure() then tells.
    bool next(std::string& piece)
    {
        piece.clear();
        const int64_t got = m_source.read(m_raw.data(), m_raw.size(), m_failure);
        if (got < 0)
            return false;
        if (got == 0) {
            finish();
            return false;
        }
        if (std::fwrite(m_raw.data(), 1, size_t(got), m_out.get()) != size_t(got)) {
            m_failure = "\"result.txt\" cannot be written";
            return false;
        }
        squeeze(m_raw.data(), size_t(got), piece);
        return true;
    }

    const std::string& failure() const { return m_failure; }

private:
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

    // Whitespace runs only slow the stream reader down: a run between two
    // pieces of markup is at most the end of a text node, and any other
    // shrinks to its first character, which changes no number, no blankness
    // and no markup. A run is held until the byte after it shows which.
    void squeeze(const char* bytes, size_t size, std::string& out)
    {
        out.clear();
        for (size_t i = 0; i < size; ++i) {
            const char c = bytes[i];
            if (isXmlBlank(static_cast<unsigned char>(c))) {
                if (!m_run) {
                    m_run = c;
                    m_runAfterMarkup = m_afterMarkup;
                }
                continue;
            }
            if (m_run) {
                if (!m_runAfterMarkup || c != '<')
                    out.push_back(m_run);
                m_run = 0;
            }
            out.push_back(c);
            m_afterMarkup = c == '>';
        }
    }

    AmfSource& m_source;
    FilePtr m_out;
    std::vector<char> m_raw;
    std::string m_failure;
    char m_run = 0; // the first character of a held whitespace run
    bool m_runAfterMarkup = false;
    bool m_afterMarkup = false;
};

// AmfPieces on a thread of its own, a few pieces ahead of the parse; in this
// thread when no other can start. The pieces arrive in order either way.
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
enum class Tag : uint8_t {
    Other, Object, Material, Vertices, Vertex, Coordinates, X, Y, Z, Triangle, V1, V2, V3, Volume, Color, R, G, B,
    Texture
};

// For the stream's names and TinyXML's alike.
template <class Name>
Tag tagOf(const Name& name)
{
    // The most frequent first.
    static const std::pair<QLatin1String, Tag> kTags[] = {
        {QLatin1String("x"), Tag::X},
        {QLatin1String("y"), Tag::Y},
        {QLatin1String("z"), Tag::Z},
        {QLatin1String("v1"), Tag::V1},
        {QLatin1String("v2"), Tag::V2},
        {QLatin1String("v3"), Tag::V3},
        {QLatin1String("r"), Tag::R},
        {QLatin1String("g"), Tag::G},
        {QLatin1String("b"), Tag::B},
        {QLatin1String("vertex"), Tag::Vertex},
        {QLatin1String("coordinates"), Tag::Coordinates},
        {QLatin1String("triangle"), Tag::Triangle},
        {QLatin1String("vertices"), Tag::Vertices},
        {QLatin1String("volume"), Tag::Volume},
        {QLatin1String("object"), Tag::Object},
        {QLatin1String("material"), Tag::Material},
        {QLatin1String("color"), Tag::Color},
        {QLatin1String("texture"), Tag::Texture},
    };
    for (const auto& [text, tag] : kTags)
        if (name == text)
            return tag;
    return Tag::Other;
}

// TinyXML's reading of an integer attribute, so ids read as they always have.
bool intAttribute(const QXmlStreamAttributes& attributes, QLatin1String name, int& value)
{
    for (const QXmlStreamAttribute& a : attributes)
        if (a.qualifiedName() == name)
            return std::sscanf(a.value().toUtf8().constData(), "%d", &value) == 1;
    return false;
}

// The text the walks keep: that of x, y and z in coordinates, v1, v2 and v3 in
// a triangle, r, g and b in a colour. Other for the rest.
Tag keptText(Tag element, Tag parent)
{
    const bool kept = (parent == Tag::Coordinates && (element == Tag::X || element == Tag::Y || element == Tag::Z))
        || (parent == Tag::Triangle && (element == Tag::V1 || element == Tag::V2 || element == Tag::V3))
        || (parent == Tag::Color && (element == Tag::R || element == Tag::G || element == Tag::B));
    return kept ? element : Tag::Other;
}

// What a kept text does to the walk, for both walks; `owner` is the element
// whose colour an r, g or b belongs to.
void applyKeptText(ModelIO::AmfWalk& walk, ModelColor& workingColor, Tag kind, Tag owner, const char* text)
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
        double v = 0.0;
        int64_t corner = -1; // not a number: no vertex
        if (modeltext::wordToDouble(text, v) && std::fabs(v) < 9.0e15)
            corner = int64_t(v);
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
// own. Text that QXmlStreamReader refuses, or whose reading by TinyXML may
// differ (declared entities, a second root), is left to the whole-document read.
class AmfStreamWalk {
public:
    enum class State { Streaming, AfterRoot, Unreadable, TooDeep };

    AmfStreamWalk(ModelIO::AmfWalk& walk, ModelColor& workingColor)
        : m_walk(walk)
        , m_workingColor(workingColor)
    {
        m_xml.setNamespaceProcessing(false);
    }

    State state() const { return m_state; }
    const QString& refusal() const { return m_refusal; }

    // Hands the next piece, its whitespace already squeezed, to the reader
    // and walks what it completes.
    void feed(const std::string& piece)
    {
        if (m_state == State::AfterRoot) {
            if (!allBlank(piece.data(), piece.size()))
                refuse(QStringLiteral("content after the root element"));
            return;
        }
        if (m_state != State::Streaming || piece.empty())
            return;
        size_t skip = 0;
        if (m_bytesFed == 0) {
            // UTF-16 and UTF-32 text, which TinyXML never read.
            const auto* u = reinterpret_cast<const unsigned char*>(piece.data());
            const bool wideMark = piece.size() >= 2 && ((u[0] == 0xFE && u[1] == 0xFF) || (u[0] == 0xFF && u[1] == 0xFE));
            if (wideMark || std::memchr(piece.data(), 0, std::min<size_t>(piece.size(), 4))) {
                refuse(QStringLiteral("not UTF-8 text"));
                return;
            }
            if (piece.compare(0, 3, "\xEF\xBB\xBF") == 0)
                skip = m_byteOrderMark = 3;
        }
        m_unitsBeforeLast = m_units;
        m_bytesBeforeLast = m_bytesFed;
        m_units += utf16Units(piece.data() + skip, piece.size() - skip);
        m_bytesFed += int64_t(piece.size());
        m_last = piece;
        m_xml.addData(QByteArray(piece.data(), int(piece.size())));
        pump();
    }

    // At the end of the text.
    void end()
    {
        if (m_state == State::Streaming)
            refuse(m_xml.hasError() ? m_xml.errorString() : QStringLiteral("the text ends inside the root element"));
    }

    // A node under the deepest element stopped the walk.
    bool nodeTooDeep() const { return m_nodeTooDeep; }

private:
    static int64_t utf16Units(const char* bytes, size_t size)
    {
        // One unit per character, two beyond the basic plane; the stream
        // reader has checked the sequences.
        int64_t units = 0;
        for (size_t i = 0; i < size; ++i) {
            const unsigned char c = static_cast<unsigned char>(bytes[i]);
            units += ((c & 0xC0) != 0x80 ? 1 : 0) + (c >= 0xF0 ? 1 : 0);
        }
        return units;
    }

    static bool allBlank(const char* bytes, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
            if (!isXmlBlank(static_cast<unsigned char>(bytes[i])))
                return false;
        return true;
    }

    void refuse(const QString& why)
    {
        m_state = State::Unreadable;
        m_refusal = why;
    }

    void pump()
    {
        while (m_state == State::Streaming) {
            const QXmlStreamReader::TokenType token = m_xml.readNext();
            if (token == QXmlStreamReader::Invalid) {
                if (m_xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
                    refuse(m_xml.errorString());
                return; // otherwise it waits for the next piece
            }
            if (m_deepElement >= 0) {
                // Only an empty element may stand one below the deepest: it
                // ends where it starts.
                if (token != QXmlStreamReader::EndElement || m_xml.characterOffset() != m_deepElement) {
                    m_state = State::TooDeep;
                    return;
                }
                m_deepElement = -1;
                node();
            }
            switch (token) {
            case QXmlStreamReader::Invalid:
                return;
            case QXmlStreamReader::StartDocument:
                startDocument();
                break;
            case QXmlStreamReader::DTD:
                // Declared entities and attribute defaults, which TinyXML
                // leaves alone.
                if (m_xml.text().contains(QLatin1Char('[')))
                    refuse(QStringLiteral("a document type with declarations"));
                break;
            case QXmlStreamReader::StartElement:
                startElement();
                break;
            case QXmlStreamReader::EndElement:
                endElement();
                break;
            case QXmlStreamReader::Characters:
                characters();
                break;
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::ProcessingInstruction:
                endText();
                node();
                break;
            case QXmlStreamReader::EntityReference:
                refuse(QStringLiteral("an unresolved entity"));
                break;
            case QXmlStreamReader::NoToken:
            case QXmlStreamReader::EndDocument:
                return;
            }
        }
    }

    void startDocument()
    {
        // The root's end is found in the bytes by counting what the decoder
        // made of them: known for UTF-8 and Latin-1 only.
        const QString encoding = m_xml.documentEncoding().toString().toLower();
        if (encoding.isEmpty() || encoding == QLatin1String("utf-8") || encoding == QLatin1String("utf8"))
            return;
        if (encoding == QLatin1String("iso-8859-1") || encoding == QLatin1String("latin1")
            || encoding == QLatin1String("us-ascii")) {
            m_singleByte = true;
            return;
        }
        refuse(QStringLiteral("text in ") + encoding);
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

    void startElement()
    {
        endText();
        if (m_stack.size() >= size_t(kDeepestNesting)) {
            m_deepElement = m_xml.characterOffset();
            m_stack.push_back(Tag::Other);
            return;
        }
        const Tag tag = tagOf(m_xml.qualifiedName());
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
            m.hasId = intAttribute(m_xml.attributes(), QLatin1String("id"), m.id);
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
            if (!intAttribute(m_xml.attributes(), QLatin1String("materialid"), v.materialId))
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
        if (m_stack.empty())
            rootEnded();
    }

    // The stream reader ends the document with its root; TinyXML went on, so
    // what follows must be blank.
    void rootEnded()
    {
        const int64_t offset = m_xml.characterOffset();
        const bool first = m_bytesBeforeLast == 0;
        size_t i = 0;
        int64_t at = 0;
        if (m_singleByte) {
            at = m_bytesBeforeLast;
        } else {
            at = m_unitsBeforeLast;
            i = first ? m_byteOrderMark : 0;
        }
        for (; i < m_last.size() && at < offset; ++i) {
            const unsigned char c = static_cast<unsigned char>(m_last[i]);
            at += m_singleByte ? 1 : ((c & 0xC0) != 0x80 ? 1 : 0) + (c >= 0xF0 ? 1 : 0);
        }
        if (at != offset) {
            refuse(QStringLiteral("the root's end is not where it was expected"));
            return;
        }
        m_state = State::AfterRoot;
        if (!allBlank(m_last.data() + i, m_last.size() - i))
            refuse(QStringLiteral("content after the root element"));
    }

    void characters()
    {
        const QStringRef text = m_xml.text();
        if (m_xml.isCDATA()) {
            endText();
            openText();
            appendText(text);
            m_textBlank = false; // a CDATA section is a node even when blank
            endText();
            return;
        }
        if (!m_inText)
            openText();
        if (m_textBlank && !m_xml.isWhitespace())
            for (QChar c : text)
                if (!isXmlBlank(c.unicode())) {
                    m_textBlank = false;
                    break;
                }
        appendText(text);
    }

    void openText()
    {
        m_inText = true;
        m_textBlank = true;
        m_text.clear();
        const size_t n = m_stack.size();
        m_textKind = Tag::Other;
        if (!walking() || n < 2)
            return;
        m_textKind = keptText(m_stack[n - 1], m_stack[n - 2]);
    }

    void appendText(const QStringRef& text)
    {
        if (m_textKind == Tag::Other)
            return;
        // Numbers are read from the front; leading blanks are skipped there
        // too, and a character beyond ASCII ends a number as its bytes did.
        for (QChar c : text) {
            const ushort u = c.unicode();
            if (m_text.empty() && isXmlBlank(u))
                continue;
            m_text.push_back(u < 0x80 ? char(u) : '\x80');
        }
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
        applyText();
    }

    // The text node's effect, as parseXML has it.
    void applyText()
    {
        const size_t n = m_stack.size();
        applyKeptText(m_walk, m_workingColor, m_textKind, n >= 3 ? m_stack[n - 3] : Tag::Other, m_text.c_str());
    }

    ModelIO::AmfWalk& m_walk;
    ModelColor& m_workingColor;
    QXmlStreamReader m_xml;
    State m_state = State::Streaming;
    QString m_refusal;
    std::vector<Tag> m_stack;
    size_t m_textureDepth = 0; // the open texture element's depth, 0 outside one
    int64_t m_deepElement = -1; // where an element below the deepest started
    bool m_stopped = false;
    bool m_nodeTooDeep = false;
    bool m_inText = false;
    bool m_textBlank = true;
    Tag m_textKind = Tag::Other;
    std::string m_text;
    // Where the bytes handed on stand in what the decoder made of them.
    bool m_singleByte = false;
    size_t m_byteOrderMark = 0;
    int64_t m_units = 0;
    int64_t m_unitsBeforeLast = 0;
    int64_t m_bytesFed = 0;
    int64_t m_bytesBeforeLast = 0;
    std::string m_last;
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
        // "result.txt" holds a whole text or nothing.
        QFile::remove(text);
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
    if (stream.state() == AmfStreamWalk::State::Unreadable) {
        std::fprintf(stderr, "%s: read whole, the stream reader refused it: %s\n", path, qPrintable(stream.refusal()));
        wholeDocument = true;
    } else if (stream.nodeTooDeep()) {
        walk.tooDeep = true;
    }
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
        const Tag kind = keptText(tagOf(QLatin1String(parentName(node))), tagOf(QLatin1String(parentName(holder))));
        if (kind != Tag::Other)
            applyKeptText(walk, workingColor, kind, tagOf(QLatin1String(parentName(holder->Parent()))), value);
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
            text.resize(size_t(st.st_size));
            if (std::fread(text.data(), 1, text.size(), f.get()) != text.size()) {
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
            setFailure(std::string("not readable XML: ") + doc.ErrorDesc() + " (line " + std::to_string(doc.ErrorRow())
                           + ")",
                       true);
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
        // vertex can never widen its bounds.
        std::vector<int32_t> renumber(object.points.size(), -1);
        for (const auto& t : object.triangles)
            for (int64_t corner : t)
                if (renumber[size_t(corner)] == -1) {
                    const FPoint3& p = object.points[size_t(corner)];
                    if (!acceptPoint(p, ("object " + std::to_string(o + 1) + ", vertex " + std::to_string(corner)).c_str()))
                        return false;
                    renumber[size_t(corner)] = int32_t(model.vertices.size());
                    model.vertices.emplace_back(p);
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
