// Where libxml2's refusals stand in the text as written, and the user's words
// for them.
#include "model/amf/AmfCommon.h"
#include "model/amf/AmfParse.h"

#include <QCoreApplication>
#include <algorithm>
#include <libxml/chvalid.h>

namespace amf {

namespace {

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
    case Refusal::ParameterReference:
        return said(QT_TRANSLATE_NOOP("AmfReader", "the parameter entity reference %1 in the document type names no "
                                                   "entity declared in the file (line %2, column %3)"),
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

} // namespace

Place AmfParse::placeOf(uint64_t offset, uint64_t later, Place ofLater) const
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
    // The file has one character where the pump wrote "&amp;".
    const uint64_t escapes = escapesBefore(offset);
    if (lineStart > kept || m_textStart == 0) {
        const uint64_t onLine = escapes - escapesBefore(m_textStart + uint64_t(lineStart - kept));
        return {ofLater.line - lines, 1 + charactersIn(lineStart, at) - kEscapeGrowth * int(onLine)};
    }
    if (lines == 0) {
        const uint64_t onLine = escapes - m_escapesBeforeLine;
        return {ofLater.line, std::max(1, ofLater.column - charactersIn(at, end) - kEscapeGrowth * int(onLine))};
    }
    return ofLater;
}

uint64_t AmfParse::lastBefore(uint64_t offset, std::string_view what, size_t within, bool& found) const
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

void AmfParse::placeAt(Refusal kind, uint64_t offset)
{
    m_error.kind = kind;
    m_error.place = placeOf(offset, m_raisedAt, m_raisedPlace);
}

std::string_view AmfParse::nameOf(const Open& o) const
{
    if (o.tag != Tag::Other)
        return kTagNames[size_t(o.tag)];
    return std::string_view(m_otherNames.data() + o.nameAt);
}

uint64_t AmfParse::repeatedAttribute(const char* name) const
{
    // The last "name" before where libxml2 stood with a blank before it and
    // "=" after it; where libxml2 stood when there is none.
    const std::string_view wanted(name);
    uint64_t before = m_raisedAt;
    for (;;) {
        bool found = false;
        const uint64_t at = lastBefore(before, wanted, kKeptText, found);
        if (!found || at == 0 || !textAt(at - 1))
            return m_raisedAt;
        const char* after = textAt(at) + wanted.size();
        const char* end = textAt(m_raisedAt);
        while (after < end && isXmlBlank(static_cast<unsigned char>(*after)))
            ++after;
        if (isXmlBlank(static_cast<unsigned char>(*textAt(at - 1))) && after < end && *after == '=')
            return at;
        before = at;
    }
}

Place AmfParse::cutCDataPlace() const
{
    if (m_inCData && m_cdataOpened.line > 0)
        return m_cdataOpened;
    // A section libxml2 has passed nothing of yet is all in the kept text.
    bool found = false;
    const uint64_t opening = lastBefore(m_given, "<![CDATA[", kKeptText, found);
    if (!found || m_raisedAt < opening)
        return m_error.place;
    return placeOf(opening, m_raisedAt, m_raisedPlace);
}

void AmfParse::classify(const xmlError& e)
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
        // A document type's "%name;" that names nothing declared.
        const uint64_t percent = lastBefore(m_raisedAt, "%", 80, found);
        if (found && e.str1 && textAt(percent)
            && std::string_view(textAt(percent), size_t(m_raisedAt - percent)) == "%" + std::string(e.str1) + ";") {
            m_error.detail.assign(textAt(percent), size_t(m_raisedAt - percent));
            placeAt(Refusal::ParameterReference, percent);
            break;
        }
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
    case XML_ERR_ATTRIBUTE_REDEFINED:
        // Told past the repeated attribute's value: at its name instead.
        if (e.str1)
            placeAt(Refusal::Other, repeatedAttribute(e.str1));
        break;
    case XML_ERR_RESERVED_XML_NAME: {
        // A second declaration, told past its "<?xml": at its "<?".
        const uint64_t opening = lastBefore(m_raisedAt, "<?", 80, found);
        if (found)
            placeAt(Refusal::Other, opening);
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

void AmfParse::refuseAsParser(int failed)
{
    if (!m_error.code) {
        refuse(said(QT_TRANSLATE_NOOP("AmfReader", "not readable XML: libxml2 error %1"), {QString::number(failed)}));
        return;
    }
    ParserError told = m_error;
    told.place = asWritten(m_error.place);
    refuse(describeParserError(told));
}

} // namespace amf
