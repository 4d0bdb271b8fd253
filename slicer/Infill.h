#pragma once
// Area fills: parallel lines at any angle, a grid of two line sets, the
// automatic choice between them, concentric rings and two line variants.
// Every generator appends to result (lines as two-point polygons, rings as
// closed polygons) and leaves what was already there untouched.
#include <cstdint>

#include "engine/Polygons.h"

namespace engine {

// qsort comparator for 64-bit integers.
int compare_int64_t(const void* a, const void* b);

// Lines along (sin a, cos a) every s micrometres, the area first grown by
// w * o / 100. Pieces shorter than w / 5 are dropped.
void generateLineInfill(const Polygons& outline, Polygons& result, int lineWidth, int lineSpacing,
                        int infillOverlap, double rotation);
// Two line sets at 2 * s, crossed at a and a + 90.
void generateGridInfill(const Polygons& outline, Polygons& result, int lineWidth, int lineSpacing,
                        int infillOverlap, double rotation);
// The grid when s > 4 * w, lines otherwise.
void generateAutomaticInfill(const Polygons& outline, Polygons& result, int lineWidth, int lineSpacing,
                             int infillOverlap, double rotation);
// The boundary, then rings s further inside each time until nothing is left.
void generateConcentricInfill(Polygons outline, Polygons& result, int lineSpacing);
// Lines after cutting away a band of one width around every side that runs
// parallel to the Y axis, so no line lies on top of such a side (raft base).
void generateLineInfill_vertical_offset(const Polygons& outline, Polygons& result, int lineWidth,
                                        int lineSpacing, int infillOverlap, double rotation, int unused);
// Lines found on the area shrunk by shift, then lengthened by shift at both
// ends: slivers that vanish when shrunk are not printed.
void generateLineInfill_offset(const Polygons& outline, Polygons& result, int lineWidth, int lineSpacing,
                               int infillOverlap, double rotation, int shift);

} // namespace engine
