// libxml2's push parser over an AMF text's pieces, walking its events into
// the records of the models, and the refusals it gives when the text is not
// one it reads.
#pragma once

#include "model/ModelColor.h"
#include "model/ModelIO.h"
#include "model/amf/AmfElements.h"
#include "model/amf/AmfWalk.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <string>
#include <string_view>
#include <vector>

namespace amf {

// What a refusal of libxml2's is, by its code and the text where it was
// raised.
enum class Refusal : uint8_t {
    Other,
    TooLong,         // a token past what libxml2 holds unparsed
    StrayLessThan,   // a "<" in text, not written as "&lt;"
    BadReference,    // a character reference to no character XML allows
    Reference,       // another "&" that begins no reference libxml2 takes
    ParameterReference, // a document type's "%name;" of nothing declared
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

// libxml2's bound on the text it holds unparsed (its XML_MAX_LOOKUP_LIMIT):
// past it, it halts.
constexpr uint64_t kParserLookupLimit = 10000000;
// How much longer "&amp;" is than the "&" of the file it was written for.
constexpr int kEscapeGrowth = 4;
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

    AmfParse(ModelIO::AmfWalk& walk, ModelColor& workingColor);
    AmfParse(const AmfParse&) = delete;
    AmfParse& operator=(const AmfParse&) = delete;
    ~AmfParse();

    State state() const { return m_state; }
    const std::string& reason() const { return m_reason; }

    // Appends the next piece's text, where the pump wrote "&amp;" for a bare
    // "&" at the offsets escaped; what the parser has had of the text before
    // it is kept only as far back as a refusal needs.
    void give(const std::string& piece, const std::vector<size_t>& escaped);

    // The text starts after blanks the parser is not given: so many lines,
    // then so many columns of the first line it has.
    void startsAfter(int64_t lines, int64_t columns)
    {
        m_linesBefore = int(lines);
        m_columnsBefore = int(columns);
    }

    // Gives the parser what text() gained since.
    void feed();

    // At the end of the text.
    void end();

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

    static void onStart(void* data, const xmlChar* name, const xmlChar** attributes);
    static void onEnd(void* data, const xmlChar*);
    static void onText(void* data, const xmlChar* characters, int size);
    static void onCData(void* data, const xmlChar* characters, int size);
    static void onError(void* data, const char*, ...);
    void keepText(const xmlChar* characters, int size);

    void dropKeptText(size_t dropped);
    // How many of the pump's "&amp;"s start before offset, which is kept.
    uint64_t escapesBefore(uint64_t offset) const;

    // Where the parser stands in the text given.
    uint64_t where() const;

    // The kept text from offset on, null when it is no longer kept.
    const char* textAt(uint64_t offset) const;

    // The place of offset, given that of a later offset: counted in the
    // kept text from the start of its line, or else back from the later
    // place; that place when the text between is gone.
    Place placeOf(uint64_t offset, uint64_t later, Place ofLater) const;

    // The offset of the last `what` that starts before offset, within the
    // kept text and no further back than `within` bytes; 0 with found unset
    // when there is none.
    uint64_t lastBefore(uint64_t offset, std::string_view what, size_t within, bool& found) const;

    // The place of a refusal that starts at offset, before where it was raised.
    void placeAt(Refusal kind, uint64_t offset);

    // The name of an open element, as its tag wrote it.
    std::string_view nameOf(const Open& o) const;

    // A place in the parser's text as the file has it.
    Place asWritten(Place p) const
    {
        return p.line <= 0 ? p : Place {p.line + m_linesBefore, p.column + (p.line == 1 ? m_columnsBefore : 0)};
    }

    // Where the attribute name that libxml2 found repeated starts.
    uint64_t repeatedAttribute(const char* name) const;
    // Where a CDATA section the text ends in opened.
    Place cutCDataPlace() const;

    // By libxml2's code and the text it stood in, never its words.
    void classify(const xmlError& e);
    void refuseAsParser(int failed);
    void stop(State state);
    void refuse(const std::string& why);

    bool walking() const { return m_textureDepth == 0; }
    ModelIO::AmfWalk::Object* object() { return m_walk.objects.empty() ? nullptr : &m_walk.objects.back(); }

    void startElement(const char* name, const char** attributes);
    void endElement();
    void appendText(const char* characters, size_t size);
    ModelIO::AmfWalk& m_walk;
    ModelColor& m_workingColor;
    xmlParserCtxtPtr m_parser = nullptr;
    std::string m_text;       // the latest text given, and the next piece
    uint64_t m_textStart = 0; // m_text's first byte in the whole text
    uint64_t m_given = 0;     // how much of the whole text the parser had
    int m_linesBefore = 0;    // of blanks before the text, not given
    int m_columnsBefore = 0;
    // Where the pump wrote "&amp;" for a bare "&", from the kept text on;
    // how many came before it, and before the line it starts in. Each moves
    // what follows on its line four characters from where the file has it.
    std::deque<uint64_t> m_escapes;
    uint64_t m_escapesDropped = 0;
    uint64_t m_escapesBeforeLine = 0;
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

} // namespace amf
