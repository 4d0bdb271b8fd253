#pragma once
// Generated models for the slicing benchmarks, as triangle lists in
// millimetres with outward windings: a torus, an array of thin pins on a
// base plate (many small islands over many layers) and a plate pierced by
// cylinders (many holes).
#include <cmath>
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

} // namespace benchmodels
