// The bytes of an AMF text on their way to the XML parser, mended as other
// programs' files need and nothing more:
// - a "&" that begins no reference (&amp; &lt; &gt; &quot; &apos; &#digits;
//   &#xhex;) goes on as "&amp;", as older slicers wrote names raw;
// - a text that names no encoding, or UTF-8, US-ASCII or ASCII, goes on as
//   UTF-8; from its first byte that is not UTF-8 on, every byte is taken for
//   Latin-1 and goes on converted;
// - a text read as Latin-1 throughout goes on converted from its first byte.
// The XML declaration is held until it is whole, so the reader knows which of
// these applies before the parser sees a byte. Pieces may cut a reference, a
// marker or a character anywhere: what cannot be decided yet is held for the
// next piece, and only a few bytes ever are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace amftext {

// How many of the first bytes of b[0, n) are ASCII, eight at a time.
size_t asciiPrefix(const unsigned char* b, size_t n);

class Pump {
public:
    enum class Bytes {
        Undecided, // the declaration is not whole yet
        Utf8,      // UTF-8 until a byte says otherwise, then Latin-1
        Declared,  // the declared encoding, left to the parser
        Latin1     // Latin-1 from the first byte
    };

    // asLatin1 reads every byte as Latin-1, whatever the text declares.
    explicit Pump(bool asLatin1);

    // Appends what the next piece gives to out; the final call (last set)
    // gives everything held. escaped, when given, gets the offset in out of
    // each "&amp;" the pump wrote for a bare "&".
    void push(const char* bytes, size_t size, bool last, std::string& out, std::vector<size_t>* escaped = nullptr);

    // Known once the first bytes went on (out was not left empty), or after
    // the last piece.
    Bytes bytes() const { return m_bytes; }
    // The declared encoding as written, empty when none is.
    const std::string& declaredEncoding() const { return m_encoding; }
    // The line (from 1) of the first byte taken for Latin-1 in a UTF-8 text,
    // 0 while there is none.
    int64_t latin1FromLine() const { return m_latin1Line; }
    // How many "&" went on as "&amp;".
    int64_t ampersandsEscaped() const { return m_escaped; }

private:
    void decide(bool last);
    void decode(const char* bytes, size_t size, bool last);
    void appendLatin1(const unsigned char* b, size_t n);
    bool passesAsItIs(const char* bytes, size_t size);
    // Rewrites what it can of data[0, n) into out; how much that was.
    size_t rewrite(const char* data, size_t n, bool last, std::string& out, std::vector<size_t>* escaped);

    enum class Section { Content, Comment, CData, Instruction };

    Bytes m_bytes = Bytes::Undecided;
    std::string m_encoding;
    int64_t m_latin1Line = 0;
    int64_t m_lines = 1;    // of the raw bytes decoded so far
    std::string m_head;     // raw bytes held until the declaration is whole
    std::string m_cutChar;  // the start of a character the piece's end cut
    std::string m_decoded;  // UTF-8 (or the declared bytes) not yet rewritten
    Section m_section = Section::Content;
    int64_t m_escaped = 0;
};

} // namespace amftext
