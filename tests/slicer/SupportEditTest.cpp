// The support editor's brush, delete and reset on the support grid, and the
// one-model support volume estimate.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "harness/slicer/PlateFixtures.h"
#include "slicer/SupportEditor.h"
#include "slicer/SupportStorage.h"
#include "slicer/SupportVolume.h"
#include "slicer/zoltDataStorage.h"

namespace {

// A built grid of w x h cells, cell (x, y) centred at (200 + 400x, 200 + 400y):
// every cell (the outer ring too) has a downward crossing at 1000 and an upward one at 5000.
SupportStorage handGrid(int w, int h)
{
    SupportStorage s;
    s.generated = true;
    s.angle = 45;
    s.gridOffset = ClipperLib::IntPoint(200, 200);
    s.gridWidth = w;
    s.gridHeight = h;
    const SupportPoint down{1000, -1.0, false}, up{5000, 1.0, false};
    s.grid.assign(size_t(w * h), std::vector<SupportPoint>{down, up});
    s.enabled.assign(size_t(w * h), std::vector<bool>(2, false));
    return s;
}

int countBits(const SupportStorage& s, size_t crossing)
{
    int n = 0;
    for (const auto& bits : s.enabled)
        n += bits.size() > crossing && bits[crossing] ? 1 : 0;
    return n;
}

struct EditHeight {
    int z;
    int target; // crossing the brush works on, -1 for none
};

class Brush : public ::testing::TestWithParam<EditHeight> {};

TEST_P(Brush, RadiusFourCoversFortyNineCellsAndRoundTrips)
{
    SupportStorage s = handGrid(21, 21);
    SupportEditor editor;
    editor.setZ(&s, GetParam().z);
    editor.setRadius(4);
    const int target = GetParam().target;
    const int idle = target < 0 ? 0 : 1;
    for (int x = 0; x < 21; ++x)
        for (int y = 0; y < 21; ++y) {
            const bool ring = x == 0 || y == 0 || x == 20 || y == 20;
            ASSERT_EQ(editor.getType(x, y), ring ? 0 : idle) << x << "," << y;
        }

    // Centre of cell (10, 10), in millimetres.
    editor.Enable(4.2, 4.2);
    const int covered = target < 0 ? 0 : 49;
    EXPECT_EQ(countBits(s, target < 0 ? 0 : size_t(target)), covered);
    EXPECT_EQ(countBits(s, 0) + countBits(s, 1), covered);
    for (int x = 0; x < 21; ++x)
        for (int y = 0; y < 21; ++y) {
            const bool inside = (x - 10) * (x - 10) + (y - 10) * (y - 10) <= 16;
            const bool ring = x == 0 || y == 0 || x == 20 || y == 20;
            EXPECT_EQ(editor.getType(x, y), ring ? 0 : inside && target >= 0 ? 2 : idle) << x << "," << y;
            if (target >= 0) {
                EXPECT_EQ(s.enabled[size_t(s.cellIndex(x, y))][size_t(target)], inside) << x << "," << y;
            }
        }
    // The states match a fresh computation from the grid.
    SupportEditor fresh;
    fresh.setZ(&s, GetParam().z);
    for (int x = 0; x < 21; ++x)
        for (int y = 0; y < 21; ++y)
            ASSERT_EQ(fresh.getType(x, y), editor.getType(x, y));

    editor.Disable(4.2, 4.2);
    EXPECT_EQ(countBits(s, 0) + countBits(s, 1), 0);
    for (int x = 1; x < 20; ++x)
        for (int y = 1; y < 20; ++y)
            EXPECT_EQ(editor.getType(x, y), idle);
}

INSTANTIATE_TEST_SUITE_P(Heights, Brush,
                         ::testing::Values(EditHeight{0, 0}, EditHeight{1000, 0}, EditHeight{1001, 1},
                                           EditHeight{5000, 1}, EditHeight{5001, -1}));

TEST(SupportEditor, OuterRingBitsChangeButItsStateStaysZero)
{
    SupportStorage s = handGrid(8, 8);
    SupportEditor editor;
    editor.setZ(&s, 0);
    editor.setRadius(1);
    editor.Enable(0.2, 0.2); // cell (0, 0)
    EXPECT_TRUE(s.enabled[size_t(s.cellIndex(0, 0))][0]);
    EXPECT_TRUE(s.enabled[size_t(s.cellIndex(1, 0))][0]);
    EXPECT_TRUE(s.enabled[size_t(s.cellIndex(0, 1))][0]);
    EXPECT_FALSE(s.enabled[size_t(s.cellIndex(1, 1))][0]);
    EXPECT_EQ(countBits(s, 0), 3);
    EXPECT_EQ(editor.getType(0, 0), 0);
    EXPECT_EQ(editor.getType(1, 1), 1);
    EXPECT_EQ(editor.getPoint(0, 3), Point3(0, 0, 0));
    EXPECT_EQ(editor.getPoint(7, 3), Point3(0, 0, 0));
    EXPECT_EQ(editor.getPoint(3, 4), Point3(1400, 1800, 0));
}

TEST(SupportEditor, BrushOutsideTheGridOrBeforeAGridChangesNothing)
{
    SupportEditor unset;
    unset.setRadius(20);
    unset.Enable(1, 1); // no grid yet
    unset.deleteAllsupports();
    unset.resetAllsupports(2);
    EXPECT_EQ(unset.getType(0, 0), 0);

    SupportStorage s = handGrid(8, 8);
    SupportEditor editor;
    editor.setZ(&s, 0);
    editor.setRadius(3);
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (auto [x, y] : {std::pair{1000.0, 1000.0}, {-50.0, 1.0}, {nan, 1.0}, {1.0, inf}, {-1e300, 1e300}})
        editor.Enable(x, y);
    EXPECT_EQ(countBits(s, 0) + countBits(s, 1), 0);
    EXPECT_EQ(editor.getType(-1, 3), 0);
    EXPECT_EQ(editor.getType(3, 8), 0);

    // A grid rebuilt to another size since the last setZ is left alone until the next one.
    s = handGrid(4, 4);
    editor.Enable(0.6, 0.6);
    EXPECT_EQ(countBits(s, 0), 0);
    editor.setZ(&s, 0);
    editor.Enable(0.6, 0.6);
    EXPECT_GT(countBits(s, 0), 0);

    // A cleared grid has no cells to edit.
    s.clear();
    editor.setZ(&s, 0);
    editor.Enable(0.6, 0.6);
    EXPECT_EQ(editor.getType(1, 1), 0);
}

// A T whose bar overhangs on both sides, built into the plate's grid.
class PlateEdit : public ::testing::Test {
protected:
    void SetUp() override
    {
        plate.volumes.emplace_back();
        fixtures::fill(plate.volumes.back(), fixtures::tShape(0, 10000, 20000, 30000, 20000, 30000, 0, 10000));
        plate.updateDataChange();
    }
    zoltDataStorage plate;
};

TEST_F(PlateEdit, DeleteThenResetRestoresTheAutomaticChoice)
{
    SupportStorage& s = plate.support;
    for (int type : {1, 2}) {
        generateSupportGrid(s, &plate, 30, type == 2, 700, 150);
        const auto automatic = s.enabled;
        ASSERT_GT(countBits(s, 0), 0);
        SupportEditor editor;
        editor.setZ(&s, 10000);
        std::vector<int> before;
        for (int x = 0; x < s.gridWidth; ++x)
            for (int y = 0; y < s.gridHeight; ++y)
                before.push_back(editor.getType(x, y));

        editor.deleteAllsupports();
        EXPECT_EQ(countBits(s, 0) + countBits(s, 1), 0);
        // The states wait for the next setZ.
        std::vector<int> after;
        for (int x = 0; x < s.gridWidth; ++x)
            for (int y = 0; y < s.gridHeight; ++y)
                after.push_back(editor.getType(x, y));
        EXPECT_EQ(after, before);

        editor.resetAllsupports(type);
        EXPECT_EQ(s.enabled, automatic) << "type " << type;
        editor.resetAllsupports(0);
        EXPECT_EQ(countBits(s, 0) + countBits(s, 1), 0);
    }
}

TEST_F(PlateEdit, ResetAtAngleZeroEnablesEveryDownwardLowestCrossing)
{
    SupportStorage& s = plate.support;
    generateSupportGrid(s, &plate, 0, false, 700, 150);
    EXPECT_EQ(countBits(s, 0), 0); // the plate build enables nothing at this angle
    SupportEditor editor;
    editor.setZ(&s, 0);
    editor.resetAllsupports(1);
    int expected = 0;
    for (size_t i = 0; i < s.grid.size(); ++i) {
        const bool down = !s.grid[i].empty() && s.grid[i][0].normalZ < 0;
        expected += down ? 1 : 0;
        ASSERT_EQ(!s.enabled[i].empty() && s.enabled[i][0], down) << i;
    }
    EXPECT_GT(expected, 0);
}

// ---- Support volume estimate ----

struct EstimateCase {
    const char* name;
    fixtures::Mesh mesh;
    int angle;
    double volume;
    double overhangAdded;
};

class Estimate : public ::testing::TestWithParam<EstimateCase> {};

TEST_P(Estimate, GivesVolumeAndAddsOverhangToTheCallersValue)
{
    zoltVolume model;
    fixtures::fill(model, GetParam().mesh);
    SupportStorage s;
    double overhang = 5.0;
    EXPECT_DOUBLE_EQ(calSupportVol(s, &model, GetParam().angle, true, 700, 150, overhang), GetParam().volume);
    EXPECT_DOUBLE_EQ(overhang, 5.0 + GetParam().overhangAdded);
    // A second call adds its measure again.
    calSupportVol(s, &model, GetParam().angle, true, 700, 150, overhang);
    EXPECT_DOUBLE_EQ(overhang, 5.0 + 2 * GetParam().overhangAdded);
    // The grid stays the model's own: origin on its corner, no enabled bits.
    EXPECT_TRUE(s.generated);
    EXPECT_EQ(s.gridOffset, ClipperLib::IntPoint(model.minPoint.x, model.minPoint.y));
    for (const auto& bits : s.enabled)
        ASSERT_TRUE(bits.empty());
}

// A 4 mm square slab 1 mm thick floating 10 mm up: 10 x 10 cells meet only its
// underside and top; each gives 10 mm x 16 = 160 and one cell of overhang.
const fixtures::Mesh kSlab = fixtures::box(0, 0, 10000, 4000, 4000, 11000);
// A block on the plate with a second block resting on it, shifted by half:
// where the two meet at 5 mm nothing overhangs; the 5 x 10 cells beyond do.
const fixtures::Mesh kStacked =
    fixtures::joined({fixtures::box(0, 0, 0, 4000, 4000, 5000), fixtures::box(2000, 0, 5000, 6000, 4000, 10000)});

INSTANTIATE_TEST_SUITE_P(
    Cases, Estimate,
    ::testing::Values(EstimateCase{"FloatingSlab", kSlab, 45, 16000.0, 100.0},
                      EstimateCase{"FloatingSlabAngleZero", kSlab, 0, 16000.0, 100.0},
                      EstimateCase{"FloatingSlabNegativeAngle", kSlab, -30, 16000.0, 100.0},
                      EstimateCase{"AngleNinety", kSlab, 90, 0.0, 0.0},
                      EstimateCase{"OnThePlate", fixtures::box(0, 0, 0, 4000, 4000, 3000), 45, 0.0, 0.0},
                      EstimateCase{"StackedBlocks", kStacked, 45, 50 * 80.0, 50.0}),
    [](const ::testing::TestParamInfo<EstimateCase>& info) { return std::string(info.param.name); });

TEST(Estimate, NegativeAngleNeverCountsUpwardFaces)
{
    // A sphere has faces of every tilt; below 0 degrees the support test also
    // passes upward faces, which must not enter the overhang measure.
    zoltVolume model;
    fixtures::fill(model, fixtures::sphere(20000, 20000, 30000, 15000, 24, 48));
    SupportStorage s;
    double atZero = 0.0, atNegative = 0.0, atMinusNinety = 0.0;
    calSupportVol(s, &model, 0, true, 700, 150, atZero);
    calSupportVol(s, &model, -30, true, 700, 150, atNegative);
    calSupportVol(s, &model, -90, true, 700, 150, atMinusNinety);
    EXPECT_GT(atZero, 0.0);
    EXPECT_TRUE(std::isfinite(atNegative));
    EXPECT_DOUBLE_EQ(atNegative, atZero);
    EXPECT_DOUBLE_EQ(atMinusNinety, atZero);
}

} // namespace
