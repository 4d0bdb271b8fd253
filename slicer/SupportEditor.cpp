/*
 * Turns support on and off by changing the enabled bits that belong to each grid cell's crossings.
 * setZ has to come first: it takes the grid and the height and caches one state per cell, which
 * getType then reads. A brush stroke changes the bit and the cached state together, while the
 * whole-grid changes reach bits at every height and leave the cache as it was. The editor holds
 * just a pointer, so the grid must outlive its use here.
 */
#include "slicer/SupportEditor.h"

#include <algorithm>
#include <cmath>

#include "slicer/SupportStorage.h"

bool SupportEditor::gridUsable() const
{
    if (!storage || !storage->generated || storage->gridWidth <= 0 || storage->gridHeight <= 0)
        return false;
    const size_t cells = size_t(storage->gridWidth) * size_t(storage->gridHeight);
    return storage->grid.size() == cells && storage->enabled.size() == cells;
}

// With crossings at 1000, 5000 and 9000, a z of 3000 or 5000 gives index 1, and a z of 9500 gives
// -1.
int SupportEditor::targetCrossing(size_t cell) const
{
    const std::vector<SupportPoint>& points = storage->grid[cell];
    for (size_t i = 0; i < points.size(); ++i)
        if (points[i].z >= z && (i == 0 || points[i - 1].z < z))
            return int(i);
    return -1;
}

int SupportEditor::checkSupportType(ClipperLib::IntPoint p) const
{
    if (!gridUsable())
        return CellNone;
    if (p.X < 1 || p.Y < 1 || p.X >= storage->gridWidth - 1 || p.Y >= storage->gridHeight - 1)
        return CellNone;
    const size_t cell = size_t(storage->cellIndex(int(p.X), int(p.Y)));
    const int target = targetCrossing(cell);
    if (target < 0)
        return CellNone;
    const std::vector<bool>& bits = storage->enabled[cell];
    // A crossing without a bit of its own reads as off, and the brush passes over it.
    return size_t(target) < bits.size() && bits[size_t(target)] ? CellOn : CellOff;
}

void SupportEditor::setZ(SupportStorage* grid, int height)
{
    z = height;
    storage = grid;
    cellTypes.clear();
    // With zero sizes getType answers CellNone everywhere and brush returns at once, which is the
    // state left behind when the grid is unusable.
    typesWidth = typesHeight = 0;
    if (!gridUsable())
        return;
    typesWidth = storage->gridWidth;
    typesHeight = storage->gridHeight;
    cellTypes.assign(size_t(typesWidth) * size_t(typesHeight), CellNone);
    // Each cell's state is its own, so rows go to threads in any order.
#pragma omp parallel for schedule(static)
    for (int y = 0; y < typesHeight; ++y)
        for (int x = 0; x < typesWidth; ++x)
            cellTypes[size_t(y) * size_t(typesWidth) + size_t(x)] = checkSupportType(ClipperLib::IntPoint(x, y));
}

int SupportEditor::getType(int x, int y) const
{
    if (x < 0 || y < 0 || x >= typesWidth || y >= typesHeight)
        return CellNone;
    return cellTypes[size_t(y) * size_t(typesWidth) + size_t(x)];
}

void SupportEditor::brush(double x, double y, bool on)
{
    // The grid may have been rebuilt since setZ: then the states no longer match it.
    if (!gridUsable() || storage->gridWidth != typesWidth || storage->gridHeight != typesHeight)
        return;
    // Far beyond any plate (or not a number): nothing can lie under the brush.
    const double limit = 1.0e12;
    // The test is negated so that NaN, which fails every comparison, is turned away too; the limit
    // also keeps the conversion to int64_t in range.
    if (!(std::fabs(x) < limit && std::fabs(y) < limit))
        return;
    const int64_t px = int64_t(x * 1000.0), py = int64_t(y * 1000.0);
    const int64_t scale = storage->gridScale > 0 ? storage->gridScale : 400;
    // A position of 12.5 mm with an offset of 500 and a scale of 400 gives (12500 - 500) / 400 =
    // cell 30.
    const int64_t cx = (px - storage->gridOffset.X) / scale;
    const int64_t cy = (py - storage->gridOffset.Y) / scale;
    const int64_t r = radius;
    // Clamping keeps the indices inside the grid; a brush wholly outside leaves an empty range and
    // changes nothing.
    const int64_t x0 = std::max<int64_t>(cx - r, 0), x1 = std::min<int64_t>(cx + r, storage->gridWidth - 1);
    const int64_t y0 = std::max<int64_t>(cy - r, 0), y1 = std::min<int64_t>(cy + r, storage->gridHeight - 1);
    for (int64_t gx = x0; gx <= x1; ++gx) {
        for (int64_t gy = y0; gy <= y1; ++gy) {
            // With radius 2, a cell 2 across and 1 up is skipped because 5 > 4; radius 0 reaches
            // the centre cell alone.
            if ((cx - gx) * (cx - gx) + (cy - gy) * (cy - gy) > r * r)
                continue;
            const size_t cell = size_t(storage->cellIndex(int(gx), int(gy)));
            const int target = targetCrossing(cell);
            std::vector<bool>& bits = storage->enabled[cell];
            if (target < 0 || size_t(target) >= bits.size())
                continue;
            bits[size_t(target)] = on;
            // Cells of the outer ring may have their bit changed, but they keep CellNone, as
            // checkSupportType gives them no other state.
            int32_t& state = cellTypes[size_t(gy) * size_t(typesWidth) + size_t(gx)];
            if (state != CellNone)
                state = on ? CellOn : CellOff;
        }
    }
}

void SupportEditor::Enable(double x, double y) { brush(x, y, true); }

void SupportEditor::Disable(double x, double y) { brush(x, y, false); }

void SupportEditor::deleteAllsupports()
{
    if (!storage)
        return;
    for (std::vector<bool>& bits : storage->enabled)
        std::fill(bits.begin(), bits.end(), false);
}

void SupportEditor::resetAllsupports(int type)
{
    deleteAllsupports();
    if (!storage || storage->grid.size() != storage->enabled.size())
        return;
    const double sinA = supportSin(storage->angle);
    for (size_t cell = 0; cell < storage->grid.size(); ++cell) {
        const std::vector<SupportPoint>& points = storage->grid[cell];
        std::vector<bool>& bits = storage->enabled[cell];
        const size_t n = std::min(points.size(), bits.size());
        if (type == 1) {
            // Higher crossings keep the false set by deleteAllsupports, so a cell with three
            // crossings can end up with bit 0 set at most.
            if (n > 0)
                bits[0] = facesDownBeyond(points[0].normalZ, sinA);
        } else if (type == 2) {
            for (size_t j = 0; j < n; ++j)
                bits[j] = facesDownBeyond(points[j].normalZ, sinA);
        }
    }
}

Point3 SupportEditor::getPoint(int x, int y) const
{
    if (!storage || x <= 0 || y <= 0 || x >= storage->gridWidth - 1 || y >= storage->gridHeight - 1)
        return Point3(0, 0, 0);
    // Cell 30 with an offset of 500 and a scale of 400 gives 12500, matching the brush's
    // conversion.
    return Point3(int32_t(storage->gridOffset.X + int64_t(x) * storage->gridScale),
                  int32_t(storage->gridOffset.Y + int64_t(y) * storage->gridScale), z);
}
