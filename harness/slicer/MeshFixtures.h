/*
 * Turns loose triangles into an indexed mesh: addBox() appends corners to a triangle list, and
 * buildVolume() welds equal points into shared vertices and then links the faces. Linking relies
 * on the welding, since two faces count as neighbours only when their edges use the same vertex
 * indices. Winding matters too, because a shared edge has to run in opposite directions in its two
 * faces.
 */
#pragma once
// Small meshes for the slicer tests and benchmarks: triangles in micrometres
// welded on exact points and linked across shared edges.
#include "model/zoltVolume.h"

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace meshfixtures {

struct Tri {
    Point3 a, b, c;
};

// Only a hash: different points may share a key, so vertexOf compares the coordinates before it
// reuses a vertex.
inline uint64_t pointKey(const Point3& p)
{
    return (uint64_t(uint32_t(p.x)) * 0x9E3779B97F4A7C15ull) ^ (uint64_t(uint32_t(p.y)) * 0xC2B2AE3D27D4EB4Full) ^
           (uint64_t(uint32_t(p.z)) * 0x165667B19E3779F9ull);
}

// Builds vertices, faces, neighbours and stored corners. Faces sharing an edge
// (in opposite directions) become neighbours; edges without a partner stay -1.
inline void buildVolume(zoltVolume& v, const std::vector<Tri>& tris)
{
    v.vertices.clear();
    v.faces.clear();
    std::unordered_multimap<uint64_t, int32_t> byPoint;
    auto vertexOf = [&](const Point3& p) {
        auto range = byPoint.equal_range(pointKey(p));
        for (auto it = range.first; it != range.second; ++it) {
            const Point3& q = v.vertices[it->second].point;
            if (q.x == p.x && q.y == p.y && q.z == p.z)
                return it->second;
        }
        VolumeVertex vert;
        vert.point = p;
        vert.pointMM = FPoint3(p);
        v.vertices.push_back(vert);
        const int32_t idx = int32_t(v.vertices.size() - 1);
        byPoint.emplace(pointKey(p), idx);
        return idx;
    };
    v.faces.reserve(tris.size());
    for (const Tri& t : tris) {
        VolumeFace f;
        f.vertexIndex[0] = vertexOf(t.a);
        f.vertexIndex[1] = vertexOf(t.b);
        f.vertexIndex[2] = vertexOf(t.c);
        v.faces.push_back(f);
    }
    std::unordered_map<uint64_t, int32_t> edgeFace;
    // The direction is part of the key: the edge from 1 to 2 and the edge from 2 to 1 get
    // different keys.
    auto edgeKey = [](int32_t from, int32_t to) { return (uint64_t(uint32_t(from)) << 32) | uint32_t(to); };
    // All edges are entered before any is looked up, as a face's neighbour may come later in the
    // list. If several faces run an edge the same way, the last one stays.
    for (int32_t f = 0; f < int32_t(v.faces.size()); ++f)
        for (int k = 0; k < 3; ++k)
            edgeFace[edgeKey(v.faces[f].vertexIndex[k], v.faces[f].vertexIndex[(k + 1) % 3])] = f;
    for (int32_t f = 0; f < int32_t(v.faces.size()); ++f) {
        for (int k = 0; k < 3; ++k) {
            // Slot k belongs to the edge from corner k to corner k + 1, looked up in reverse.
            auto it = edgeFace.find(edgeKey(v.faces[f].vertexIndex[(k + 1) % 3], v.faces[f].vertexIndex[k]));
            v.faces[f].neighborFace[k] = it == edgeFace.end() ? -1 : it->second;
        }
    }
    v.min();
    v.max();
}

// Axis-aligned box with outward faces (12 triangles); inward when inverted.
inline void addBox(std::vector<Tri>& tris, Point3 lo, Point3 hi, bool inverted = false)
{
    const Point3 c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                         {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    // Corners run counter-clockwise seen from outside: 0, 3, 2 on the bottom gives a normal
    // towards -Z.
    const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    for (const auto& q : quads) {
        Tri t1{c[q[0]], c[q[1]], c[q[2]]};
        Tri t2{c[q[0]], c[q[2]], c[q[3]]};
        // Swapping two corners turns the normal round and leaves the diagonal where it was.
        if (inverted) {
            std::swap(t1.b, t1.c);
            std::swap(t2.b, t2.c);
        }
        tris.push_back(t1);
        tris.push_back(t2);
    }
}

} // namespace meshfixtures
