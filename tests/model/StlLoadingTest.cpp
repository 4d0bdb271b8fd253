// Loading STL files end to end: fixtures written here, the reader's frame,
// progress, cancel and the failures that must leave no model behind.
#include "model/ModelIO.h"
#include "tests/model/ModelFiles.h"
#include "tests/model/StlFixtures.h"

#include "common/TestSupport.h"
#include "common/SocketFile.h"
#include "common/OmpThreads.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <tuple>
#include <sys/stat.h>

using namespace stlfixture;

namespace stl_loading {

using LoadResult = modelfixture::Loaded;

class StlLoading : public modelfixture::ModelFiles {};

int countLines(const std::string& text)
{
    // Counts line ends, not lines: text after the last newline adds nothing, so a result of 1
    // means one finished line.
    int n = 0;
    for (char c : text)
        n += c == '\n';
    return n;
}

// Every neighbour lies across the edge it is filed under.
void expectNeighboursConsistent(const zoltVolume& m)
{
    for (size_t i = 0; i < m.faces.size(); ++i) {
        const VolumeFace& f = m.faces[i];
        for (int k = 0; k < 3; ++k) {
            const int n = f.neighborFace[k];
            // A negative index marks an open edge, which has no neighbour to compare.
            if (n < 0)
                continue;
            ASSERT_LT(size_t(n), m.faces.size());
            // Edge k runs from corner k to the next one round, so edge 2 joins corners 2 and 0.
            const int a = f.vertexIndex[k], b = f.vertexIndex[(k + 1) % 3];
            const VolumeFace& g = m.faces[n];
            // Counts how many of the neighbour's three corners are ends of this edge. Two means it
            // holds the whole edge; one would mean the faces meet only at a point.
            int shared = 0;
            for (int v : g.vertexIndex)
                shared += (v == a || v == b);
            EXPECT_EQ(shared, 2) << "face " << i << " edge " << k;
        }
    }
}

// One file to load and what must come of it. The vertex and face counts and the hole flag are
// compared only when ok is true; a refused file has zeros there.
struct FixtureCase {
    const char* name;
    const char* file;
    std::string bytes;
    bool ok;
    size_t vertices;
    size_t faces;
    bool hole;
};

// GoogleTest finds this by argument type and prints the name in its messages instead of the raw
// contents of the file.
void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.name; }

std::string withoutFinalEol(std::string s)
{
    // Cut everything after the last vertex line, line end included.
    const size_t lastVertex = s.rfind("vertex");
    // The cut also takes away endloop, endfacet and endsolid, so the file ends right behind the
    // last digit of the last corner and the reader must still complete that triangle.
    return s.substr(0, s.find('\n', lastVertex));
}

std::vector<FixtureCase> fixtureCases()
{
    // Without its last triangle the cube has three open edges, but its other faces still use all 8
    // corners. That is why the case expects 8 vertices with 11 faces.
    std::vector<Tri> missing = unitCube();
    missing.pop_back();
    // 80 header bytes, 4 for the count and 12 records of 50 make 684 bytes. Cutting 60 off for the
    // truncated case leaves 624, which is less than the count promises.
    const std::string bin = binary(unitCube());
    std::string longLine = "solid " + std::string(70000, 'x') + "\n";
    return {
        {"binary", "cube.stl", bin, true, 8, 12, false},
        {"ascii", "cube.stl", ascii(unitCube()), true, 8, 12, false},
        {"ascii_crlf_tabs", "cube.stl", ascii(unitCube(), "\r\n", "\t"), true, 8, 12, false},
        {"upper_case_extension", "CUBE.STL", bin, true, 8, 12, false},
        {"binary_header_solid", "cube.stl", binary(unitCube(), "solid looks like text"), true, 8, 12, false},
        {"binary_trailing_bytes", "cube.stl", bin + std::string(7, '\x01'), true, 8, 12, false},
        {"inside_out", "cube.stl", binary(insideOut(unitCube())), true, 8, 12, false},
        {"one_face_missing", "cube.stl", ascii(missing), true, 8, 11, true},
        {"last_line_without_eol", "cube.stl", withoutFinalEol(ascii(unitCube())), true, 8, 12, false},
        {"line_longer_than_any_buffer", "cube.stl", longLine + ascii(unitCube()), true, 8, 12, false},
        // A non-ASCII byte sends it to the binary reader first, which must
        // fail cleanly and leave nothing for the ASCII reader to build on.
        {"ascii_with_utf8_name", "cube.stl", "solid caf\xC3\xA9\n" + ascii(unitCube()), true, 8, 12, false},
        {"binary_truncated", "cube.stl", bin.substr(0, bin.size() - 60), false, 0, 0, false},
        {"ascii_cut_after_30_bytes", "cube.stl", ascii(unitCube()).substr(0, 30), false, 0, 0, false},
        {"binary_no_triangles", "cube.stl", binary({}), false, 0, 0, false},
        {"empty_file", "cube.stl", "", false, 0, 0, false},
        {"unknown_extension", "cube.stl.bak", bin, false, 0, 0, false},
        {"no_extension", "cube", bin, false, 0, 0, false},
    };
}

class StlFixtureLoad : public StlLoading, public ::testing::WithParamInterface<FixtureCase> {};

TEST_P(StlFixtureLoad, LoadsWithExpectedMesh)
{
    const FixtureCase& c = GetParam();
    LoadResult r = load(c.file, c.bytes);
    // The assertion stops the test on a mismatch, so the code below never indexes an empty model
    // list.
    ASSERT_EQ(r.ok, c.ok) << r.out;
    if (!c.ok) {
        EXPECT_TRUE(r.models.empty());
        // One clear line, naming the file, where refusals go.
        EXPECT_EQ(countLines(r.out), 1) << r.out;
        // The refusal has to be on standard error; the next check makes sure none of it went to
        // standard output.
        EXPECT_NE(r.err.find("is not loaded: "), std::string::npos) << r.out;
        EXPECT_EQ(r.standardOutput, "");
        return;
    }
    ASSERT_EQ(r.models.size(), 1u);
    const zoltVolume& m = r.models[0];
    EXPECT_EQ(m.vertices.size(), c.vertices);
    EXPECT_EQ(m.faces.size(), c.faces);
    ASSERT_EQ(m.materials.size(), 1u);
    // The single material must cover the whole mesh, so its end equals the number of faces.
    EXPECT_EQ(m.materials[0].faceEnd, int(c.faces));
    EXPECT_EQ(m.materials[0].materialId, -1);
    EXPECT_EQ(m.materials[0].color, ModelColor(0, 0, 0, 255));
    EXPECT_EQ(ModelIO::hasHole(&r.models[0]), c.hole);
    EXPECT_EQ(r.out.find("has hole") != std::string::npos, c.hole) << r.out;
    EXPECT_NE(r.out.find("is loaded\n"), std::string::npos);
    expectNeighboursConsistent(m);
    // The enclosed volume is checked for closed meshes only. It is signed, so a cube still inside
    // out would not come to +1.
    if (!c.hole) {
        EXPECT_NEAR(ModelIO::calcVolume(&r.models[0]), 1.0, 1e-9); // inside-out ones are turned
    }
    // A vertex that no face lists would be a leftover of welding or of a failed first reader.
    for (const VolumeVertex& v : m.vertices)
        EXPECT_FALSE(v.connectedFaces.empty());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, StlFixtureLoad, ::testing::ValuesIn(fixtureCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The readers weld in batches and size the face lists afterwards; the mesh
// must be exactly what filing the same corners one face at a time gives:
// vertex order, face lists, neighbours, across many batches, with corners
// that weld, a face that collapses and an edge shared by three faces.
TEST_F(StlLoading, ReadersBuildExactlyWhatAddingFaceByFaceBuilds)
{
    // 150 cubes give 1800 triangles. With the three added below there are 1803, and the one that
    // collapses leaves 1802 faces.
    std::vector<Tri> tris = cubeRow(150);
    tris.insert(tris.begin() + 700, Tri {{{0, 0, 0}, {0.0000001f, 0, 0}, {0, 1, 0}}}); // collapses
    // The edge from (0,0,0) to (1,0,0) already belongs to a bottom and a front triangle of the
    // first cube.
    tris.push_back(Tri {{{0, 0, 0}, {1, 0, 0}, {0.5f, -1, 0.5f}}});                   // third face on an edge
    tris.push_back(Tri {{{0, 0, 0.00002f}, {1, 0, 0}, {0.5f, 2, 0.25f}}});             // welds onto (0,0,0)
    for (bool binaryForm : {true, false}) {
        SCOPED_TRACE(binaryForm ? "binary" : "ascii");
        const std::string bytes = binaryForm ? binary(tris) : ascii(tris);
        LoadResult r = load("many.stl", bytes);
        ASSERT_TRUE(r.ok) << r.out;

        // The reference is built afresh for each form, since the text form rounds the coordinates
        // and so starts from other numbers.
        zoltVolume ref;
        VertexHash hash;
        for (const Tri& t : tris) {
            FPoint3 c[3];
            for (int k = 0; k < 3; ++k) {
                double v[3];
                for (int a = 0; a < 3; ++a) {
                    // The text form holds six decimals of the float.
                    std::string text;
                    // 0.0000001 is written as 0.000000 while 0.00002 keeps its value as 0.000020.
                    // The reference therefore has to parse the same rounded text, or the exact
                    // comparisons below would fail.
                    engine::appendFixed(text, t[size_t(k)][size_t(a)], 6);
                    v[a] = binaryForm ? double(t[size_t(k)][size_t(a)]) : std::strtod(text.c_str(), nullptr);
                }
                c[k] = FPoint3(v[0], v[1], v[2]);
            }
            ModelIO::addFace(c[0], c[1], c[2], &ref, hash);
        }
        // Neighbours can be linked only once all faces are filed, because a later face may share
        // an edge with an earlier one.
        ModelIO::updateFaceTouching(&ref);

        const zoltVolume& m = r.models.at(0);
        ASSERT_EQ(m.vertices.size(), ref.vertices.size());
        ASSERT_EQ(m.faces.size(), ref.faces.size());
        EXPECT_EQ(m.faces.size(), tris.size() - 1);
        // The comparison is exact, without tolerance: both ways must keep the same corner as the
        // vertex, not just one that lies near it.
        for (size_t i = 0; i < m.vertices.size(); ++i) {
            EXPECT_EQ(m.vertices[i].pointMM.x, ref.vertices[i].pointMM.x) << i;
            EXPECT_EQ(m.vertices[i].pointMM.z, ref.vertices[i].pointMM.z) << i;
            EXPECT_EQ(m.vertices[i].point.y, ref.vertices[i].point.y) << i;
            EXPECT_EQ(m.vertices[i].connectedFaces, ref.vertices[i].connectedFaces) << i;
        }
        for (size_t i = 0; i < m.faces.size(); ++i)
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(m.faces[i].vertexIndex[k], ref.faces[i].vertexIndex[k]) << i;
                EXPECT_EQ(m.faces[i].neighborFace[k], ref.faces[i].neighborFace[k]) << i;
            }
    }
}

// Meshes whose welding depends on corner order, each large enough for the
// reader's parallel paths, read with several thread counts: the record must
// be field for field what filing the corners one face at a time builds.
struct WeldCase {
    const char* name;
    // A function rather than a finished mesh, so the triangles are built when the test runs and
    // not when the cases are registered.
    std::vector<Tri> (*tris)();
};

void PrintTo(const WeldCase& c, std::ostream* os) { *os << c.name; }

// 24000 triangles, that is 72000 corners.
std::vector<Tri> largeRow() { return cubeRow(2000); }

std::vector<Tri> duplicatedFaces()
{
    std::vector<Tri> tris = cubeRow(1000);
    // A copy, because inserting into tris can move its storage and would invalidate iterators that
    // point into it.
    const std::vector<Tri> again(tris.begin(), tris.begin() + 6000);
    // The order becomes 0 to 2999, then 0 to 5999, then 3000 to 11999. Triangle 0 thus stands at 0
    // and 3000, and triangle 3000 at 6000 and 9000, so each copied triangle appears twice at some
    // distance.
    tris.insert(tris.begin() + 3000, again.begin(), again.end());
    return tris;
}

// Corners 0.02 micrometres apart in one cell: each welds onto the earliest
// vertex near enough, so a chain welds pairwise, not into one.
std::vector<Tri> weldChains()
{
    std::vector<Tri> tris = cubeRow(2000);
    for (int i = 0; i < 3000; ++i) {
        // The step is 0.00002 mm for the first 1500 rounds and 0.00004 mm for the rest. Round 1500
        // has the same x as round 0, so the wider chain meets the vertices the narrow one has
        // left.
        const float x = 0.5f + 0.002f * float(i % 1500), step = 0.00002f * float(i / 1500 + 1);
        tris.push_back(Tri {{{x, 3, 0}, {x + step, 3, 0}, {x, 4, 0}}});
        // Continues the chain of the line above: with the small step the four corners lie 0, 0.02,
        // 0.04 and 0.06 micrometres from x, and their order decides which become vertices.
        tris.push_back(Tri {{{x + 2 * step, 3, 0}, {x + 3 * step, 3, 0}, {x, 5, 1}}});
    }
    return tris;
}

// Every corner of a fan in one cell, a micrometre apart, none welding, and
// degenerate slivers between them.
std::vector<Tri> crowdedCell()
{
    std::vector<Tri> tris = cubeRow(1500);
    for (int i = 0; i < 8000; ++i) {
        // d runs from 0 to 0.019 mm. At every twentieth triangle it is 0, which makes the first
        // two corners both (-5, -5, 0) and the triangle degenerate.
        const float d = 0.001f * float(i % 20);
        tris.push_back(Tri {{{-5 + d, -5, 0}, {-5, -5 + d, 0}, {float(i % 97), 7, float(i % 13)}}});
    }
    return tris;
}

class StlWelding : public StlLoading, public ::testing::WithParamInterface<WeldCase> {};

// The triangles filed one face at a time, not linked.
zoltVolume filedFaceByFace(const std::vector<Tri>& tris)
{
    zoltVolume model;
    // One hash serves all triangles, since it is how a corner finds the vertices that earlier
    // triangles made. A new one per triangle would weld nothing between faces.
    VertexHash hash;
    for (const Tri& t : tris) {
        FPoint3 c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = FPoint3(double(t[size_t(k)][0]), double(t[size_t(k)][1]), double(t[size_t(k)][2]));
        ModelIO::addFace(c[0], c[1], c[2], &model, hash);
    }
    return model;
}

TEST_P(StlWelding, ReaderBuildsWhatFilingFaceByFaceBuildsForAnyThreadCount)
{
    // The reference is made once and compared with every thread count, so the runs must also agree
    // with each other.
    const std::vector<Tri> tris = GetParam().tris();
    zoltVolume ref = filedFaceByFace(tris);
    ModelIO::updateFaceTouching(&ref);
    // Guards the test itself: if every corner became its own vertex, the order of welding would
    // not matter and the comparison would prove little.
    ASSERT_LT(ref.vertices.size(), tris.size() * 3) << "the mesh must weld corners";

    testsupport::writeFile(path("weld.stl"), binary(tris));
    for (int n : {1, 3, 8}) {
        SCOPED_TRACE(n);
        // Declared before the load so that the chosen thread count is in force while the file is
        // read.
        testsupport::OmpThreads on(n);
        LoadResult r = loadExisting("weld.stl");
        ASSERT_TRUE(r.ok) << r.out;
        ASSERT_EQ(r.models.size(), 1u);
        const zoltVolume& m = r.models[0];
        ASSERT_EQ(m.vertices.size(), ref.vertices.size());
        ASSERT_EQ(m.faces.size(), ref.faces.size());
        // Shared by both loops. After five mismatches neither goes on, which keeps a badly built
        // mesh from printing thousands of failures.
        int wrong = 0;
        for (size_t i = 0; i < m.vertices.size() && wrong < 5; ++i) {
            const VolumeVertex &a = m.vertices[i], &b = ref.vertices[i];
            // Comparing with == takes 0.0 and -0.0 as equal; the bit-for-bit test further down
            // tells them apart.
            const bool same = a.pointMM.x == b.pointMM.x && a.pointMM.y == b.pointMM.y && a.pointMM.z == b.pointMM.z
                              && a.point == b.point && a.connectedFaces == b.connectedFaces;
            EXPECT_TRUE(same) << "vertex " << i;
            wrong += !same;
        }
        for (size_t i = 0; i < m.faces.size() && wrong < 5; ++i) {
            const VolumeFace &a = m.faces[i], &b = ref.faces[i];
            const bool same = std::equal(a.vertexIndex, a.vertexIndex + 3, b.vertexIndex)
                              && std::equal(a.neighborFace, a.neighborFace + 3, b.neighborFace);
            EXPECT_TRUE(same) << "face " << i;
            wrong += !same;
        }
        ASSERT_EQ(m.materials.size(), 1u);
        EXPECT_EQ(m.materials[0].faceEnd, int32_t(m.faces.size()));
    }
}

INSTANTIATE_TEST_SUITE_P(Meshes, StlWelding, ::testing::Values(
    WeldCase{"large_row", largeRow}, WeldCase{"duplicated_faces", duplicatedFaces},
    WeldCase{"weld_chains", weldChains}, WeldCase{"crowded_cell", crowdedCell}),
    [](const auto& info) { return std::string(info.param.name); });

// Signed zeros: the same cubes again with every zero negated. A vertex
// keeps the zero of the corner that started it.
std::vector<Tri> signedZeros()
{
    std::vector<Tri> tris = cubeRow(800);
    // Fixed before the loop, because tris grows with each round and a bound read from it would
    // never be reached.
    const size_t n = tris.size();
    for (size_t i = 0; i < n; ++i) {
        // Copied by value, as the insert below may move the storage of tris.
        Tri t = tris[i];
        for (Corner& c : t)
            for (float& v : c)
                if (v == 0.0f)
                    v = -0.0f;
        // Rounds 0, 7, 14 and so on put the negated copy directly in front of the triangle it came
        // from, so its -0.0 is met first there. The others go in at n, further back. Both signs
        // thus get to start vertices.
        tris.insert(tris.begin() + long(i % 7 == 0 ? i : n), t);
    }
    return tris;
}

// Corners one float step apart: near 1 mm a step welds, near 1000 mm it is
// more than the weld distance and does not; and corners either side of a
// cell border, close but never welded.
std::vector<Tri> nearFloats()
{
    std::vector<Tri> tris = cubeRow(1200);
    for (int i = 0; i < 4000; ++i) {
        // Even rounds start near 1 and odd ones near 1000. One float step is about 0.00000012 mm
        // at 1, but about 0.00006 mm at 1000.
        const float base = (i % 2 ? 1000.0f : 1.0f) + 0.25f * float(i % 40);
        const float next = std::nextafter(base, 2000.0f);
        const float border = 0.0149999f + 0.03f * float(i % 50);
        tris.push_back(Tri {{{base, 2, 0}, {next, 2, 0}, {base, 3, float(i % 9)}}});
        // Here next comes before base, the reverse of the line above, so both orders of the close
        // pair occur.
        tris.push_back(Tri {{{next, 2, 0}, {base, 3, float(i % 9)}, {base, 2, 1}}});
        tris.push_back(Tri {{{border, -3, 0}, {std::nextafter(border, 1.0f), -3, 0}, {border, -4, float(i % 11)}}});
    }
    return tris;
}

// The weld on all threads against filing face by face, called directly so
// that one and two threads run it too: vertices bit for bit, faces and
// their order, nothing linked yet.
class ParallelWeld : public ModelIO {
public:
    bool weld(const std::vector<Tri>& tris, zoltVolume& into)
    {
        // Flattens the triangles to x, y, z in file order, 9 floats each. Dividing the length by 3
        // then gives the number of corners, not of triangles.
        std::vector<float> points;
        for (const Tri& t : tris)
            for (const Corner& c : t)
                points.insert(points.end(), c.begin(), c.end());
        // Has to be set before the call, because the weld writes its vertices and faces to
        // currentVolume.
        currentVolume = &into;
        return weldFloatCorners(points.data(), int64_t(points.size() / 3));
    }
};

// Unlike ==, this tells 0.0 from -0.0, so it shows which corner's zero a vertex has kept.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST_P(StlWelding, ParallelWeldBuildsWhatFilingFaceByFaceBuildsBitForBit)
{
    const std::vector<Tri> tris = GetParam().tris();
    zoltVolume ref = filedFaceByFace(tris);
    ASSERT_LT(ref.vertices.size(), tris.size() * 3) << "the mesh must weld corners";

    for (int n : {1, 2, 8}) {
        SCOPED_TRACE(n);
        // A new record and a new ModelIO for each thread count, so nothing welded in one round can
        // be found in the next.
        zoltVolume m;
        ParallelWeld io;
        testsupport::OmpThreads on(n);
        const bool ok = io.weld(tris, m);
        ASSERT_TRUE(ok);
        ASSERT_EQ(m.vertices.size(), ref.vertices.size());
        ASSERT_EQ(m.faces.size(), ref.faces.size());
        int wrong = 0;
        for (size_t i = 0; i < m.vertices.size() && wrong < 5; ++i) {
            const VolumeVertex &a = m.vertices[i], &b = ref.vertices[i];
            const bool same = sameBits(a.pointMM.x, b.pointMM.x) && sameBits(a.pointMM.y, b.pointMM.y)
                              && sameBits(a.pointMM.z, b.pointMM.z) && a.point == b.point;
            EXPECT_TRUE(same) << "vertex " << i;
            wrong += !same;
        }
        for (size_t i = 0; i < m.faces.size() && wrong < 5; ++i) {
            const VolumeFace &a = m.faces[i], &b = ref.faces[i];
            // Nothing has been linked yet, so all three neighbour entries must still be 0. A -1 or
            // a real index would mean the weld had done linking as well.
            const bool same = std::equal(a.vertexIndex, a.vertexIndex + 3, b.vertexIndex)
                              && std::count(a.neighborFace, a.neighborFace + 3, 0) == 3;
            EXPECT_TRUE(same) << "face " << i;
            wrong += !same;
        }
    }
}

// A second set of meshes for the same suite: both StlWelding tests run with these two as well as
// with the four above.
INSTANTIATE_TEST_SUITE_P(Corners, StlWelding, ::testing::Values(
    WeldCase{"signed_zeros", signedZeros}, WeldCase{"near_floats", nearFloats}),
    [](const auto& info) { return std::string(info.param.name); });

// A coordinate that does not fit, deep in a file large enough to be read on
// all threads, is named by its triangle as one thread reading names it.
TEST_F(StlLoading, BadCornerInALargeFileIsNamedByItsTriangleForAnyThreadCount)
{
    std::vector<Tri> tris = cubeRow(3000);
    // Index 20001 is the 20002nd triangle, and messages count from one.
    tris[20001][2][1] = std::numeric_limits<float>::infinity();
    // A second bad corner further on. Another thread may come to it first, yet the message must
    // still name the earlier triangle.
    tris[30000][0][0] = 3e9f;
    testsupport::writeFile(path("bad.stl"), binary(tris));
    for (int n : {1, 2, 8}) {
        SCOPED_TRACE(n);
        testsupport::OmpThreads on(n);
        LoadResult r = loadExisting("bad.stl");
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.models.empty());
        EXPECT_NE(r.out.find("coordinate not finite or too large (triangle 20002)"), std::string::npos) << r.out;
    }
}

// A file read on all threads stops at a cancel while reading, as one
// thread reading does.
TEST_F(StlLoading, CancelWhileReadingALargeFileOnAllThreadsLeavesNoModel)
{
    testsupport::OmpThreads on(8);
    // 3000 cubes are 36000 triangles, the same size as in the test above.
    expectCancelWhileReading("large.stl", binary(cubeRow(3000)));
}

TEST_F(StlLoading, OpenInsideOutMeshIsReportedAndLeftAsItIs)
{
    std::vector<Tri> tris = insideOut(unitCube());
    // The missing triangle opens the mesh. A closed one in this order would be turned to face
    // outwards, as the inside_out case expects.
    tris.pop_back();
    LoadResult r = load("open.stl", binary(tris));
    ASSERT_TRUE(r.ok);
    const zoltVolume& m = r.models[0];
    EXPECT_NE(r.out.find("open.stl has hole\n"), std::string::npos) << r.out;
    // The volume is signed, and its negative sign shows that the faces still run the wrong way
    // round.
    EXPECT_LT(ModelIO::calcVolume(&r.models[0]), 0.0);
    // Face 0 still runs in file order: (0,0,0), (1,1,0), (0,1,0).
    const FPoint3& b = m.vertices[m.faces[0].vertexIndex[1]].pointMM;
    // Had the face been turned, its second corner would be (0,1,0) and x would be 0.
    EXPECT_EQ(b.x, 1.0);
    EXPECT_EQ(b.y, 1.0);
}

TEST_F(StlLoading, ClosedMeshHasNoOpenEdgeAndLoadsAfterExistingModels)
{
    // Two empty records stand in for models loaded earlier. The new one must be appended as index
    // 2 and leave them as they are.
    std::vector<zoltVolume> models(2);
    testsupport::writeFile(path("a.stl"), binary(unitCube()));
    ModelIO io;
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(io.loadModel(path("a.stl").toUtf8().constData(), models));
    ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(models.size(), 3u);
    EXPECT_TRUE(models[0].faces.empty());
    for (const VolumeFace& f : models[2].faces)
        for (int n : f.neighborFace)
            EXPECT_GE(n, 0);
}

TEST_F(StlLoading, AMissingPathFailsWithWrongFilePath)
{
    LoadResult r = loadExisting("nothing-here.stl");
    EXPECT_FALSE(r.ok);
    // Standard output gets only the short general line; the reason goes to standard error and,
    // without the surrounding text, to the failure string.
    EXPECT_EQ(r.standardOutput, "Wrong file path\n");
    EXPECT_NE(r.err.find("the file cannot be opened: No such file or directory"), std::string::npos) << r.err;
    EXPECT_EQ(r.failure, "the file cannot be opened: No such file or directory");
    EXPECT_TRUE(r.models.empty());
}

// Every model format, named by a user, where a pipe, a folder, a device or a
// socket stands: refused at once with the reason, before any reader of the
// format opens it (opening the pipe would wait for a writer).
class NotRegularModel
    : public modelfixture::ModelFiles,
      public ::testing::WithParamInterface<std::tuple<const char*, testsupport::NotRegular>> {};

TEST_P(NotRegularModel, IsRefusedAtOnceWithTheReason)
{
    const QString name = QString("named.") + std::get<0>(GetParam());
    ASSERT_TRUE(testsupport::makeNotRegularOrSocket(std::get<1>(GetParam()).kind, path(name)));
    // loadExisting and not load, since nothing may be written to the path: the pipe, folder or
    // other object made above has to stay there.
    LoadResult r = loadExisting(name);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.standardOutput, "Wrong file path\n");
    EXPECT_NE(r.err.find(std::get<1>(GetParam()).reason), std::string::npos) << r.err;
    EXPECT_EQ(r.failure, std::string("the file cannot be opened: ") + std::get<1>(GetParam()).reason);
    EXPECT_TRUE(r.models.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Formats, NotRegularModel,
    ::testing::Combine(::testing::Values("stl", "STL", "obj", "ply", "amf"),
                       ::testing::ValuesIn(testsupport::notRegularKindsAndSocket())),
    [](const ::testing::TestParamInfo<std::tuple<const char*, testsupport::NotRegular>>& info) {
        // Test names must be unique and free of punctuation, so extension and kind are joined by
        // an underscore; stl and STL stay distinct by case.
        return std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).kind;
    });

struct BadCoordinateCase {
    const char* name;
    std::string bytes;
    const char* where;
};

void PrintTo(const BadCoordinateCase& c, std::ostream* os) { *os << c.name; }

std::string asciiWithVertex(const std::string& vertexLine)
{
    std::string s = ascii(unitCube());
    const size_t at = s.find("vertex");
    const size_t end = s.find('\n', at);
    return s.replace(at, end - at, vertexLine);
}

std::string binaryWithCorner(float value)
{
    std::string s = binary(unitCube());
    std::string f;
    putFloat(f, value);
    // 84 bytes of header and count, three records of 50 and the 12 bytes of the normal make offset
    // 246. Replacing exactly 4 bytes keeps the file length and all later offsets.
    s.replace(84 + 50 * 3 + 12, 4, f); // first corner x of the fourth triangle
    return s;
}

class StlBadCoordinates : public StlLoading, public ::testing::WithParamInterface<BadCoordinateCase> {};

TEST_P(StlBadCoordinates, FailWithOneDiagnosticLine)
{
    LoadResult r = load("bad.stl", GetParam().bytes);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.models.empty());
    // Exactly one line: a file that fails on a coordinate must not also report a second failure
    // from the other reader.
    EXPECT_EQ(countLines(r.out), 1) << r.out;
    EXPECT_NE(r.out.find("coordinate not finite or too large"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(GetParam().where), std::string::npos) << r.out;
}

// 2147484 mm is 2147484000 micrometres, just over the 32-bit limit of 2147483647. The value 1e400
// is already too large for a double, and -3.0e6 mm goes past the negative limit.
INSTANTIATE_TEST_SUITE_P(
    Coordinates, StlBadCoordinates,
    ::testing::Values(BadCoordinateCase {"ascii_nan", asciiWithVertex("vertex nan 0 0"), "line 4"},
                      BadCoordinateCase {"ascii_inf", asciiWithVertex("vertex 0 -inf 0"), "line 4"},
                      BadCoordinateCase {"ascii_overflow", asciiWithVertex("vertex 0 0 1e400"), "line 4"},
                      BadCoordinateCase {"ascii_beyond_micrometres", asciiWithVertex("vertex 2147484 0 0"), "line 4"},
                      BadCoordinateCase {"binary_nan", binaryWithCorner(std::numeric_limits<float>::quiet_NaN()),
                                         "triangle 4"},
                      BadCoordinateCase {"binary_inf", binaryWithCorner(std::numeric_limits<float>::infinity()),
                                         "triangle 4"},
                      BadCoordinateCase {"binary_beyond_micrometres", binaryWithCorner(-3.0e6f), "triangle 4"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StlLoading, AsciiReadsNumbersLikeTheCLibraryWhateverTheLocale)
{
    // "+1.5e+0", a tiny value that underflows to zero, text after the numbers.
    std::string s = ascii(unitCube());
    const size_t at = s.find("vertex");
    const size_t end = s.find('\n', at);
    // All three numbers come out as zero, so the corner stays at (0,0,0) and the cube keeps its 8
    // vertices. Underflow is accepted here, while overflow to infinity is refused in the cases
    // above.
    s.replace(at, end - at, "vertex   +0.0e+0 1e-400 -0 trailing words");
    LoadResult r = load("numbers.stl", s);
    ASSERT_TRUE(r.ok) << r.out;
    EXPECT_EQ(r.models[0].vertices.size(), 8u);
}

TEST_F(StlLoading, BogusTriangleCountReservesNothing)
{
    std::string s = binary(unitCube());
    // Bytes 80 to 83 hold the triangle count, which now reads 4294967295 although only 12 records
    // follow.
    s[80] = s[81] = s[82] = s[83] = '\xFF';
    testsupport::writeFile(path("bogus.stl"), s);
    zoltVolume model;
    ModelIO io;
    io.currentVolume = &model;
    // The binary reader is called directly so that the record it worked on can be examined;
    // loadModel hands back no model after a failure.
    EXPECT_FALSE(io.loadVolumeSTL_binary_new(path("bogus.stl").toUtf8().constData()));
    // Zero capacity shows that the count was checked against the data before any memory was set
    // aside for it.
    EXPECT_EQ(model.faces.capacity(), 0u);
    EXPECT_EQ(model.vertices.capacity(), 0u);

    LoadResult r = loadExisting("bogus.stl");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.out.find("12 of 4294967295 triangles"), std::string::npos) << r.out;
}

TEST_F(StlLoading, SecondFormStartsFromAnEmptyModelAndHash)
{
    // Binary by its first non-ASCII byte, so the binary reader fails first.
    testsupport::writeFile(path("utf8.stl"), "solid caf\xC3\xA9\n" + ascii(unitCube()));
    zoltVolume model;
    ModelIO io;
    io.currentVolume = &model;
    // Leftovers as a failed first attempt could leave them.
    io.addFace(FPoint3(5, 5, 5), FPoint3(6, 5, 5), FPoint3(5, 6, 5));
    // Looking up a point that is not there adds it, so this makes a fourth vertex which belongs to
    // no face.
    io.findIndexOfVertex(FPoint3(0, 0, 0));
    ASSERT_EQ(model.vertices.size(), 4u);
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(io.loadModelSTL(path("utf8.stl").toUtf8().constData()));
    ::testing::internal::GetCapturedStdout();
    // Leftovers would show in the counts: the old face alone would make 13 faces instead of 12.
    EXPECT_EQ(model.vertices.size(), 8u);
    EXPECT_EQ(model.faces.size(), 12u);
    EXPECT_EQ(model.vertices[0].pointMM.z, 0.0);
    // With the old triangle still in place, vertex 0 would be (5,5,5). The z check above and the
    // face index here show that the numbering began again from zero.
    EXPECT_EQ(model.vertices[0].connectedFaces.front(), 0);
}

// Progress and cancel ------------------------------------------------------

struct Recorder {
    std::vector<int> values;
    std::vector<int> maxima;
    std::vector<QString> labels;
    std::vector<size_t> labelAt; // index into values when each label came
};

void record(ModelIO& io, Recorder& rec)
{
    // The lambdas hold a reference to rec, so it must stay alive for as long as io sends signals.
    QObject::connect(&io, &ModelIO::fileCurrentLocate, [&rec](int v) { rec.values.push_back(v); });
    QObject::connect(&io, &ModelIO::fileMaxSize, [&rec](int v) { rec.maxima.push_back(v); });
    QObject::connect(&io, &ModelIO::fileLoadingState, [&rec](const QString& s) {
        rec.labels.push_back(s);
        // Stores how many values had come before this label. For the second label that is also the
        // number of values sent while reading.
        rec.labelAt.push_back(rec.values.size());
    });
}

struct FormCase {
    const char* name;
    bool binaryForm;
};

class StlProgress : public StlLoading, public ::testing::WithParamInterface<FormCase> {
protected:
    std::string bigModel() const
    {
        const std::vector<Tri> tris = cubeRow(400); // 4800 triangles
        return GetParam().binaryForm ? binary(tris) : ascii(tris);
    }
};

TEST_P(StlProgress, RisesStaysAtMost80WhileReadingAndEndsAt100)
{
    testsupport::writeFile(path("row.stl"), bigModel());
    ModelIO io;
    Recorder rec;
    record(io, rec);
    std::vector<zoltVolume> models;
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(io.loadModel(path("row.stl").toUtf8().constData(), models));
    ::testing::internal::GetCapturedStdout();

    EXPECT_EQ(rec.maxima, std::vector<int>({100}));
    ASSERT_EQ(rec.labels.size(), 2u);
    EXPECT_EQ(rec.labels[0], "File Loading..");
    EXPECT_EQ(rec.labels[1], "Post Processing..");
    // The first label must come before any value.
    EXPECT_EQ(rec.labelAt[0], 0u);
    ASSERT_FALSE(rec.values.empty());
    // Values before the second label belong to reading, which may use the scale only up to 80; the
    // rest is left for post processing.
    for (size_t i = 0; i < rec.labelAt[1]; ++i)
        EXPECT_LE(rec.values[i], 80);
    EXPECT_GT(rec.labelAt[1], 40u); // reading reported along the way
    for (size_t i = 1; i < rec.values.size(); ++i)
        EXPECT_GE(rec.values[i], rec.values[i - 1]) << "at " << i;
    EXPECT_EQ(rec.values.back(), 100);
    // Reports must follow the percentage and not the data: 4800 triangles may cause no more than
    // 110 signals.
    EXPECT_LE(rec.values.size(), 110u);
}

TEST_P(StlProgress, CancelWhileReadingOrLinkingLeavesNoModel)
{
    testsupport::writeFile(path("row.stl"), bigModel());
    // Reading stays at or below 80, so 30 cancels while the file is read and 90 only after that,
    // during post processing.
    for (int cancelAt : {30, 90}) {
        ModelIO io;
        std::vector<zoltVolume> models(1);
        int last = 0;
        // The slot runs inside the load, in the same thread, so the cancel arrives while loadModel
        // is still at work.
        QObject::connect(&io, &ModelIO::fileCurrentLocate, &io, [&](int v) {
            last = v;
            if (v >= cancelAt)
                io.LoadCancel();
        });
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(io.loadModel(path("row.stl").toUtf8().constData(), models));
        const std::string out = ::testing::internal::GetCapturedStderr();
        // Only the record that was there beforehand may remain, whichever phase was cancelled.
        EXPECT_EQ(models.size(), 1u) << "cancel at " << cancelAt;
        EXPECT_LT(last, 100);
        EXPECT_NE(out.find("cancelled"), std::string::npos) << out;
        EXPECT_EQ(countLines(out), 1) << out;
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, StlProgress, ::testing::Values(FormCase {"binary", true}, FormCase {"ascii", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StlLoading, NextLoadAfterCancelStartsClean)
{
    testsupport::writeFile(path("cube.stl"), binary(unitCube()));
    ModelIO io;
    // Called with no load running; the request has to be kept until one starts.
    io.LoadCancel();
    std::vector<zoltVolume> models;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // A cancel made before a load is for that load, whenever it begins ...
    EXPECT_FALSE(io.loadModel(path("cube.stl").toUtf8().constData(), models));
    // The reason is read before the second load, which is a new attempt on the same object.
    EXPECT_EQ(io.failureReason(), "loading cancelled");
    // ... and goes with it: the next one reads.
    EXPECT_TRUE(io.loadModel(path("cube.stl").toUtf8().constData(), models));
    ::testing::internal::GetCapturedStderr();
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(models.size(), 1u);
}

// Line reader and extension compare -----------------------------------------

struct LinesCase {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
};

void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.name; }

class LineReader : public ::testing::TestWithParam<LinesCase> {};

TEST_P(LineReader, DeliversEveryLine)
{
    QTemporaryDir dir;
    const QString p = dir.filePath("lines.txt");
    testsupport::writeFile(p, GetParam().text);
    // Binary mode keeps the C library from translating line ends, so the reader sees each carriage
    // return itself.
    FILE* f = std::fopen(p.toUtf8().constData(), "rb");
    ASSERT_NE(f, nullptr);
    std::string line;
    std::vector<std::string> got;
    // The line is delivered without its end, and a false result means that nothing more was read.
    while (fgets_meshmodel(line, f))
        got.push_back(line);
    std::fclose(f);
    EXPECT_EQ(got, GetParam().lines);
}

// Carriage return and line feed each end a line, so a CRLF file gives an empty line after every
// real one. An empty file gives no line at all, not one empty line.
INSTANTIATE_TEST_SUITE_P(
    Lines, LineReader,
    ::testing::Values(LinesCase {"lf", "a\nb\n", {"a", "b"}}, LinesCase {"crlf", "a\r\nb\r\n", {"a", "", "b", ""}},
                      LinesCase {"cr", "a\rb", {"a", "b"}}, LinesCase {"no_final_eol", "a\nlast", {"a", "last"}},
                      LinesCase {"empty", "", {}},
                      LinesCase {"very_long", std::string(100000, 'v') + "\nz", {std::string(100000, 'v'), "z"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StringCaseCompare, IgnoresCaseAndComparesWholeStrings)
{
    EXPECT_EQ(ModelIO::stringcasecompare(".STL", ".stl"), 0);
    EXPECT_EQ(ModelIO::stringcasecompare(".sTl", ".StL"), 0);
    // When one string is the beginning of the other, the shorter sorts first, so an extension with
    // something added does not pass as equal.
    EXPECT_LT(ModelIO::stringcasecompare(".st", ".stl"), 0);
    EXPECT_GT(ModelIO::stringcasecompare(".stl.bak", ".stl"), 0);
    // The result is the difference of the first two characters that differ, here 'a' - 's' = -18,
    // and not just a sign.
    EXPECT_EQ(ModelIO::stringcasecompare(".amf", ".stl"), 'a' - 's');
}

} // namespace stl_loading
