/*
 * Builds convex hulls from bare point sets and checks the resting rotation that is worked out from
 * them. A run takes the model's vertices and a reference direction, builds the hull mesh, ranks
 * its faces with the best first, and writes an angle in degrees followed by an axis into four
 * floats. The ranking key is the face's area divided by 180 minus its angle to the reference, so
 * large faces turned away from the reference win. A rejected input gives false, a zeroed rotation
 * and a reason on stderr. Console output is captured around each run.
 */
#include "ShellFixtures.h"
#include "model/Convex_Hull.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using namespace shellfixtures;

// The model gets vertices but no faces, which is enough because the hull is built from points
// alone.
zoltVolume pointsModel(const std::vector<FPoint3>& pts)
{
    zoltVolume m;
    for (const FPoint3& p : pts)
        m.vertices.emplace_back(p);
    return m;
}

// Every input point lies inside or on the hull, within the 0.3 mm it ignores.
void expectEnclosesAllPoints(Convex_Hull& hull, const zoltVolume& model)
{
    // The loop reads stored normals, so they are brought up to date first. The dot product below
    // is the signed distance from the face's plane, positive on the outer side.
    hull.mesh.update_face_normals();
    for (const VolumeVertex& v : model.vertices) {
        const zolt::TriMesh::Point p(v.pointMM.x, v.pointMM.y, v.pointMM.z);
        for (auto f = hull.mesh.faces_begin(); f != hull.mesh.faces_end(); ++f)
            EXPECT_LT((hull.mesh.normal(*f) | (p - hull.Cog(*f))), 0.3 + 1e-9);
    }
}

// With the reference pointing down, the two upright faces score 100 / 90 = 1.1 and the bottom 100
// / 180 = 0.6, against 3.2 for the slanted one.
TEST(ConvexHull, TetrahedronRestsOnItsSlantedFace)
{
    const zoltVolume model = pointsModel({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 10}});
    Convex_Hull hull(&model);
    float out[4] = {-1, -1, -1, -1};
    const float dir[3] = {0, 0, -1};
    testing::internal::CaptureStdout();
    ASSERT_TRUE(hull.run(out, dir));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("RETURNED!!!!!!!!!!!!!!!!!!!!!!!!!!!\n"), std::string::npos);
    EXPECT_EQ(hull.mesh.n_faces(), 4u);
    EXPECT_TRUE(hull.finished);
    ASSERT_EQ(hull.faceAreas.size(), 4u);

    // The slanted face (area 86.6, counted twice) at 125.26 degrees beats the
    // three right-angle faces: its key is 173.2 / 54.74.
    const auto& best = hull.faceAreas[0];
    EXPECT_NEAR(best.angle, 125.2644, 1e-3);
    EXPECT_NEAR(best.area, 2 * 50 * std::sqrt(3.0), 1e-9);
    // Turning the inward normal -(1,1,1)/sqrt(3) onto dir: 54.74 degrees about (1,-1,0)/sqrt(3).
    const double a = 1 / std::sqrt(3.0);
    EXPECT_NEAR(out[0], 54.7356, 1e-3);
    // The expected axis is the plain cross product of the two directions, not a unit vector: its
    // length is sqrt(2/3) = 0.816, the sine of 54.74 degrees.
    EXPECT_NEAR(out[1], a, 1e-6);
    EXPECT_NEAR(out[2], -a, 1e-6);
    EXPECT_NEAR(out[3], 0, 1e-6);
}

TEST(ConvexHull, BoxHullIsItsTwelveTrianglesAndSitsFlat)
{
    std::vector<FPoint3> corners;
    // Bits 0, 1 and 2 of i choose the x, y and z side, which gives the eight corners of a 20 x 10
    // x 5 box.
    for (int i = 0; i < 8; ++i)
        corners.emplace_back((i & 1) ? 20 : 0, (i & 2) ? 10 : 0, (i & 4) ? 5 : 0);
    // Inner points never join the hull.
    corners.emplace_back(10, 5, 2.5);
    corners.emplace_back(1, 1, 1);
    const zoltVolume model = pointsModel(corners);
    Convex_Hull hull(&model);
    float out[4];
    testing::internal::CaptureStdout();

    const float up[3] = {0, 0, 1};
    ASSERT_TRUE(hull.run(out, up));
    testing::internal::GetCapturedStdout();
    // A closed triangle hull with V vertices has 2V - 4 faces, so 8 corners give 12. An inner
    // point that joined would raise both counts.
    EXPECT_EQ(hull.mesh.n_faces(), 12u);
    EXPECT_EQ(hull.mesh.n_vertices(), 8u);
    EXPECT_NEAR(hull.mesh.calc_max_x(), 20, 1e-12);
    expectEnclosesAllPoints(hull, model);
    // A bottom triangle already faces away from up: infinite key, no rotation.
    EXPECT_NEAR(hull.faceAreas[0].angle, 180, 1e-9);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(out[i], 0.0f) << i;

    // A slanted reference: the top (200 mm^2 in two triangles, each counted
    // with itself twice) at 143.13 degrees beats the sides.
    hull.clear();
    // The same hull object is used again: it is cleared and then given its model anew before the
    // second run.
    hull.setVolume(&model);
    const float slanted[3] = {0.0f, -0.6f, -0.8f};
    testing::internal::CaptureStdout();
    ASSERT_TRUE(hull.run(out, slanted));
    testing::internal::GetCapturedStdout();
    const auto& best = hull.faceAreas[0];
    EXPECT_NEAR(hull.mesh.normal(best.face)[2], 1.0, 1e-9);
    // Each top triangle is 100 mm^2, so the sum is 2 * 100 + 100 = 300 and the key 300 / 36.87 =
    // 8.1. The best side, facing +y, reaches only 150 / 53.13 = 2.8.
    EXPECT_NEAR(best.area, 300.0, 1e-9);
    EXPECT_NEAR(best.angle, 143.1301, 1e-3);
    // The inward normal (0, 0, -1) turns onto the reference about -x.
    EXPECT_NEAR(out[0], 36.8699, 1e-3);
    EXPECT_NEAR(out[1], -0.6, 1e-6);
    EXPECT_NEAR(out[2], 0.0, 1e-6);
    EXPECT_NEAR(out[3], 0.0, 1e-6);
}

TEST(ConvexHull, DenseCubeSurfaceStaysClosedAndBounded)
{
    // 26 points of a 3 x 3 x 3 lattice surface plus jitter-free duplicates.
    std::vector<FPoint3> pts;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                if (i != 1 || j != 1 || k != 1)
                    pts.emplace_back(i * 5.0, j * 5.0, k * 5.0);
    pts.push_back(pts[0]);
    const zoltVolume model = pointsModel(pts);
    Convex_Hull hull(&model);
    float out[4];
    const float up[3] = {0, 0, 1};
    testing::internal::CaptureStdout();
    ASSERT_TRUE(hull.run(out, up));
    testing::internal::GetCapturedStdout();
    expectEnclosesAllPoints(hull, model);
    // Nine points share each side of the cube, so there are many ways to split it into triangles.
    // The test therefore fixes no face count and asks only that no edge is left open.
    for (auto h = hull.mesh.halfedges_begin(); h != hull.mesh.halfedges_end(); ++h)
        EXPECT_FALSE(hull.mesh.is_boundary(*h));
}

struct RejectCase {
    const char* name;
    std::vector<FPoint3> points;
};

class ConvexHullRejects : public ::testing::TestWithParam<RejectCase> {};

// The output starts at 7, so the zeros checked below must have been written by the failing run
// itself.
TEST_P(ConvexHullRejects, WithNoRotationAndAReason)
{
    const zoltVolume model = pointsModel(GetParam().points);
    Convex_Hull hull(&model);
    float out[4] = {7, 7, 7, 7};
    const float dir[3] = {0, 0, 1};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(hull.run(out, dir));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("convex hull: "), std::string::npos);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(out[i], 0.0f);
    EXPECT_TRUE(hull.faceAreas.empty());
}

// The cases are too few points, points that span no volume, and a coordinate that is not a number.
// The names become test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Inputs, ConvexHullRejects,
    ::testing::Values(RejectCase{"NoPoints", {}},
                      RejectCase{"ThreePoints", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
                      RejectCase{"FlatSquareGrid", {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}, {5, 5, 0}}},
                      RejectCase{"Collinear", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}}},
                      RejectCase{"SamePointFourTimes", {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}}},
                      RejectCase{"NotANumber", {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, std::nan("")}}}),
    [](const ::testing::TestParamInfo<RejectCase>& i) { return std::string(i.param.name); });

TEST(ConvexHull, MissingModelIsRejected)
{
    Convex_Hull hull;
    float out[4];
    const float dir[3] = {0, 0, 1};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(hull.run(out, dir));
    testing::internal::GetCapturedStderr();
}

// A collinear face has a not-a-number area; ranking must still be a strict
// order with such keys last.
TEST(ConvexHull, DegenerateFaceRanksLast)
{
    // The mesh is filled by hand and run is not called, so the ranking is tested without the hull
    // building that comes before it.
    Convex_Hull hull;
    zolt::TriMesh& m = hull.mesh;
    const double t = 0.12762066412107329;
    const zolt::TriMesh::Point v(-2.5726002645693233, 2.974042475543028, -0.8568600069922567);
    auto a = m.add_vertex(zolt::TriMesh::Point(0, 0, 0));
    auto b = m.add_vertex(v * t);
    auto c = m.add_vertex(v);
    auto d = m.add_vertex(zolt::TriMesh::Point(0, 0, -5));
    auto e = m.add_vertex(zolt::TriMesh::Point(4, 0, -5));
    auto f = m.add_vertex(zolt::TriMesh::Point(0, 4, -5));
    m.add_face(a, b, c);
    m.add_face(d, f, e);
    m.update_face_normals();
    // The test depends on these exact coordinates giving a NaN area; with an ordinary number the
    // ranking below would prove nothing.
    ASSERT_TRUE(std::isnan(hull.calcF_Area(*m.faces_begin())));
    const float dir[3] = {0, 0, 1};
    hull.updateF_Area(dir);
    ASSERT_EQ(hull.faceAreas.size(), 2u);
    // The degenerate face was added first and has index 0, so finding face 1 in front shows that
    // the sort moved it. NaN compares false with every number, which a plain comparison would
    // treat as a tie and so break std::sort's ordering rule.
    EXPECT_EQ(hull.faceAreas[0].face.idx(), 1);
    EXPECT_TRUE(std::isnan(hull.faceAreas[1].area));
}

} // namespace
