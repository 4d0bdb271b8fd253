// A text in an encoding it declares, turned into UTF-8 by libxml2's own
// converter; and libxml2's generic complaints kept off standard error.
#pragma once

#include <cstddef>
#include <libxml/encoding.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <string>

namespace amf {

// libxml2 reports a failed conversion through its generic handler, on
// standard error: quiet on this thread while a text is read.
class QuietGenericErrors {
public:
    QuietGenericErrors();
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
    explicit DeclaredEncoding(const std::string& name);
    ~DeclaredEncoding() { release(); }
    DeclaredEncoding(const DeclaredEncoding&) = delete;
    DeclaredEncoding& operator=(const DeclaredEncoding&) = delete;

    // Appends the UTF-8 of the next bytes to out; false once the text so far
    // is not of the encoding. Its first bytes are its declaration, whole.
    bool take(const char* bytes, size_t size, bool last, std::string& out);

private:
    void release();

    // The single-byte encodings that leave ASCII as it is and carry no
    // state: windows-125x and ISO-8859-x.
    static bool keepsAscii(const std::string& name);

    // In an encoding that keeps ASCII, ASCII goes on as it is and only the
    // other bytes go through the converter, which still refuses any it has
    // no character for.
    bool convert(const char* bytes, size_t size, bool last, std::string& out);
    bool convertAll(const char* bytes, size_t size, bool last, std::string& out);

    // Converts all it can of what is held; false on bytes it refuses.
    bool drain(std::string& out);

    xmlCharEncodingHandlerPtr m_handler;
    xmlBufferPtr m_in;
    xmlBufferPtr m_out;
    const bool m_asciiAsIs;
    bool m_first = true;
};

} // namespace amf
