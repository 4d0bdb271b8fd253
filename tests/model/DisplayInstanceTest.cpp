// The display instance's data side: frames, scale, bounds, flags and copies.
// GPU buffers are only made when a context exists; the rest needs none.
#include "model/ModelIO.h"
#include "tests/model/StlFixtures.h"
#include "viewer/VboVolume.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <gtest/gtest.h>

namespace {

// A box of the given size whose read coordinates start at origin.
zoltVolume box(FPoint3 origin, FPoint3 size)
{
    zoltVolume m;
    // One hash serves all the calls, so corners at the same place become one shared vertex, which
    // the linking of neighbouring faces relies on.
    VertexHash hash;
    for (const stlfixture::Tri& t : stlfixture::unitCube()) {
        FPoint3 c[3] = {FPoint3(0, 0, 0), FPoint3(0, 0, 0), FPoint3(0, 0, 0)};
        for (int i = 0; i < 3; ++i)
            c[i] = FPoint3(origin.x + t[i][0] * size.x, origin.y + t[i][1] * size.y, origin.z + t[i][2] * size.z);
        ModelIO::addFace(c[0], c[1], c[2], &m, hash);
    }
    ModelIO::updateFaceTouching(&m);
    VolumeMaterial mat;
    // The material's range ends at the face count, so this can be set only after all the faces are
    // added.
    mat.faceEnd = int(m.faces.size());
    m.materials.push_back(mat);
    return m;
}

void expectVec(const QVector3D& v, float x, float y, float z, float eps = 1e-4f)
{
    EXPECT_NEAR(v.x(), x, eps);
    EXPECT_NEAR(v.y(), y, eps);
    EXPECT_NEAR(v.z(), z, eps);
}

// Gives each test a fresh 10 x 2 x 4 mm box, read at x = 1000 to 1010, far from the origin. Tests
// change its display instance freely because the model is rebuilt for each one.
class DisplayInstance : public ::testing::Test {
protected:
    DisplayInstance()
        : model(box(FPoint3(1000, 0, 0), FPoint3(10, 2, 4)))
    {
        // Runs on the member itself and not inside box(), because the display instance keeps a
        // pointer to its model, as volume() shows.
        model.init();
    }
    VboVolume& vbo() { return *model.vbo; }
    zoltVolume model;
};

TEST_F(DisplayInstance, PointsAreCentredOnTheirBoxAndFrameIsTheCentre)
{
    float lo = 1e9f, hi = -1e9f;
    for (const QVector3D& p : vbo().getPtsOrigin_fromParent()) {
        lo = std::min(lo, p.x());
        hi = std::max(hi, p.x());
    }
    EXPECT_FLOAT_EQ(lo, -5.0f);
    EXPECT_FLOAT_EQ(hi, 5.0f);
    expectVec(vbo().getSize(), 10, 2, 4);
    expectVec(vbo().getMin(), -5, -1, -2);
    EXPECT_EQ(vbo().getIndexArray_fromParent().size(), 36u);
    // The radius is half the box's diagonal, from half sizes 5, 1 and 2: sqrt(30) = 5.48.
    EXPECT_NEAR(vbo().calc_max_radius(), std::sqrt(25.0f + 1.0f + 4.0f), 1e-4);

    std::vector<QVector3D> pos, nrm;
    // Positions and normals come out one per triangle corner, not per shared vertex: 12 triangles
    // give 36 entries. Entry 6 is therefore the first corner of the third triangle.
    vbo().getBufferDate_fromParent(pos, nrm);
    ASSERT_EQ(pos.size(), 36u);
    ASSERT_EQ(nrm.size(), 36u);
    expectVec(nrm[0], 0, 0, -1); // bottom face points down
    expectVec(nrm[6], 0, 0, 1);  // top face points up
}

TEST_F(DisplayInstance, NewInstanceFlagsAndTranslate)
{
    // A new instance starts with all three change flags set, so tests that look for a later change
    // clear them first.
    EXPECT_TRUE(vbo().isTranslated());
    EXPECT_TRUE(vbo().isRotated());
    EXPECT_TRUE(vbo().isScaled());
    EXPECT_FALSE(vbo().isOutOfRange());
    vbo().clearTransformFlags();
    EXPECT_FALSE(vbo().isTranslated() || vbo().isRotated() || vbo().isScaled());

    EXPECT_FALSE(vbo().translate(0, 0, 0));
    EXPECT_FALSE(vbo().isTranslated());
    EXPECT_TRUE(vbo().translate(0, 0, 5));
    EXPECT_TRUE(vbo().isTranslated());
    expectVec(vbo().calc_min_real(), -5, -1, 3);
    expectVec(vbo().getMin(), -5, -1, -2); // the stored bounds wait for calc_size
    vbo().calc_size();
    expectVec(vbo().getMin(), -5, -1, 3);

    // setOriginPosition records the current place as the one to return to, so the reset leads to x
    // = 100 and not to zero, and undoes only the move made after it.
    vbo().getFrame().setPosition(100, 0, 0);
    vbo().setOriginPosition();
    vbo().translate(1, 2, 3);
    EXPECT_TRUE(vbo().resetPosition());
    EXPECT_DOUBLE_EQ(vbo().getFrame().position().x, 100.0);
    EXPECT_DOUBLE_EQ(vbo().getFrame().position().z, 0.0);
}

struct RotateGuard {
    double angle, x, y, z;
};

// WithParamInterface adds parameters to a fixture that already derives from Test; TestWithParam
// would bring in a second Test base.
class RotateGuards : public DisplayInstance, public ::testing::WithParamInterface<RotateGuard> {};

TEST_P(RotateGuards, NoAngleOrNoAxisChangesNothing)
{
    vbo().clearTransformFlags();
    const RotateGuard& g = GetParam();
    EXPECT_FALSE(vbo().rotate(g.angle, g.x, g.y, g.z));
    EXPECT_FALSE(vbo().rotate_global(g.angle, g.x, g.y, g.z));
    EXPECT_FALSE(vbo().isRotated());
    expectVec(vbo().getSize(), 10, 2, 4);
}

INSTANTIATE_TEST_SUITE_P(Cases, RotateGuards,
                         ::testing::Values(RotateGuard {0, 1, 0, 0}, RotateGuard {90, 0, 0, 0}));

TEST_F(DisplayInstance, RotationsResetAndSavedOrientation)
{
    // An orientation that was not changed has nothing to reset, hence false.
    EXPECT_FALSE(vbo().resetOrientation());
    vbo().clearTransformFlags();
    ASSERT_TRUE(vbo().rotate_global(90, 0, 0, 1));
    EXPECT_TRUE(vbo().isRotated());
    // Sizes are those of the box along the world axes, so a quarter turn about z swaps x and y:
    // 10, 2, 4 becomes 2, 10, 4.
    expectVec(vbo().getSize(), 2, 10, 4);
    // About the model's own y axis, now pointing along world -x: y and z swap.
    ASSERT_TRUE(vbo().rotate(90, 0, 1, 0));
    expectVec(vbo().getSize(), 2, 4, 10);

    vbo().saveCurrentOrientation();
    ASSERT_TRUE(vbo().rotate_global(90, 1, 0, 0));
    expectVec(vbo().getSize(), 2, 10, 4);
    vbo().clearTransformFlags();
    vbo().loadOrientation();
    expectVec(vbo().getSize(), 2, 4, 10);
    EXPECT_TRUE(vbo().isRotated());
    vbo().clearTransformFlags();
    // Loading an orientation that is already in place must not raise the flag, so only a real
    // change is reported.
    vbo().loadOrientation();
    EXPECT_FALSE(vbo().isRotated());

    // Reset goes back to the unrotated model, not to the orientation saved above, so the size is
    // the original one again.
    EXPECT_TRUE(vbo().resetOrientation());
    expectVec(vbo().getSize(), 10, 2, 4);
    EXPECT_TRUE(vbo().isRotated());
}

TEST_F(DisplayInstance, ScaleAfterCommittedRotationActsAlongWorldAxes)
{
    ASSERT_TRUE(vbo().rotate_global(90, 0, 0, 1));
    // Commits the state after the turn, so that the next factors apply along world axes instead of
    // the model's own.
    vbo().saveCurrentScaleTransform();
    ASSERT_TRUE(vbo().setScale(2, 1, 1));
    // World x is the model's own y (2 mm): it doubles, z stays.
    expectVec(vbo().getSize(), 4, 10, 4);
    vbo().saveCurrentScaleTransform();
    // Committing moves the stretch out of the current transform, which becomes identity, while the
    // committed factors still report 2, 1, 1.
    EXPECT_TRUE(vbo().scaleTransform().isIdentity());
    expectVec(vbo().committedScaleFactors(), 2, 1, 1);
    ASSERT_TRUE(vbo().rotate_global(90, 0, 0, 1));
    expectVec(vbo().getSize(), 10, 4, 4); // the stretch turns with the model
    // The reset also drops the committed stretch. The two quarter turns remain and add up to 180
    // degrees, so the size reads 10, 2, 4 as at the start.
    EXPECT_TRUE(vbo().resetScale());
    expectVec(vbo().getSize(), 10, 2, 4);
    expectVec(vbo().scaleFactors(), 1, 1, 1);
}

struct Scale2Case {
    const char* name;
    double scale;
    int dim;
    bool uniform;
    bool changed;
    QVector3D factors;
};

class Scale2 : public DisplayInstance, public ::testing::WithParamInterface<Scale2Case> {};

TEST_P(Scale2, SetsOneAxisOrKeepsProportions)
{
    // The cases start from factors 1, 2, 1, so a uniform change can be told from setting all axes
    // alike. Setting y to 4 is a ratio of 4 / 2 = 2, which gives 2, 4, 2 and not 4, 4, 4.
    ASSERT_TRUE(vbo().setScale(1, 2, 1));
    vbo().clearTransformFlags();
    const Scale2Case& c = GetParam();
    EXPECT_EQ(vbo().setScale2(c.scale, c.dim, c.uniform), c.changed);
    EXPECT_EQ(vbo().isScaled(), c.changed);
    expectVec(vbo().scaleFactors(), c.factors.x(), c.factors.y(), c.factors.z());
    expectVec(vbo().getSize(), 10 * c.factors.x(), 2 * c.factors.y(), 4 * c.factors.z());
}

// The last three cases are refused and must leave both factors and flag alone: the factor y
// already has, an axis outside 0 to 2, and a factor of zero.
INSTANTIATE_TEST_SUITE_P(Cases, Scale2,
                         ::testing::Values(Scale2Case {"uniform", 4, 1, true, true, QVector3D(2, 4, 2)},
                                           Scale2Case {"one_axis", 4, 1, false, true, QVector3D(1, 4, 1)},
                                           Scale2Case {"unchanged", 2, 1, true, false, QVector3D(1, 2, 1)},
                                           Scale2Case {"bad_axis", 3, 3, true, false, QVector3D(1, 2, 1)},
                                           Scale2Case {"zero_factor", 0, 0, false, false, QVector3D(1, 2, 1)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DisplayInstance, ScaleInMillimetres)
{
    // The box already measures 10 x 2 x 4 mm, so this request changes nothing and gives false.
    EXPECT_FALSE(vbo().setScale_mm(10, 2, 4));
    EXPECT_TRUE(vbo().setScale_mm(20, 2, 4));
    expectVec(vbo().getSize(), 20, 2, 4);
    ASSERT_TRUE(vbo().resetScale());

    EXPECT_FALSE(vbo().setScale2_mm(10, 0, true));
    EXPECT_TRUE(vbo().setScale2_mm(20, 0, true));
    expectVec(vbo().scaleFactors(), 2, 2, 2);
    expectVec(vbo().getSize(), 20, 4, 8);
    // Millimetres are measured against the unscaled size: y is 4 mm now but 2 mm unscaled, so
    // asking for 2 mm gives the factor 2 / 2 = 1. Without the uniform flag, x and z keep their 2.
    EXPECT_TRUE(vbo().setScale2_mm(2, 1, false));
    expectVec(vbo().scaleFactors(), 2, 1, 2);

    // No size yet: no factor can be worked out, and none becomes infinite.
    VboVolume unbound;
    EXPECT_FALSE(unbound.setScale2_mm(20, 0, false));
    EXPECT_FALSE(unbound.setScale_mm(1, 1, 1));
    expectVec(unbound.scaleFactors(), 1, 1, 1);
}

TEST_F(DisplayInstance, ScaleOriginChangesTheModelNotTheFactors)
{
    EXPECT_FALSE(vbo().resetScale());
    vbo().clearTransformFlags();
    EXPECT_TRUE(vbo().scaleOrigin(2, 2, 2));
    EXPECT_TRUE(vbo().isScaled());
    expectVec(vbo().getSize(), 20, 4, 8);
    expectVec(vbo().scaleFactors(), 1, 1, 1);
    // The read coordinates themselves are multiplied, so the corner at x = 1000 moves to 2000. The
    // factors stay at 1, which is why the reset below finds nothing to undo.
    EXPECT_EQ(model.vertices[0].pointMM.x, 2000.0);
    EXPECT_FALSE(vbo().resetScale());
}

TEST_F(DisplayInstance, CopiesKeepPlacementButNeverTheBuffers)
{
    vbo().rotate_global(90, 0, 0, 1);
    vbo().saveCurrentOrientation();
    vbo().setOutOfRange(true);
    vbo().getFrame().setPosition(5, 6, 7);

    // Copy construction and assignment differ: the constructed copy has no model and no buffers,
    // while the assigned one below keeps the model and gets buffers of its own, not yet created.
    const VboVolume copy(vbo());
    EXPECT_EQ(copy.volume(), nullptr);
    EXPECT_FALSE(copy.hasBuffers());
    EXPECT_TRUE(copy.isOutOfRange());
    EXPECT_DOUBLE_EQ(copy.getFrame().position().y, 6.0);
    expectVec(copy.getSize(), 2, 10, 4);
    // The saved orientation is not copied. A saved quarter turn would have cos(45 degrees) = 0.71
    // here instead of 1.
    EXPECT_EQ(copy.savedOrientation()[3], 1.0); // identity again

    VboVolume assigned;
    assigned = vbo();
    EXPECT_EQ(assigned.volume(), &model);
    EXPECT_TRUE(assigned.hasBuffers());
    EXPECT_FALSE(assigned.buffersCreated());
    EXPECT_NE(&assigned.positionBuffer(), &vbo().positionBuffer());

    VboVolume target;
    // Copies the placement alone, so the out-of-range mark set above does not reach the target.
    vbo().copyTransform(&target);
    EXPECT_DOUBLE_EQ(target.getFrame().position().z, 7.0);
    EXPECT_FALSE(target.isOutOfRange());
}

TEST_F(DisplayInstance, UnboundInstanceDrawsNothingAndSaysSo)
{
    VboVolume unbound;
    ::testing::internal::CaptureStdout();
    unbound.setVolume(nullptr);
    QVector3D lo(1, 2, 3), hi(4, 5, 6);
    unbound.calc_min_max_real(lo, hi);
    const QVector3D m = unbound.calc_min_real();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "empty model!!\nempty!!\nempty!!\n");
    // With no model the bounds passed in keep the caller's values, while calc_min_real returns a
    // zero vector.
    expectVec(lo, 1, 2, 3);
    expectVec(m, 0, 0, 0);
    EXPECT_EQ(unbound.calc_max_radius(), 0.0f);
    EXPECT_FALSE(unbound.hasBuffers());
    EXPECT_FALSE(unbound.createBuffers());
    EXPECT_TRUE(unbound.getPtsAfterScale_fromParent().empty());
}

TEST_F(DisplayInstance, BuffersAreMadeAtFirstDrawWithAContext)
{
    EXPECT_TRUE(vbo().hasBuffers());
    EXPECT_FALSE(vbo().createBuffers()); // no context current: nothing made
    EXPECT_FALSE(vbo().buffersCreated());

    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    // The checks that need no context have already run, so skipping here drops only the part that
    // needs OpenGL.
    if (!context.create() || !context.makeCurrent(&surface))
        GTEST_SKIP() << "no OpenGL context on this display";
    ASSERT_TRUE(vbo().createBuffers());
    EXPECT_TRUE(vbo().buffersCreated());
    for (QOpenGLBuffer* b : {&vbo().positionBuffer(), &vbo().normalBuffer()}) {
        ASSERT_TRUE(b->bind());
        // Each of the 36 corners takes three 4-byte floats, so each buffer must hold 432 bytes.
        EXPECT_EQ(b->size(), 36 * 12); // three floats per corner
        b->release();
    }

    VboVolume assigned;
    assigned = vbo();
    ASSERT_TRUE(assigned.createBuffers());
    // Different buffer ids show that the two instances share nothing on the GPU, so clearing one
    // must leave the other's buffers alive.
    EXPECT_NE(assigned.positionBuffer().bufferId(), vbo().positionBuffer().bufferId());
    assigned.clear();
    EXPECT_TRUE(vbo().positionBuffer().isCreated()); // the source keeps its own

    // A scale change drops the buffers and the next draw makes them again.
    ASSERT_TRUE(vbo().setScale(2, 2, 2));
    EXPECT_FALSE(vbo().buffersCreated());
    EXPECT_TRUE(vbo().createBuffers());
    context.doneCurrent();
}

} // namespace
