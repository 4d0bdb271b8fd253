// The model record: vertices, bounds, scaling of the read points, copies.
#include "model/zoltVolume.h"
#include "viewer/VboVolume.h"

#include <gtest/gtest.h>
#include <cstring>
#include <list>
#include <memory>

namespace {

// The six bounds are spread over the three vertices: the first gives the lowest y and highest z,
// the second the lowest x and highest y, the third the lowest z and highest x. A bound taken from
// one vertex alone would therefore show.
zoltVolume oneTriangle()
{
    zoltVolume m;
    m.vertices.emplace_back(FPoint3(1.0, -2.0, 3.0));
    m.vertices.emplace_back(FPoint3(-4.0, 5.0, 0.5));
    m.vertices.emplace_back(FPoint3(2.5, 0.0, -1.0));
    VolumeFace f;
    f.vertexIndex[0] = 0;
    f.vertexIndex[1] = 1;
    f.vertexIndex[2] = 2;
    // The default of 0 would be the index of this very face, so the neighbours are set to -1.
    f.neighborFace[0] = f.neighborFace[1] = f.neighborFace[2] = -1;
    m.faces.push_back(f);
    VolumeMaterial mat;
    // faceEnd is one past the material's last face, so a mesh of one face ends at 1.
    mat.faceEnd = 1;
    m.materials.push_back(mat);
    return m;
}

// um is compared only when fits is true; the cases that do not fit carry zeros there as filler.
struct MicrometreCase {
    FPoint3 mm;
    Point3 um;
    bool fits;
};

class Micrometres : public ::testing::TestWithParam<MicrometreCase> {};

// Truncation differs from rounding down only below zero: -0.0015 mm is -1.5 micrometres and must
// give -1, where rounding down would give -2.
TEST_P(Micrometres, TruncateTowardZero)
{
    const MicrometreCase& c = GetParam();
    const VolumeVertex v(c.mm);
    // Only x is compared here. The NaN case keeps its NaN in y, because NaN is unequal even to
    // itself and would fail this line.
    EXPECT_EQ(v.pointMM.x, c.mm.x);
    EXPECT_EQ(micrometresFit(c.mm), c.fits);
    if (!c.fits)
        return;
    EXPECT_EQ(v.point.x, c.um.x);
    EXPECT_EQ(v.point.y, c.um.y);
    EXPECT_EQ(v.point.z, c.um.z);
    // Constructing a vertex must already reserve room for eight connected faces.
    EXPECT_GE(v.connectedFaces.capacity(), 8u);
}

// The third case sits on both ends of the 32-bit range and the fourth is one micrometre beyond the
// upper end. The lowest value is written as -2147483647 - 1 because 2147483648 does not fit an int
// literal before the minus is applied.
INSTANTIATE_TEST_SUITE_P(
    Cases, Micrometres,
    ::testing::Values(MicrometreCase {FPoint3(0.0015, -0.0015, 2.9999), Point3(1, -1, 2999), true},
                      MicrometreCase {FPoint3(-0.0019, 0.0, 1.0), Point3(-1, 0, 1000), true},
                      MicrometreCase {FPoint3(2147483.647, -2147483.648, 0), Point3(2147483647, -2147483647 - 1, 0),
                                      true},
                      MicrometreCase {FPoint3(2147483.648, 0, 0), Point3(0, 0, 0), false},
                      MicrometreCase {FPoint3(0, std::nan(""), 0), Point3(0, 0, 0), false},
                      MicrometreCase {FPoint3(0, 0, -HUGE_VAL), Point3(0, 0, 0), false}));

TEST(ModelRecord, EmptyRecordBoundsAreZeroAndStored)
{
    zoltVolume m;
    // Sevens are stored first, so the zeros read below prove that min() and max() write their
    // result into minPoint and maxPoint as well as returning it.
    m.minPoint = Point3(7, 7, 7);
    m.maxPoint = Point3(7, 7, 7);
    const Point3 lo = m.min();
    const Point3 hi = m.max();
    EXPECT_EQ(lo.x, 0);
    EXPECT_EQ(m.minPoint.z, 0);
    EXPECT_EQ(hi.y, 0);
    EXPECT_EQ(m.maxPoint.x, 0);
    EXPECT_EQ(m.minF().x, 0.0);
    EXPECT_EQ(m.maxF().z, 0.0);

    // With no worldPoints, calMinMax_mm must leave both arguments as the caller set them.
    FPoint3 a(1, 2, 3), b(4, 5, 6);
    m.calMinMax_mm(a, b);
    EXPECT_EQ(a.x, 1.0);
    EXPECT_EQ(b.z, 6.0);
}

TEST(ModelRecord, BoundsOfOneTriangle)
{
    zoltVolume m = oneTriangle();
    const Point3 lo = m.min(), hi = m.max();
    EXPECT_EQ(lo.x, -4000);
    EXPECT_EQ(lo.y, -2000);
    EXPECT_EQ(lo.z, -1000);
    EXPECT_EQ(hi.x, 2500);
    EXPECT_EQ(hi.y, 5000);
    EXPECT_EQ(hi.z, 3000);
    EXPECT_EQ(m.minF().x, -4.0);
    EXPECT_EQ(m.maxF().y, 5.0);

    // These points differ from the vertices, so the result shows that calMinMax_mm works from
    // worldPoints. The lowest y of 2 also shows that the zeros passed in are replaced: merging
    // them would give 0.
    m.worldPoints = {FPoint3(1, 9, 3), FPoint3(-1, 2, 8)};
    FPoint3 a(0, 0, 0), b(0, 0, 0);
    m.calMinMax_mm(a, b);
    EXPECT_EQ(a.x, -1.0);
    EXPECT_EQ(a.y, 2.0);
    EXPECT_EQ(b.y, 9.0);
    EXPECT_EQ(b.z, 8.0);
}

TEST(ModelRecord, ScalingReadPointsLeavesMicrometresAndBounds)
{
    zoltVolume m = oneTriangle();
    // Both bounds are computed before scaling, so the stored values checked at the end are those
    // of the unscaled mesh.
    m.min();
    m.max();
    // Only pointMM takes the factors. The first vertex goes from x = 1 to 2 mm while its point
    // stays at 1000 micrometres, so the two no longer agree after this call.
    m.scaleOringPts(2, 1, 1);
    EXPECT_EQ(m.vertices[0].pointMM.x, 2.0);
    EXPECT_EQ(m.vertices[1].pointMM.x, -8.0);
    EXPECT_EQ(m.vertices[1].pointMM.y, 5.0);
    EXPECT_EQ(m.vertices[0].point.x, 1000);
    EXPECT_EQ(m.minPoint.x, -4000);
    EXPECT_EQ(m.maxPoint.x, 2500);
}

TEST(ModelRecord, DefaultsOfCompanionRecords)
{
    const VolumeMaterial mat;
    EXPECT_EQ(mat.materialId, -1);
    EXPECT_EQ(mat.color, ModelColor(0, 0, 0, 255));
    EXPECT_EQ(mat.faceEnd, 0);
    const VolumeFace f;
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(f.vertexIndex[k], 0);
        EXPECT_EQ(f.neighborFace[k], 0);
    }
    const VolumeVertex v;
    EXPECT_TRUE(v.connectedFaces.empty());
    EXPECT_GE(v.connectedFaces.capacity(), 8u);
}

// vbo->volume() is the address of the record being displayed. A copy lives at another address, so
// it starts unbound and without buffers, and init() has to be called on it in its final place.
TEST(ModelRecord, CopyShowsNothingUntilInitBindsItToItself)
{
    zoltVolume source = oneTriangle();
    source.init();
    EXPECT_TRUE(source.modified);
    EXPECT_EQ(source.vbo->volume(), &source);
    EXPECT_TRUE(source.vbo->hasBuffers());

    std::vector<zoltVolume> plate;
    plate.push_back(source);
    zoltVolume& copy = plate.back();
    EXPECT_EQ(copy.vbo->volume(), nullptr);
    EXPECT_FALSE(copy.vbo->hasBuffers());
    EXPECT_EQ(copy.vertices.size(), 3u);

    // Cleared first, so the true seen afterwards must come from init() and not from the copied
    // source.
    copy.modified = false;
    copy.init();
    EXPECT_TRUE(copy.modified);
    EXPECT_EQ(copy.vbo->volume(), &copy);
    EXPECT_TRUE(copy.vbo->hasBuffers());
    // Binding the copy must not disturb the record it was taken from.
    EXPECT_EQ(source.vbo->volume(), &source);
}

TEST(ModelRecord, MoveTakesTheMeshButNotTheDisplayBinding)
{
    zoltVolume source = oneTriangle();
    source.init();
    // The address of the first face's data is noted before the move; finding the same address
    // afterwards shows that the storage changed hands.
    const int32_t* faceData = &source.faces[0].vertexIndex[0];
    std::list<zoltVolume> plate;
    plate.push_back(std::move(source));
    zoltVolume& moved = plate.back();
    EXPECT_EQ(&moved.faces[0].vertexIndex[0], faceData) << "the face table is taken over, not copied";
    EXPECT_EQ(moved.vertices.size(), 3u);
    EXPECT_EQ(moved.vbo->volume(), nullptr);
    EXPECT_FALSE(moved.vbo->hasBuffers());
    moved.init();
    EXPECT_EQ(moved.vbo->volume(), &moved);
}

// Without the viewer a record holds a plain instance; files written from it
// must hold the points a fresh drawn instance gives, to the bit.
struct PlainCase {
    const char* name;
    std::vector<FPoint3> points;
};

class PlainDisplayMatchesFresh : public ::testing::TestWithParam<PlainCase> {};

TEST_P(PlainDisplayMatchesFresh, SamePlacedPointsAndFlags)
{
    zoltVolume model;
    for (const FPoint3& p : GetParam().points)
        model.vertices.emplace_back(p);
    // Taken before init(), this is a second record with equal points, used below as a target to
    // which plain is not bound.
    zoltVolume other = model;
    model.init();

    const std::unique_ptr<VolumeDisplay> plain = VolumeDisplay::makePlain();
    const VboVolume fresh;
    // The three flags are compared with a fresh instance and not with fixed values, so the test
    // holds whatever the defaults are.
    EXPECT_EQ(plain->isTranslated(), fresh.isTranslated());
    EXPECT_EQ(plain->isRotated(), fresh.isRotated());
    EXPECT_EQ(plain->isScaled(), fresh.isScaled());
    plain->setVolume(&model);
    EXPECT_EQ(plain->volume(), &model);

    // Bound to the record, then placing another record's points.
    for (const zoltVolume* target : {&model, &other}) {
        const std::vector<FPoint3> expected = model.vbo->placedPoints(*target);
        const std::vector<FPoint3> got = plain->placedPoints(*target);
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i)
            for (int k = 0; k < 3; ++k) {
                // The bytes are compared because == treats -0.0 and 0.0 as equal, yet the two
                // differ in their sign bit and can give different text in a file.
                const double a = got[i][k], b = expected[i][k];
                EXPECT_EQ(std::memcmp(&a, &b, sizeof(double)), 0) << i << " " << k << ": " << a << " vs " << b;
            }
    }

    // clone() gives an unbound instance, whereas assign() carries over the binding and the flags
    // as they stand at that moment. The flags are therefore cleared between the two calls.
    const std::unique_ptr<VolumeDisplay> copy = plain->clone();
    EXPECT_EQ(copy->volume(), nullptr);
    plain->clearTransformFlags();
    copy->assign(*plain);
    EXPECT_EQ(copy->volume(), &model);
    EXPECT_FALSE(copy->isTranslated() || copy->isRotated() || copy->isScaled());
}

// The signed zeros test the sign bit. The off-centre points include values such as 0.1 and 2.0 /
// 3.0 that have no exact binary form, so a different order of arithmetic could change the last
// bit.
INSTANTIATE_TEST_SUITE_P(
    Meshes, PlainDisplayMatchesFresh,
    ::testing::Values(PlainCase {"empty", {}},
                      PlainCase {"signedZeros", {FPoint3(-0.0, 0.0, -0.0), FPoint3(0.0, -0.0, 0.0)}},
                      PlainCase {"offCentre", {FPoint3(0.1, 123.456789, -7.25), FPoint3(1e-3, -0.3, 2.0 / 3.0),
                                               FPoint3(-55.5, 0.0, 1e5)}},
                      PlainCase {"centredOnZero", {FPoint3(-1.0, -0.0, -2.0), FPoint3(1.0, 0.0, 2.0)}}),
    [](const ::testing::TestParamInfo<PlainCase>& info) { return std::string(info.param.name); });

} // namespace
