// The AMF elements the walk acts on, and what their attributes and kept
// texts do to it.
#pragma once

#include "model/ModelColor.h"
#include "model/ModelIO.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace amf {

// The elements the walk acts on; names match exactly, case and prefix included.
enum class Tag : uint8_t {
    Other, Object, Material, Vertices, Vertex, Coordinates, X, Y, Z, Triangle, V1, V2, V3, Volume, Color, R, G, B,
    Texture
};
// Each tag's name as written, in the order above.
inline constexpr const char* kTagNames[] = {"",         "object", "material", "vertices", "vertex", "coordinates", "x",
                                            "y",        "z",      "triangle", "v1",       "v2",     "v3",          "volume",
                                            "color",    "r",      "g",        "b",        "texture"};
static_assert(std::size(kTagNames) == size_t(Tag::Texture) + 1, "a name for every tag");

// The tag of an element's name; Tag::Other for one the walk passes over.
Tag tagOf(const char* name);

// An attribute's value, null when the element has none of that name.
const char* textAttribute(const char** attributes, const char* name);

// An integer attribute read as ids always were: a number at its start;
// the attributes come as name and value pairs, or none at all.
bool intAttribute(const char** attributes, const char* name, int& value);

// The kind of text kept of an element in its parent: a coordinate, a corner
// or a channel; Tag::Other for text that is not read.
Tag keptText(Tag element, Tag parent);

// What a kept text does to the walk; `owner` is the element whose colour an
// r, g or b belongs to.
void applyKeptText(ModelIO::AmfWalk& walk, ModelColor& workingColor, Tag kind, Tag owner, std::string_view text);

// Millimetres per unit the root's unit attribute names; a unit it does not
// know is taken for millimetres, as every file was read before.
double millimetresPerUnit(const char* unit);

} // namespace amf
