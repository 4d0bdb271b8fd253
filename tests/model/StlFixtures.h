#pragma once
// Small STL files written by the tests themselves.
#include "common/BinaryStl.h"
#include "engine/TextFormat.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace stlfixture {

using Corner = std::array<float, 3>;
using Tri = std::array<Corner, 3>;

// Unit cube [0,1]^3, 12 triangles, counter-clockwise seen from outside.
inline std::vector<Tri> unitCube()
{
    return {
        Tri {{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}}}, Tri {{{0, 0, 0}, {1, 1, 0}, {1, 0, 0}}}, // bottom
        Tri {{{0, 0, 1}, {1, 0, 1}, {1, 1, 1}}}, Tri {{{0, 0, 1}, {1, 1, 1}, {0, 1, 1}}}, // top
        Tri {{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}}}, Tri {{{0, 0, 0}, {1, 0, 1}, {0, 0, 1}}}, // front
        Tri {{{0, 1, 0}, {0, 1, 1}, {1, 1, 1}}}, Tri {{{0, 1, 0}, {1, 1, 1}, {1, 1, 0}}}, // back
        Tri {{{0, 0, 0}, {0, 0, 1}, {0, 1, 1}}}, Tri {{{0, 0, 0}, {0, 1, 1}, {0, 1, 0}}}, // left
        Tri {{{1, 0, 0}, {1, 1, 0}, {1, 1, 1}}}, Tri {{{1, 0, 0}, {1, 1, 1}, {1, 0, 1}}}, // right
    };
}

inline std::vector<Tri> insideOut(std::vector<Tri> tris)
{
    for (Tri& t : tris)
        std::swap(t[1], t[2]);
    return tris;
}

// Separate unit cubes along x, 12 triangles each: a closed mesh of any size.
inline std::vector<Tri> cubeRow(int cubes)
{
    std::vector<Tri> out;
    for (int i = 0; i < cubes; ++i)
        for (Tri t : unitCube()) {
            for (Corner& c : t)
                c[0] += float(2 * i);
            out.push_back(t);
        }
    return out;
}

using binarystl::putFloat;
using binarystl::putU32;

// Binary STL; header is padded with spaces to 80 bytes.
inline std::string binary(const std::vector<Tri>& tris, const std::string& header = "binary fixture")
{
    return binarystl::bytes(tris, header);
}

inline std::string ascii(const std::vector<Tri>& tris, const std::string& eol = "\n", const std::string& indent = "  ")
{
    std::string out = "solid fixture" + eol;
    for (const Tri& t : tris) {
        out += indent + "facet normal 0 0 0" + eol + indent + indent + "outer loop" + eol;
        for (const Corner& c : t) {
            out += indent + indent + indent + "vertex";
            for (float v : c) {
                out += ' ';
                engine::appendFixed(out, v, 6);
            }
            out += eol;
        }
        out += indent + indent + "endloop" + eol + indent + "endfacet" + eol;
    }
    out += "endsolid fixture" + eol;
    return out;
}

} // namespace stlfixture
