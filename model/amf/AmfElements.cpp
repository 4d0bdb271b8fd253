/*
 * Turns element names, attributes and text from the XML parser into changes to the walk's records.
 * AmfParse calls tagOf when an element opens and keptText to decide whether its text matters
 * there; when the element closes, applyKeptText stores the collected text. Text goes to the newest
 * object, vertex, triangle, volume or material, so that record must have been appended before its
 * text is applied. Nothing is remembered here between calls: the walk and the working colour
 * belong to the caller.
 */
#include "model/amf/AmfElements.h"

#include "model/TextNumbers.h"
#include "model/amf/AmfCommon.h"
#include "model/amf/AmfWalk.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace amf {

namespace {

// Maps 0..1 to 0..255. Unreadable text and NaN, the one value unequal to itself, count as 0.
// Channel 2 written as 0.007843 scales to 1.999965, which the small addition lifts past 2 before
// truncation; 0.5 gives 127.
int colourChannel(std::string_view text)
{
    double v = 0.0;
    if (!modeltext::wordToDouble(text, v) || !(v == v))
        v = 0.0;
    // Truncated, but a fraction written with six decimals must read back as
    // the channel it was written from.
    const double scaled = std::trunc(v * 255.0 + 1e-3);
    // Clamped while still a double, since converting a value beyond int's range is undefined.
    return scaled < 0 ? 0 : (scaled > 255 ? 255 : int(scaled));
}

} // namespace

double millimetresPerUnit(const char* unit)
{
    static const std::pair<const char*, double> kUnits[] = {
        {"inch", 25.4}, {"feet", 304.8}, {"meter", 1000.0}, {"micron", 0.001}};
    // The match is exact, so "Inch" gives 1.0, as does a null unit. In a file in inches a
    // coordinate of 2 becomes 50.8.
    for (const auto& [name, millimetres] : kUnits)
        if (unit && std::strcmp(unit, name) == 0)
            return millimetres;
    return 1.0;
}

Tag tagOf(const char* name)
{
    // Requiring a first character keeps the empty name away from strchr, which would find the
    // terminator of kLetters and index past kLetterTags. The two arrays must keep the same order.
    if (name[0] && !name[1]) {
        static const char kLetters[] = "xyzrgb";
        static const Tag kLetterTags[] = {Tag::X, Tag::Y, Tag::Z, Tag::R, Tag::G, Tag::B};
        const char* at = std::strchr(kLetters, name[0]);
        return at ? kLetterTags[at - kLetters] : Tag::Other;
    }
    // The first letter is known to match.
    auto oneOf = [name](std::initializer_list<Tag> tags) {
        // Comparing from the second character is sound because the switch has already matched the
        // first, and one-letter names have returned above.
        for (const Tag tag : tags)
            if (std::strcmp(name + 1, kTagNames[size_t(tag)] + 1) == 0)
                return tag;
        return Tag::Other;
    };
    switch (name[0]) {
    case 'v':
        // name[2] is read after name[1] proved to be a digit, so the read stays inside the string.
        // "v10" fails here and ends as Tag::Other.
        if (name[1] >= '1' && name[1] <= '3' && !name[2])
            return name[1] == '1' ? Tag::V1 : (name[1] == '2' ? Tag::V2 : Tag::V3);
        return oneOf({Tag::Vertex, Tag::Vertices, Tag::Volume});
    case 'c':
        return oneOf({Tag::Coordinates, Tag::Color});
    case 't':
        return oneOf({Tag::Triangle, Tag::Texture});
    case 'o':
        return oneOf({Tag::Object});
    case 'm':
        return oneOf({Tag::Material});
    default:
        return Tag::Other;
    }
}

const char* textAttribute(const char** attributes, const char* name)
{
    // Names sit at even places with their values behind them, and a null name ends the list. The
    // result points into the caller's array and lives no longer than it.
    for (; attributes && attributes[0]; attributes += 2)
        if (std::strcmp(attributes[0], name) == 0)
            return attributes[1];
    return nullptr;
}

bool intAttribute(const char** attributes, const char* name, int& value)
{
    const char* text = textAttribute(attributes, name);
    // "12abc" gives 12. When no number is found `value` keeps what it held, so the caller supplies
    // its own default.
    return text && std::sscanf(text, "%d", &value) == 1;
}

Tag keptText(Tag element, Tag parent)
{
    // The same letter under another parent is not read: an x outside coordinates, or an r outside
    // color, yields Tag::Other and its text is never collected.
    const bool kept = (parent == Tag::Coordinates && (element == Tag::X || element == Tag::Y || element == Tag::Z))
        || (parent == Tag::Triangle && (element == Tag::V1 || element == Tag::V2 || element == Tag::V3))
        || (parent == Tag::Color && (element == Tag::R || element == Tag::G || element == Tag::B));
    return kept ? element : Tag::Other;
}

void applyKeptText(ModelIO::AmfWalk& walk, ModelColor& workingColor, Tag kind, Tag owner, std::string_view text)
{
    ModelIO::AmfWalk::Object* o = walk.objects.empty() ? nullptr : &walk.objects.back();
    if (kind == Tag::X || kind == Tag::Y || kind == Tag::Z) {
        if (!o || o->points.empty())
            return;
        double v = 0.0;
        // An unreadable coordinate becomes 0 instead of refusing the file.
        if (!modeltext::wordToDouble(text, v))
            v = 0.0;
        o->points.back()[kind == Tag::X ? 0 : (kind == Tag::Y ? 1 : 2)] = v;
    } else if (kind == Tag::V1 || kind == Tag::V2 || kind == Tag::V3) {
        if (!o || o->triangles.empty())
            return;
        // Plain digits, as nearly every corner is written, are the number
        // they read as.
        int64_t corner = 0;
        // Fifteen digits stay far below the int64_t limit, so the loop cannot overflow: "407" runs
        // through 4, 40 and 407. Signs, fractions, trailing blanks and longer numbers take the
        // slower path.
        const bool digits = !text.empty() && text.size() <= 15
            && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (digits) {
            for (char c : text)
                corner = corner * 10 + (c - '0');
        } else {
            double v = 0.0;
            const bool number = modeltext::wordToDouble(text, v);
            // Below this bound a double still holds whole numbers exactly. The conversion cuts
            // towards zero, so "3.9" is corner 3. NaN fails the comparison and is treated as out
            // of range.
            if (number && std::fabs(v) < 9.0e15) {
                corner = int64_t(v);
            } else {
                // Told as written, not as a number it does not read as.
                const size_t sign = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
                const bool numeric = number
                    || (text.size() > sign && ((text[sign] >= '0' && text[sign] <= '9') || text[sign] == '.'));
                // "1e99" looks like a number and becomes kBeyondAll, while "abc" becomes kNoIndex;
                // buildAMF words its refusal by this difference.
                corner = numeric ? kBeyondAll : kNoIndex;
                // The first bad corner of an object is the one kept, cut to 64 bytes so a refusal
                // stays short.
                if (o->badCorner.empty()) {
                    o->badCorner = std::string(text.substr(0, 64));
                    while (!o->badCorner.empty() && isXmlBlank(static_cast<unsigned char>(o->badCorner.back())))
                        o->badCorner.pop_back();
                }
            }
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
        // After a red colour (255, 0, 0), one holding just b = 1 is stored as (255, 0, 255), and
        // one without b is not stored at all. A colour under some other owner changes the working
        // colour but no record.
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

} // namespace amf
