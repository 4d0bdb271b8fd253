#include "slicer/SupportVolume.h"

#include <vector>

#include "slicer/SupportStorage.h"

namespace {

// A downward and an upward face meeting at one height in one cell (a ridge
// grazed by the cell's line, or two touching shells) are no overhang there.
bool mixedGroup(const std::vector<SupportPoint>& points, size_t begin, size_t end)
{
    bool up = false, down = false;
    for (size_t k = begin; k < end; ++k) {
        up = up || points[k].normalZ > 0.0;
        down = down || points[k].normalZ < 0.0;
    }
    return up && down;
}

} // namespace

double calSupportVol(SupportStorage& storage, zoltVolume* model, int angle, bool everywhere, int xyDistance,
                     int zDistance, double& overhang)
{
    if (!model)
        return 0.0;
    generateSupportGrid(storage, model, angle, everywhere, xyDistance, zDistance);
    // The estimate leaves no bits and keeps the origin on the model's corner.
    storage.gridOffset.X -= storage.gridScale / 2;
    storage.gridOffset.Y -= storage.gridScale / 2;
    for (std::vector<bool>& bits : storage.enabled)
        bits.clear();

    const double sinA = supportSin(angle);
    const double side = storage.gridScale * 0.01;
    double volume = 0.0;
    for (const std::vector<SupportPoint>& points : storage.grid) {
        const size_t n = points.size();
        // Even positions enter the model from below: support fills the gap down to the crossing beneath.
        for (size_t j = 0; j < n; j += 2) {
            if (!facesDownBeyond(points[j].normalZ, sinA))
                continue;
            const double h = j == 0 ? double(points[0].z) : double(points[j].z) - double(points[j - 1].z);
            volume += h * 0.001 * side * side;
        }
        // Every complete group of equal heights but the cell's last one.
        size_t groupStart = 0;
        for (size_t k = 1; k < n; ++k) {
            if (points[k].z == points[k - 1].z)
                continue;
            const SupportPoint& last = points[k - 1];
            // Only a face looking down has an overhanging area; with a negative
            // angle a vertical face would pass the test and divide by zero.
            if (last.normalZ < 0.0 && facesDownBeyond(last.normalZ, sinA) && last.z > 1 &&
                !mixedGroup(points, groupStart, k))
                overhang += 1.0 / -last.normalZ;
            groupStart = k;
        }
    }
    return volume;
}
