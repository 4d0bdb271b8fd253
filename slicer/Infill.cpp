#include "slicer/Infill.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

using ClipperLib::IntPoint;

namespace engine {

int compare_int64_t(const void* a, const void* b)
{
    const int64_t n = *static_cast<const int64_t*>(a) - *static_cast<const int64_t*>(b);
    if (n < 0)
        return -1;
    if (n > 0)
        return 1;
    return 0;
}

namespace {

bool hasPoints(const Polygons& polygons)
{
    for (const ClipperLib::Path& path : polygons.paths())
        if (!path.empty())
            return true;
    return false;
}

// Scans the already rotated area with vertical lines laid out on box and
// appends every inside stretch, turned back, lengthened by extend at both
// ends. The crossings come from scanArea, which may be smaller than the area
// the box belongs to.
void scanLines(const Polygons& scanArea, const BoundingBox& box, Polygons& result, int lineWidth, int lineSpacing,
               const RotationMatrix2D& matrix, int extend)
{
    if (box.min.X > box.max.X)
        return; // no point: the box was never set
    const int64_t s = lineSpacing;
    const int64_t minX = (box.min.X / s - 1) * s;
    const int64_t lineCount64 = (box.max.X + s - 1 - minX) / s;
    if (lineCount64 <= 0)
        return;
    const int lineCount = int(lineCount64);
    std::vector<std::vector<int64_t>> crossings(static_cast<size_t>(lineCount));

    for (const ClipperLib::Path& poly : scanArea.paths()) {
        if (poly.empty())
            continue;
        IntPoint p0 = poly.back();
        for (const IntPoint& p1 : poly) {
            const int64_t i1 = (p1.X - minX) / s;
            const int64_t i0 = (p0.X - minX) / s;
            const int64_t xLow = std::min(p0.X, p1.X);
            const int64_t xHigh = std::max(p0.X, p1.X);
            // Lines past either end of the list can never satisfy the test below.
            const int64_t first = std::max<int64_t>(std::min(i0, i1), 0);
            const int64_t last = std::min<int64_t>(std::max(i0, i1), lineCount - 1);
            for (int64_t i = first; i <= last; ++i) {
                const int64_t x = minX + s / 2 + i * s;
                if (x >= xLow && x < xHigh) {
                    const int64_t y = p1.Y + (p0.Y - p1.Y) * (x - p1.X) / (p0.X - p1.X);
                    crossings[size_t(i)].push_back(int64_t(int32_t(y)));
                }
            }
            p0 = p1;
        }
    }

    const int64_t minLength = lineWidth / 5;
    int64_t x = minX + s / 2;
    for (int i = 0; x < box.max.X && i < lineCount; ++i, x += s) {
        std::vector<int64_t>& list = crossings[size_t(i)];
        if (list.empty())
            continue;
        qsort(list.data(), list.size(), sizeof(int64_t), compare_int64_t);
        for (size_t j = 0; j + 1 < list.size(); j += 2) {
            if (list[j + 1] - list[j] < minLength)
                continue;
            PolygonRef line = result.appendPolygon();
            line.appendPoint(matrix.rotateBack(IntPoint(x, list[j] - extend)));
            line.appendPoint(matrix.rotateBack(IntPoint(x, list[j + 1] + extend)));
        }
    }
}

// The area grown by the overlap, before it is turned.
Polygons grown(const Polygons& outline, int lineWidth, int infillOverlap)
{
    const int32_t grow = int32_t(int64_t(lineWidth) * infillOverlap / 100);
    return outline.offset(grow, ClipperLib::jtMiter);
}

// Lines over the grown area turned so that the scan lines are vertical;
// with shrink the crossings come from that area shrunk by shift and the lines
// are lengthened by shift.
void scanGrown(Polygons area, Polygons& result, int lineWidth, int lineSpacing, double rotation, bool shrink,
               int shift)
{
    const RotationMatrix2D matrix(rotation);
    rotatePolygons(area, matrix);
    if (!hasPoints(area))
        return;
    if (shrink)
        scanLines(area.offset(-shift, ClipperLib::jtMiter), BoundingBox(area), result, lineWidth, lineSpacing, matrix,
                  shift);
    else
        scanLines(area, BoundingBox(area), result, lineWidth, lineSpacing, matrix, 0);
}

void lineInfill(const Polygons& outline, Polygons& result, int lineWidth, int lineSpacing, int infillOverlap,
                double rotation, bool shrink, int shift)
{
    // A spacing that truncated to nothing would divide by zero below.
    if (lineSpacing <= 0)
        return;
    scanGrown(grown(outline, lineWidth, infillOverlap), result, lineWidth, lineSpacing, rotation, shrink, shift);
}

} // namespace

void generateLineInfill(const Polygons& outline, Polygons& result, int lineWidth, int lineSpacing,
                        int infillOverlap, double rotation)
{
    lineInfill(outline, result, lineWidth, lineSpacing, infillOverlap, rotation, false, 0);
}

void generateGridInfill(const Polygons& outline, Polygons& result, int lineWidth, int lineSpacing,
                        int infillOverlap, double rotation)
{
    if (lineSpacing <= 0)
        return;
    const int doubled = int(std::min<int64_t>(int64_t(lineSpacing) * 2, INT32_MAX));
    // Both sets scan the same grown area: it is grown once.
    Polygons area = grown(outline, lineWidth, infillOverlap);
    scanGrown(area, result, lineWidth, doubled, rotation, false, 0);
    scanGrown(std::move(area), result, lineWidth, doubled, rotation + 90, false, 0);
}

void generateAutomaticInfill(const Polygons& outline, Polygons& result, int lineWidth, int lineSpacing,
                             int infillOverlap, double rotation)
{
    if (int64_t(lineSpacing) > int64_t(lineWidth) * 4)
        generateGridInfill(outline, result, lineWidth, lineSpacing, infillOverlap, rotation);
    else
        generateLineInfill(outline, result, lineWidth, lineSpacing, infillOverlap, rotation);
}

void generateConcentricInfill(Polygons outline, Polygons& result, int lineSpacing)
{
    // Only a positive step shrinks the area, so only then does the loop end.
    if (lineSpacing <= 0)
        return;
    while (outline.size() > 0) {
        result.add(outline);
        outline = outline.offset(-lineSpacing, ClipperLib::jtMiter);
    }
}

void generateLineInfill_vertical_offset(const Polygons& outline, Polygons& result, int lineWidth,
                                        int lineSpacing, int infillOverlap, double rotation, int)
{
    if (lineSpacing <= 0)
        return;
    Polygons sides;
    for (const ClipperLib::Path& poly : outline.paths()) {
        const size_t n = poly.size();
        if (n < 3)
            continue;
        for (size_t i = 0; i < n; ++i) {
            const IntPoint& a = poly[i];
            const IntPoint& b = poly[(i + 1) % n];
            if (a.X != b.X)
                continue;
            PolygonRef side = sides.appendPolygon();
            side.appendPoint(a);
            side.appendPoint(b);
        }
    }
    const Polygons bands = sides.offsetPolyLine(int32_t(lineWidth * 0.5), ClipperLib::jtMiter);
    generateLineInfill(outline.difference(bands), result, lineWidth, lineSpacing, infillOverlap, rotation);
}

void generateLineInfill_offset(const Polygons& outline, Polygons& result, int lineWidth, int lineSpacing,
                               int infillOverlap, double rotation, int shift)
{
    lineInfill(outline, result, lineWidth, lineSpacing, infillOverlap, rotation, true, shift);
}

} // namespace engine
