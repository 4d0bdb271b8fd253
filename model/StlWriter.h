#pragma once
// ASCII STL text, shared by every writer of ASCII STL so facets look the same
// everywhere. Numbers go through the locale-independent formatter, six
// decimals as "%lf" gives them.
#include <cmath>
#include <string>

#include "engine/Geometry.h"
#include "engine/TextFormat.h"

namespace stlwriter {

inline void appendTriple(std::string& out, double x, double y, double z)
{
    engine::appendFixed(out, x, 6);
    out += ' ';
    engine::appendFixed(out, y, 6);
    out += ' ';
    engine::appendFixed(out, z, 6);
    out += '\n';
}

// Unit normal of the corners' winding; a face without area gets 0 0 0, never NaN.
inline FPoint3 facetNormal(const FPoint3& p0, const FPoint3& p1, const FPoint3& p2)
{
    const FPoint3 n = FPoint3::cross(p1 - p0, p2 - p0);
    const double length = n.length();
    if (!(length > 0.0) || !std::isfinite(length))
        return FPoint3(0, 0, 0);
    return n / length;
}

inline void appendSolidBegin(std::string& out, const std::string& name) { out += "solid " + name + "\n"; }
inline void appendSolidEnd(std::string& out, const std::string& name) { out += "endsolid " + name + "\n"; }

// One facet of three corners in millimetres.
inline void appendFacet(std::string& out, const FPoint3& p0, const FPoint3& p1, const FPoint3& p2)
{
    const FPoint3 n = facetNormal(p0, p1, p2);
    out += "\tfacet normal ";
    appendTriple(out, n.x, n.y, n.z);
    out += "\t\touter loop\n";
    for (const FPoint3* p : {&p0, &p1, &p2}) {
        out += "\t\t\tvertex ";
        appendTriple(out, p->x, p->y, p->z);
    }
    out += "\t\tendloop\n";
    out += "\tendfacet\n";
}

} // namespace stlwriter
