/*
 * Grows the first-layer part outlines, the support area and the wipe tower outwards and merges
 * them into plate-wide contours kept in the shared storage. Both generators empty their result
 * first, so they can be run again, and both skip volumes without layers. The skirt measures its
 * own total length after each loop to decide whether one more is needed.
 */
#include "slicer/SkirtRaft.h"

#include <cmath>

#include "model/zoltVolume.h"
#include "slicer/SupportPolyGenerator.h"
#include "slicer/zoltDataStorage.h"

namespace engine {

void generateSkirt(zoltDataStorage* storage, int distance, int extrusionWidth, int count, int minLength,
                   int initialLayerThickness)
{
    const bool outerOnly = distance > 0;
    storage->skirt.clear();
    if (count <= 0)
        return;
    const int64_t w = extrusionWidth;

    // The support area and the models do not change from loop to loop, so the
    // support left beside the models is worked out once.
    Polygons support = SupportPolyGenerator(storage->support, initialLayerThickness).polygons;
    for (zoltVolume& volume : storage->volumes) {
        if (volume.layers.empty())
            continue;
        for (const SliceLayerPart& part : volume.layers[0].parts)
            support = support.difference(part.outline);
    }
    // Support narrower than about six widths does not widen the skirt.
    support = support.offset(int32_t(-3 * w), ClipperLib::jtMiter).offset(int32_t(3 * w), ClipperLib::jtMiter);

    const double smallHole = double(w) * double(w) * 100.0;
    for (int k = 0; k < count; ++k) {
        // With distance 3000 and w 400 the loops lie at 3200, 3600 and 4000; with distance 0 the
        // first lies at 200, so its inner edge touches the part.
        const int32_t d = int32_t(distance + w * k + w / 2);
        Polygons loops = storage->wipeTower.offset(d, ClipperLib::jtMiter);
        for (zoltVolume& volume : storage->volumes) {
            if (volume.layers.empty())
                continue;
            for (const SliceLayerPart& part : volume.layers[0].parts) {
                if (outerOnly) {
                    Polygons outer;
                    if (part.outline.size() > 0)
                        outer.add(part.outline[0]);
                    loops = loops.unionWith(outer.offset(d, ClipperLib::jtMiter));
                } else {
                    loops = loops.unionWith(part.outline.offset(d, ClipperLib::jtMiter));
                }
            }
        }
        loops = loops.unionWith(support.offset(d, ClipperLib::jtMiter));
        // Holes have negative area, so outlines stay whatever their size; with w 400 a hole under
        // 16 mm2 is dropped. The index does not advance after a removal, because another polygon
        // then takes that slot.
        for (uint32_t i = 0; i < loops.size();) {
            const double area = loops[i].area();
            if (area < 0 && area > -smallHole)
                loops.remove(i);
            else
                ++i;
        }
        storage->skirt.add(loops);

        // The length covers all loops so far, and count grows by one only when the last planned
        // loop is still too short. A length of zero ends the loop, since an empty plate would
        // otherwise never reach the minimum.
        const int length = int(polygonSetLength(storage->skirt));
        if (k + 1 >= count && length > 0 && length < minLength)
            ++count;
    }
}

void generateRaft(zoltDataStorage* storage, int distance)
{
    storage->raftOutline.clear();
    for (zoltVolume& volume : storage->volumes) {
        if (volume.layers.empty())
            continue;
        for (const SliceLayerPart& part : volume.layers[0].parts)
            storage->raftOutline = storage->raftOutline.unionWith(part.outline.offset(distance, ClipperLib::jtMiter));
    }
    // Unlike in the skirt, the parts are not cut out of the support, because the union absorbs the
    // overlap.
    const Polygons support = SupportPolyGenerator(storage->support, 0).polygons;
    storage->raftOutline = storage->raftOutline.unionWith(support.offset(distance, ClipperLib::jtMiter));
    storage->raftOutline = storage->raftOutline.unionWith(storage->wipeTower.offset(distance, ClipperLib::jtMiter));
}

int64_t polygonSetLength(const Polygons& polygons)
{
    int64_t length = 0;
    for (const ClipperLib::Path& poly : polygons.paths()) {
        if (poly.empty())
            continue;
        // Starting at the last point counts the closing edge: (0,0), (3,0), (0,4) gives 4 + 3 + 5
        // = 12.
        ClipperLib::IntPoint p0 = poly.back();
        for (const ClipperLib::IntPoint& p1 : poly) {
            length += int64_t(std::sqrt(double(pointLengthSquared(p1 - p0))));
            p0 = p1;
        }
    }
    return length;
}

// An empty set passes, as it has no point outside.
bool pointsInside(const Polygons& polygons, const ClipperLib::IntPoint& min, const ClipperLib::IntPoint& max)
{
    for (const ClipperLib::Path& poly : polygons.paths())
        for (const ClipperLib::IntPoint& p : poly)
            if (p.X < min.X || p.Y < min.Y || p.X > max.X || p.Y > max.Y)
                return false;
    return true;
}

} // namespace engine
