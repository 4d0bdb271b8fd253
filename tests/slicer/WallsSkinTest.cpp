// Walls, skins and sparse areas on hand-built layer stacks.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "slicer/Inset.h"
#include "engine/SliceLayer.h"
#include "slicer/Skin.h"

using ClipperLib::IntPoint;

namespace {

constexpr int kWidth = 400;

engine::Polygons rect(int64_t x0, int64_t y0, int64_t x1, int64_t y1)
{
    engine::Polygons set;
    engine::PolygonRef p = set.appendPolygon();
    p.appendPoint(IntPoint(x0, y0));
    p.appendPoint(IntPoint(x1, y0));
    p.appendPoint(IntPoint(x1, y1));
    p.appendPoint(IntPoint(x0, y1));
    return set;
}

// A square with a square hole in its middle (hole runs the other way).
engine::Polygons rectWithHole(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t hole)
{
    engine::Polygons set = rect(x0, y0, x1, y1);
    const int64_t cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    engine::Polygons h = rect(cx - hole / 2, cy - hole / 2, cx - hole / 2 + hole, cy - hole / 2 + hole);
    h[0].reverse();
    set.add(h);
    return set;
}

double areaMM2(const engine::Polygons& set)
{
    double a = 0;
    for (uint32_t i = 0; i < set.size(); ++i)
        a += set[i].area();
    return a / 1e6;
}

SliceLayerPart partOf(const engine::Polygons& outline)
{
    SliceLayerPart part;
    part.outline = outline;
    part.boundingBox.compute(outline);
    return part;
}

// One part per layer with the given outline, walls built as the processor does.
std::vector<SliceLayer> stack(const std::vector<engine::Polygons>& outlines, int walls)
{
    std::vector<SliceLayer> layers(outlines.size());
    for (size_t L = 0; L < outlines.size(); ++L) {
        layers[L].parts.push_back(partOf(outlines[L]));
        engine::generateInsets(&layers[L], kWidth, walls, false);
    }
    return layers;
}

struct InsetCase {
    const char* name;
    int64_t width, height; // island size, micrometres
    int walls;
    size_t expectedInsets;
    int64_t firstInsetMinX; // where inset 0 starts; ignored without insets
};

class Insets : public ::testing::TestWithParam<InsetCase> {};

TEST_P(Insets, EachInsetIsOneOffsetOfTheOutlineAndStopsAtTheFirstThatVanishes)
{
    const InsetCase& c = GetParam();
    SliceLayerPart part = partOf(rect(0, 0, c.width, c.height));
    engine::generateInsets(&part, kWidth, c.walls);
    ASSERT_EQ(part.insets.size(), c.expectedInsets);
    if (c.walls == 0) {
        EXPECT_EQ(part.insets[0].paths(), part.outline.paths());
    }
    for (size_t i = 0; i < part.insets.size(); ++i) {
        const BoundingBox box(part.insets[i]);
        const int64_t inward = c.walls == 0 ? 0 : kWidth * int64_t(i) + kWidth / 2;
        EXPECT_EQ(box.min.X, inward) << "inset " << i;
        EXPECT_EQ(box.max.Y, c.height - inward) << "inset " << i;
    }
    // The comb boundary is always the outline shrunk by one full line width.
    if (c.width > 2 * kWidth && c.height > 2 * kWidth) {
        const BoundingBox comb(part.combBoundary);
        EXPECT_EQ(comb.min.X, kWidth);
        EXPECT_EQ(comb.max.X, c.width - kWidth);
    } else {
        EXPECT_TRUE(part.combBoundary.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Insets,
                         ::testing::Values(InsetCase{"NoWallsKeepsOutline", 10000, 10000, 0, 1, 0},
                                           InsetCase{"ThreeWalls", 10000, 10000, 3, 3, 200},
                                           InsetCase{"OneMmIslandKeepsOne", 1000, 10000, 3, 1, 200},
                                           InsetCase{"StripNarrowerThanLine", 300, 10000, 1, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Insets, LayerDropsPartsWithoutWallsUnlessKept)
{
    for (bool keep : {false, true}) {
        SliceLayer layer;
        layer.parts.push_back(partOf(rect(0, 0, 10000, 10000)));
        layer.parts.push_back(partOf(rect(20000, 0, 20300, 10000))); // too thin for a wall
        layer.parts.push_back(partOf(rect(30000, 0, 40000, 10000)));
        engine::generateInsets(&layer, kWidth, 2, keep);
        ASSERT_EQ(layer.parts.size(), keep ? 3u : 2u);
        EXPECT_EQ(layer.parts.back().boundingBox.min.X, 30000) << "order kept";
        if (keep) {
            EXPECT_TRUE(layer.parts[1].insets.empty());
        }
    }
}

// A 20 mm square tower of 100 layers with both skin counts 6.
TEST(SkinSparse, TowerIsSolidAtBottomAndTopAndSparseBetween)
{
    std::vector<SliceLayer> layers = stack(std::vector<engine::Polygons>(100, rect(0, 0, 20000, 20000)), 2);
    for (int L = 0; L < 100; ++L) {
        engine::generateSkins(L, layers, kWidth, 6, 6, 15);
        engine::generateSparse(L, layers, kWidth, 6, 6);
    }
    // Inner area: last inset (at -600) shrunk by 200 more: 18.4 mm... minus 2 x 200.
    const double inner = (20.0 - 1.6) * (20.0 - 1.6);
    for (int L = 0; L < 100; ++L) {
        const SliceLayerPart& part = layers[L].parts[0];
        const bool solid = L < 6 || L >= 94;
        SCOPED_TRACE(L);
        if (solid) {
            EXPECT_NEAR(areaMM2(part.skinOutline), inner, 0.01);
            EXPECT_TRUE(part.sparseOutline.empty());
            ASSERT_EQ(part.skinParts.size(), 1u);
            EXPECT_EQ(part.bridgeAngles.size(), 1u);
        } else {
            EXPECT_TRUE(part.skinOutline.empty());
            EXPECT_NEAR(areaMM2(part.sparseOutline), inner, 0.01);
        }
    }
    // Nothing below layer 0: no bridge direction there.
    EXPECT_EQ(layers[0].parts[0].bridgeAngles[0], -1);
}

// A 10 mm ledge grows out of the side at layer 40.
TEST(SkinSparse, OverhangLedgeIsSkinForDownSkinCountLayers)
{
    std::vector<engine::Polygons> outlines;
    for (int L = 0; L < 80; ++L)
        outlines.push_back(L < 40 ? rect(0, 0, 10000, 10000) : rect(0, 0, 20000, 10000));
    std::vector<SliceLayer> layers = stack(outlines, 2);
    for (int L = 0; L < 80; ++L) {
        engine::generateSkins(L, layers, kWidth, 6, 6, 15);
        engine::generateSparse(L, layers, kWidth, 6, 6);
    }
    const IntPoint onLedge(15000, 5000), onTower(5000, 5000);
    for (int L = 38; L < 50; ++L) {
        const SliceLayerPart& part = layers[L].parts[0];
        SCOPED_TRACE(L);
        const bool ledgeSkin = L >= 40 && L <= 45;
        if (L >= 40) {
            EXPECT_EQ(part.skinOutline.inside(onLedge), ledgeSkin);
            EXPECT_EQ(part.sparseOutline.inside(onLedge), !ledgeSkin);
        }
        EXPECT_FALSE(part.skinOutline.inside(onTower));
        EXPECT_TRUE(part.sparseOutline.inside(onTower));
    }
}

struct HoleCase {
    const char* name;
    int64_t hole; // micrometres, edge of a square hole in the layer below's wall
    bool skinKept;
    bool sparseSolidKept;
};

class SmallAreas : public ::testing::TestWithParam<HoleCase> {};

// The layer below has a square hole in its walls; what shows through it is
// skin (above the skin threshold) and non-sparse (above 3 mm2).
TEST_P(SmallAreas, AreBelowOrAboveTheirThresholds)
{
    const HoleCase& c = GetParam();
    // Layer 3 above is whole, so only the hole below counts.
    std::vector<SliceLayer> layers(4);
    for (int L = 0; L < 4; ++L) {
        SliceLayerPart part = partOf(rect(0, 0, 20000, 20000));
        part.insets.push_back(L == 1 ? rectWithHole(0, 0, 20000, 20000, c.hole) : rect(0, 0, 20000, 20000));
        layers[L].parts.push_back(part);
    }
    engine::generateSkins(2, layers, kWidth, 1, 1, 0);
    engine::generateSparse(2, layers, kWidth, 1, 1);
    const SliceLayerPart& part = layers[2].parts[0];
    EXPECT_EQ(part.skinOutline.inside(IntPoint(10000, 10000)), c.skinKept);
    EXPECT_EQ(part.sparseOutline.inside(IntPoint(10000, 10000)), !c.sparseSolidKept);
    EXPECT_EQ(part.bridgeAngles.size(), part.skinParts.size());
}

INSTANTIATE_TEST_SUITE_P(Cases, SmallAreas,
                         ::testing::Values(HoleCase{"Skin025mm2Dropped", 500, false, false},
                                           HoleCase{"Skin035mm2Kept", 592, true, false},
                                           HoleCase{"Solid29mm2Dropped", 1703, true, false},
                                           HoleCase{"Solid31mm2Kept", 1761, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SkinSparse, PartsWithoutWallsAreSkippedAndCoverNothing)
{
    std::vector<SliceLayer> layers(3);
    for (int L = 0; L < 3; ++L)
        layers[L].parts.push_back(partOf(rect(0, 0, 20000, 20000)));
    // Layer 1 keeps a wall-less part as simple mode does; 0 and 2 have walls.
    engine::generateInsets(&layers[0], kWidth, 2, false);
    engine::generateInsets(&layers[2], kWidth, 2, false);
    for (int L = 0; L < 3; ++L) {
        engine::generateSkins(L, layers, kWidth, 1, 1, 15);
        engine::generateSparse(L, layers, kWidth, 1, 1);
    }
    EXPECT_TRUE(layers[1].parts[0].skinOutline.empty());
    EXPECT_TRUE(layers[1].parts[0].skinParts.empty());
    EXPECT_TRUE(layers[1].parts[0].sparseOutline.empty());
    // With nothing solid below, layer 2 is skin all over.
    EXPECT_TRUE(layers[2].parts[0].skinOutline.inside(IntPoint(10000, 10000)));
}

} // namespace
