// Bridge direction: from the centre of the largest supported piece of a skin
// area to the centre of the second largest, in pointAngle degrees; and the
// index of a layer's part boxes that finds the parts below.
#include "engine/BridgeDirection.h"
#include "engine/PartBoxIndex.h"
#include "engine/SliceLayer.h"

#include <gtest/gtest.h>
#include <random>

using ClipperLib::IntPoint;
using engine::Polygons;

namespace {

// A square of the given half size centred on c, counter-clockwise.
Polygons squareAround(IntPoint c, int64_t half)
{
    Polygons set;
    set.paths().push_back({{c.X - half, c.Y - half}, {c.X + half, c.Y - half}, {c.X + half, c.Y + half},
                           {c.X - half, c.Y + half}});
    return set;
}

void addPart(SliceLayer& layer, const Polygons& outline, bool computeBox = true)
{
    SliceLayerPart part;
    part.outline = outline;
    if (computeBox)
        part.boundingBox.compute(outline);
    layer.parts.push_back(part);
}

// A ring: outer square with a square hole.
Polygons ringAround(IntPoint c, int64_t half)
{
    Polygons set = squareAround(c, half);
    Polygons hole = squareAround(c, half / 2);
    hole[0].reverse();
    set.add(hole);
    return set;
}

const Polygons kSkin = squareAround({0, 0}, 20000);

struct AngleCase {
    IntPoint second;
    bool firstLarger;
    int expected;
};
class BridgeAngle : public ::testing::TestWithParam<AngleCase> {};

TEST_P(BridgeAngle, FromLargerToSmallerIsland)
{
    const AngleCase& k = GetParam();
    SliceLayer below;
    addPart(below, squareAround({0, 0}, k.firstLarger ? 2000 : 1000));
    addPart(below, squareAround(k.second, k.firstLarger ? 1000 : 2000));
    EXPECT_EQ(engine::bridgeAngle(kSkin, &below), k.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, BridgeAngle,
                         ::testing::Values(AngleCase{{0, 10000}, true, 0}, AngleCase{{0, 10000}, false, 180},
                                           AngleCase{{10000, 0}, true, 90}, AngleCase{{10000, 0}, false, 270},
                                           AngleCase{{-10000, 0}, true, 270}, AngleCase{{-10000, 0}, false, 90},
                                           AngleCase{{0, -10000}, true, 180},
                                           AngleCase{{10000, 10000}, true, 45}));

TEST(BridgeAngle, NoBridgeCases)
{
    SliceLayer empty;
    EXPECT_EQ(engine::bridgeAngle(kSkin, &empty), -1);
    EXPECT_EQ(engine::bridgeAngle(kSkin, nullptr), -1);

    SliceLayer one;
    addPart(one, squareAround({0, 0}, 2000));
    EXPECT_EQ(engine::bridgeAngle(kSkin, &one), -1);
    // no skin outline at all: its empty box overlaps no part
    EXPECT_EQ(engine::bridgeAngle(Polygons(), &one), -1);

    // parts far outside the skin area give no island
    SliceLayer outside = one;
    addPart(outside, squareAround({100000, 0}, 2000));
    EXPECT_EQ(engine::bridgeAngle(kSkin, &outside), -1);

    // a part whose box was never computed is not intersected
    SliceLayer unsetBox = one;
    addPart(unsetBox, squareAround({0, 10000}, 1000), false);
    EXPECT_EQ(engine::bridgeAngle(kSkin, &unsetBox), -1);

    // one island of zero-area slivers cannot be chosen
    SliceLayer touching = one;
    addPart(touching, squareAround({22000, 0}, 2000)); // shares only the skin's edge
    EXPECT_EQ(engine::bridgeAngle(kSkin, &touching), -1);
}

TEST(BridgeAngle, HolesCountTowardTheLimitOfFive)
{
    // two rings and one small square: five polygons, the rings win
    SliceLayer five;
    addPart(five, ringAround({0, 0}, 3000));
    addPart(five, ringAround({10000, 0}, 2000));
    addPart(five, squareAround({0, -10000}, 500));
    EXPECT_EQ(engine::bridgeAngle(kSkin, &five), 90);

    // one more small square makes six
    SliceLayer six = five;
    addPart(six, squareAround({-10000, -10000}, 500));
    EXPECT_EQ(engine::bridgeAngle(kSkin, &six), -1);
}

TEST(BridgeAngle, EqualAreasKeepTheEarlierSecondPlace)
{
    // A and B have equal areas; C is larger and comes last. B keeps second
    // place, so the angle runs from C to B, not from C to A.
    SliceLayer below;
    addPart(below, squareAround({0, 0}, 1000));       // A
    addPart(below, squareAround({10000, 0}, 1000));   // B
    addPart(below, squareAround({0, 10000}, 1500));   // C
    EXPECT_EQ(engine::bridgeAngle(kSkin, &below), 135);

    // a smaller island after them changes nothing
    addPart(below, squareAround({-10000, 0}, 500));
    EXPECT_EQ(engine::bridgeAngle(kSkin, &below), 135);
}

TEST(BridgeAngle, OnlyTheSkinAreaCounts)
{
    // the part below reaches past the skin area: only the covered piece is
    // the island, so its centre moves
    SliceLayer below;
    addPart(below, squareAround({0, 0}, 3000));
    addPart(below, squareAround({19000, 10000}, 2000)); // reaches past x = 20000
    const Polygons skin = squareAround({0, 0}, 20000);
    // centre (18500, 10000) gives 61.6 degrees; the whole part's (19000, 10000) would give 62
    EXPECT_EQ(engine::bridgeAngle(skin, &below), 61);

    // the skin's outline is taken by value and left alone
    Polygons copy = skin;
    engine::bridgeAngle(copy, &below);
    EXPECT_EQ(copy.paths(), skin.paths());
}

} // namespace

namespace {

// The parts an index finds are those a walk over every part finds, in layer
// order: boxes of mixed sizes, some touching, some unset, queries inside,
// across and outside the grid.
TEST(PartBoxIndex, FindsWhatAWalkFinds)
{
    std::mt19937 rng(99);
    std::uniform_int_distribution<int64_t> at(-50000, 50000), size(0, 6000);
    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE(trial);
        SliceLayer layer;
        const int parts = 1 + trial * 7;
        for (int k = 0; k < parts; ++k) {
            // One box in eight is left unset, which overlaps nothing.
            const IntPoint c(at(rng) / 1000 * 1000, at(rng) / 1000 * 1000);
            addPart(layer, squareAround(c, trial % 5 == 0 ? 30000 : size(rng)), k % 8 != 3);
        }
        const engine::PartBoxIndex index(layer);
        for (int q = 0; q < 60; ++q) {
            const IntPoint c(at(rng) * 2, at(rng) * 2);
            const BoundingBox box(squareAround(c, size(rng) * (q % 4 == 0 ? 20 : 1)));
            std::vector<int> walked;
            for (size_t k = 0; k < layer.parts.size(); ++k)
                if (box.overlaps(layer.parts[k].boundingBox))
                    walked.push_back(int(k));
            std::vector<int> found;
            index.overlapping(box, found);
            ASSERT_EQ(found, walked);
        }
    }
}

} // namespace
