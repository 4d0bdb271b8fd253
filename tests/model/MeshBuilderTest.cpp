// Welding, face linking, signed volume and reversal.
#include "model/ModelIO.h"
#include "tests/model/StlFixtures.h"
#include "common/OmpThreads.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

// Builds small meshes by hand and checks what the mesh builder makes of them. Triangles go through
// addFace, which welds their corners into shared vertices by way of a cell hash, and then finish()
// or updateFaceTouching() links faces across their edges; neighbours may only be read after that
// step. Volume, hole and reversal checks work on the linked result. The fixture ties one ModelIO
// to one model, while some tests call the static functions with a model and hash of their own. The
// hash and the cell arithmetic are also tested alone, without a mesh.
class MeshBuilder : public ::testing::Test {
protected:
    // The builder writes through this pointer, so it has to be set before the first point or face
    // is added.
    MeshBuilder() { io.currentVolume = &model; }

    void add(const FPoint3& a, const FPoint3& b, const FPoint3& c) { io.addFace(a, b, c); }

    void addTris(const std::vector<stlfixture::Tri>& tris)
    {
        for (const stlfixture::Tri& t : tris)
            add(FPoint3(t[0][0], t[0][1], t[0][2]), FPoint3(t[1][0], t[1][1], t[1][2]),
                FPoint3(t[2][0], t[2][1], t[2][2]));
    }

    // Declared before io, so it is built first and destroyed last: io's pointer to it stays valid
    // for io's whole life.
    zoltVolume model;
    ModelIO io;
};

// Two points that differ in x alone, in millimetres, and the vertex count expected after both: 1
// if they weld, 2 if not.
struct WeldCase {
    const char* name;
    double x1;
    double x2;
    size_t vertices;
};

// MeshBuilder already derives from Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class Welding : public MeshBuilder, public ::testing::WithParamInterface<WeldCase> {};

TEST_P(Welding, WeldsOnlyWithinOneCellAndDistance)
{
    const WeldCase& c = GetParam();
    const int a = io.findIndexOfVertex(FPoint3(c.x1, 2.0, 3.0));
    const int b = io.findIndexOfVertex(FPoint3(c.x2, 2.0, 3.0));
    EXPECT_EQ(model.vertices.size(), c.vertices);
    EXPECT_EQ(a == b, c.vertices == 1);
    // The first point keeps its coordinates.
    EXPECT_EQ(model.vertices[a].pointMM.x, c.x1);
}

// The limit lies between 0.00002 and 0.00004 mm. The border case is only 0.0000002 mm apart, far
// inside that limit, yet stays two vertices because 0.015 mm divides two cells and neighbouring
// cells are not searched.
INSTANTIATE_TEST_SUITE_P(Cases, Welding,
                         ::testing::Values(WeldCase {"within_distance", 1.0, 1.00002, 1},
                                           WeldCase {"beyond_distance", 1.0, 1.00004, 2},
                                           WeldCase {"across_cell_border", 0.0149999, 0.0150001, 2},
                                           WeldCase {"negative_side", -5.0, -5.00001, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MeshBuilder, MicrometreWeldUsesThirtyMicrometres)
{
    // Cell 33 on each axis holds 975..1004 um.
    const int a = io.findIndexOfVertex(Point3(1000, 1000, 1000));
    // Same cell on each axis, as (990 + 15) / 30 and (1004 + 15) / 30 both give 33, and about 11.5
    // um away, so the first vertex is returned.
    EXPECT_EQ(io.findIndexOfVertex(Point3(1004, 990, 1004)), a);
    EXPECT_NE(io.findIndexOfVertex(Point3(1005, 1000, 1000)), a); // next cell, 5 um away
    EXPECT_NE(io.findIndexOfVertex(Point3(975, 975, 1000)), a);   // same cell, 35 um away
    EXPECT_EQ(model.vertices.size(), 3u);
    EXPECT_DOUBLE_EQ(model.vertices[a].pointMM.x, 1.0);
}

TEST_F(MeshBuilder, DegenerateTriangleAddsNoFaceButKeepsItsVertices)
{
    // The last two corners are 0.00001 mm apart and weld, leaving the triangle with two distinct
    // corners.
    add(FPoint3(0, 0, 0), FPoint3(1, 0, 0), FPoint3(1.00001, 0, 0));
    EXPECT_TRUE(model.faces.empty());
    ASSERT_EQ(model.vertices.size(), 2u);
    EXPECT_TRUE(model.vertices[1].connectedFaces.empty());
}

TEST_F(MeshBuilder, TwoTrianglesOnOneEdgeAreNeighbours)
{
    // Corners are numbered as they are first met: face 0 is 0, 1, 2 and face 1 is 1, 3, 2. Edge k
    // runs from corner k to corner (k + 1) % 3, and neighborFace[k] belongs to that edge.
    add(FPoint3(0, 0, 0), FPoint3(1, 0, 0), FPoint3(0, 1, 0));
    add(FPoint3(1, 0, 0), FPoint3(1, 1, 0), FPoint3(0, 1, 0));
    EXPECT_EQ(model.vertices[1].connectedFaces, std::vector<int32_t>({0, 1}));
    ASSERT_TRUE(io.finish());
    // Face 0's edge 1 runs (1,0,0)-(0,1,0); face 1's edge 2 runs back along it.
    EXPECT_EQ(model.faces[0].neighborFace[0], -1);
    EXPECT_EQ(model.faces[0].neighborFace[1], 1);
    EXPECT_EQ(model.faces[0].neighborFace[2], -1);
    EXPECT_EQ(model.faces[1].neighborFace[0], -1);
    EXPECT_EQ(model.faces[1].neighborFace[1], -1);
    EXPECT_EQ(model.faces[1].neighborFace[2], 0);
    EXPECT_TRUE(ModelIO::hasHole(&model));
}

TEST_F(MeshBuilder, CubeVolumeSignAndReversalKeepNeighboursOnTheirEdges)
{
    addTris(stlfixture::unitCube());
    ASSERT_TRUE(io.finish());
    EXPECT_FALSE(ModelIO::hasHole(&model));
    EXPECT_NEAR(ModelIO::calcVolume(&model), 1.0, 1e-12);

    zoltVolume reversed;
    VertexHash hash;
    for (const stlfixture::Tri& t : stlfixture::insideOut(stlfixture::unitCube()))
        ModelIO::addFace(FPoint3(t[0][0], t[0][1], t[0][2]), FPoint3(t[1][0], t[1][1], t[1][2]),
                         FPoint3(t[2][0], t[2][1], t[2][2]), &reversed, hash);
    ModelIO::updateFaceTouching(&reversed);
    EXPECT_NEAR(ModelIO::calcVolume(&reversed), -1.0, 1e-12);

    // Reversing a face moves its edges to other positions: corners 0, 1, 2 become 0, 2, 1, so the
    // neighbours of edges 0 and 2 must change places. Unordered pairs in sorted order compare
    // equal only if each neighbour moved with its edge.
    auto edgePartners = [](const zoltVolume& m) {
        // For every face and edge: the unordered vertex pair and its neighbour.
        std::vector<std::tuple<int, int, int>> out;
        for (const VolumeFace& f : m.faces)
            for (int k = 0; k < 3; ++k) {
                const int a = f.vertexIndex[k], b = f.vertexIndex[(k + 1) % 3];
                out.emplace_back(std::min(a, b), std::max(a, b), f.neighborFace[k]);
            }
        std::sort(out.begin(), out.end());
        return out;
    };
    const auto before = edgePartners(reversed);
    ModelIO::flipFaceNormal(&reversed);
    EXPECT_EQ(edgePartners(reversed), before);
    EXPECT_NEAR(ModelIO::calcVolume(&reversed), 1.0, 1e-12);
    // The first face of an empty mesh gets vertices 0, 1, 2 in both models, so this holds only if
    // the reversal swapped corners 1 and 2 and left corner 0 in place.
    EXPECT_EQ(reversed.faces[0].vertexIndex[1], model.faces[0].vertexIndex[2]);
}

// Terms of many sizes, where the order of the sum shows in the last bits:
// the signed volume of a large mesh is the same number on any thread count.
TEST(SignedVolume, SameToTheLastBitOnAnyThreadCount)
{
    zoltVolume model;
    VertexHash hash;
    std::vector<stlfixture::Tri> tris = stlfixture::cubeRow(6000);
    // Each run of twelve triangles, one cube, is raised as a whole, by 0 to 369.63 mm, and the
    // heights start again after 1000 cubes. The cubes keep their volume of 1, so the total stays
    // near 6000 while the single terms vary widely.
    for (size_t i = 0; i < tris.size(); ++i)
        for (stlfixture::Corner& c : tris[i])
            c[2] += 0.37f * float(i / 12 % 1000);
    for (const stlfixture::Tri& t : tris)
        ModelIO::addFace(FPoint3(t[0][0], t[0][1], t[0][2]), FPoint3(t[1][0], t[1][1], t[1][2]),
                         FPoint3(t[2][0], t[2][1], t[2][2]), &model, hash);
    ASSERT_GT(model.faces.size(), 65536u) << "large enough to be summed on several threads";

    testsupport::OmpThreads on(1);
    const double serial = ModelIO::calcVolume(&model);
    EXPECT_NEAR(serial, 6000.0, 1e-3);
    for (int n : {2, 3, 8}) {
        on.set(n);
        const double parallel = ModelIO::calcVolume(&model);
        // Compares the bytes, since a tolerance would hide a sum taken in another order.
        EXPECT_EQ(std::memcmp(&parallel, &serial, sizeof serial), 0) << n << " threads: " << parallel << " against " << serial;
    }
}

TEST_F(MeshBuilder, EdgeSharedByFourFacesTakesSmallestAngleFromOwnSide)
{
    // Four fins around the edge (0,0,0)-(0,0,1), at 0, 90, 180 and 270 degrees.
    const FPoint3 p(0, 0, 0), q(0, 0, 1);
    // Face 0's normal is (0,0,1) x (1,0,0), which points to +y, where face 1 stands; face 2's
    // points to -y, towards face 3. Face 3 is also 90 degrees from face 0, but on the other side,
    // so the angle alone would not decide.
    add(p, q, FPoint3(1, 0, 0));  // face 0
    add(q, p, FPoint3(0, 1, 0));  // face 1
    add(p, q, FPoint3(-1, 0, 0)); // face 2
    add(q, p, FPoint3(0, -1, 0)); // face 3
    ModelIO::updateFaceTouching(&model);
    // Turning from its own fin, face 0 meets face 1 first (90 degrees), face 2
    // meets face 3; the fin opposite (180 degrees) is never chosen.
    EXPECT_EQ(model.faces[0].neighborFace[0], 1);
    EXPECT_EQ(model.faces[2].neighborFace[0], 3);
}

TEST_F(MeshBuilder, FinishOnEmptyModelReportsAndFails)
{
    std::vector<int> values;
    // With no receiver object the lambda runs directly inside finish(), so values is complete when
    // the call returns.
    QObject::connect(&io, &ModelIO::fileCurrentLocate, [&](int v) { values.push_back(v); });
    EXPECT_FALSE(io.finish());
    // Progress still runs to 100 when the build fails; only the return value tells failure.
    EXPECT_EQ(values, std::vector<int>({80, 100}));
}

TEST(WeldingHash, KeepsEachCellsIndicesInInsertionOrderWhileGrowing)
{
    VertexHash hash; // no reservation: it grows many times on the way
    std::vector<std::vector<uint32_t>> filed(7);
    for (uint32_t i = 0; i < 5000; ++i) {
        // The unsigned product wraps, which scatters successive indices over the seven cells, so
        // their entries interleave while the table grows.
        const int c = int(i * 2654435761u % 7);
        hash.insert(VertexHash::Cell {c - 3, c * 1000, -c}, i);
        filed[c].push_back(i);
    }
    EXPECT_EQ(hash.size(), 5000u);
    for (int c = 0; c < 7; ++c) {
        std::vector<uint32_t> seen;
        // Returning false refuses the candidate and makes find go on, so the search visits every
        // index filed under the cell and ends with kNone.
        const uint32_t none = hash.find(VertexHash::Cell {c - 3, c * 1000, -c}, [&](uint32_t i) {
            seen.push_back(i);
            return false;
        });
        EXPECT_EQ(none, VertexHash::kNone);
        EXPECT_EQ(seen, filed[c]) << "cell " << c;
    }
    // No index was filed under this cell, so even a callback that accepts anything finds nothing.
    EXPECT_EQ(hash.find(VertexHash::Cell {9, 9, 9}, [](uint32_t) { return true; }), VertexHash::kNone);
}

TEST(WeldingCell, CellsAreThirtyMicrometresAndExtremesDoNotOverflow)
{
    struct Case {
        int32_t um;
        int32_t cell;
    };
    const int32_t big = std::numeric_limits<int32_t>::max();
    // The cell is (um + 15) / 30, truncated towards zero: -44 gives -29 / 30 = 0 and -45 gives -30
    // / 30 = -1, so cell 0 reaches from -44 to 14. At the largest int32_t the added 15 would
    // overflow 32 bits, hence the 64-bit sum, which gives cell 71582788.
    for (const Case& c : {Case {0, 0}, Case {14, 0}, Case {15, 1}, Case {-44, 0}, Case {-45, -1}, Case {44, 1},
                          Case {45, 2}, Case {big, int32_t((int64_t(big) + 15) / 30)},
                          Case {std::numeric_limits<int32_t>::min(), int32_t((int64_t(INT32_MIN) + 15) / 30)}}) {
        const VertexHash::Cell cell = ModelIO::cellOf(Point3(c.um, c.um, c.um));
        EXPECT_EQ(cell.x, c.cell) << c.um;
        EXPECT_EQ(cell.z, c.cell) << c.um;
    }
}

TEST_F(MeshBuilder, ModelsAroundTheOriginWeldEveryCornerOnce)
{
    // A grid of points on all sides of the origin: each appears in several
    // triangles and must become exactly one vertex.
    const int n = 40;
    // Neighbouring points are at least 0.7 mm apart, far beyond the weld limit, and the same i and
    // j give the same coordinates each time, so only true repeats may weld.
    auto pt = [](int i, int j) { return FPoint3((i - 20) * 0.7, (j - 20) * -1.3, (i - j) * 0.05); };
    for (int i = 0; i + 1 < n; ++i)
        for (int j = 0; j + 1 < n; ++j) {
            add(pt(i, j), pt(i + 1, j), pt(i + 1, j + 1));
            add(pt(i, j), pt(i + 1, j + 1), pt(i, j + 1));
        }
    // 40 x 40 points make 1600 vertices, and 39 x 39 squares of two triangles make 3042 faces.
    // More vertices would mean a missed weld, fewer a false one.
    EXPECT_EQ(model.vertices.size(), size_t(n * n));
    EXPECT_EQ(model.faces.size(), size_t(2 * (n - 1) * (n - 1)));
}

} // namespace
