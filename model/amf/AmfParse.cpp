#include "model/amf/AmfParse.h"

#include "model/amf/AmfCommon.h"
#include "model/amf/AmfWalk.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstring>
#include <libxml/SAX2.h>
#include <new>

namespace amf {

namespace {

// Of a number's text no more is kept; the rest cannot change a double.
constexpr size_t kLongestNumber = 1024;

} // namespace

AmfParse::AmfParse(ModelIO::AmfWalk& walk, ModelColor& workingColor)
    : m_walk(walk)
    , m_workingColor(workingColor)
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
                               {QString::fromUtf8(text(name))}));
    };
    // Its reasons are kept from the first, never printed.
    sax.warning = &AmfParse::silent;
    sax.error = &AmfParse::onError;
    sax.fatalError = &AmfParse::onError;
    m_parser = xmlCreatePushParserCtxt(&sax, this, nullptr, 0, nullptr);
    if (!m_parser)
        throw std::bad_alloc();
    // Its own bounds on a single token stand: no file a program writes
    // comes near them, and past them it refuses at once. The text is
    // UTF-8 by the time it arrives, so a declaration's encoding is
    // passed over.
    xmlCtxtUseOptions(m_parser, XML_PARSE_NONET | XML_PARSE_IGNORE_ENC);
}

AmfParse::~AmfParse()
{
    // Entity declarations land in a document libxml2 makes for them and
    // leaves to its caller.
    if (m_parser->myDoc)
        xmlFreeDoc(m_parser->myDoc);
    xmlFreeParserCtxt(m_parser);
}

void AmfParse::give(const std::string& piece, const std::vector<size_t>& escaped)
{
    if (m_text.size() > kKeptText && m_given - m_textStart >= m_text.size())
        dropKeptText(m_text.size() - kKeptText);
    const uint64_t base = m_textStart + m_text.size();
    for (const size_t at : escaped)
        m_escapes.push_back(base + at);
    m_text += piece;
}

void AmfParse::dropKeptText(size_t dropped)
{
    // The last line that starts in what goes keeps its count of escapes
    // before it, for a place far into that line.
    if (const void* newline = memrchr(m_text.data(), '\n', dropped))
        m_escapesBeforeLine = escapesBefore(m_textStart + uint64_t(static_cast<const char*>(newline) - m_text.data()) + 1);
    m_text.erase(0, dropped);
    m_textStart += dropped;
    while (!m_escapes.empty() && m_escapes.front() < m_textStart) {
        m_escapes.pop_front();
        ++m_escapesDropped;
    }
}

uint64_t AmfParse::escapesBefore(uint64_t offset) const
{
    return m_escapesDropped + uint64_t(std::lower_bound(m_escapes.begin(), m_escapes.end(), offset) - m_escapes.begin());
}

void AmfParse::feed()
{
    const size_t from = size_t(m_given - m_textStart);
    const size_t size = m_text.size() - from;
    if (m_state != State::Reading || size == 0)
        return;
    m_given += size;
    const int failed = xmlParseChunk(m_parser, m_text.data() + from, int(size), 0);
    if (m_state == State::Reading && (failed || !m_parser->wellFormed || m_error.code))
        refuseAsParser(failed);
}

void AmfParse::end()
{
    if (m_state != State::Reading)
        return;
    const bool inCData = m_parser->instate == XML_PARSER_CDATA_SECTION;
    const int failed = xmlParseChunk(m_parser, nullptr, 0, 1);
    if (m_state != State::Reading)
        return;
    if (!m_stack.empty()) {
        m_state = State::Cut;
        // A section never closed is told where it opens.
        const Place at = asWritten(inCData ? cutCDataPlace() : m_error.place);
        m_reason = at.line > 0
            ? said(QT_TRANSLATE_NOOP("AmfReader", "the text is cut short: it ends before its root element is "
                                                  "closed (line %1, column %2)"),
                   {QString::number(at.line), QString::number(at.column)})
            : said(QT_TRANSLATE_NOOP("AmfReader",
                                     "the text is cut short: it ends before its root element is closed"));
        return;
    }
    if (!m_sawRoot)
        refuse(said(QT_TRANSLATE_NOOP("AmfReader", "not readable XML: the text holds no root element")));
    else
        refuseAsParser(failed);
}

void AmfParse::onStart(void* data, const xmlChar* name, const xmlChar** attributes)
{
    AmfParse& p = self(data);
    p.m_inCData = false;
    if (p.m_state == State::Reading)
        p.startElement(text(name), reinterpret_cast<const char**>(attributes));
}

void AmfParse::onEnd(void* data, const xmlChar*)
{
    AmfParse& p = self(data);
    p.m_inCData = false;
    if (p.m_state == State::Reading)
        p.endElement();
}

void AmfParse::onText(void* data, const xmlChar* characters, int size)
{
    AmfParse& p = self(data);
    p.m_inCData = false;
    p.keepText(characters, size);
}

void AmfParse::onCData(void* data, const xmlChar* characters, int size)
{
    AmfParse& p = self(data);
    p.m_inCData = true;
    // A section's first piece starts where its opening ends: a section
    // too long is told where it opens, not where libxml2 stopped in it.
    static constexpr std::string_view kOpening = "<![CDATA[";
    const uint64_t at = p.where();
    const char* opening = p.textAt(at - std::min<uint64_t>(at, kOpening.size()));
    if (opening && at >= kOpening.size() && std::string_view(opening, kOpening.size()) == kOpening) {
        const Place here = {xmlSAX2GetLineNumber(p.m_parser), xmlSAX2GetColumnNumber(p.m_parser)};
        p.m_cdataOpened = p.placeOf(at - kOpening.size(), at, here);
    }
    p.m_cdataEnd = at + uint64_t(size);
    p.keepText(characters, size);
}

void AmfParse::onError(void* data, const char*, ...)
{
    AmfParse& p = self(data);
    const xmlError* e = xmlCtxtGetLastError(p.m_parser);
    if (!e || p.m_error.code || e->level < XML_ERR_ERROR)
        return;
    p.m_error.code = e->code;
    p.m_error.message = e->message ? e->message : "";
    p.m_raisedAt = p.where();
    p.m_raisedPlace = {e->line, e->int2};
    p.m_error.place = p.placeOf(p.m_raisedAt, p.m_raisedAt, p.m_raisedPlace);
    p.classify(*e);
}

void AmfParse::keepText(const xmlChar* characters, int size)
{
    if (m_state == State::Reading && m_textDepth == m_stack.size())
        appendText(text(characters), size_t(size));
}

uint64_t AmfParse::where() const
{
    const long at = xmlByteConsumed(m_parser);
    return at < 0 ? m_given : std::min(uint64_t(at), m_given);
}

const char* AmfParse::textAt(uint64_t offset) const
{
    return offset >= m_textStart && offset <= m_textStart + m_text.size() ? m_text.data() + (offset - m_textStart)
                                                                         : nullptr;
}

void AmfParse::stop(State state)
{
    xmlStopParser(m_parser);
    m_state = state;
}

void AmfParse::refuse(const std::string& why)
{
    if (m_state != State::Reading)
        return;
    stop(State::Refused);
    m_reason = why;
}

void AmfParse::startElement(const char* name, const char** attributes)
{
    m_sawRoot = true;
    if (m_stack.size() >= kDeepestNesting) {
        stop(State::TooDeep);
        return;
    }
    if (m_stack.empty() && std::strcmp(name, "amf") == 0)
        m_walk.millimetresPerUnit = millimetresPerUnit(textAttribute(attributes, "unit"));
    const Tag tag = tagOf(name);
    const Tag parent = m_stack.empty() ? Tag::Other : m_stack.back().tag;
    // libxml2 tells an element while it stands at its start tag's end.
    m_stack.push_back({tag, uint32_t(m_otherNames.size()), where()});
    if (tag == Tag::Other)
        m_otherNames.append(name, std::strlen(name) + 1);
    if (!walking())
        return;
    if (const Tag kind = keptText(tag, parent); kind != Tag::Other) {
        m_textKind = kind;
        m_textDepth = m_stack.size();
        m_kept.clear();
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
        o->points.push_back(FPoint3(0.0, 0.0, 0.0));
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

void AmfParse::endElement()
{
    const size_t n = m_stack.size();
    if (m_textDepth == n) {
        // Blank text sets nothing, as no text does.
        if (!m_kept.empty())
            applyKeptText(m_walk, m_workingColor, m_textKind, n >= 3 ? m_stack[n - 3].tag : Tag::Other, m_kept);
        m_textDepth = 0;
    }
    if (m_textureDepth == n)
        m_textureDepth = 0;
    if (m_stack.back().tag == Tag::Other)
        m_otherNames.resize(m_stack.back().nameAt);
    m_stack.pop_back();
    if (m_stack.empty())
        stop(State::Done);
}

void AmfParse::appendText(const char* characters, size_t size)
{
    size_t i = 0;
    while (m_kept.empty() && i < size && isXmlBlank(static_cast<unsigned char>(characters[i])))
        ++i;
    m_kept.append(characters + i, std::min(size - i, kLongestNumber - std::min(kLongestNumber, m_kept.size())));
}

} // namespace amf
