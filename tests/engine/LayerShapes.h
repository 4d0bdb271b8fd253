#pragma once
// Small synthetic layers for the combing, ordering and planner tests.
#include <cmath>
#include <cstdint>
#include <algorithm>
#include <initializer_list>
#include <random>
#include <vector>

#include "engine/Polygons.h"

namespace layershapes {

using ClipperLib::IntPoint;

inline void addPolygon(engine::Polygons& set, std::initializer_list<IntPoint> points)
{
    engine::PolygonRef poly = set.appendPolygon();
    for (const IntPoint& p : points)
        poly.appendPoint(p);
}

// Counter-clockwise (an outline) or clockwise (a hole) axis-aligned rectangle.
inline void addRect(engine::Polygons& set, int64_t x0, int64_t y0, int64_t x1, int64_t y1, bool hole = false)
{
    if (hole)
        addPolygon(set, {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}});
    else
        addPolygon(set, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

// A regular polygon approximating a circle, outline or hole.
inline void addCircle(engine::Polygons& set, int64_t cx, int64_t cy, double radius, int corners, bool hole = false)
{
    engine::PolygonRef poly = set.appendPolygon();
    for (int k = 0; k < corners; ++k) {
        const int i = hole ? corners - 1 - k : k;
        const double a = 2 * M_PI * i / corners;
        poly.appendPoint(IntPoint(cx + int64_t(std::lround(radius * std::cos(a))),
                                  cy + int64_t(std::lround(radius * std::sin(a)))));
    }
}

// A 40 mm square with a 10 mm square hole in the middle.
inline engine::Polygons squareWithHole()
{
    engine::Polygons set;
    addRect(set, 0, 0, 40000, 40000);
    addRect(set, 15000, 15000, 25000, 25000, true);
    return set;
}

// Three separate parts, one of them with a hole.
inline engine::Polygons islands()
{
    engine::Polygons set;
    addRect(set, 0, 0, 10000, 10000);
    addRect(set, 20000, 0, 40000, 20000);
    addRect(set, 26000, 6000, 34000, 14000, true);
    addRect(set, 0, 25000, 15000, 32000);
    return set;
}

// A comb: a spine with 2 mm wide teeth, narrow and concave.
inline engine::Polygons combTeeth()
{
    engine::Polygons set;
    addPolygon(set, {{0, 0}, {30000, 0}, {30000, 20000}, {26000, 20000}, {26000, 4000}, {24000, 4000},
                     {24000, 20000}, {20000, 20000}, {20000, 4000}, {18000, 4000}, {18000, 20000},
                     {14000, 20000}, {14000, 4000}, {12000, 4000}, {12000, 20000}, {8000, 20000},
                     {8000, 4000}, {6000, 4000}, {6000, 20000}, {0, 20000}});
    return set;
}

// Many edges: a 120-gon disc with a ring of round holes.
inline engine::Polygons roundPlate(int holeCorners = 48)
{
    engine::Polygons set;
    addCircle(set, 0, 0, 50000, 120);
    for (int k = 0; k < 8; ++k) {
        const double a = 2 * M_PI * k / 8;
        addCircle(set, int64_t(30000 * std::cos(a)), int64_t(30000 * std::sin(a)), 7000, holeCorners, true);
    }
    addCircle(set, 0, 0, 9000, holeCorners, true);
    return set;
}

// Horizontal infill lines spacing apart, each end pulled in by inset, from
// the even-odd crossings of every row with the set: two-point polygons.
inline engine::Polygons infillLines(const engine::Polygons& set, int64_t spacing, int64_t inset)
{
    const BoundingBox box(set);
    engine::Polygons lines;
    for (int64_t y = box.min.Y + spacing / 2 + 1; y < box.max.Y; y += spacing) {
        std::vector<int64_t> xs;
        for (uint32_t k = 0; k < set.size(); ++k) {
            const engine::PolygonRef poly = set[k];
            for (uint32_t i = 0; i < poly.size(); ++i) {
                const IntPoint& a = poly[i == 0 ? poly.size() - 1 : i - 1];
                const IntPoint& b = poly[i];
                if ((a.Y > y) != (b.Y > y))
                    xs.push_back(a.X + (b.X - a.X) * (y - a.Y) / (b.Y - a.Y));
            }
        }
        std::sort(xs.begin(), xs.end());
        for (size_t k = 0; k + 1 < xs.size(); k += 2)
            if (xs[k + 1] - xs[k] > 2 * inset)
                addPolygon(lines, {{xs[k] + inset, y}, {xs[k + 1] - inset, y}});
    }
    return lines;
}

inline int orientation(const IntPoint& a, const IntPoint& b, const IntPoint& c)
{
    const __int128 v = __int128(b.X - a.X) * (c.Y - a.Y) - __int128(b.Y - a.Y) * (c.X - a.X);
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// True when segment a-b crosses an edge of the boundary properly.
inline bool crossesBoundary(const engine::Polygons& boundary, const IntPoint& a, const IntPoint& b)
{
    for (uint32_t k = 0; k < boundary.size(); ++k) {
        const engine::PolygonRef poly = boundary[k];
        for (uint32_t i = 0; i < poly.size(); ++i) {
            const IntPoint& c = poly[i == 0 ? poly.size() - 1 : i - 1];
            const IntPoint& d = poly[i];
            if (orientation(a, b, c) * orientation(a, b, d) < 0 && orientation(c, d, a) * orientation(c, d, b) < 0)
                return true;
        }
    }
    return false;
}

// Points strictly inside the set, drawn from its box with a fixed seed.
inline std::vector<IntPoint> randomInsidePoints(const engine::Polygons& set, int count, unsigned seed)
{
    const BoundingBox box(set);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int64_t> x(box.min.X, box.max.X), y(box.min.Y, box.max.Y);
    std::vector<IntPoint> points;
    while (int(points.size()) < count) {
        const IntPoint p(x(rng), y(rng));
        if (set.inside(p, false))
            points.push_back(p);
    }
    return points;
}

} // namespace layershapes
