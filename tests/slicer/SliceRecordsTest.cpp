// The layer records are plain values: copies never share storage, and a
// fresh part's box has both corners at the smallest 64-bit value.
#include "engine/SliceLayer.h"
#include "slicer/zoltSlicer.h"

#include <gtest/gtest.h>
#include <limits>

using ClipperLib::IntPoint;

namespace {

constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

// Corners run counter-clockwise from (x0, y0), so point 0 is the lower-left one; the copy test
// relies on that when it reads outline[0][0].
engine::Polygons square(int64_t x0, int64_t y0, int64_t size)
{
    engine::Polygons set;
    engine::PolygonRef poly = set.appendPolygon();
    poly.appendPoint(IntPoint(x0, y0));
    poly.appendPoint(IntPoint(x0 + size, y0));
    poly.appendPoint(IntPoint(x0 + size, y0 + size));
    poly.appendPoint(IntPoint(x0, y0 + size));
    return set;
}

TEST(SliceRecords, DefaultsAreEmptyWithUnsetBox)
{
    const SliceLayerPart part;
    EXPECT_EQ(part.boundingBox.min, IntPoint(kMin, kMin));
    EXPECT_EQ(part.boundingBox.max, IntPoint(kMin, kMin));
    EXPECT_EQ(part.outline.size(), 0u);
    EXPECT_TRUE(part.insets.empty());
    EXPECT_TRUE(part.skinParts.empty());
    EXPECT_TRUE(part.bridgeAngles.empty());

    const SliceLayer layer;
    EXPECT_EQ(layer.sliceZ, 0);
    EXPECT_EQ(layer.printZ, 0);
    EXPECT_TRUE(layer.parts.empty());

    const SlicerLayer slicerLayer;
    EXPECT_EQ(slicerLayer.z, 0);
    EXPECT_TRUE(slicerLayer.segments.empty());
    EXPECT_TRUE(slicerLayer.faceSegment.empty());

    const SlicerLayerSegment segment;
    EXPECT_EQ(segment.start, IntPoint(0, 0));
    EXPECT_EQ(segment.end, IntPoint(0, 0));

    // The braces matter: a plain pointer member without an initializer of its own is zeroed by
    // them, whereas a bare declaration could leave it indeterminate.
    const zoltSlicer slicer{};
    EXPECT_EQ(slicer.volume, nullptr);
    EXPECT_TRUE(slicer.layers.empty());
}

// Fills every nested container of one part, copies the layers, then damages each container in the
// copy alone. A member that shared storage would show the damage in the original.
TEST(SliceRecords, CopiesAreDeep)
{
    std::vector<SliceLayer> layers(1);
    SliceLayerPart part;
    part.outline = square(0, 0, 1000);
    part.boundingBox.compute(part.outline);
    // Moving each side in by 200 leaves a 600 wide square, still with four corners, so a point
    // removed through the copy would show as a size of 3.
    part.insets.push_back(part.outline.offset(-200));
    part.skinParts.push_back(engine::PolygonsPart(square(100, 100, 100)));
    part.bridgeAngles.push_back(90);
    layers[0].parts.push_back(part);
    layers[0].openPolylines = square(5, 5, 5);

    std::vector<SliceLayer> copy = layers;
    copy[0].parts[0].outline[0][0] = IntPoint(-1, -1);
    copy[0].parts[0].insets[0][0].remove(0);
    copy[0].parts[0].skinParts[0][0].clear();
    copy[0].parts[0].bridgeAngles[0] = -1;
    copy[0].openPolylines.remove(0);

    const SliceLayerPart& original = layers[0].parts[0];
    EXPECT_EQ(original.outline[0][0], IntPoint(0, 0));
    EXPECT_EQ(original.insets[0][0].size(), 4u);
    EXPECT_EQ(original.skinParts[0][0].size(), 4u);
    EXPECT_EQ(original.bridgeAngles[0], 90);
    EXPECT_EQ(layers[0].openPolylines.size(), 1u);
    EXPECT_EQ(original.boundingBox.min, IntPoint(0, 0));
    EXPECT_EQ(original.boundingBox.max, IntPoint(1000, 1000));

    zoltSlicer slicer{};
    slicer.layers.resize(2);
    slicer.layers[1].polygons = square(0, 0, 10);
    // Indexing inserts the key, so the map holds one entry, and clearing the copy must leave that
    // count at 1.
    slicer.layers[1].faceSegment[3] = 0;
    zoltSlicer slicerCopy = slicer;
    slicerCopy.layers[1].polygons[0].clear();
    slicerCopy.layers[1].faceSegment.clear();
    EXPECT_EQ(slicer.layers[1].polygons[0].size(), 4u);
    EXPECT_EQ(slicer.layers[1].faceSegment.size(), 1u);
}

TEST(SliceRecords, SetVolumeStoresTheOwner)
{
    zoltSlicer slicer{};
    // Any distinct non-null address will do here, as long as setVolume only stores the pointer and
    // reads nothing through it.
    auto* owner = reinterpret_cast<zoltVolume*>(&slicer); // never dereferenced
    slicer.setVolume(owner);
    EXPECT_EQ(slicer.volume, owner);
}

// One triangle, the cutting height z and the expected ends. In each row, a lies alone on its side
// of the plane, with b and c on the other side or on it.
struct CutCase {
    Point3 a, b, c;
    int32_t z;
    IntPoint start, end;
};
class SegmentCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(SegmentCut, StartOnEdgeABEndOnEdgeAC)
{
    const CutCase& k = GetParam();
    const SlicerLayerSegment s(k.a, k.b, k.c, k.z);
    EXPECT_EQ(s.start, k.start);
    EXPECT_EQ(s.end, k.end);
}

// Each end is a + (b - a) * (z - a.z) / (b.z - a.z), with c in place of b for the second. Row
// two's end is 1000 * 300 / 900 = 333. Row three gives -1000 * 1 / 3 = -333, where rounding down
// would give -334. In row four both height differences are negative and cancel: 900 * -600 / -900
// = 600.
INSTANTIATE_TEST_SUITE_P(
    Table, SegmentCut,
    ::testing::Values(
        // halfway up a simple triangle
        CutCase{{0, 0, 0}, {1000, 0, 1000}, {0, 1000, 1000}, 500, {500, 0}, {0, 500}},
        // plane through vertex b: the segment starts exactly there
        CutCase{{0, 0, 0}, {1000, 0, 300}, {0, 1000, 900}, 300, {1000, 0}, {0, 333}},
        // negative coordinates truncate toward zero
        CutCase{{0, 0, 0}, {-1000, -1000, 3}, {1000, 0, 3}, 1, {-333, -333}, {333, 0}},
        // a above the plane
        CutCase{{0, 0, 900}, {900, 0, 0}, {0, 900, 0}, 300, {600, 0}, {0, 600}}));

} // namespace
