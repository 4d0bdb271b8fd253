// Integer point arithmetic: the truncation rules decide which points clean-up
// drops and which bridge angle a layer gets, so they are checked exactly.
#include "engine/Geometry.h"

#include <gtest/gtest.h>

using ClipperLib::IntPoint;

namespace {

// The wanted angle is a whole number compared with EXPECT_EQ, so a result off by one degree fails;
// there is no tolerance to widen.
struct AngleCase {
    IntPoint p;
    int degrees;
};
class PointAngle : public ::testing::TestWithParam<AngleCase> {};

TEST_P(PointAngle, ZeroAlongPlusYGrowingTowardPlusX)
{
    EXPECT_EQ(pointAngle(GetParam().p), GetParam().degrees);
}

// The angle is measured from +Y toward +X, so (1, 0) is 90 and (1, 1) is 45. The half with
// negative X wraps into 180 to 359 instead of going negative: (-1, 0) is 270, not -90, and (-1,
// -1) is 225, not -135. A zero vector has no direction and must still give 0.
INSTANTIATE_TEST_SUITE_P(Table, PointAngle,
                         ::testing::Values(AngleCase{{0, 1}, 0}, AngleCase{{1, 0}, 90}, AngleCase{{0, -1}, 180},
                                           AngleCase{{-1, 0}, 270}, AngleCase{{0, 0}, 0},
                                           AngleCase{{-1, -1}, 225}, AngleCase{{1, 1}, 45},
                                           // 179.99994 truncates, it does not round
                                           AngleCase{{1, -1000000}, 179},
                                           // just below 360 stays 359
                                           AngleCase{{-1, 1000000}, 359}));

// The length limit is inclusive: a vector exactly len long counts as shorter.
struct ShorterCase {
    IntPoint p;
    int32_t len;
    bool shorter;
};
class IsShorterThan : public ::testing::TestWithParam<ShorterCase> {};

TEST_P(IsShorterThan, AxisBoxThenSquaredLength)
{
    EXPECT_EQ(isShorterThan(GetParam().p, GetParam().len), GetParam().shorter);
}

// (3, 4) against 5 compares 25 with 25 and passes; against 4 it fits the axis box but 25 exceeds
// 16. (0, 6) and (-6, 0) already leave the box of 5, whatever the sign. (8, 8) fits the box of 10,
// yet 128 exceeds 100. 50000 squared is 2500000000, beyond a signed 32-bit value, and the last
// case must notice an excess of 1 in 4000000000001.
INSTANTIATE_TEST_SUITE_P(Table, IsShorterThan,
                         ::testing::Values(ShorterCase{{3, 4}, 5, true}, ShorterCase{{3, 4}, 4, false},
                                           ShorterCase{{0, 6}, 5, false}, ShorterCase{{-6, 0}, 5, false},
                                           ShorterCase{{30000, 30000}, 50000, true},
                                           ShorterCase{{10, 0}, 10, true}, ShorterCase{{8, 8}, 10, false},
                                           // len*len needs 64 bits
                                           ShorterCase{{2000000, 0}, 2000000, true},
                                           ShorterCase{{2000000, 1}, 2000000, false}));

TEST(PointArithmetic, TruncatesTowardZero)
{
    // -3.5 becomes -3 and 3.5 becomes 3; rounding down would give -4 for the negative coordinate.
    EXPECT_EQ(IntPoint(-7, 7) / 2, IntPoint(-3, 3));
    EXPECT_EQ(IntPoint(3, -4) * -3, IntPoint(-9, 12));
    EXPECT_EQ(IntPoint(2000000000, 0) * 4, IntPoint(8000000000LL, 0)); // widened before multiplying
    EXPECT_EQ(IntPoint(1, 2) + IntPoint(3, -5), IntPoint(4, -3));
    EXPECT_EQ(IntPoint(1, 2) - IntPoint(3, -5), IntPoint(-2, 7));
    EXPECT_EQ(dotProduct(IntPoint(2, 3), IntPoint(-4, 5)), 7);
    EXPECT_EQ(pointLength(IntPoint(1, 1)), 1);
    EXPECT_EQ(pointLength(IntPoint(3, 4)), 5);
    // The squares sum to 8e18, just under the signed 64-bit limit of about 9.22e18. The root is
    // 2828427124.7 and loses its fraction.
    EXPECT_EQ(pointLength(IntPoint(2000000000, 2000000000)), 2828427124LL);
    EXPECT_EQ(pointLengthSquared(IntPoint(2000000000, 0)), 4000000000000000000LL);
    // 16777217 is 2^24 + 1, the first whole number a float cannot hold, so the expected value is
    // built from its neighbour 16777216.
    EXPECT_FLOAT_EQ(pointLengthSquaredF(IntPoint(16777217, 0)), 16777216.0f * 16777216.0f);
    // Coordinates are in micrometres and the result in millimetres: a length of 5000 gives 5.0.
    EXPECT_DOUBLE_EQ(pointLengthMM(IntPoint(3000, -4000)), 5.0);
    // A quarter turn counter-clockwise: (x, y) becomes (-y, x).
    EXPECT_EQ(perpendicularLeft(IntPoint(1, 0)), IntPoint(0, 1));
    EXPECT_EQ(perpendicularLeft(IntPoint(2, 3)), IntPoint(-3, 2));
}

TEST(PointArithmetic, ScaledToLengthUsesTruncatedLength)
{
    // Without a direction to scale, the result still has the full length and points along +X, so
    // callers never divide by zero here.
    EXPECT_EQ(scaledToLength(IntPoint(0, 0), 200), IntPoint(200, 0));
    EXPECT_EQ(scaledToLength(IntPoint(3, 4), 10), IntPoint(6, 8));
    // The length 1.414 truncates to 1, so each coordinate is multiplied by 1000 and the result is
    // about 1414 long, not 1000.
    EXPECT_EQ(scaledToLength(IntPoint(1, 1), 1000), IntPoint(1000, 1000));
    EXPECT_EQ(scaledToLength(IntPoint(-5, 0), 10000000), IntPoint(-10000000, 0));
    // length of (1, 2) is 2.236, truncated to 2
    EXPECT_EQ(scaledToLength(IntPoint(1, 2), 1000), IntPoint(500, 1000));
}

TEST(Point3Ops, DifferenceLengthAndShortness)
{
    Point3 a(10, 20, 30);
    const Point3 b(1, 2, 3);
    EXPECT_EQ(a - b, Point3(9, 18, 27));
    EXPECT_TRUE(a != b);
    EXPECT_FALSE(Point3(1, 2, 3) != b);
    EXPECT_TRUE(Point3(1, 2, 4) != b);
    a -= b;
    EXPECT_EQ(a, Point3(9, 18, 27));
    EXPECT_EQ(Point3(2000000000, 2000000000, 0).lengthSquared(), 8000000000000000000LL);
    // One axis alone beyond the limit is enough to reject; the next line shows that the limit
    // itself still passes.
    EXPECT_FALSE(Point3(0, 0, 31).isShorterThan(30));
    EXPECT_TRUE(Point3(0, 0, 30).isShorterThan(30));
    EXPECT_FALSE(Point3(20, 20, 20).isShorterThan(30)); // inside the box, 1200 > 900
    EXPECT_TRUE(Point3(10, -10, 10).isShorterThan(30));
}

TEST(FPoint3Ops, ConversionAndVectorAlgebra)
{
    const FPoint3 f(Point3(1000, -500, 1));
    EXPECT_DOUBLE_EQ(f.x, 1.0);
    EXPECT_DOUBLE_EQ(f.y, -0.5);
    EXPECT_EQ(f.z, 1 * 0.001); // a product, bit for bit

    const FPoint3 c = FPoint3::cross(FPoint3(1, 0, 0), FPoint3(0, 1, 0));
    EXPECT_EQ(c.x, 0);
    EXPECT_EQ(c.y, 0);
    EXPECT_EQ(c.z, 1);
    const FPoint3 n = FPoint3(3, 0, 4).normalized();
    EXPECT_DOUBLE_EQ(n.x, 0.6);
    EXPECT_DOUBLE_EQ(n[2], 0.8);
    EXPECT_DOUBLE_EQ(FPoint3(3, 0, 4).length(), 5);
    EXPECT_DOUBLE_EQ((FPoint3(1, 2, 3) + FPoint3(1, 1, 1) - FPoint3(0, 0, 4))[2], 0);
    EXPECT_DOUBLE_EQ((FPoint3(1, 2, 3) * 2 / 4).y, 1);
    FPoint3 m(1, 2, 3);
    // The index operator returns a reference: writing element 1 changes y.
    m[1] = 7;
    EXPECT_EQ(m.y, 7);

    // single precision result
    const float d = FPoint3(16777217, 0, 0).dot(FPoint3(1, 0, 0));
    EXPECT_EQ(d, 16777216.0f);
    EXPECT_TRUE(FPoint3(3, 0, 4).isShorterThan(5));
    EXPECT_FALSE(FPoint3(3, 0, 4).isShorterThan(4.99));
}

TEST(RotationMatrix, DirectionAndAngleTruncateBothWays)
{
    const RotationMatrix2D identity;
    EXPECT_EQ(identity.rotate(IntPoint(12, -34)), IntPoint(12, -34));

    // Built from a point, the matrix turns that point's direction onto +X, and rotateBack undoes
    // it.
    const RotationMatrix2D toX(IntPoint(0, 5));
    EXPECT_EQ(toX.rotate(IntPoint(0, 5)), IntPoint(5, 0));
    EXPECT_EQ(toX.rotateBack(IntPoint(5, 0)), IntPoint(0, 5));

    const RotationMatrix2D none(IntPoint(0, 0));
    EXPECT_EQ(none.rotate(IntPoint(12, -34)), IntPoint(12, -34));

    // The direction is (0.6, 0.8). For (300, 400), X is 0.6 * 300 + 0.8 * 400 = 500 and Y is 0.6 *
    // 400 - 0.8 * 300 = 0.
    const RotationMatrix2D diagonal(IntPoint(3, 4));
    EXPECT_EQ(diagonal.rotate(IntPoint(300, 400)), IntPoint(500, 0));
    EXPECT_EQ(diagonal.rotate(IntPoint(-4, 3)), IntPoint(0, 5));

    // Built from an angle in degrees, the matrix turns counter-clockwise by it, taking +X to +Y.
    const RotationMatrix2D quarter(90.0);
    EXPECT_EQ(quarter.rotate(IntPoint(1000, 0)), IntPoint(0, 1000)); // 1000 * 6.1e-17 truncates to 0
    EXPECT_EQ(quarter.rotateBack(IntPoint(0, 1000)), IntPoint(1000, 0));

    // 45 degrees: 1000 * 0.7071 = 707.1 -> 707 either way, so the round trip
    // loses a micrometre.
    const RotationMatrix2D eighth(45.0);
    EXPECT_EQ(eighth.rotate(IntPoint(1000, 0)), IntPoint(707, 707));
    EXPECT_EQ(eighth.rotate(IntPoint(-1000, 0)), IntPoint(-707, -707));
    EXPECT_EQ(eighth.rotateBack(IntPoint(707, 707)), IntPoint(999, 0));
}

} // namespace
