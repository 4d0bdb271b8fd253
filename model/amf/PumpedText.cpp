#include "model/amf/PumpedText.h"

#include "model/amf/AmfCommon.h"
#include "model/amf/AmfSource.h"
#include "model/amf/AmfTextPump.h"
#include "model/amf/DeclaredEncoding.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>

namespace amf {

namespace {

constexpr size_t kPieceSize = size_t(1) << 18;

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

// The pumped text of a piece turned into UTF-8 in stretches that end at the
// pump's "&amp;"s, so each is known where it lands.
bool convert(DeclaredEncoding& declared, const std::string& pumped, const std::vector<size_t>& escaped,
             PumpedText::Piece& piece)
{
    size_t from = 0;
    for (const size_t at : escaped) {
        if (!declared.take(pumped.data() + from, at - from, false, piece.text))
            return false;
        piece.escaped.push_back(piece.text.size());
        from = at;
    }
    return declared.take(pumped.data() + from, pumped.size() - from, piece.last, piece.text);
}

} // namespace

PumpedText::PumpedText(const char* path, bool asLatin1, const std::atomic<bool>* cancel)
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

PumpedText::~PumpedText()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

bool PumpedText::next(Piece& piece, std::chrono::milliseconds wait)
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

bool PumpedText::put(Piece&& piece)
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

std::string PumpedText::spare()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_spare.empty())
        return std::string();
    std::string s = std::move(m_spare.back());
    m_spare.pop_back();
    return s;
}

void PumpedText::fail(Outcome outcome, std::string why)
{
    Piece piece;
    piece.outcome = outcome;
    piece.why = std::move(why);
    piece.last = true;
    put(std::move(piece));
}

void PumpedText::run()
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

void PumpedText::produce()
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
    std::vector<size_t> escaped;
    std::unique_ptr<DeclaredEncoding> declared;
    bool first = true;
    bool begun = false;
    Blanks blanks;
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
        bool begins = false;
        if (!begun) {
            // Blanks before the declaration were always taken; the lines and
            // columns they held are told, for places in the file as written.
            while (size > 0 && isXmlBlank(static_cast<unsigned char>(*bytes))) {
                blanks.take(*bytes);
                ++bytes;
                --size;
            }
            begun = begins = size > 0;
        }
        Piece piece;
        if (begins)
            piece.blanksBefore = blanks;
        piece.text = spare();
        piece.last = got == 0;
        // UTF-8 goes straight into the piece; a declared encoding's
        // bytes are turned into it.
        if (pump.bytes() == amftext::Pump::Bytes::Utf8 || pump.bytes() == amftext::Pump::Bytes::Latin1) {
            pump.push(bytes, size, piece.last, piece.text, &piece.escaped);
        } else {
            pumped.clear();
            escaped.clear();
            pump.push(bytes, size, piece.last, pumped, &escaped);
            if (!declared && pump.bytes() == amftext::Pump::Bytes::Declared)
                declared = std::make_unique<DeclaredEncoding>(pump.declaredEncoding());
            if (!declared) {
                for (const size_t at : escaped)
                    piece.escaped.push_back(piece.text.size() + at);
                piece.text += pumped;
            } else if (!convert(*declared, pumped, escaped, piece)) {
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

} // namespace amf
