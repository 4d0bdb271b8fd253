#pragma once
// Repair passes of loop building: linking, gap closing and stitching of the
// open pieces left by chaining. Each pass picks exactly the pairs a plain
// all-pairs scan would pick (ties to the earlier candidate), but finds them
// through spatial indexes so thousands of open pieces stay fast.

#include "clipper.hpp"
#include "engine/StopLook.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace loopbuild {

struct Piece {
    ClipperLib::Path points;
    int64_t openLength = 0; // sum of edge lengths, closing edge excluded

    bool empty() const { return points.empty(); }
    const ClipperLib::IntPoint& first() const { return points.front(); }
    const ClipperLib::IntPoint& last() const { return points.back(); }
    void clear()
    {
        ClipperLib::Path().swap(points);
        openLength = 0;
    }
};

// Sum of truncated edge lengths from the first to the last point.
int64_t openLengthOf(const ClipperLib::Path& path);

// Nearest-loop search over a growing list of closed loops: the same answer as
// testing every edge of every loop in order, found through a grid of edges.
struct NearestLoop {
    ClipperLib::IntPoint point;
    int loopIndex = -1;
    uint32_t pointIndex = 0;
};
NearestLoop nearestLoopPointNaive(const ClipperLib::Paths& loops, const ClipperLib::IntPoint& p);

// The foot of p on the edge ending at loop[pointIndex] when it lies within
// 100 um of p.
bool footOnEdge(const ClipperLib::Path& loop, uint32_t pointIndex, const ClipperLib::IntPoint& p,
                ClipperLib::IntPoint& foot);

struct Bridge {
    int64_t length = -1;
    int loopIndex = -1;
    int indexA = 0;
    int indexB = 0;
    bool aToB = false;
};
// Bridge between a and b along the loop both lie next to (already found).
Bridge bridgeFrom(const ClipperLib::Paths& loops, const ClipperLib::IntPoint& a, const NearestLoop& ra,
                  const ClipperLib::IntPoint& b, const NearestLoop& rb);
// The loop walked from s up to (not including) t.
ClipperLib::Path walkLoop(const ClipperLib::Path& loop, int s, int t);

// A set stop flag ends the two passes below early, leaving the pieces half
// joined: the run they belong to is being abandoned.
// Joins pieces whose ends are closer than 20 um; pieces closing onto themselves move to loops.
void linkPieces(std::vector<Piece>& pieces, ClipperLib::Paths& loops, const engine::Stop& stop = {});
// Closes the smallest gaps first while any pair of ends is closer than 10 mm.
void closeGaps(std::vector<Piece>& pieces, ClipperLib::Paths& loops, const engine::Stop& stop = {});
// Closes pieces along loops that already exist.
void stitchPieces(std::vector<Piece>& pieces, ClipperLib::Paths& loops);

} // namespace loopbuild
