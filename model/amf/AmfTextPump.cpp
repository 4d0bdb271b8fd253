/*
 * Turns pieces of XML text into UTF-8 and escapes each bare "&" outside comments, CDATA and
 * instructions, holding back whatever a piece's end leaves open. push() gathers bytes in m_head
 * until decide() settles m_bytes; from then on decode() adds to m_decoded, and rewrite() moves to
 * out as much of that as it can judge. A piece that needs no decoding skips m_decoded when nothing
 * waits there. Pieces must come in order, since the line count, a cut character and the open
 * section carry over from call to call, and the call with last set flushes the rest.
 */
#include "model/amf/AmfTextPump.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace amftext {

namespace {

// A character reference longer than this is taken for text: none a file
// needs comes near it.
constexpr size_t kLongestReference = 64;
// A declaration not closed within this is left to the parser to refuse.
constexpr size_t kLongestDeclaration = 1024;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isLetter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

bool isHexDigit(unsigned char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Only a is folded, so b must be given in upper case: "utf-8" equals "UTF-8".
bool sameWord(std::string_view a, const char* b)
{
    const size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        char c = a[i];
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        if (c != b[i])
            return false;
    }
    return true;
}

// How much of b[0, n) is UTF-8: up to the first byte that begins no valid
// sequence, or to a sequence the end cuts (cut set).
size_t utf8Length(const unsigned char* b, size_t n, bool& cut)
{
    cut = false;
    size_t i = 0;
    while (i < n) {
        i += asciiPrefix(b + i, n - i);
        if (i == n)
            break;
        const unsigned c = b[i];
        size_t need = 0;
        // The bounds of the second byte alone; later bytes may be anything from 0x80 to 0xBF. ED
        // A0 80 stops here, as A0 is above the 0x9F that ED allows.
        unsigned low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            need = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            need = 3;
            low = c == 0xE0 ? 0xA0 : 0x80;  // no overlong form
            high = c == 0xED ? 0x9F : 0xBF; // no surrogate
        } else if (c >= 0xF0 && c <= 0xF4) {
            need = 4;
            low = c == 0xF0 ? 0x90 : 0x80;
            high = c == 0xF4 ? 0x8F : 0xBF; // nothing past U+10FFFF
        } else {
            return i;
        }
        for (size_t k = 1; k < need; ++k) {
            // Tested byte by byte, so a wrong byte that is present wins over a missing one: E2 82
            // at the end is cut, E2 41 is simply not UTF-8. Either way the length stops before the
            // lead byte.
            if (i + k >= n) {
                cut = true;
                return i;
            }
            if (b[i + k] < (k == 1 ? low : 0x80) || b[i + k] > (k == 1 ? high : 0xBF))
                return i;
        }
        i += need;
    }
    return n;
}

// The bytes the rewriting looks at; every other byte goes on as it is.
struct Stops {
    bool at[256] = {};
    constexpr Stops()
    {
        at[size_t('&')] = true;
        at[size_t('<')] = true;
    }
    constexpr bool operator[](unsigned char c) const { return at[c]; }
};
constexpr Stops kStops;

// NeedMore means that all bytes so far fit a reference but the piece ends first; length is set for
// Whole alone.
enum class Ref { Whole, NotOne, NeedMore };

// Whether p[0, n), which starts with "&", starts with a reference: a
// character's number, or one of the five names XML itself declares. No other
// entity is ever expanded, so any other name is text, as older slicers wrote
// names raw ("A&B;C.stl").
Ref reference(const unsigned char* p, size_t n, size_t& length)
{
    if (n > 1 && p[1] == '#') {
        size_t k = 2;
        bool (*digit)(unsigned char) = &isDigit;
        // XML takes only a small x here, so "&#X41;" falls to the digit test and is text.
        if (k < n && p[k] == 'x') {
            ++k;
            digit = &isHexDigit;
        }
        if (k >= n)
            return Ref::NeedMore;
        const size_t first = k;
        while (k < n && k < kLongestReference && digit(p[k]))
            ++k;
        // This limit comes before the end-of-piece test, so an endless run of digits is settled as
        // text instead of being held for ever.
        if (k >= kLongestReference)
            return Ref::NotOne;
        if (k >= n)
            return Ref::NeedMore;
        // Refuses "&#;" and "&#x;", which have no digit. For "&#65;" first is 2 and k stops at 4,
        // giving a length of 5.
        if (k == first || p[k] != ';')
            return Ref::NotOne;
        length = k + 1;
        return Ref::Whole;
    }
    static constexpr std::string_view kNames[] = {"amp;", "lt;", "gt;", "quot;", "apos;"};
    const std::string_view rest(reinterpret_cast<const char*>(p) + 1, n - 1);
    bool more = false;
    for (const std::string_view name : kNames) {
        if (rest.size() < name.size()) {
            // What there is of rest must begin the name: "&am" may become "&amp;", and a lone "&"
            // may become any of the five. "&ax" fits none and is text at once.
            more = more || name.compare(0, rest.size(), rest) == 0;
        } else if (rest.compare(0, name.size(), name) == 0) {
            length = 1 + name.size();
            return Ref::Whole;
        }
    }
    return more ? Ref::NeedMore : Ref::NotOne;
}

} // namespace

size_t asciiPrefix(const unsigned char* b, size_t n)
{
    size_t i = 0;
    // A set top bit in any of the eight bytes ends the fast loop, whatever the byte order; the
    // loop below then finds the exact byte, and also covers a tail shorter than eight. The copy
    // avoids an unaligned read.
    for (uint64_t word = 0; i + 8 <= n; i += 8) {
        std::memcpy(&word, b + i, 8);
        if (word & 0x8080808080808080ull)
            break;
    }
    while (i < n && b[i] < 0x80)
        ++i;
    return i;
}

Pump::Pump(bool asLatin1)
{
    // With this set, push() never calls decide(), so the declaration is not looked at and
    // declaredEncoding() stays empty.
    if (asLatin1)
        m_bytes = Bytes::Latin1;
}

void Pump::push(const char* bytes, size_t size, bool last, std::string& out, std::vector<size_t>* escaped)
{
    if (m_bytes == Bytes::Undecided) {
        m_head.append(bytes, size);
        decide(last);
        if (m_bytes == Bytes::Undecided)
            return;
        std::string head;
        head.swap(m_head);
        decode(head.data(), head.size(), last);
    } else if (m_decoded.empty() && passesAsItIs(bytes, size)) {
        // The common piece: nothing held, nothing to convert.
        const size_t used = rewrite(bytes, size, last, out, escaped);
        // Only the unsettled tail is copied. The next call then finds m_decoded filled and goes
        // through decode(), which puts the new bytes behind it.
        m_decoded.assign(bytes + used, size - used);
        return;
    } else {
        decode(bytes, size, last);
    }
    const size_t used = rewrite(m_decoded.data(), m_decoded.size(), last, out, escaped);
    m_decoded.erase(0, used);
}

// Has a side effect: on success for UTF-8 it counts the piece's lines, because decode() will not
// see them. On false nothing is counted, so decode() can count without doubling. Declared bytes
// need no count, as only the switch to Latin-1 uses it.
bool Pump::passesAsItIs(const char* bytes, size_t size)
{
    if (m_bytes == Bytes::Declared)
        return true;
    if (m_bytes != Bytes::Utf8 || m_latin1Line != 0 || !m_cutChar.empty())
        return false;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    bool cut = false;
    if (utf8Length(b, size, cut) != size)
        return false;
    m_lines += std::count(b, b + size, '\n');
    return true;
}

void Pump::decide(bool last)
{
    const std::string_view head(m_head);
    static const std::string_view kOpen("<?xml");
    // Five bytes or fewer that match "<?xml" so far are not enough, as the byte after them decides
    // too.
    if (head.size() <= kOpen.size() && kOpen.substr(0, head.size()) == head && !last)
        return; // could still become a declaration
    // The blank matters: "<?xml-stylesheet" opens another instruction, not a declaration.
    if (head.size() <= kOpen.size() || head.substr(0, kOpen.size()) != kOpen || !isBlank(head[kOpen.size()])) {
        m_bytes = Bytes::Utf8;
        return;
    }
    const size_t close = head.find("?>");
    if (close == std::string_view::npos) {
        if (head.size() < kLongestDeclaration && !last)
            return;
        m_bytes = Bytes::Utf8; // broken; the parser says how
        return;
    }
    // Its pseudo-attributes, as far as they are well formed.
    size_t i = kOpen.size();
    // Each turn reads one name="value" pair; the first thing out of form ends the loop, and an
    // encoding found before it stays.
    while (i < close) {
        while (i < close && isBlank(head[i]))
            ++i;
        const size_t nameStart = i;
        while (i < close && isLetter(static_cast<unsigned char>(head[i])))
            ++i;
        const std::string_view name = head.substr(nameStart, i - nameStart);
        while (i < close && isBlank(head[i]))
            ++i;
        if (name.empty() || i >= close || head[i] != '=')
            break;
        ++i;
        while (i < close && isBlank(head[i]))
            ++i;
        if (i >= close || (head[i] != '"' && head[i] != '\''))
            break;
        const size_t valueEnd = head.find(head[i], i + 1);
        // A quote that closes only past "?>" belongs to the text after the declaration, so the
        // value is not taken.
        if (valueEnd == std::string_view::npos || valueEnd > close)
            break;
        if (name == "encoding")
            m_encoding = std::string(head.substr(i + 1, valueEnd - i - 1));
        i = valueEnd + 1;
    }
    // An empty value counts as no encoding at all.
    const bool utf8 = m_encoding.empty() || sameWord(m_encoding, "UTF-8") || sameWord(m_encoding, "UTF8")
        || sameWord(m_encoding, "US-ASCII") || sameWord(m_encoding, "ASCII");
    m_bytes = utf8 ? Bytes::Utf8 : Bytes::Declared;
}

void Pump::appendLatin1(const unsigned char* b, size_t n)
{
    const size_t start = m_decoded.size();
    // Room for the worst case, two bytes out for each byte in; the last resize trims it to what
    // was written. 0xE9, for example, becomes C3 A9.
    m_decoded.resize(start + 2 * n);
    char* o = &m_decoded[start];
    for (size_t i = 0; i < n; ++i) {
        // Nearly all of a text is ASCII, the same in both.
        const size_t ascii = asciiPrefix(b + i, n - i);
        std::memcpy(o, b + i, ascii);
        o += ascii;
        i += ascii;
        if (i == n)
            break;
        // Past the ASCII, a byte from 0x80 up: two bytes in UTF-8.
        const unsigned char c = b[i];
        *o++ = char(0xC0 | (c >> 6));
        *o++ = char(0x80 | (c & 0x3F));
    }
    m_decoded.resize(size_t(o - m_decoded.data()));
}

void Pump::decode(const char* bytes, size_t size, bool last)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    if (m_bytes == Bytes::Declared) {
        m_decoded.append(bytes, size);
        return;
    }
    // A line other than 0 doubles as the mark that UTF-8 has been given up; m_lines starts at 1,
    // so the mark can't be missed.
    if (m_bytes == Bytes::Latin1 || m_latin1Line != 0) {
        appendLatin1(b, size);
        return;
    }
    // A character the last piece's end cut is whole with this one's start.
    std::string joined;
    // b points into joined from here on, so joined has to live until the function ends.
    if (!m_cutChar.empty()) {
        joined.swap(m_cutChar);
        joined.append(bytes, size);
        b = reinterpret_cast<const unsigned char*>(joined.data());
        size = joined.size();
    }
    bool cut = false;
    const size_t valid = utf8Length(b, size, cut);
    m_decoded.append(reinterpret_cast<const char*>(b), valid);
    m_lines += std::count(b, b + valid, '\n');
    if (valid == size)
        return;
    // With last set no byte can complete the character, so its start is read as Latin-1 below
    // instead of being lost.
    if (cut && !last) {
        m_cutChar.assign(reinterpret_cast<const char*>(b) + valid, size - valid);
        return;
    }
    // Set before the rest is converted, and to the line of the first bad byte: for "a", a newline,
    // "b", E9 and a blank, valid is 3 and the line is 2.
    m_latin1Line = m_lines;
    appendLatin1(b + valid, size - valid);
}

size_t Pump::rewrite(const char* data, size_t n, bool last, std::string& out, std::vector<size_t>* escaped)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    const std::string_view text(data, n);
    // Bytes before i are settled, and bytes before sent are already in out; the stretch between
    // goes over unchanged in one append. What lies from i on at the end is the caller's to hold.
    size_t i = 0;
    size_t sent = 0;
    while (i < n) {
        if (m_section != Section::Content) {
            const std::string_view end = m_section == Section::Comment ? "-->"
                                                                       : (m_section == Section::CData ? "]]>" : "?>");
            // The search starts after the opener, and i never moves back into it when the end is
            // held. Otherwise the dashes of "<!--" at a piece's end, followed by ">", would close
            // the comment they open.
            const size_t at = text.find(end, i);
            if (at == std::string_view::npos) {
                // Its end may start in this piece's last bytes.
                i = last ? n : std::max(i, n - std::min(n, end.size() - 1));
                break;
            }
            i = at + end.size();
            m_section = Section::Content;
            continue;
        }
        while (i < n && !kStops[p[i]])
            ++i;
        if (i == n)
            break;
        if (p[i] == '<') {
            // Nearly every "<" opens a tag.
            if (i + 1 < n && p[i + 1] != '!' && p[i + 1] != '?') {
                ++i;
                continue;
            }
            static const std::pair<std::string_view, Section> kOpeners[] = {
                {"<!--", Section::Comment}, {"<![CDATA[", Section::CData}, {"<?", Section::Instruction}};
            bool maybe = false;
            bool opened = false;
            for (const auto& [opener, section] : kOpeners) {
                const size_t have = std::min(n - i, opener.size());
                if (text.compare(i, have, opener.substr(0, have)) != 0)
                    continue;
                // The piece ends inside a possible opener, such as "<!-". "<!DOCTYPE" fits none of
                // the three and stays content.
                if (have < opener.size()) {
                    maybe = true;
                    continue;
                }
                m_section = section;
                i += opener.size();
                opened = true;
                break;
            }
            if (opened)
                continue;
            if (maybe && !last)
                break;
            ++i;
            continue;
        }
        size_t length = 0;
        const Ref ref = reference(p + i, n - i, length);
        if (ref == Ref::Whole) {
            i += length;
            continue;
        }
        if (ref == Ref::NeedMore && !last)
            break;
        // The offset is taken after the flush and before the append, so it points at the "&" of
        // "&amp;". For "A&B" and an empty out, "A" goes out, 1 is noted, and sent moves to 2, past
        // the raw "&".
        out.append(data + sent, i - sent);
        if (escaped)
            escaped->push_back(out.size());
        out.append("&amp;");
        ++m_escaped;
        sent = ++i;
    }
    out.append(data + sent, i - sent);
    return i;
}

} // namespace amftext
