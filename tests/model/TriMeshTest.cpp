/*
 * Checks a triangle mesh end to end: file reading and writing, normals, scaling and moving, and
 * the measures taken from vertices and edges. The file tests each work in their own temporary
 * folder, and several start from one small tetrahedron that is written as text and read back. The
 * geometric tests build vertices in memory, with coordinates whose results can be worked out by
 * hand. Failures are judged by the return value, the text on standard error and what remains in
 * the mesh or on disk.
 */
#include "model/TriMesh.h"
#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace {

typedef zolt::TriMesh::Point P;

// A unit right tetrahedron, outward faces, as an OFF file.
const char* kTetraOff =
    "OFF\n4 4 0\n"
    "0 0 0\n1 0 0\n0 1 0\n0 0 1\n"
    "3 0 2 1\n3 0 1 3\n3 0 3 2\n3 1 2 3\n";

std::string path(const QTemporaryDir& dir, const char* name)
{
    return QDir(dir.path()).filePath(name).toStdString();
}

// The tetrahedron, written to "t.off" in dir and read into mesh.
void readTetra(const QTemporaryDir& dir, zolt::TriMesh& mesh)
{
    testsupport::writeFile(QString::fromStdString(path(dir, "t.off")), kTetraOff);
    // A fatal assertion returns from this helper alone, not from the calling test, so callers wrap
    // the call in ASSERT_NO_FATAL_FAILURE to stop before using an unread mesh.
    ASSERT_TRUE(mesh.read(path(dir, "t.off")));
}

TEST(TriMesh, ReadsFileAndComputesMissingNormals)
{
    QTemporaryDir dir;
    zolt::TriMesh mesh;
    ASSERT_NO_FATAL_FAILURE(readTetra(dir, mesh));
    EXPECT_EQ(mesh.n_vertices(), 4u);
    EXPECT_EQ(mesh.n_faces(), 4u);
    // Face 0 (0, 2, 1) lies in z = 0 and faces down.
    const P n0 = mesh.getFacetNormal(0);
    // The edges from vertex 0 are (0,1,0) and (1,0,0), and their cross product is (0,0,-1).
    EXPECT_NEAR(n0[2], -1.0, 1e-12);
    // Vertex normals are built from the faces: vertex 3 touches three faces.
    const P vn = mesh.getVertexNormal(3);
    EXPECT_NEAR(vn.norm(), 1.0, 1e-12);
    // Of the faces 1, 2 and 3 around this vertex, the first two have normals (0,-1,0) and
    // (-1,0,0); just the slanted face 3, along (1,1,1), lifts z above zero.
    EXPECT_GT(vn[2], 0.0);
}

// The reader is asked for no attributes, so every normal follows the winding,
// whatever a file stores (odd vertex normals, zero facet normals).
TEST(TriMesh, NormalsFollowTheWindingNotTheFile)
{
    QTemporaryDir dir;
    // Each vertex line holds a position and then the normal (1,0,0), at right angles to the one
    // the winding gives.
    testsupport::writeFile(QString::fromStdString(path(dir, "n.off")),
                           "NOFF\n3 1 0\n"
                           "0 0 0 1 0 0\n1 0 0 1 0 0\n0 1 0 1 0 0\n"
                           "3 0 1 2\n");
    zolt::TriMesh mesh;
    ASSERT_TRUE(mesh.read(path(dir, "n.off")));
    EXPECT_EQ(mesh.getFacetNormal(0), P(0, 0, 1));
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_EQ(mesh.getVertexNormal(i), P(0, 0, 1)) << i;

    testsupport::writeFile(QString::fromStdString(path(dir, "z.stl")),
                           "solid z\n facet normal 0 0 0\n  outer loop\n"
                           "   vertex 0 0 0\n   vertex 1 0 0\n   vertex 0 1 0\n"
                           "  endloop\n endfacet\nendsolid z\n");
    ASSERT_TRUE(mesh.read(path(dir, "z.stl")));
    // The same mesh is read into a second time: one face shows that a read replaces the old
    // contents and does not add to them.
    ASSERT_EQ(mesh.n_faces(), 1u);
    EXPECT_EQ(mesh.getFacetNormal(0), P(0, 0, 1));
    EXPECT_EQ(mesh.getVertexNormal(0), P(0, 0, 1));
}

TEST(TriMesh, MissingFileFailsWithMessageAndLeavesMeshEmpty)
{
    QTemporaryDir dir;
    zolt::TriMesh mesh;
    // Filling the mesh first gives the zero counts below their meaning: the failed read must drop
    // the four vertices and faces already held.
    ASSERT_NO_FATAL_FAILURE(readTetra(dir, mesh));
    const std::string missing = path(dir, "absent.off");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(mesh.read(missing));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("File Open Error: Error loading mesh from file " + missing), std::string::npos) << err;
    EXPECT_EQ(mesh.n_vertices(), 0u);
    EXPECT_EQ(mesh.n_faces(), 0u);
}

// The parameter is the output file's name; its extension is all that tells write which format to
// use.
class TriMeshRoundTrip : public ::testing::TestWithParam<const char*> {};

TEST_P(TriMeshRoundTrip, WritesWhatItReadsBack)
{
    QTemporaryDir dir;
    zolt::TriMesh mesh;
    ASSERT_NO_FATAL_FAILURE(readTetra(dir, mesh));
    // Makes the written data differ from t.off: the largest coordinate 1 becomes 2.5, while the
    // zero minimum stays.
    mesh.scale(2.5);
    const std::string out = path(dir, GetParam());
    ASSERT_TRUE(mesh.write(out));
    // Nothing but the finished file is left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);

    zolt::TriMesh back;
    ASSERT_TRUE(back.read(out));
    EXPECT_EQ(back.n_faces(), 4u);
    EXPECT_NEAR(back.calc_max_x(), 2.5, 1e-5);
    EXPECT_NEAR(back.calc_max_z(), 2.5, 1e-5);
    EXPECT_NEAR(back.calc_min_y(), 0.0, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Formats, TriMeshRoundTrip, ::testing::Values("out.off", "out.obj", "out.ply", "out.stl"));

TEST(TriMesh, FailedWriteKeepsTheOldFileAndReports)
{
    QTemporaryDir dir;
    zolt::TriMesh mesh;
    ASSERT_NO_FATAL_FAILURE(readTetra(dir, mesh));
    const std::string unknown = path(dir, "t.unknownformat");
    // The target exists beforehand, so its text shows whether a failed write touched it. With
    // t.off it makes two files; a leftover temporary file would make three.
    testsupport::writeFile(QString::fromStdString(unknown), "keep me");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(mesh.write(unknown));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Cannot write mesh to file" + unknown), std::string::npos) << err;
    EXPECT_EQ(testsupport::readFile(QString::fromStdString(unknown)), "keep me");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

TEST(TriMesh, ScaleThenTranslateMovesEveryPoint)
{
    zolt::TriMesh mesh;
    mesh.add_vertex(P(1, 1, 1));
    mesh.add_vertex(P(-2, 0, 4));
    mesh.scale(2.0);
    mesh.translate(1, 0, 0);
    // (1,1,1) doubles to (2,2,2) and moves to (3,2,2); moving first would give (4,2,2).
    EXPECT_EQ(mesh.getVertex(0), P(3, 2, 2));
    EXPECT_EQ(mesh.getVertex(1), P(-3, 0, 8));
    mesh.translate(zolt::TriMesh::Vec3(0, -2, 0.5));
    EXPECT_EQ(mesh.getVertex(0), P(3, 0, 2.5));
}

TEST(TriMesh, MeasuresBoundsRadiiCentreAndEdges)
{
    zolt::TriMesh mesh;
    auto a = mesh.add_vertex(P(-4, -1, 0));
    auto b = mesh.add_vertex(P(-1, -1, 0));
    auto c = mesh.add_vertex(P(-1, 3, 2));
    mesh.add_face(a, b, c);
    // Every x is negative: the largest is the least negative, not 0.
    EXPECT_DOUBLE_EQ(mesh.calc_max_x(), -1.0);
    EXPECT_DOUBLE_EQ(mesh.calc_min_x(), -4.0);
    EXPECT_DOUBLE_EQ(mesh.calc_max_y(), 3.0);
    EXPECT_DOUBLE_EQ(mesh.calc_min_z(), 0.0);
    EXPECT_EQ(mesh.calc_min(), P(-4, -1, 0));
    EXPECT_EQ(mesh.calc_max(), P(-1, 3, 2));
    EXPECT_EQ(mesh.calc_center_of_geometry(), P(-2, 1.0 / 3.0, 2.0 / 3.0));
    // Radii are measured from the origin, not from the centre: the squared distances are 17, 2 and
    // 14.
    EXPECT_DOUBLE_EQ(mesh.calc_max_radius(), std::sqrt(17.0));
    EXPECT_DOUBLE_EQ(mesh.calc_min_radius(), std::sqrt(2.0));
    // Edge a-b has length 3, b-c spans (0,4,2) and c-a spans (3,4,2); each is counted once.
    EXPECT_DOUBLE_EQ(mesh.calc_avg_edgeLength(), (3.0 + std::sqrt(20.0) + std::sqrt(9.0 + 16.0 + 4.0)) / 3.0);
}

TEST(TriMesh, OneVertexAndEmptyMeshGiveDefinedMeasures)
{
    zolt::TriMesh one;
    one.add_vertex(P(3, 4, 0));
    EXPECT_DOUBLE_EQ(one.calc_max_radius(), 5.0);
    EXPECT_DOUBLE_EQ(one.calc_min_radius(), 5.0);
    EXPECT_EQ(one.calc_min(), P(3, 4, 0));
    EXPECT_EQ(one.calc_max(), P(3, 4, 0));

    zolt::TriMesh empty;
    EXPECT_EQ(empty.calc_center_of_geometry(), P(0, 0, 0));
    EXPECT_EQ(empty.calc_max_radius(), 0.0);
    EXPECT_EQ(empty.calc_min_radius(), 0.0);
    EXPECT_EQ(empty.calc_max_x(), 0.0);
    EXPECT_EQ(empty.calc_min_z(), 0.0);
    EXPECT_EQ(empty.calc_min(), P(0, 0, 0));
    // With no edges the average is NaN, unlike the zeros above, so a caller has to test for it
    // before use.
    EXPECT_TRUE(std::isnan(empty.calc_avg_edgeLength()));
    // Indices past the arrays answer zero instead of reading out of bounds.
    EXPECT_EQ(empty.getVertex(7), P(0, 0, 0));
    EXPECT_EQ(empty.getFacetNormal(0), P(0, 0, 0));
    EXPECT_EQ(one.getColor(0), zolt::TriMesh::Color3(0, 0, 0));
}

} // namespace
