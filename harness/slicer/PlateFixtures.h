#pragma once
// Shapes for the plate and processor tests (box, T, sphere), placed into
// model records through the slicer tests' mesh builder.
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "MeshFixtures.h"
#include "engine/Geometry.h"
#include "model/zoltVolume.h"

namespace fixtures {

struct Mesh {
    std::vector<Point3> points;               // micrometres
    std::vector<std::array<int32_t, 3>> faces; // outward winding
};

// The parts as one mesh, each part's faces renumbered onto the joined points.
inline Mesh joined(const std::vector<Mesh>& parts)
{
    Mesh all;
    for (const Mesh& part : parts) {
        const int32_t offset = int32_t(all.points.size());
        all.points.insert(all.points.end(), part.points.begin(), part.points.end());
        for (auto f : part.faces)
            all.faces.push_back({f[0] + offset, f[1] + offset, f[2] + offset});
    }
    return all;
}

// Axis-aligned box, 12 triangles.
inline Mesh box(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1)
{
    Mesh m;
    for (int i = 0; i < 8; ++i)
        m.points.emplace_back((i & 1) ? x1 : x0, (i & 2) ? y1 : y0, (i & 4) ? z1 : z0);
    const int32_t quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : quads) {
        m.faces.push_back({q[0], q[1], q[2]});
        m.faces.push_back({q[0], q[2], q[3]});
    }
    return m;
}

// A T standing on the plate, extruded along Y from y0 to y1: a stem from
// stemX0 to stemX1 up to stemTop, and a bar from barX0 to barX1 up to barTop.
inline Mesh tShape(int32_t barX0, int32_t stemX0, int32_t stemX1, int32_t barX1, int32_t stemTop, int32_t barTop,
                   int32_t y0, int32_t y1)
{
    // The profile in X/Z, counter-clockwise seen from -Y.
    const std::vector<std::pair<int32_t, int32_t>> profile = {
        {stemX0, 0},       {stemX1, 0},     {stemX1, stemTop}, {barX1, stemTop},
        {barX1, barTop},   {barX0, barTop}, {barX0, stemTop},  {stemX0, stemTop}};
    // Cap triangles over the profile's indices, without T-junctions.
    const std::vector<std::array<int32_t, 3>> cap = {{0, 1, 2}, {0, 2, 7}, {5, 6, 7}, {5, 7, 2}, {5, 2, 3}, {5, 3, 4}};
    Mesh m;
    const int32_t n = int32_t(profile.size());
    for (const auto& p : profile)
        m.points.emplace_back(p.first, y0, p.second);
    for (const auto& p : profile)
        m.points.emplace_back(p.first, y1, p.second);
    // Seen from -Y the profile runs counter-clockwise, so the front cap keeps
    // its order and the back cap turns it round.
    for (const auto& t : cap) {
        m.faces.push_back({t[0], t[1], t[2]});
        m.faces.push_back({t[0] + n, t[2] + n, t[1] + n});
    }
    for (int32_t i = 0; i < n; ++i) {
        const int32_t j = (i + 1) % n;
        m.faces.push_back({i, j + n, j});
        m.faces.push_back({i, i + n, j + n});
    }
    return m;
}

// A UV sphere: 2 x slices x (stacks - 1) triangles.
inline Mesh sphere(int32_t cx, int32_t cy, int32_t cz, double radius, int stacks, int slices)
{
    Mesh m;
    const double pi = 3.141592653589793;
    m.points.emplace_back(cx, cy, int32_t(cz - radius));
    for (int s = 1; s < stacks; ++s) {
        const double phi = pi * s / stacks;
        const double z = -std::cos(phi) * radius, r = std::sin(phi) * radius;
        for (int k = 0; k < slices; ++k) {
            const double t = 2 * pi * k / slices;
            m.points.emplace_back(int32_t(cx + r * std::cos(t)), int32_t(cy + r * std::sin(t)), int32_t(cz + z));
        }
    }
    m.points.emplace_back(cx, cy, int32_t(cz + radius));
    const int32_t top = int32_t(m.points.size()) - 1;
    auto ring = [slices](int s, int k) { return 1 + (s - 1) * slices + (k % slices); };
    for (int k = 0; k < slices; ++k)
        m.faces.push_back({0, ring(1, k + 1), ring(1, k)});
    for (int s = 1; s < stacks - 1; ++s) {
        for (int k = 0; k < slices; ++k) {
            m.faces.push_back({ring(s, k), ring(s, k + 1), ring(s + 1, k + 1)});
            m.faces.push_back({ring(s, k), ring(s + 1, k + 1), ring(s + 1, k)});
        }
    }
    for (int k = 0; k < slices; ++k)
        m.faces.push_back({top, ring(stacks - 1, k), ring(stacks - 1, k + 1)});
    return m;
}

// Fills a record that already sits in its final place: welded vertices,
// faces with their neighbours, stored corners, and init().
inline void fill(zoltVolume& model, const Mesh& mesh)
{
    std::vector<meshfixtures::Tri> tris;
    tris.reserve(mesh.faces.size());
    for (const auto& f : mesh.faces)
        tris.push_back({mesh.points[f[0]], mesh.points[f[1]], mesh.points[f[2]]});
    meshfixtures::buildVolume(model, tris);
    model.init();
}

} // namespace fixtures

namespace fixtures {

// Stands a mesh built along Y upright: y and z swap, and the windings turn
// round so the faces still look outward.
inline Mesh swapYZ(Mesh mesh)
{
    for (Point3& p : mesh.points)
        std::swap(p.y, p.z);
    for (auto& f : mesh.faces)
        std::swap(f[1], f[2]);
    return mesh;
}

} // namespace fixtures
