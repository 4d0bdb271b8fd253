// Lay-flat on real display instances: the chosen facet ends on the plate.
#include "harness/analysis/AnalysisFixtures.h"
#include "analysis/StaticChull.h"
#include "viewer/VboVolume.h"

#include <gtest/gtest.h>

#include <cmath>

using analysisfixtures::FakeHost;
using Point_3 = StaticChull::Point_3;

namespace {

// World heights of the model's points as shown.
std::vector<double> worldZ(zoltVolume& model)
{
    std::vector<double> z;
    // inverseCoordinatesOf takes a point from the frame's own coordinates to the world. The
    // heights keep the order of the points, which lets the cone test read its tip at z[0].
    for (const QVector3D& p : model.vbo->getPtsAfterScale_fromParent())
        z.push_back(model.vbo->getFrame().inverseCoordinatesOf(qglviewer::Vec(p.x(), p.y(), p.z())).z);
    return z;
}

size_t countAtPlate(const std::vector<double>& z, double tolerance)
{
    size_t n = 0;
    for (double v : z)
        n += std::fabs(v) <= tolerance ? 1 : 0;
    return n;
}

// Turns about X, then lifts by 20000. At 30 degrees (y, z) = (10000, 0) becomes (8660, 25000).
// Both old values are read first, because p.y is overwritten before p.z is worked out.
fixtures::Mesh turnedAboutX(fixtures::Mesh mesh, double degrees)
{
    const double a = degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    for (Point3& p : mesh.points) {
        const double y = p.y, z = p.z;
        p.y = int32_t(std::lround(c * y - s * z));
        p.z = int32_t(std::lround(s * y + c * z) + 20000);
    }
    return mesh;
}

// Point 0 is the tip, 1 to sides the rim, sides + 1 the centre of the base. With 32 sides the last
// step has a = 32 and b wraps to 1. Swapping tip and base heights mirrors the shape, so the faces
// are wound the other way to keep facing outward.
fixtures::Mesh cone(double radius, double height, int sides, bool onTip)
{
    fixtures::Mesh m;
    const int32_t tipZ = onTip ? 0 : int32_t(height), baseZ = onTip ? int32_t(height) : 0;
    m.points.emplace_back(0, 0, tipZ);
    for (int k = 0; k < sides; ++k) {
        const double a = 2 * M_PI * k / sides;
        m.points.emplace_back(int32_t(radius * std::cos(a)), int32_t(radius * std::sin(a)), baseZ);
    }
    m.points.emplace_back(0, 0, baseZ);
    const int32_t centre = sides + 1;
    for (int k = 0; k < sides; ++k) {
        const int32_t a = 1 + k, b = 1 + (k + 1) % sides;
        if (onTip) {
            m.faces.push_back({0, b, a});
            m.faces.push_back({centre, a, b});
        } else {
            m.faces.push_back({0, a, b});
            m.faces.push_back({centre, b, a});
        }
    }
    return m;
}

TEST(LayFlat, CubeOnThePlateStays)
{
    FakeHost host;
    zoltVolume& model = host.add(fixtures::box(0, 0, 0, 10000, 10000, 10000));
    const qglviewer::Quaternion before = model.vbo->getFrame().orientation();
    // False means nothing was turned, so the components below are compared exactly, without a
    // tolerance.
    EXPECT_FALSE(layFlat(*model.vbo, &model));
    const qglviewer::Quaternion after = model.vbo->getFrame().orientation();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(before[i], after[i]);
    EXPECT_NEAR(model.vbo->calc_min_real().z(), 0.0, 1e-6);
}

TEST(LayFlat, CubeTurnedThirtyDegreesRestsOnItsOldBottom)
{
    FakeHost host;
    zoltVolume& model = host.add(fixtures::box(0, 0, 0, 10000, 10000, 10000));
    host.rotateSelected(30, 1, 0, 0);
    host.dropSelectedOnPlatform();
    // The old bottom now points 30 degrees away from straight down, the nearest side 60. The facet
    // areas are equal, so the angle decides.
    layFlat(*model.vbo, &model);
    const qglviewer::Vec down = model.vbo->getFrame().orientation().rotate(qglviewer::Vec(0, 0, -1));
    EXPECT_NEAR(down.z, -1.0, 1e-6);
    EXPECT_NEAR(model.vbo->calc_min_real().z(), 0.0, 1e-5);
    EXPECT_EQ(countAtPlate(worldZ(model), 0.001), 4u);
}

TEST(LayFlat, UnevenlyScaledTiltedCubeRestsOnFourCorners)
{
    FakeHost host;
    zoltVolume& model = host.add(turnedAboutX(fixtures::box(0, 0, 0, 10000, 10000, 10000), 30));
    // Scaling after the tilt shears the cube: the edge (8660, 5000) in y and z becomes (8660,
    // 15000), 60 degrees steep instead of 30. A turn worked out from unscaled points would miss
    // the plate.
    model.vbo->setScale(1, 1, 3);
    host.dropSelectedOnPlatform();
    layFlat(*model.vbo, &model);
    EXPECT_EQ(countAtPlate(worldZ(model), 0.001), 4u);
}

TEST(LayFlat, ConeOnItsTipLiesDownOnASideFacet)
{
    // Every side facet faces downward (about 117 degrees) and outscores the
    // thin triangles of the upward base: the cone ends on its side, its tip
    // and two base points on the plate.
    FakeHost host;
    zoltVolume& model = host.add(cone(10000, 20000, 32, true));
    EXPECT_TRUE(layFlat(*model.vbo, &model));
    const std::vector<double> z = worldZ(model);
    EXPECT_EQ(countAtPlate(z, 0.001), 3u);
    EXPECT_NEAR(z[0], 0.0, 0.001);
}

TEST(LayFlat, FlatSheetIsLeftAsItIs)
{
    FakeHost host;
    zoltVolume& model = host.add(fixtures::Mesh{{{0, 0, 0}, {10000, 0, 0}, {10000, 10000, 0}, {0, 10000, 0}},
                                                {{0, 1, 2}, {0, 2, 3}}});
    host.rotateSelected(20, 1, 0, 0);
    const qglviewer::Quaternion before = model.vbo->getFrame().orientation();
    StaticChull hull;
    hull.clear();
    hull.setVolume(&model);
    // Filled with ones, so the zero checked below must have been written by run.
    float result[4] = {1, 1, 1, 1}, up[3] = {0, 0, 1};
    EXPECT_FALSE(hull.run(result, up));
    EXPECT_EQ(result[0], 0.0f);
    EXPECT_FALSE(layFlat(*model.vbo, &model));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(before[i], model.vbo->getFrame().orientation()[i]);
}

TEST(LayFlat, SmallFacetFacingNearlyDownBeatsALargeVerticalOne)
{
    StaticChull::FacetInfo small, large;
    small.area = 20;
    small.angle = 170;
    large.area = 100;
    large.angle = 90;
    // The expected scores fit area / (180 - angle): 20 / 10 = 2 and 100 / 90 = 1.111.
    EXPECT_NEAR(StaticChull::score(small), 2.0, 1e-12);
    EXPECT_NEAR(StaticChull::score(large), 1.111, 1e-3);
    EXPECT_TRUE(StaticChull::before(small, large));
    // At 180 degrees that divisor is zero: area 1 gives infinity and comes first, area 0 gives NaN
    // and must come last. No facet may precede itself, which std::stable_sort needs from its
    // comparison.
    StaticChull::FacetInfo down, nan;
    down.area = 1;
    down.angle = 180;
    nan.area = 0;
    nan.angle = 180;
    EXPECT_TRUE(StaticChull::before(down, small));
    EXPECT_TRUE(StaticChull::before(large, nan));
    EXPECT_FALSE(StaticChull::before(nan, large));
    EXPECT_FALSE(StaticChull::before(small, small));
}

// A normal equal to up leaves the axis of the half turn open, so up x X supplies it: (0, 0, 1) x
// (1, 0, 0) = (0, 1, 0). result holds the angle in degrees, then the axis.
TEST(LayFlat, FacetFacingStraightUpTurnsOver)
{
    StaticChull hull;
    StaticChull::FacetInfo up;
    up.p0 = Point_3(0, 0, 0);
    up.p1 = Point_3(1, 0, 0);
    up.p2 = Point_3(0, 1, 0);
    float result[4], d[3] = {0, 0, 1};
    hull.setUpRotationMatrix(result, d, up);
    EXPECT_FLOAT_EQ(result[0], 180.0f);
    EXPECT_FLOAT_EQ(result[1], 0.0f);
    EXPECT_FLOAT_EQ(result[2], 1.0f);
    EXPECT_FLOAT_EQ(result[3], 0.0f);
    // Up along X: d x X is zero, d x Y is used.
    float dx[3] = {1, 0, 0};
    StaticChull::FacetInfo side;
    side.p0 = Point_3(0, 0, 0);
    side.p1 = Point_3(0, 1, 0);
    side.p2 = Point_3(0, 0, 1);
    hull.setUpRotationMatrix(result, dx, side);
    EXPECT_FLOAT_EQ(result[0], 180.0f);
    EXPECT_FLOAT_EQ(result[3], 1.0f);
}

TEST(LayFlat, SliverAreaIsZeroNotANumber)
{
    // Three points on one line. Equality with 0.0 also rules out NaN, which would spoil a score
    // built on the area.
    EXPECT_EQ(StaticChull::calcF_Area(Point_3(0, 0, 0), Point_3(0.1, 0, 0), Point_3(0.3, 0, 0)), 0.0);
    EXPECT_NEAR(StaticChull::calcF_Area(Point_3(0, 0, 0), Point_3(4, 0, 0), Point_3(0, 3, 0)), 6.0, 1e-5);
}

} // namespace
