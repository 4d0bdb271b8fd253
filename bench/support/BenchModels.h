#pragma once
// Generated models for the slicing benchmarks, as triangle lists in
// millimetres with outward windings: a torus, an array of thin pins on a
// base plate (many small islands over many layers) and a plate pierced by
// cylinders (many holes); and a UV sphere handed out triangle by triangle
// for the loading benchmarks.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace benchmodels {

struct V {
    float x, y, z;
};
using Triangles = std::vector<V>; // three corners per triangle

inline void quad(Triangles& out, V a, V b, V c, V d)
{
    out.insert(out.end(), {a, b, c, a, c, d});
}

// Torus around the Z axis, centred on z = 0: major radius R, minor radius r.
inline Triangles torus(double R, double r, int around, int tube)
{
    Triangles out;
    out.reserve(size_t(around) * size_t(tube) * 6);
    auto at = [&](int i, int j) {
        const double u = 2 * M_PI * (i % around) / around, v = 2 * M_PI * (j % tube) / tube;
        return V{float((R + r * std::cos(v)) * std::cos(u)), float((R + r * std::cos(v)) * std::sin(u)),
                 float(r * std::sin(v))};
    };
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < tube; ++j)
            quad(out, at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
    return out;
}

// A closed prism over a ring of points given counter-clockwise, from z0 to z1.
inline void prism(Triangles& out, const std::vector<V>& ring, float z0, float z1)
{
    V centre{0, 0, 0};
    for (const V& p : ring) {
        centre.x += p.x / float(ring.size());
        centre.y += p.y / float(ring.size());
    }
    const size_t n = ring.size();
    for (size_t i = 0; i < n; ++i) {
        const V& a = ring[i];
        const V& b = ring[(i + 1) % n];
        quad(out, {a.x, a.y, z0}, {b.x, b.y, z0}, {b.x, b.y, z1}, {a.x, a.y, z1});
        out.insert(out.end(), {{centre.x, centre.y, z1}, {a.x, a.y, z1}, {b.x, b.y, z1}});
        out.insert(out.end(), {{centre.x, centre.y, z0}, {b.x, b.y, z0}, {a.x, a.y, z0}});
    }
}

// columns x rows thin octagonal pins of the given height standing on a base
// plate 2 mm thick; pins 1.6 mm across, 8 mm apart.
inline Triangles pins(int columns, int rows, float height)
{
    Triangles out;
    const float spacing = 8, radius = 0.8f, base = 2;
    const float w = columns * spacing, d = rows * spacing;
    prism(out, {{0, 0, 0}, {w, 0, 0}, {w, d, 0}, {0, d, 0}}, 0, base);
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j) {
            std::vector<V> ring;
            for (int k = 0; k < 8; ++k) {
                const double a = 2 * M_PI * k / 8;
                ring.push_back({float((i + 0.5) * spacing + radius * std::cos(a)),
                                float((j + 0.5) * spacing + radius * std::sin(a)), 0});
            }
            prism(out, ring, base, height);
        }
    return out;
}

// A plate of n x n square cells, each pierced by a cylinder of the given
// radius: one closed shell. Each cell's top and bottom join its hole's rim of
// 24 points to 24 points on the cell's border, which the neighbours share.
inline Triangles holedPlate(int n, float cell, float radius, float height)
{
    Triangles out;
    const int segments = 24;
    const double h = cell / 2.0;
    // Offsets along a cell side of the border points, exactly mirrored.
    double off[7];
    for (int k = 0; k <= 3; ++k) {
        off[k] = h * std::tan((-45.0 + 15.0 * k) * M_PI / 180.0);
        off[6 - k] = -off[k];
    }
    off[3] = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const double x0 = double(i) * cell, x1 = double(i + 1) * cell;
            const double y0 = double(j) * cell, y1 = double(j + 1) * cell;
            const double xc = (i + 0.5) * cell, yc = (j + 0.5) * cell;
            auto border = [&](int p) {
                const int side = p / 6, k = p % 6;
                auto pick = [&](double low, double high, double centre, double o, int kk) {
                    return kk == 0 ? low : kk == 6 ? high : centre + o;
                };
                switch (side) {
                case 0: return V{float(x1), float(pick(y0, y1, yc, off[k], k)), 0}; // right, upwards
                case 1: return V{float(pick(x1, x0, xc, -off[k], k)), float(y1), 0}; // top, leftwards
                case 2: return V{float(x0), float(pick(y1, y0, yc, -off[k], k)), 0}; // left, downwards
                default: return V{float(pick(x0, x1, xc, off[k], k)), float(y0), 0}; // bottom, rightwards
                }
            };
            auto rim = [&](int p) {
                const double a = (-45.0 + 15.0 * p) * M_PI / 180.0;
                return V{float(xc + radius * std::cos(a)), float(yc + radius * std::sin(a)), 0};
            };
            auto up = [](V p, float z) { return V{p.x, p.y, z}; };
            for (int p = 0; p < segments; ++p) {
                const int q = (p + 1) % segments;
                const V r0 = rim(p), r1 = rim(q), b0 = border(p), b1 = border(q);
                quad(out, up(r0, height), up(b0, height), up(b1, height), up(r1, height));
                quad(out, up(r0, 0), up(r1, 0), up(b1, 0), up(b0, 0));
                quad(out, up(r0, 0), up(r0, height), up(r1, height), up(r1, 0));
                const int side = p / 6;
                const bool outer = (side == 0 && i == n - 1) || (side == 1 && j == n - 1) || (side == 2 && i == 0) ||
                                   (side == 3 && j == 0);
                if (outer)
                    quad(out, up(b0, 0), up(b1, 0), up(b1, height), up(b0, height));
            }
        }
    return out;
}

// Closed surface of a set of boxes on a grid with uneven spacing: xs, ys, zs
// are the grid lines, solid(i, j, k) says whether cell [xs[i], xs[i+1]] x ...
// is filled. Every face between a filled and an empty cell becomes two
// triangles on the grid's own points, so the surface has no T-junctions.
template <typename Solid>
inline Triangles cells(const std::vector<float>& xs, const std::vector<float>& ys, const std::vector<float>& zs,
                       Solid solid)
{
    Triangles out;
    const int nx = int(xs.size()) - 1, ny = int(ys.size()) - 1, nz = int(zs.size()) - 1;
    auto filled = [&](int i, int j, int k) {
        return i >= 0 && j >= 0 && k >= 0 && i < nx && j < ny && k < nz && solid(i, j, k);
    };
    auto p = [&](int i, int j, int k) { return V{xs[size_t(i)], ys[size_t(j)], zs[size_t(k)]}; };
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j)
            for (int k = 0; k < nz; ++k) {
                if (!solid(i, j, k))
                    continue;
                if (!filled(i - 1, j, k))
                    quad(out, p(i, j, k), p(i, j, k + 1), p(i, j + 1, k + 1), p(i, j + 1, k));
                if (!filled(i + 1, j, k))
                    quad(out, p(i + 1, j, k), p(i + 1, j + 1, k), p(i + 1, j + 1, k + 1), p(i + 1, j, k + 1));
                if (!filled(i, j - 1, k))
                    quad(out, p(i, j, k), p(i + 1, j, k), p(i + 1, j, k + 1), p(i, j, k + 1));
                if (!filled(i, j + 1, k))
                    quad(out, p(i, j + 1, k), p(i, j + 1, k + 1), p(i + 1, j + 1, k + 1), p(i + 1, j + 1, k));
                if (!filled(i, j, k - 1))
                    quad(out, p(i, j, k), p(i, j + 1, k), p(i + 1, j + 1, k), p(i + 1, j, k));
                if (!filled(i, j, k + 1))
                    quad(out, p(i, j, k + 1), p(i + 1, j, k + 1), p(i + 1, j + 1, k + 1), p(i, j + 1, k + 1));
            }
    return out;
}

// An open-topped enclosure: a 2 mm floor and 2 mm outer walls, thin internal
// ribs (1.2 mm) in a grid up to half the height, and hollow square bosses at
// the rib crossings up to three quarters of it. 120 x 80 x 96.2 mm: 481
// layers of 0.2 mm, many of them the same.
inline Triangles enclosure()
{
    const float W = 120, D = 80, H = 96.2f, wall = 2, floor = 2, rib = 1.2f, boss = 3;
    const int ribsX = 5, ribsY = 3; // ribs across x and across y
    std::vector<float> xs{0, wall}, ys{0, wall};
    auto lines = [&](std::vector<float>& v, float length, int count) {
        for (int r = 1; r <= count; ++r) {
            const float c = length * float(r) / float(count + 1);
            for (float o : {-boss, -rib / 2, rib / 2, boss})
                v.push_back(c + o);
        }
    };
    lines(xs, W, ribsX);
    lines(ys, D, ribsY);
    xs.insert(xs.end(), {W - wall, W});
    ys.insert(ys.end(), {D - wall, D});
    const std::vector<float> zs{0, floor, H / 2, H * 3 / 4, H};
    const int nx = int(xs.size()) - 1, ny = int(ys.size()) - 1;
    return cells(xs, ys, zs, [&](int i, int j, int k) {
        if (k == 0 || i == 0 || j == 0 || i == nx - 1 || j == ny - 1)
            return true; // floor and outer walls
        // Inside, the cells repeat per rib: boss side, rib, boss side, gap.
        const int ri = (i - 2) % 4, rj = (j - 2) % 4;
        const bool inRibsX = i >= 2 && i < nx - 1 && ri < 3 && (i - 2) / 4 < ribsX;
        const bool inRibsY = j >= 2 && j < ny - 1 && rj < 3 && (j - 2) / 4 < ribsY;
        const bool ribX = inRibsX && ri == 1, ribY = inRibsY && rj == 1;
        const bool bossRing = inRibsX && inRibsY && ri < 3 && rj < 3 && !(ri == 1 && rj == 1);
        if (k == 1)
            return ribX || ribY || bossRing;
        if (k == 2)
            return bossRing;
        return false;
    });
}

// A closed UV sphere of about the wanted triangle count, written one
// triangle at a time so generating it costs no memory.
template <class Sink>
inline void sphere(int64_t triangles, Sink&& sink)
{
    const int slices = int(std::sqrt(double(triangles)));
    const int stacks = int(triangles / (2 * slices)) + 1;
    const double r = 50.0;
    auto at = [&](int i, int j) {
        const double theta = M_PI * i / stacks, phi = 2 * M_PI * (j % slices) / slices;
        return std::array<float, 3> {float(r * std::sin(theta) * std::cos(phi)),
                                     float(r * std::sin(theta) * std::sin(phi)), float(r * std::cos(theta))};
    };
    for (int i = 0; i < stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            const auto a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            if (i != stacks - 1)
                sink(a, b, c);
            if (i != 0)
                sink(a, c, d);
        }
}

inline int64_t sphereTriangles(int64_t wanted)
{
    const int slices = int(std::sqrt(double(wanted)));
    const int stacks = int(wanted / (2 * slices)) + 1;
    return int64_t(slices) * (2 * stacks - 2);
}

// The sphere as binary STL at `path`, written in pieces of about a megabyte.
inline bool writeSphereStl(const std::string& path, int64_t wanted)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    std::string out(80, ' ');
    const uint32_t count = uint32_t(sphereTriangles(wanted));
    out.append(reinterpret_cast<const char*>(&count), 4);
    bool written = true;
    sphere(wanted, [&](const auto& a, const auto& b, const auto& c) {
        const float rec[12] = {0, 0, 0, a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2]};
        out.append(reinterpret_cast<const char*>(rec), sizeof rec);
        out.append(2, '\0');
        if (out.size() > (1u << 20)) {
            written = written && std::fwrite(out.data(), 1, out.size(), f) == out.size();
            out.clear();
        }
    });
    written = written && std::fwrite(out.data(), 1, out.size(), f) == out.size();
    return std::fclose(f) == 0 && written;
}

} // namespace benchmodels
