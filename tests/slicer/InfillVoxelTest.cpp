// Voxel infill: lattice marking and outside flood, support planes, the cut
// lines of a layer, the text dump and the lattice size limit.
#include "slicer/InfillVoxel.h"

#include "common/TestSupport.h"
#include "harness/slicer/MeshFixtures.h"
#include "engine/ConfigSettings.h"
#include "engine/TextFormat.h"
#include "model/zoltVolume.h"

#include <QDir>
#include <QTemporaryDir>
#include <QFile>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace {

using meshfixtures::Tri;

// Coordinates are whole micrometres, so 10000 is 10 mm. The two points are opposite corners, and
// inward is passed on for the walls of a cavity, as in the hollow model below.
std::vector<Tri> box(int x0, int y0, int z0, int x1, int y1, int z1, bool inward = false)
{
    std::vector<Tri> tris;
    meshfixtures::addBox(tris, Point3(x0, y0, z0), Point3(x1, y1, z1), inward);
    return tris;
}

// A regular octahedron: slanted faces in every direction, upward and downward.
std::vector<Tri> octahedron(int cx, int cy, int cz, int r)
{
    // The tips come in pairs along x, y and z, so indices 0 to 3 form the equator and 4 and 5 are
    // the upper and lower tip.
    const Point3 p[6] = {Point3(cx + r, cy, cz), Point3(cx - r, cy, cz), Point3(cx, cy + r, cz),
                         Point3(cx, cy - r, cz), Point3(cx, cy, cz + r), Point3(cx, cy, cz - r)};
    // Each triangle runs counter-clockwise seen from outside, so its normal points away from the
    // centre. The first row holds the upward faces around tip 4, the second the downward ones
    // around tip 5. For example {0, 2, 4} has a normal along (1, 1, 1) and {2, 0, 5} one along (1,
    // 1, -1). Swapping two indices would turn a face over and change what counts as upward in mode
    // 1.
    const int tri[8][3] = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4},
                           {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
    std::vector<Tri> tris;
    for (const auto& t : tri)
        tris.push_back(Tri{p[t[0]], p[t[1]], p[t[2]]});
    return tris;
}

// Joins the triangles of all shapes before one buildVolume call, so several shapes, or a shell and
// its cavity, end up in a single model.
void build(zoltVolume& model, std::initializer_list<std::vector<Tri>> shapes)
{
    std::vector<Tri> all;
    for (const auto& shape : shapes)
        all.insert(all.end(), shape.begin(), shape.end());
    meshfixtures::buildVolume(model, all);
}

engine::Polygons polygon(std::initializer_list<ClipperLib::IntPoint> points)
{
    engine::Polygons set;
    // The handle writes into set, so the points added through p are already part of the returned
    // value.
    auto p = set.appendPolygon();
    for (const auto& pt : points)
        p.appendPoint(pt);
    return set;
}

// Builds the lattice up to the face classification, keeping the cell states.
void buildLattice(InfillVoxel& voxel, zoltVolume& model, int mode, float cell)
{
    // The steps depend on each other: the rotated vertices give makeVoxel its bounds, updateVoxel
    // marks the surface in the new cells, and checkOutside floods around those marks. Tests that
    // look at cell states use this helper because run() releases them at its end. The assertion
    // leaves only this helper, not the calling test.
    voxel.mode = mode;
    voxel.setMesh(&model);
    voxel.rotateMesh();
    ASSERT_TRUE(voxel.makeVoxel(cell));
    voxel.updateVoxel();
    voxel.checkOutside();
}

Point3 cellOf(const InfillVoxel& voxel, const FPoint3& world)
{
    // Turns a world point in millimetres into lattice coordinates: rotate, subtract the origin,
    // divide by the cell size. The cast to int drops the fraction, which equals rounding down only
    // for values of zero or more. Model points meet this, since the origin lies two cells below
    // the lowest rotated vertex, so the smallest coordinate of the model is about 2.
    FPoint3 q(0, 0, 0);
    for (int a = 0; a < 3; ++a)
        q[a] = (voxel.rotation[a][0] * world.x + voxel.rotation[a][1] * world.y +
                voxel.rotation[a][2] * world.z - voxel.origin[a]) /
               voxel.cellSize;
    return Point3(int(q.x), int(q.y), int(q.z));
}

std::vector<std::int32_t> copyFaces(const InfillVoxel& v, const std::unique_ptr<std::int32_t[]>& faces)
{
    // Takes a copy, so a later step that changes the lattice in place can be compared with the
    // state before it.
    return std::vector<std::int32_t>(faces.get(), faces.get() + v.cellCount());
}

// The whole run, its progress lines kept off the test output.
void runQuietly(InfillVoxel& voxel, zoltVolume& model, int mode, double cell)
{
    // Unlike buildLattice this goes through run(), so the support planes and the dump are done and
    // the cell states are gone afterwards.
    voxel.mode = mode;
    voxel.setMesh(&model);
    testing::internal::CaptureStdout();
    voxel.run(cell);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(voxel.hasLattice());
}

// Runs a test in a fresh working folder, where the dumps land.
class InWorkFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The working folder belongs to the whole process, so the old one is kept and put back in
        // TearDown. That happens before the member dir is destroyed, so the process no longer
        // stands in the folder when QTemporaryDir removes it.
        previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
    }
    void TearDown() override { QDir::setCurrent(previous); }
    QTemporaryDir dir;
    QString previous;
};

// ---------------------------------------------------------------- lattice

struct MarkCase {
    const char* name;
    int mode;
    float cell;
    // Chooses the model: the octahedron if true, otherwise the box.
    bool octahedron;
};

class LatticeMarking : public ::testing::TestWithParam<MarkCase> {};

// Every point of every triangle lies in a marked cell; the outside flood
// stops at the marked shell, so no inside cell touches an outside cell.
TEST_P(LatticeMarking, SurfaceIsSealedAndOutsideStopsAtIt)
{
    // Cell states read here: 2 is a cell that neither the marking nor the flood reached, 0 a
    // surface cell, 1 a surface cell under an upward triangle in mode 1, and -1 an outside cell.
    const MarkCase& c = GetParam();
    zoltVolume model;
    if (c.octahedron)
        build(model, {octahedron(10000, -5000, 7000, 9000)});
    else
        build(model, {box(3000, 1000, 0, 17000, 12000, 9000)});
    InfillVoxel voxel;
    buildLattice(voxel, model, c.mode, c.cell);

    // Despite its name this holds the cells hit by a sample point. It is the reference against
    // which the marks in the lattice are checked further down.
    std::set<std::int64_t> marked;
    for (const auto& face : model.faces) {
        const FPoint3 p0(model.vertices[face.vertexIndex[0]].point);
        const FPoint3 p1(model.vertices[face.vertexIndex[1]].point);
        const FPoint3 p2(model.vertices[face.vertexIndex[2]].point);
        // The grid has 61 * 62 / 2 = 1891 points per triangle, vertices and edges included. Along
        // the octahedron's 12.7 mm edges that is a point every 0.21 mm, well below its smallest
        // cell of 0.7 mm. Much larger models or finer cells would need more steps, or nearSample
        // would reject correct marks.
        const int steps = 60;
        for (int a = 0; a <= steps; ++a)
            for (int b = 0; a + b <= steps; ++b) {
                const double fa = double(a) / steps, fb = double(b) / steps;
                // fa and fb are the weights of the two edges from p0. Their sum stays at or below
                // 1, which keeps the point inside the triangle.
                const FPoint3 p = p0 + (p1 - p0) * fa + (p2 - p0) * fb;
                const Point3 cell = cellOf(voxel, p);
                const int state = voxel.getValue_cell(cell.x, cell.y, cell.z);
                ASSERT_TRUE(state == 0 || state == 1)
                    << "unmarked cell " << cell.x << "," << cell.y << "," << cell.z << " state " << state;
                marked.insert(voxel.cellIndex(cell.x, cell.y, cell.z));
            }
    }

    // Marks stay at the surface: every marked cell touches a sampled one.
    auto nearSample = [&](int i, int j, int k) {
        for (int di = -1; di <= 1; ++di)
            for (int dj = -1; dj <= 1; ++dj)
                for (int dk = -1; dk <= 1; ++dk)
                    if (marked.count(voxel.cellIndex(i + di, j + dj, k + dk)))
                        return true;
        return false;
    };
    // Both counters guard against an empty success: a lattice without inside or outside cells
    // would pass the neighbour checks without testing anything.
    int inside = 0, outside = 0;
    // Cells run from 0 to nodesX - 2. Leaving out the first and the last layer keeps i - 1 and i +
    // 1 valid, both for nearSample and for the six neighbours.
    for (int i = 1; i < voxel.nodesX - 2; ++i)
        for (int j = 1; j < voxel.nodesY - 2; ++j)
            for (int k = 1; k < voxel.nodesZ - 2; ++k) {
                const int s = voxel.getValue_cell(i, j, k);
                // Mode 0 does not tell upward triangles apart, so the value 1 must not occur in
                // it.
                if (c.mode == 0) {
                    ASSERT_NE(s, 1);
                }
                if (s == 2) {
                    ++inside;
                } else if (s == 0 || s == 1) {
                    ASSERT_TRUE(nearSample(i, j, k)) << "stray mark at " << i << "," << j << "," << k;
                } else {
                    ++outside;
                    const int nb[6][3] = {{i + 1, j, k}, {i - 1, j, k}, {i, j + 1, k},
                                          {i, j - 1, k}, {i, j, k + 1}, {i, j, k - 1}};
                    for (const auto& n : nb) {
                        // A neighbour with index 0 on some axis is skipped. The flood does not
                        // enter those cells, so they keep the value 2 although they lie outside,
                        // and the check would fail on them without cause.
                        if (n[0] > 0 && n[1] > 0 && n[2] > 0) {
                            ASSERT_NE(voxel.getValue_cell(n[0], n[1], n[2]), 2)
                                << "outside cell next to an inside one at " << i << "," << j << "," << k;
                        }
                    }
                }
            }
    EXPECT_GT(inside, 0);
    // Holds because the model is turned onto a corner within its bounding lattice and has two
    // spare cells around it, so more of the lattice is empty than filled.
    EXPECT_GT(outside, inside);

    // The model's centre is inside; the lattice corner is outside.
    const Point3 mid = cellOf(voxel, c.octahedron ? FPoint3(10, -5, 7) : FPoint3(10, 6.5, 4.5));
    EXPECT_EQ(voxel.getValue_cell(mid.x, mid.y, mid.z), 2);
    EXPECT_EQ(voxel.getValue_cell(1, 1, 1), -1);
    EXPECT_EQ(voxel.getValue_cell(0, 0, 0), 2) << "index-0 cells are never flooded";

    // A face takes the value of the last sweep that reached it from either cell.
    auto expectFace = [&](int i, int j, int k, int di, int dj, int dk, std::int32_t got) {
        // The face at (i, j, k) lies between that cell and the cell one step back along (di, dj,
        // dk). The expected value starts as missing and is overwritten by each later match, so the
        // order 2, 0, 1 is the priority. Cells 2 and 0 give a face of 0, cells 0 and 1 give 1 in
        // mode 1, and two outside cells leave -1.
        std::int32_t want = -1;
        for (int pass : {2, 0, 1}) {
            for (int side = 0; side < 2; ++side) {
                const int ci = i - side * di, cj = j - side * dj, ck = k - side * dk;
                // The sweeps stop one cell short of the end, at nodesX - 3, so the last layer
                // gives no value to its faces. Faces at the low border have just one cell to take
                // a value from.
                if (ci < 0 || cj < 0 || ck < 0 || ci > voxel.nodesX - 3 || cj > voxel.nodesY - 3 ||
                    ck > voxel.nodesZ - 3)
                    continue;
                if (voxel.getValue_cell(ci, cj, ck) == pass && (pass != 1 || c.mode == 1))
                    want = pass;
            }
        }
        ASSERT_EQ(got, want) << "face at " << i << "," << j << "," << k;
    };
    // Here the loops cover each stored index, border layers included, because the later floods
    // read faces there too.
    for (int i = 0; i <= voxel.nodesX - 2; ++i)
        for (int j = 0; j <= voxel.nodesY - 2; ++j)
            for (int k = 0; k <= voxel.nodesZ - 2; ++k) {
                const std::int64_t idx = voxel.cellIndex(i, j, k);
                expectFace(i, j, k, 0, 0, 1, voxel.facesXY[idx]);
                expectFace(i, j, k, 1, 0, 0, voxel.facesYZ[idx]);
                expectFace(i, j, k, 0, 1, 0, voxel.facesZX[idx]);
            }
}

INSTANTIATE_TEST_SUITE_P(Models, LatticeMarking,
                         ::testing::Values(MarkCase{"BoxMode0", 0, 1.5f, false},
                                           MarkCase{"BoxMode1", 1, 1.0f, false},
                                           MarkCase{"OctahedronMode0", 0, 0.7f, true},
                                           MarkCase{"OctahedronMode1", 1, 1.3f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InfillVoxelLattice, SizeAndOriginFollowTheRotatedBox)
{
    zoltVolume model;
    build(model, {box(0, 0, 0, 10000, 10000, 10000)});
    InfillVoxel voxel;
    voxel.setMesh(&model);
    voxel.rotateMesh();
    ASSERT_TRUE(voxel.makeVoxel(2.0f));
    // The bounds are measured again from the rotated vertices, so the test does not lean on the
    // limits that makeVoxel worked out itself.
    double low[3] = {1e9, 1e9, 1e9}, high[3] = {-1e9, -1e9, -1e9};
    for (const FPoint3& v : voxel.rotatedVertices)
        for (int a = 0; a < 3; ++a) {
            low[a] = std::min(low[a], v[a]);
            high[a] = std::max(high[a], v[a]);
        }
    const int nodes[3] = {voxel.nodesX, voxel.nodesY, voxel.nodesZ};
    for (int a = 0; a < 3; ++a) {
        // The margin is two cells on each side, 2 * 2.0 = 4.0 below and 8.0 in total. It leaves
        // the outside flood room to pass around the model.
        EXPECT_DOUBLE_EQ(voxel.origin[a], low[a] - 4.0);
        // For this cube the rotated box is about 13.94 by 16.93 by 16.93 mm. Along x that gives
        // ceil(21.94 / 2) = 11 nodes, along y and z ceil(24.93 / 2) = 13. Cells are one fewer than
        // nodes per axis, so the lattice has 10 * 12 * 12 = 1440 cells.
        EXPECT_EQ(nodes[a], int(std::ceil((high[a] - low[a] + 8.0) / 2.0)));
    }
    EXPECT_EQ(voxel.cellCount(), std::int64_t(nodes[0] - 1) * (nodes[1] - 1) * (nodes[2] - 1));
    // Every cube stands on a corner: its body diagonal is vertical.
    const FPoint3 diagonal = voxel.getPosition(4, 5, 6) - voxel.getPosition(3, 4, 5);
    EXPECT_NEAR(diagonal.x, 0.0, 1e-12);
    EXPECT_NEAR(diagonal.y, 0.0, 1e-12);
    EXPECT_NEAR(diagonal.z, 2.0 * std::sqrt(3.0), 1e-12);
    // Node heights rise by c/sqrt(3) per level.
    EXPECT_NEAR(voxel.getPosition(1, 1, 0).z - voxel.getPosition(0, 0, 1).z, 2.0 / std::sqrt(3.0), 1e-9);
    // Height depends only on the sum i + j + k. Node (3, 2, 1) is on level 6, so it stands 6 *
    // 1.1547 = 6.93 mm above node (0, 0, 0).
    EXPECT_NEAR(voxel.getPosition(3, 2, 1).z - voxel.getPosition(0, 0, 0).z, 6 * 2.0 / std::sqrt(3.0), 1e-9);
}

TEST(InfillVoxelLattice, CavityOfAHollowModelStaysInside)
{
    zoltVolume model;
    // The cavity runs from 6 to 14 mm and is wound inward, leaving walls 6 mm thick around it.
    // With 1 mm cells the outer shell stops the flood, so the hollow middle cannot be told from
    // solid material.
    build(model, {box(0, 0, 0, 20000, 20000, 20000), box(6000, 6000, 6000, 14000, 14000, 14000, true)});
    InfillVoxel voxel;
    buildLattice(voxel, model, 0, 1.0f);
    const Point3 centre = cellOf(voxel, FPoint3(10, 10, 10));
    EXPECT_EQ(voxel.getValue_cell(centre.x, centre.y, centre.z), 2);
    const std::int64_t idx = voxel.cellIndex(centre.x, centre.y, centre.z);
    // Both cells beside each of these faces have the value 2, so the faces get 2 as well and
    // support planes may run through the cavity.
    EXPECT_EQ(voxel.facesXY[idx], 2);
    EXPECT_EQ(voxel.facesYZ[idx], 2);
    EXPECT_EQ(voxel.facesZX[idx], 2);
}

TEST(InfillVoxelLattice, UpwardMarkWinsWhateverTheOrder)
{
    // One cell receives a flat top triangle and a steep one, in both orders.
    for (bool topFirst : {true, false}) {
        // The model is filled by hand, because the test depends on the exact order of the two
        // faces in the list.
        zoltVolume model;
        auto vertex = [&](int x, int y, int z) {
            VolumeVertex v;
            v.point = Point3(x, y, z);
            model.vertices.push_back(v);
        };
        vertex(0, 0, 0);
        vertex(300, 0, 0);
        vertex(0, 300, 0);
        vertex(0, 0, 300);
        VolumeFace flat, steep;
        // The flat triangle lies in the plane z = 0 with its normal pointing up. The steep one
        // stands upright in the plane y = 0 with a horizontal normal, so it is not upward and
        // would mark 0 on its own.
        flat.vertexIndex[0] = 0, flat.vertexIndex[1] = 1, flat.vertexIndex[2] = 2;
        steep.vertexIndex[0] = 0, steep.vertexIndex[1] = 3, steep.vertexIndex[2] = 1;
        model.faces = topFirst ? std::vector<VolumeFace>{flat, steep} : std::vector<VolumeFace>{steep, flat};
        InfillVoxel voxel;
        voxel.mode = 1;
        voxel.setMesh(&model);
        voxel.rotateMesh();
        // The triangles measure 0.3 mm and the cells 5 mm, so both fall into one cell. The mark
        // must stay 1 even when the steep triangle is handled last.
        ASSERT_TRUE(voxel.makeVoxel(5.0f));
        voxel.updateVoxel();
        const Point3 c = cellOf(voxel, FPoint3(0, 0, 0));
        EXPECT_EQ(voxel.getValue_cell(c.x, c.y, c.z), 1) << topFirst;
    }
}

TEST(InfillVoxelLattice, DegenerateInputBuildsNothing)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    zoltVolume empty;
    InfillVoxel a;
    a.setMesh(&empty);
    a.run(2.0);
    EXPECT_FALSE(a.hasLattice());
    // Having no lattice is not the same as being refused one. Only a lattice that would be too
    // large sets latticeRefused, and the fallback to line infill depends on that difference.
    EXPECT_FALSE(a.latticeRefused());

    zoltVolume cube;
    build(cube, {box(0, 0, 0, 10000, 10000, 10000)});
    // NaN is tried as well because each ordered comparison with it is false, so it slips past a
    // plain test such as size <= 0.
    for (double size : {0.0, -1.0, std::nan("")}) {
        InfillVoxel b;
        b.setMesh(&cube);
        b.run(size);
        EXPECT_FALSE(b.hasLattice()) << size;
        engine::Polygons outline, result;
        auto square = outline.appendPolygon();
        for (auto p : {ClipperLib::IntPoint(0, 0), ClipperLib::IntPoint(10000, 0),
                       ClipperLib::IntPoint(10000, 10000), ClipperLib::IntPoint(0, 10000)})
            square.appendPoint(p);
        // Asking for infill without a lattice must leave the result empty, even for a proper
        // outline and a height in the middle of the cube.
        b.generateInfill(outline, result, 400, 15, 5.0);
        EXPECT_EQ(result.size(), 0u);
    }
    // Both streams have to stay silent: an unusable cell size is a normal case here, not something
    // to report.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// A model of the single triangle a, b, c.
void oneTriangle(zoltVolume& model, const Point3& a, const Point3& b, const Point3& c)
{
    // The face below uses the fixed indices 0, 1 and 2, so the model has to be empty when it is
    // passed in.
    for (const Point3& p : {a, b, c}) {
        VolumeVertex v;
        v.point = p;
        model.vertices.push_back(v);
    }
    VolumeFace f;
    f.vertexIndex[0] = 0, f.vertexIndex[1] = 1, f.vertexIndex[2] = 2;
    model.faces.push_back(f);
}

struct SmallTriangleCase {
    const char* name;
    FPoint3 q[3];              // lattice coordinates (cell size 1)
    std::set<std::array<int, 3>> cells; // exactly the cells marked
};

class SmallTriangleMarks : public ::testing::TestWithParam<SmallTriangleCase> {};

// Triangles placed straight in lattice coordinates of a 9 x 9 x 9 lattice.
TEST_P(SmallTriangleMarks, MarksExactlyTheCellsItsPassesReach)
{
    const SmallTriangleCase& c = GetParam();
    zoltVolume model;
    // The model supplies the face and its vertex indices. Where the triangle lies in the lattice
    // is decided by rotatedVertices, which the test sets itself.
    oneTriangle(model, Point3(0, 0, 0), Point3(1000, 1000, 0), Point3(2000, 4000, 0));
    InfillVoxel voxel;
    voxel.mode = 0;
    voxel.setMesh(&model);
    // First come two corner points that only set the size: an extent of 6 plus two spare cells on
    // each side gives 10 nodes, hence 9 cells per axis.
    voxel.rotatedVertices = {FPoint3(0, 0, 0), FPoint3(6, 6, 6)};
    ASSERT_TRUE(voxel.makeVoxel(1.0f));
    ASSERT_EQ(voxel.nodesX, 10);
    // Then the vertices are replaced by those of the case, in the order of the face's indices.
    // With a cell size of 1, origin + q lies exactly at lattice coordinate q. Doing this before
    // makeVoxel would fit the lattice to the triangle and move its coordinates.
    voxel.rotatedVertices = {voxel.origin + c.q[0], voxel.origin + c.q[1], voxel.origin + c.q[2]};
    voxel.updateVoxel();
    // The outside flood is not run here, so a cell that differs from 2 can only have been marked
    // by the triangle.
    std::set<std::array<int, 3>> marked;
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j)
            for (int k = 0; k < 9; ++k)
                if (voxel.getValue_cell(i, j, k) != 2)
                    marked.insert({i, j, k});
    EXPECT_EQ(marked, c.cells);
}

// In the wide triangle the long edge follows x + y = 9 and meets a lattice corner at each whole x.
// The point (3, 6) belongs to cell (3, 6, 3) by the rule for whole coordinates, which is why that
// cell is listed although the triangle only touches its corner. The same holds for (4, 5, 3), (5,
// 4, 3) and (6, 3, 3).
INSTANTIATE_TEST_SUITE_P(
    Cases, SmallTriangleMarks,
    ::testing::Values(
        SmallTriangleCase{"InsideOneCell",
                          {FPoint3(3.2, 3.2, 3.2), FPoint3(3.5, 3.2, 3.2), FPoint3(3.2, 3.6, 3.4)},
                          {{3, 3, 3}}},
        // A whole coordinate lies in the cell above it.
        SmallTriangleCase{"WholeCoordinateTakesTheCellAbove",
                          {FPoint3(4.0, 3.5, 3.5), FPoint3(4.2, 3.5, 3.5), FPoint3(4.0, 3.7, 3.6)},
                          {{4, 3, 3}}},
        // Spread along x only: the edges mark both cells at each crossing,
        // no interior pass.
        SmallTriangleCase{"SpanningOneAxisOnly",
                          {FPoint3(3.2, 3.2, 3.2), FPoint3(5.5, 3.4, 3.3), FPoint3(3.3, 3.6, 3.4)},
                          {{3, 3, 3}, {4, 3, 3}, {5, 3, 3}}},
        // Flat in z, spread along x and y: the interior pass also marks the
        // inner cells that no vertex or edge reaches, such as (3, 3, 3).
        SmallTriangleCase{"InteriorOfAWideTriangle",
                          {FPoint3(2.5, 2.5, 3.5), FPoint3(6.5, 2.5, 3.5), FPoint3(2.5, 6.5, 3.5)},
                          {{2, 2, 3}, {3, 2, 3}, {4, 2, 3}, {5, 2, 3}, {6, 2, 3}, {2, 3, 3}, {3, 3, 3},
                           {4, 3, 3}, {5, 3, 3}, {6, 3, 3}, {2, 4, 3}, {3, 4, 3}, {4, 4, 3}, {5, 4, 3},
                           {2, 5, 3}, {3, 5, 3}, {4, 5, 3}, {2, 6, 3}, {3, 6, 3}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A zero-area triangle never counts as upward, so in mode 1 it marks 0.
TEST(InfillVoxelLattice, ZeroAreaTriangleIsNotUpward)
{
    zoltVolume model;
    // The three points lie on one line, so the cross product of the edges is zero and gives no
    // direction.
    oneTriangle(model, Point3(0, 0, 0), Point3(3000, 0, 0), Point3(6000, 0, 0));
    InfillVoxel voxel;
    voxel.mode = 1;
    voxel.setMesh(&model);
    voxel.rotateMesh();
    ASSERT_TRUE(voxel.makeVoxel(1.0f));
    voxel.updateVoxel();
    int zeros = 0;
    for (std::int64_t n = 0; n < voxel.cellCount(); ++n) {
        ASSERT_NE(voxel.cellState[n], 1);
        zeros += voxel.cellState[n] == 0;
    }
    // The loop alone would also pass on a lattice without marks, so at least one marked cell is
    // required.
    EXPECT_GT(zeros, 0);
}

// ---------------------------------------------------------------- size limit

class InfillVoxelLimit : public InWorkFolder {};

TEST_F(InfillVoxelLimit, HugeLatticeFallsBackWithAMessage)
{
    // 300 mm at 100 % density (0.4 mm cells), finer nozzles, and a cell size
    // whose node count alone leaves the int range.
    zoltVolume model;
    build(model, {box(0, 0, 0, 300000, 300000, 300000)});
    const engine::Polygons square =
        polygon({{0, 0}, {300000, 0}, {300000, 300000}, {0, 300000}});
    InfillVoxel voxel;
    voxel.mode = 0;
    voxel.setMesh(&model);
    voxel.rotateMesh();
    // At 0.4 mm the lattice would have about 1049 * 1273 * 1273 = 1.7 billion cells. That still
    // fits a 32-bit int but is over the limit. At 0.25 mm it is about 6.9 billion, so the count
    // has to be worked out in 64 bits. The count needs the rotated vertices, hence rotateMesh
    // first.
    EXPECT_GT(voxel.latticeCellCount(0.4), InfillVoxel::kMaxCells);
    EXPECT_GT(voxel.latticeCellCount(0.25), std::int64_t(std::numeric_limits<std::int32_t>::max()));

    // The last size asks for about 4 billion nodes along x alone, so converting a single axis to
    // int would already overflow. The refusal must come before any such conversion.
    for (double size : {0.4, 0.25, 1e-7}) {
        testing::internal::CaptureStderr();
        voxel.run(size);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(voxel.hasLattice()) << size;
        EXPECT_TRUE(voxel.latticeRefused()) << size;
        EXPECT_NE(err.find("line infill"), std::string::npos) << err;
        // One line break means one message per refused run.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        engine::Polygons result;
        // A refused record gives no lines itself. Printing line infill instead is left to
        // addVoxelInfill.
        voxel.generateInfill(square, result, 400, 15, 100.0);
        EXPECT_EQ(result.size(), 0u);
    }

    // The same record builds again once the size fits.
    testing::internal::CaptureStdout();
    // With 60 mm cells the lattice has 10 * 12 * 12 = 1440 cells. The run must also clear the
    // refusal left by the earlier sizes, or the model would go on getting line infill.
    voxel.run(60.0);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(voxel.hasLattice());
    EXPECT_FALSE(voxel.latticeRefused());
    EXPECT_LE(voxel.cellCount(), InfillVoxel::kMaxCells);
}

} // namespace

namespace {

// ---------------------------------------------------------------- support planes

// A bare lattice of 9 x 9 x 9 cells with every face missing, for planes laid
// out by hand.
void bareLattice(InfillVoxel& voxel, int mode)
{
    voxel.mode = mode;
    // No mesh is needed: two corner points 6 apart, plus two spare cells on each side, give 10
    // nodes per axis.
    voxel.rotatedVertices = {FPoint3(0, 0, 0), FPoint3(6, 6, 6)};
    ASSERT_TRUE(voxel.makeVoxel(1.0f));
    ASSERT_EQ(voxel.nodesX, 10);
    ASSERT_EQ(voxel.nodesY, 10);
    ASSERT_EQ(voxel.nodesZ, 10);
}

struct TieCase {
    const char* name;
    int extraXY, extraYZ, extraZX; // enterable faces lined up behind each entry face
    bool wallBeforeXY;             // a wall separates the XY entry from its extras
    // The expected choice, where type 1 is the XY plane, 2 the YZ plane and 3 the ZX plane, and
    // the number of faces that plane would take.
    int type, count;
};

class PlaneChoice : public ::testing::TestWithParam<TieCase> {};

TEST_P(PlaneChoice, CheapestPlaneWithTiesToTheLaterType)
{
    const TieCase& c = GetParam();
    InfillVoxel voxel;
    bareLattice(voxel, 0);
    // Overhang cell (4, 4, 4): candidates enter XY(3,4,4), YZ(4,3,4), ZX(4,4,3).
    for (int n = 1; n <= c.extraXY; ++n)
        voxel.facesXY[voxel.cellIndex(3 - n, 4, 4)] = 2;
    // The extra faces continue in a row away from the overhang cell. The entry face itself counts
    // although it is missing, so a plane costs 1 plus its extras.
    for (int n = 1; n <= c.extraYZ; ++n)
        voxel.facesYZ[voxel.cellIndex(4, 3 - n, 4)] = 2;
    for (int n = 1; n <= c.extraZX; ++n)
        voxel.facesZX[voxel.cellIndex(4, 4, 3 - n)] = 2;
    // The YZ face (3, 4, 4) stands between cells (2, 4, 4) and (3, 4, 4), and so between the XY
    // entry face and its first extra. With a wall there the flood stops at once and the count is 1
    // instead of 4.
    if (c.wallBeforeXY)
        voxel.facesYZ[voxel.cellIndex(3, 4, 4)] = 0;
    int type = -1, count = -1;
    voxel.calcPlane(type, count, Point3(4, 4, 4));
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(count, c.count);
    // calcPlane leaves the size of all three candidates in these counters, so the planes that were
    // not chosen can be checked too.
    EXPECT_EQ(voxel.planeCountXY, c.wallBeforeXY ? 1 : 1 + c.extraXY);
    EXPECT_EQ(voxel.planeCountYZ, 1 + c.extraYZ);
    EXPECT_EQ(voxel.planeCountZX, 1 + c.extraZX);
}

// The counts are one more than the extras. In the second case they are 1, 1 and 2, and the tie
// between XY and YZ goes to YZ. In the fifth they are 3, 2 and 3, so YZ wins without a tie.
INSTANTIATE_TEST_SUITE_P(Counts, PlaneChoice,
                         ::testing::Values(TieCase{"AllEqualChoosesZX", 0, 0, 0, false, 3, 1},
                                           TieCase{"XYEqualsYZBelowZXChoosesYZ", 0, 0, 1, false, 2, 1},
                                           TieCase{"XYSmallest", 0, 1, 1, false, 1, 1},
                                           TieCase{"YZEqualsZXBelowXYChoosesZX", 1, 0, 0, false, 3, 1},
                                           TieCase{"YZSmallest", 2, 1, 2, false, 2, 2},
                                           TieCase{"WallStopsTheFlood", 3, 1, 1, true, 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlaneFlood, BorderFacesAreCountedButNotSpreadFrom)
{
    struct Case {
        const char* name;
        // The YZ faces at column 5 separate cells 4 and 5, so the flood from (3, 4, 4) is held to
        // columns 0 to 4. That is 5 * 9 = 45 faces. Only the two corners at column 0 are lost,
        // because (4, 0) and (4, 8) can be reached from inner faces of column 4.
        int wallColumn; // separators YZ(wallColumn, j, 4) made walls; -1 for none
        int count;
    };
    // 9 x 9 faces; the four corners are only next to border faces.
    for (const Case& c : {Case{"WholePlane", -1, 81 - 4}, Case{"HalfPlane", 5, 45 - 2}}) {
        InfillVoxel voxel;
        bareLattice(voxel, 0);
        for (int i = 0; i <= 8; ++i)
            for (int j = 0; j <= 8; ++j)
                voxel.facesXY[voxel.cellIndex(i, j, 4)] = 2;
        if (c.wallColumn >= 0)
            for (int j = 0; j <= 8; ++j)
                voxel.facesYZ[voxel.cellIndex(c.wallColumn, j, 4)] = 0;
        voxel.planeCountXY = 0;
        voxel.propagatePlaneXY(3, 4, 4);
        EXPECT_EQ(voxel.planeCountXY, c.count) << c.name;

        // Turning the same plane reaches the same faces.
        voxel.planeCountXY = 0;
        // This version also turns the faces it reaches into walls, so it has to run after the one
        // that only counts. Its faces no longer have the value 2 afterwards.
        voxel.propagatePlaneXY_real(3, 4, 4);
        EXPECT_EQ(voxel.planeCountXY, c.count) << c.name;
        int walls = 0;
        // Counting the walls shows that the faces turned are as many as the counter reports.
        for (int i = 0; i <= 8; ++i)
            for (int j = 0; j <= 8; ++j)
                walls += voxel.facesXY[voxel.cellIndex(i, j, 4)] == 0;
        EXPECT_EQ(walls, c.count) << c.name;
    }
}

TEST(PlaneFlood, MillionFacePlaneNeedsNoDeepCallStack)
{
    InfillVoxel voxel;
    voxel.mode = 0;
    // An extent of 996 gives 1000 nodes along x and y, and a flat z gives 4 nodes, so each of the
    // 3 cell layers has 999 * 999 = 998001 cells. A flood that called itself for each face could
    // need that many nested calls.
    voxel.rotatedVertices = {FPoint3(0, 0, 0), FPoint3(996, 996, 0)};
    ASSERT_TRUE(voxel.makeVoxel(1.0f));
    ASSERT_EQ(voxel.nodesX, 1000);
    ASSERT_EQ(voxel.nodesZ, 4);
    // No surface: the outside flood fills every cell it may reach.
    voxel.checkOutside();
    EXPECT_EQ(voxel.getValue_cell(500, 500, 1), -1);
    EXPECT_EQ(voxel.getValue_cell(997, 997, 2), -1);
    EXPECT_EQ(voxel.getValue_cell(998, 998, 2), -1);
    // Index 0 is outside the reach of the flood, so the cell keeps the value 2 even in an empty
    // lattice.
    EXPECT_EQ(voxel.getValue_cell(0, 500, 1), 2);

    for (int i = 0; i <= 998; ++i)
        for (int j = 0; j <= 998; ++j)
            voxel.facesXY[voxel.cellIndex(i, j, 1)] = 2;
    voxel.planeCountXY = 0;
    voxel.propagatePlaneXY(1, 1, 1);
    EXPECT_EQ(voxel.planeCountXY, 999 * 999 - 4);
}

// In mode 1 the top surface's walls start in mid-air; planes are added until
// no listed corner is left, at most one per corner.
TEST(SupportPlanes, OverhangsOfATopSurfaceAreAllSupported)
{
    zoltVolume model;
    build(model, {box(0, 0, 0, 20000, 16000, 12000)});
    InfillVoxel voxel;
    buildLattice(voxel, model, 1, 1.5f);
    voxel.findOverhang();
    // A copy is needed because the list is rebuilt as planes are added, while the checks below ask
    // about the corners that were there at the start.
    const std::vector<Point3> found = voxel.overhangs;
    ASSERT_FALSE(found.empty());
    for (const Point3& c : found) {
        ASSERT_EQ(voxel.facesXY[voxel.cellIndex(c.x, c.y, c.z)], 1);
    }
    int steps = 0;
    while (voxel.step())
        ++steps;
    EXPECT_GE(steps, 1);
    // Each step has to settle at least one listed corner. More steps than corners would mean that
    // a plane was added without any gain.
    EXPECT_LE(steps, int(found.size()));
    // Rebuilds the list from the faces as they are now, so the check does not depend on what the
    // last step left in it.
    voxel.updateOverhang();
    EXPECT_TRUE(voxel.overhangs.empty());
    for (const Point3& c : found) {
        const int i = c.x, j = c.y, k = c.z;
        // A corner is held up by a wall on any of these six faces around its lower end. Three of
        // them, XY at i - 1, YZ at j - 1 and ZX at k - 1, are the entry faces from which the
        // candidate planes of calcPlane start.
        const bool supported = voxel.facesXY[voxel.cellIndex(i, j - 1, k)] == 1 ||
                               voxel.facesXY[voxel.cellIndex(i - 1, j, k)] == 1 ||
                               voxel.facesYZ[voxel.cellIndex(i, j, k - 1)] == 1 ||
                               voxel.facesYZ[voxel.cellIndex(i, j - 1, k)] == 1 ||
                               voxel.facesZX[voxel.cellIndex(i - 1, j, k)] == 1 ||
                               voxel.facesZX[voxel.cellIndex(i, j, k - 1)] == 1;
        // A corner may also drop out because a later plane changed one of its own three walls. It
        // then no longer starts in mid-air and needs no support.
        const bool cornerStillWall = voxel.facesXY[voxel.cellIndex(i, j, k)] == 1 &&
                                     voxel.facesYZ[voxel.cellIndex(i, j, k)] == 1 &&
                                     voxel.facesZX[voxel.cellIndex(i, j, k)] == 1;
        EXPECT_TRUE(supported || !cornerStillWall) << i << "," << j << "," << k;
    }
}

// A plate thinner than a cell has no inside cells, so no wall starts in mid-air.
// step() against a plain reading: every listed cell's cheapest plane, the
// first largest one turned, until no cell is left.
TEST(SupportPlanes, StepsMatchAPlainWalkOverTheList)
{
    for (int mode : {0, 1}) {
        zoltVolume model;
        // The octahedron's lower tip touches the box top at (10, 8, 12), so its lower half hangs
        // over the box and gives the steps a choice between many corners.
        build(model, {box(0, 0, 0, 20000, 16000, 12000), octahedron(10000, 8000, 18000, 6000)});
        InfillVoxel fast, plain;
        // Both records start from the same lattice. One is advanced by step(), the other by the
        // plain search below.
        buildLattice(fast, model, mode, 1.2f);
        buildLattice(plain, model, mode, 1.2f);
        fast.findOverhang();
        plain.findOverhang();
        ASSERT_FALSE(plain.overhangs.empty());
        int steps = 0;
        while (fast.step()) {
            plain.updateOverhang();
            ASSERT_FALSE(plain.overhangs.empty());
            int bestCount = 0, bestType = 0;
            Point3 best(0, 0, 0);
            // For each corner the cheapest of its three planes counts, and among those the largest
            // is taken. With cheapest planes of 4, 9 and 9 faces the second corner wins, as the
            // strict comparison keeps the first of equals. Using >= would pick another plane and
            // the lattices would drift apart.
            for (const Point3& c : plain.overhangs) {
                int type = 0, count = 0;
                plain.calcPlane(type, count, c);
                if (count > bestCount) {
                    bestCount = count, bestType = type, best = c;
                }
            }
            // The flood starts one cell back along the axis that belongs to the plane: x for XY, y
            // for YZ, z for ZX. For corner (4, 4, 4) these are the faces XY(3, 4, 4), YZ(4, 3, 4)
            // and ZX(4, 4, 3).
            if (bestType == 1)
                plain.propagatePlaneXY_real(best.x - 1, best.y, best.z);
            else if (bestType == 2)
                plain.propagatePlaneYZ_real(best.x, best.y - 1, best.z);
            else
                plain.propagatePlaneZX_real(best.x, best.y, best.z - 1);
            ++steps;
            // Comparing after each step shows the first plane that differs, before later planes
            // hide the cause.
            ASSERT_EQ(copyFaces(fast, fast.facesXY), copyFaces(plain, plain.facesXY)) << mode << " step " << steps;
            ASSERT_EQ(copyFaces(fast, fast.facesYZ), copyFaces(plain, plain.facesYZ)) << mode << " step " << steps;
            ASSERT_EQ(copyFaces(fast, fast.facesZX), copyFaces(plain, plain.facesZX)) << mode << " step " << steps;
        }
        plain.updateOverhang();
        EXPECT_TRUE(plain.overhangs.empty());
        // With a single step the order of choice would hardly be tested.
        EXPECT_GT(steps, 1) << mode;
    }
}

TEST(SupportPlanes, ModelWithoutOverhangsIsLeftAlone)
{
    zoltVolume model;
    // The plate is 0.5 mm thick and the cells are 1.5 mm wide.
    build(model, {box(0, 0, 0, 20000, 16000, 500)});
    InfillVoxel voxel;
    buildLattice(voxel, model, 0, 1.5f);
    const auto xy = copyFaces(voxel, voxel.facesXY), yz = copyFaces(voxel, voxel.facesYZ),
               zx = copyFaces(voxel, voxel.facesZX);
    voxel.findOverhang();
    EXPECT_TRUE(voxel.overhangs.empty());
    // Without listed corners step() must report that nothing was added, otherwise a loop over it
    // would not end. The face copies show that it left the lattice untouched.
    EXPECT_FALSE(voxel.step());
    EXPECT_EQ(copyFaces(voxel, voxel.facesXY), xy);
    EXPECT_EQ(copyFaces(voxel, voxel.facesYZ), yz);
    EXPECT_EQ(copyFaces(voxel, voxel.facesZX), zx);
}

// ---------------------------------------------------------------- lines

double direction(const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b)
{
    // A line has no start or end here, so the angle is folded into 0 up to but not including 180
    // degrees. An angle of -150 becomes 30, and 180 becomes 0.
    double deg = std::atan2(double(b.Y - a.Y), double(b.X - a.X)) * 180.0 / M_PI;
    while (deg < 0)
        deg += 180.0;
    while (deg >= 180.0)
        deg -= 180.0;
    return deg;
}

class VoxelLines : public InWorkFolder, public ::testing::WithParamInterface<int> {};

// Patterns 4 and 5 on a box: FILL lines in three directions 60 degrees apart,
// clipped to the outline (grown by the overlap).
TEST_P(VoxelLines, ThreeDirectionsSixtyDegreesApart)
{
    // Infill pattern 4 runs as mode 0 and pattern 5 as mode 1.
    const int mode = GetParam();
    zoltVolume model;
    build(model, {box(0, 0, 0, 30000, 30000, 20000)});
    InfillVoxel voxel;
    voxel.mode = mode;
    voxel.setMesh(&model);
    testing::internal::CaptureStdout();
    voxel.run(2.5);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(voxel.hasLattice());
    EXPECT_FALSE(voxel.cellState) << "cell states are released after the run";
    EXPECT_NE(out.find("(InfillVoxel Class) Total time of infill generation : "), std::string::npos);

    const engine::Polygons square = polygon({{0, 0}, {30000, 0}, {30000, 30000}, {0, 30000}});
    std::map<int, int> seen; // direction in tenths of a degree -> lines
    for (double z : {3.0, 10.0, 16.5}) {
        engine::Polygons lines;
        voxel.generateInfill(square, lines, 400, 0, z);
        ASSERT_GT(lines.size(), 3u) << z;
        for (std::size_t n = 0; n < lines.size(); ++n) {
            ASSERT_EQ(lines[n].size(), 2u);
            const auto a = lines[n][0], b = lines[n][1];
            for (const auto& p : {a, b}) {
                EXPECT_GE(p.X, 0);
                EXPECT_LE(p.X, 30000);
                EXPECT_GE(p.Y, 0);
                EXPECT_LE(p.Y, 30000);
            }
            // End points are whole micrometres, so on a line of 20 micrometres a shift of one
            // already turns the direction by about 3 degrees.
            if (std::abs(a.X - b.X) + std::abs(a.Y - b.Y) < 200)
                continue; // too short for a stable direction
            const double d = direction(a, b);
            // Rounds to the nearest multiple of 30 degrees. The remainder makes 179.9 land in
            // bucket 0 rather than 180, and the next line then compares such an angle with 180.
            const int bucket = int(std::lround(d / 30.0)) * 30 % 180;
            EXPECT_NEAR(d, bucket == 0 && d > 90 ? 180.0 : bucket, 0.2) << d;
            ++seen[bucket];
        }
        // A positive overlap lets the lines reach into the walls.
        engine::Polygons grown;
        voxel.generateInfill(square, grown, 400, 25, z);
        // The largest distance by which an end point leaves the square on any side. It starts at
        // 0, so it stays 0 if all points are inside.
        ClipperLib::cInt reach = 0;
        for (std::size_t n = 0; n < grown.size(); ++n)
            for (const auto& p : {grown[n][0], grown[n][1]})
                reach = std::max({reach, -p.X, -p.Y, p.X - 30000, p.Y - 30000});
        EXPECT_GT(reach, 0);
        // The overlap is a percentage of the line width: 25 % of 400 is 100 micrometres.
        EXPECT_LE(reach, 100);
    }
    // Exactly three buckets, together with the three checks below, leaves no room for a stray
    // direction such as 0 or 60.
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_GT(seen[30], 0);
    EXPECT_GT(seen[90], 0);
    EXPECT_GT(seen[150], 0);
}

INSTANTIATE_TEST_SUITE_P(Patterns4And5, VoxelLines, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "Pattern4" : "Pattern5"; });

class VoxelCut : public InWorkFolder {};

TEST_F(VoxelCut, CutAtANodeLevelRunsThroughItsNodesAndOutsideHeightsCutNothing)
{
    zoltVolume model;
    build(model, {box(0, 0, 0, 20000, 20000, 15000)});
    InfillVoxel voxel;
    runQuietly(voxel, model, 0, 2.0);

    // The level is the sum of the node indices. Node (nodesX - 2, 4, 0) has the sum nodesX + 2,
    // which is s, so h is the height shared by the nodes collected below.
    const int s = voxel.nodesX - 1 + 3; // a level reached along y
    const double h = voxel.getPosition(voxel.nodesX - 2, 4, 0).z;
    std::set<std::pair<long long, long long>> nodes;
    for (int i = 0; i < voxel.nodesX; ++i)
        for (int j = 0; j < voxel.nodesY; ++j) {
            // Two indices and the level fix the third. Values outside the lattice belong to no
            // node.
            const int k = s - i - j;
            if (k < 0 || k >= voxel.nodesZ)
                continue;
            const FPoint3 p = voxel.getPosition(i, j, k);
            nodes.insert({(long long)(1000.0 * p.x), (long long)(1000.0 * p.y)});
        }
    voxel.getLine(h);
    ASSERT_FALSE(voxel.segments.empty());
    // Cutting exactly at a node height must give the nodes themselves. One micrometre of play on
    // each axis absorbs the rounding to whole numbers.
    for (const auto& p : voxel.segments) {
        bool onNode = false;
        for (long long dx = -1; dx <= 1 && !onNode; ++dx)
            for (long long dy = -1; dy <= 1 && !onNode; ++dy)
                onNode = nodes.count({p.X + dx, p.Y + dy}) > 0;
        EXPECT_TRUE(onNode) << p.X << "," << p.Y;
    }

    const double lowest = voxel.getPosition(0, 0, 0).z;
    const double highest = voxel.getPosition(voxel.nodesX - 1, voxel.nodesY - 1, voxel.nodesZ - 1).z;
    // The top height itself belongs to the values that cut nothing, so the range of usable heights
    // is open at its upper end.
    for (double z : {lowest - 1.0, highest, highest + 5.0}) {
        voxel.getLine(z);
        EXPECT_TRUE(voxel.segments.empty()) << z;
    }
}

struct ClipCase {
    const char* name;
    ClipperLib::IntPoint a, b;
    std::vector<std::pair<ClipperLib::IntPoint, ClipperLib::IntPoint>> lines;
};

class SegmentClip : public ::testing::TestWithParam<ClipCase> {};

TEST_P(SegmentClip, PiecesInsideTheOutline)
{
    const ClipCase& c = GetParam();
    // A U: two 3 mm arms above a 3 mm base.
    const engine::Polygons u = polygon({{0, 0}, {9000, 0}, {9000, 9000}, {6000, 9000}, {6000, 3000},
                                        {3000, 3000}, {3000, 9000}, {0, 9000}});
    InfillVoxel voxel;
    // The result starts with one polygon, so the test can see that pieces are added behind it
    // rather than replacing it.
    engine::Polygons result = polygon({{1, 1}, {2, 2}});
    voxel.addLineSegment(c.a, c.b, u, result);
    ASSERT_EQ(result.size(), c.lines.size() + 1) << "result is appended to";
    for (std::size_t n = 0; n < c.lines.size(); ++n) {
        // Pieces follow the segment from a to b, and each keeps that direction.
        EXPECT_EQ(result[n + 1][0], c.lines[n].first) << n;
        EXPECT_EQ(result[n + 1][1], c.lines[n].second) << n;
    }
    engine::Polygons none;
    engine::Polygons untouched;
    voxel.addLineSegment(c.a, c.b, none, untouched);
    EXPECT_EQ(untouched.size(), 0u);
}

using P = ClipperLib::IntPoint;
// The corner case runs along x + y = 9000. It enters at the outer corner (0, 9000), leaves the
// left arm at (3000, 6000) and ends in the gap between the arms, so there is one piece. A segment
// that lies on an edge gives none.
INSTANTIATE_TEST_SUITE_P(
    Cases, SegmentClip,
    ::testing::Values(ClipCase{"WhollyInside", P(500, 700), P(8500, 1300), {{P(500, 700), P(8500, 1300)}}},
                      ClipCase{"WhollyOutside", P(-500, -700), P(-100, 9999), {}},
                      ClipCase{"AcrossBothArms", P(-3000, 6000), P(13000, 6000),
                               {{P(0, 6000), P(3000, 6000)}, {P(6000, 6000), P(9000, 6000)}}},
                      ClipCase{"IntoTheBaseAndOut", P(4500, 7000), P(4500, -1000), {{P(4500, 3000), P(4500, 0)}}},
                      ClipCase{"ThroughACorner", P(-3000, 12000), P(5000, 4000), {{P(0, 9000), P(3000, 6000)}}},
                      ClipCase{"AlongAnEdge", P(-1000, 0), P(10000, 0), {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- dumps

class VoxelDump : public InWorkFolder {};

TEST_F(VoxelDump, TempDataDescribesTheFaces)
{
    zoltVolume model;
    build(model, {box(0, 0, 0, 12000, 10000, 8000)});
    InfillVoxel voxel;
    runQuietly(voxel, model, 0, 2.0);

    const std::string text = testsupport::readFile(QDir::current().filePath("temp_DATA.txt"));
    // The header holds the node counts, the cell size, the inverse rotation row by row and the
    // origin. It ends in a space without a line break, so the first row of faces follows on the
    // same line.
    std::string header = engine::strprintf("%d %d %d %lf ", voxel.nodesX, voxel.nodesY, voxel.nodesZ, 2.0);
    for (int r = 0; r < 3; ++r)
        header += engine::strprintf("%lf %lf %lf ", voxel.rotationInverse[r][0], voxel.rotationInverse[r][1],
                                    voxel.rotationInverse[r][2]);
    header += engine::strprintf("%lf %lf %lf ", voxel.origin.x, voxel.origin.y, voxel.origin.z);
    ASSERT_EQ(text.compare(0, header.size(), header), 0) << text.substr(0, header.size());
    // Checks the matrix against fixed numbers, since a header built from the record's own fields
    // would agree with a wrong rotation too. The values are sqrt(2/3), 1/sqrt(6), 1/sqrt(2) and
    // 1/sqrt(3).
    EXPECT_EQ(header.substr(header.find(" 2.000000 ")),
              engine::strprintf(" 2.000000 0.816497 -0.408248 -0.408248 0.000000 0.707107 -0.707107 "
                                "0.577350 0.577350 0.577350 %lf %lf %lf ",
                                voxel.origin.x, voxel.origin.y, voxel.origin.z));

    std::string expected = header;
    // The three face sets follow one another, with one text line for each pair (i, j) and k
    // running along it. Only presence is written: walls and enterable faces both become 1, and the
    // missing ones, -1, become 0.
    for (const auto* faces : {&voxel.facesXY, &voxel.facesYZ, &voxel.facesZX})
        for (int i = 0; i <= voxel.nodesX - 2; ++i)
            for (int j = 0; j <= voxel.nodesY - 2; ++j) {
                for (int k = 0; k <= voxel.nodesZ - 2; ++k)
                    expected += (*faces)[voxel.cellIndex(i, j, k)] >= 0 ? "1 " : "0 ";
                expected += "\n";
            }
    EXPECT_EQ(text, expected);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3 * (voxel.nodesX - 1) * (voxel.nodesY - 1));
}

TEST_F(VoxelDump, FailedDumpLeavesTheInfillWorking)
{
    // A folder of the same name makes opening the dump for writing fail.
    ASSERT_TRUE(QDir::current().mkdir("temp_DATA.txt"));
    zoltVolume model;
    build(model, {box(0, 0, 0, 12000, 10000, 8000)});
    InfillVoxel voxel;
    voxel.setMesh(&model);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    voxel.run(2.0);
    testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("temp_DATA.txt"), std::string::npos);
    ASSERT_TRUE(voxel.hasLattice());
    engine::Polygons lines;
    voxel.generateInfill(polygon({{0, 0}, {12000, 0}, {12000, 10000}, {0, 10000}}), lines, 400, 0, 4.0);
    EXPECT_GT(lines.size(), 0u);
}

TEST_F(VoxelDump, CellStatesRoundTripAndAShortFileKeepsTheRest)
{
    zoltVolume model;
    build(model, {box(0, 0, 0, 12000, 10000, 8000)});
    InfillVoxel voxel;
    buildLattice(voxel, model, 1, 2.0f);
    const std::vector<std::int32_t> states(voxel.cellState.get(), voxel.cellState.get() + voxel.cellCount());
    ASSERT_TRUE(voxel.saveVoxel());
    // 7 is not a cell state, so a cell that loadVoxel failed to fill would show up in the
    // comparison.
    std::fill_n(voxel.cellState.get(), voxel.cellCount(), 7);
    ASSERT_TRUE(voxel.loadVoxel());
    EXPECT_EQ(std::vector<std::int32_t>(voxel.cellState.get(), voxel.cellState.get() + voxel.cellCount()),
              states);

    // Cut after 30 bytes: the cells it names are read, the others kept.
    const std::string full = testsupport::readFile(QDir::current().filePath("voxel.txt"));
    testsupport::writeFile(QDir::current().filePath("voxel.txt"), full.substr(0, 30));
    std::fill_n(voxel.cellState.get(), voxel.cellCount(), 7);
    testing::internal::CaptureStderr();
    // A short file makes the call return false, yet the values read up to that point stay in the
    // lattice.
    EXPECT_FALSE(voxel.loadVoxel());
    testing::internal::GetCapturedStderr();
    std::istringstream head(full.substr(0, 30));
    std::int64_t n = 0;
    int value;
    // Reads the cut text in the same way to find out how many cells it names. The first cell after
    // them must still hold the 7.
    while (head >> value)
        EXPECT_EQ(voxel.cellState[n++], value);
    EXPECT_EQ(voxel.cellState[n], 7);
}

} // namespace

namespace {

// ---------------------------------------------------------------- layer writer

class VoxelSetUp : public InWorkFolder {};

TEST_F(VoxelSetUp, OneFreshRecordPerModelForPatterns4And5)
{
    zoltVolume boxModel, octahedronModel;
    build(boxModel, {box(0, 0, 0, 10000, 8000, 6000)});
    build(octahedronModel, {octahedron(30000, 30000, 5000, 5000)});
    const std::vector<zoltVolume*> models{&boxModel, &octahedronModel};
    std::vector<InfillVoxel> records;
    ConfigSettings config;
    testing::internal::CaptureStdout();

    config.infillPattern = 5;
    config.sparseInfillLineDistance = 1500;
    // Pattern 5 becomes mode 1, and the line distance of 1500 micrometres becomes a cell size of
    // 1.5 mm.
    setUpVoxelInfills(records, models, config);
    ASSERT_EQ(records.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(records[i].mode, 1);
        // Record i belongs to model i and keeps a plain pointer to it, so the models have to
        // outlive the records.
        EXPECT_EQ(records[i].mesh, models[i]);
        EXPECT_TRUE(records[i].hasLattice());
        EXPECT_FLOAT_EQ(records[i].cellSize, 1.5f);
    }

    // Other patterns leave the records alone.
    config.infillPattern = 3;
    // One model is passed, yet both records stay, which shows that the call returns before it
    // resizes the list.
    setUpVoxelInfills(records, {&boxModel}, config);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_TRUE(records[1].hasLattice());

    // Every call rebuilds; a line distance under 1 mm keeps its fraction.
    config.infillPattern = 4;
    // Dividing 400 by 1000 as whole numbers would give a cell size of 0 and so no lattice at all.
    config.sparseInfillLineDistance = 400;
    setUpVoxelInfills(records, {&boxModel}, config);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].mode, 0);
    EXPECT_FLOAT_EQ(records[0].cellSize, 0.4f);
    EXPECT_TRUE(records[0].hasLattice());

    // No infill (-1): no lattice and no output.
    testing::internal::GetCapturedStdout();
    // A new capture starts here, so the progress lines of the earlier runs do not count as output
    // of this call.
    testing::internal::CaptureStdout();
    config.sparseInfillLineDistance = -1;
    setUpVoxelInfills(records, models, config);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_FALSE(records[0].hasLattice());
    EXPECT_FALSE(records[1].hasLattice());

    // Pattern 6 prints no infill: fresh records, no lattice, no output.
    testing::internal::CaptureStdout();
    config.infillPattern = 6;
    config.sparseInfillLineDistance = 1500;
    setUpVoxelInfills(records, {&boxModel}, config);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].mesh, &boxModel);
    EXPECT_FALSE(records[0].hasLattice());
}

struct LineCall {
    int calls = 0;
    int width = 0, spacing = 0, overlap = 0;
    double angle = 0;
};
// The callback gets no argument that could carry test data, so the call is recorded in a global.
// It has to be reset before each case, or the counts would add up.
LineCall lineCall;

void recordLineInfill(const engine::Polygons& outline, engine::Polygons& result, int width, int spacing,
                      int overlap, double angle)
{
    ++lineCall.calls;
    lineCall.width = width, lineCall.spacing = spacing, lineCall.overlap = overlap, lineCall.angle = angle;
    // Adds one polygon, so the test can tell that the result of the fallback reaches the caller.
    result.add(outline);
}

TEST_F(VoxelSetUp, PartInfillFallsBackToLinesOnlyForARefusedLattice)
{
    zoltVolume small, huge;
    build(small, {box(0, 0, 0, 10000, 10000, 10000)});
    build(huge, {box(0, 0, 0, 300000, 300000, 300000)});
    const engine::Polygons square = polygon({{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}});
    struct Case {
        zoltVolume* model;
        double cell;
        bool voxelLines, fallback;
    };
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The three outcomes are a usable lattice with voxel lines, a refused lattice with line
    // infill, and a cell size of 0, which gives neither. The last case keeps parts without infill
    // from being filled with lines.
    for (const Case& c : {Case{&small, 1.0, true, false}, Case{&huge, 0.4, false, true},
                          Case{&small, 0.0, false, false}}) {
        InfillVoxel voxel;
        voxel.setMesh(c.model);
        voxel.run(c.cell);
        lineCall = LineCall();
        engine::Polygons result;
        // Width, spacing, overlap and angle all differ, so arguments passed on in the wrong order
        // would be noticed.
        addVoxelInfill(voxel, square, result, 400, 1333, 15, 135.0, 5.0, recordLineInfill);
        EXPECT_EQ(lineCall.calls, c.fallback ? 1 : 0) << c.cell;
        if (c.fallback) {
            EXPECT_EQ(lineCall.width, 400);
            EXPECT_EQ(lineCall.spacing, 1333);
            EXPECT_EQ(lineCall.overlap, 15);
            EXPECT_EQ(lineCall.angle, 135.0);
            EXPECT_EQ(result.size(), 1u);
        } else {
            EXPECT_EQ(result.size() > 0, c.voxelLines) << c.cell;
        }
    }
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
}

} // namespace
