/*
 * Converts text to UTF-8 through a libxml2 encoding handler and reports when the bytes do not fit
 * the encoding named. take() checks the declaration once, then hands everything to convert(),
 * which sends all bytes, or only those that are not ASCII, through convertAll() and drain(). Bytes
 * wait in m_in until the handler can use them, so calls must follow the order of the text, and the
 * one with last set fails if any are left.
 */
#include "model/amf/DeclaredEncoding.h"

#include "model/amf/AmfTextPump.h"

#include <algorithm>
#include <new>
#include <string_view>

namespace amf {

namespace {

void silentGeneric(void*, const char*, ...) {}

} // namespace

// The initialisers read the present handler and context before the body replaces them, so the
// destructor can put both back.
QuietGenericErrors::QuietGenericErrors()
    : m_handler(xmlGenericError)
    , m_context(xmlGenericErrorContext)
{
    xmlSetGenericErrorFunc(nullptr, silentGeneric);
}

DeclaredEncoding::DeclaredEncoding(const std::string& name)
    : m_handler(xmlFindCharEncodingHandler(name.c_str()))
    , m_in(xmlBufferCreate())
    , m_out(xmlBufferCreate())
    , m_asciiAsIs(keepsAscii(name))
{
    // A constructor that throws gets no destructor call, so what was obtained is freed by hand.
    if (!m_in || !m_out) {
        release();
        throw std::bad_alloc();
    }
}

bool DeclaredEncoding::take(const char* bytes, size_t size, bool last, std::string& out)
{
    if (!m_handler)
        return false;
    if (m_first && size > 0) {
        m_first = false;
        const size_t end = std::string_view(bytes, size).find("?>");
        if (end != std::string_view::npos) {
            const size_t declaration = end + 2;
            const size_t before = out.size();
            // The declaration must come out byte for byte, with nothing left waiting. Under
            // UTF-16LE, 40 ASCII bytes would pair into 20 characters of three bytes each, 60 in
            // all, and fail.
            if (!convert(bytes, declaration, false, out) || xmlBufferLength(m_in) != 0
                || out.size() - before != declaration || out.compare(before, declaration, bytes, declaration) != 0)
                return false;
            bytes += declaration;
            size -= declaration;
        }
    }
    return convert(bytes, size, last, out);
}

void DeclaredEncoding::release()
{
    xmlBufferFree(m_in);
    xmlBufferFree(m_out);
    if (m_handler)
        xmlCharEncCloseFunc(m_handler);
}

bool DeclaredEncoding::keepsAscii(const std::string& name)
{
    std::string lower(name);
    for (char& c : lower)
        c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    for (const std::string_view family : {"windows-125", "cp125", "iso-8859-", "iso8859-", "iso_8859-"}) {
        if (lower.size() <= family.size() || lower.compare(0, family.size(), family) != 0)
            continue;
        // "windows-1252" leaves "2" and passes; "iso-8859-8-i" leaves "8-i" and does not. A false
        // answer only sends the ASCII through the converter as well.
        return std::all_of(lower.begin() + std::ptrdiff_t(family.size()), lower.end(),
                           [](char c) { return c >= '0' && c <= '9'; });
    }
    return false;
}

bool DeclaredEncoding::convert(const char* bytes, size_t size, bool last, std::string& out)
{
    if (!m_asciiAsIs)
        return convertAll(bytes, size, last, out);
    while (size > 0) {
        const size_t ascii = amftext::asciiPrefix(reinterpret_cast<const unsigned char*>(bytes), size);
        out.append(bytes, ascii);
        size_t other = ascii;
        while (other < size && static_cast<unsigned char>(bytes[other]) >= 0x80)
            ++other;
        // These encodings use one byte a character, so no run leaves half of one in m_in to come
        // out behind the ASCII that follows it.
        if (other > ascii && !convertAll(bytes + ascii, other - ascii, false, out))
            return false;
        bytes += other;
        size -= other;
    }
    return !last || xmlBufferLength(m_in) == 0;
}

bool DeclaredEncoding::convertAll(const char* bytes, size_t size, bool last, std::string& out)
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

bool DeclaredEncoding::drain(std::string& out)
{
    bool ok = true;
    while (xmlBufferLength(m_in) > 0) {
        // A call may convert only part of what is held, hence the loop. If the length does not
        // change, the rest is an unfinished character that stays for the next bytes; without that
        // test the loop would not end.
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
    // Emptied so that the next call does not append the same text again.
    xmlBufferEmpty(m_out);
    return ok;
}

} // namespace amf
