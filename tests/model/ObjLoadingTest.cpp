// OBJ files: quads, slashes, relative references, tabs, bad references and
// polygons that must be cut only inside themselves.
#include "tests/model/ModelFileFixtures.h"

#include <algorithm>
#include <cmath>

using namespace modelfixture;

namespace {

// The defaults give a plain cube of quads with absolute references; a test changes only the fields
// whose spelling it is about.
struct ObjStyle {
    std::string sep = " ";     // between fields
    std::string eol = "\n";
    bool quads = true;
    bool relative = false;     // face corners as negative references
    std::string cornerSuffix;  // "/1/1", "//2" ...
    std::string extraLines;    // before the faces
};

std::string obj(const ObjStyle& s)
{
    std::string out = "# cube" + s.eol + "o cube" + s.eol;
    const auto pts = cubePoints();
    for (const Point& p : pts)
        out += "v" + s.sep + num(p[0]) + s.sep + num(p[1]) + s.sep + num(p[2]) + s.eol;
    out += s.extraLines;
    auto corner = [&](int i) {
        // Absolute references start at 1, and negative ones count back from the latest vertex.
        // With eight vertices, corner 0 is 1 or -8 and corner 7 is 8 or -1. This holds because all
        // the vertices are written before the first face.
        const int ref = s.relative ? i - int(pts.size()) : i + 1;
        return std::to_string(ref) + s.cornerSuffix;
    };
    if (s.quads) {
        for (const Quad& q : cubeQuads())
            out += "f" + s.sep + corner(q[0]) + s.sep + corner(q[1]) + s.sep + corner(q[2]) + s.sep + corner(q[3]) + s.eol;
    } else {
        for (const Tri& t : cubeTris())
            out += "f" + s.sep + corner(t[0]) + s.sep + corner(t[1]) + s.sep + corner(t[2]) + s.eol;
    }
    return out;
}

struct ObjCase {
    const char* name;
    std::string text;
};

// Keeps the whole text of a file out of the failure message.
void PrintTo(const ObjCase& c, std::ostream* os) { *os << c.name; }

std::vector<ObjCase> goodCases()
{
    ObjStyle quads;
    ObjStyle tris;
    tris.quads = false;
    ObjStyle slashes;
    // The single vt and vn lines among the extra lines are what "/1/1" refers to. The group,
    // smoothing and material lines must be passed over without changing the mesh.
    slashes.cornerSuffix = "/1/1";
    slashes.extraLines = "vt 0 0\nvn 0 0 1\ng side\ns off\nusemtl red\n";
    ObjStyle normalsOnly;
    normalsOnly.quads = false;
    // No vn line is written in this style, so normal 3 does not exist; the faces must load all the
    // same.
    normalsOnly.cornerSuffix = "//3";
    ObjStyle relative;
    relative.relative = true;
    ObjStyle tabs;
    tabs.sep = "\t";
    // The blank and the carriage return before the line end must not be taken for another corner.
    tabs.eol = " \r\n";
    return {{"quads", obj(quads)},       {"triangles", obj(tris)},       {"slashes", obj(slashes)},
            {"normals_only", obj(normalsOnly)}, {"negative_references", obj(relative)}, {"tabs_and_crlf", obj(tabs)}};
}

class ObjGood : public ModelFiles, public ::testing::WithParamInterface<ObjCase> {};

// All spellings describe one shape, so a single set of checks serves them all.
TEST_P(ObjGood, LoadsTheClosedCube)
{
    Loaded r = load("cube.obj", GetParam().text);
    ASSERT_TRUE(r.ok) << r.out;
    ASSERT_EQ(r.models.size(), 1u);
    zoltVolume& m = r.models[0];
    expectCube(m);
    ASSERT_EQ(m.materials.size(), 1u);
    // Six quads cut in two give the same 12 faces as the triangle style.
    EXPECT_EQ(m.materials[0].faceEnd, 12);
    // A corner read wrongly would open the surface or drop a face, and either one is reported in
    // the output.
    EXPECT_EQ(r.out.find("has hole"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("left out"), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Styles, ObjGood, ::testing::ValuesIn(goodCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModelFiles, ObjUnitSquareIsCutAtTheSmallestAngleFirst)
{
    // All four angles are 90 degrees, and the first corner is the one cut off: triangle 0, 1, 3
    // goes first and 1, 2, 3 remains. The capital extension must be recognised too.
    Loaded r = load("square.OBJ", "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n");
    ASSERT_TRUE(r.ok) << r.out;
    const auto& f = r.models[0].faces;
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(std::vector<int>(f[0].vertexIndex, f[0].vertexIndex + 3), std::vector<int>({0, 1, 3}));
    EXPECT_EQ(std::vector<int>(f[1].vertexIndex, f[1].vertexIndex + 3), std::vector<int>({1, 2, 3}));
    // A lone square is an open surface. That is reported, but the load still succeeds.
    EXPECT_NE(r.out.find("has hole"), std::string::npos);
}

TEST_F(ModelFiles, ObjShortVertexLineAndRepeatedPointsStaySeparate)
{
    // The first line has no z, which is read as 0, so the first two vertices coincide. They must
    // still count as two, since joining them would leave three vertices and shift the numbers the
    // faces use.
    Loaded r = load("v.obj", "v 1 2\nv 1 2 0\nv 0 0 0\nv 1 0 0\nf 1 3 4\nf 2 3 4\n");
    ASSERT_TRUE(r.ok) << r.out;
    const zoltVolume& m = r.models[0];
    ASSERT_EQ(m.vertices.size(), 4u);
    EXPECT_EQ(m.vertices[0].point, Point3(1000, 2000, 0));
    EXPECT_EQ(m.vertices[1].point, Point3(1000, 2000, 0));
}

// A notched square: its smallest angle in the XY plane sits at the notch,
// whose triangle lies outside the polygon. Given in the XY and XZ planes.
struct PlaneCase {
    const char* name;
    int flat; // the axis the polygon does not use
};

class ObjConcave : public ModelFiles, public ::testing::WithParamInterface<PlaneCase> {};

TEST_P(ObjConcave, EveryTriangleLiesInsideThePolygon)
{
    // The ring runs counter-clockwise. The corner at (0, 0) is the tip of the notch, so a triangle
    // made of it and its two neighbours would cover the notch itself.
    const std::vector<std::array<double, 2>> ring = {{-2, -2}, {2, -2}, {2, 2}, {0.3, 2}, {0, 0}, {-0.3, 2}, {-2, 2}};
    // The axes are taken in cyclic order: flat 2 gives x and y, flat 0 gives y and z, flat 1 gives
    // z and x. The polygon's normal then points along the positive flat axis, which keeps the
    // areas below positive in all three planes.
    const int a = (GetParam().flat + 1) % 3, b = (GetParam().flat + 2) % 3;
    std::string text;
    for (const auto& p : ring) {
        double xyz[3] = {0.5, 0.5, 0.5};
        xyz[a] = p[0];
        xyz[b] = p[1];
        text += "v " + num(xyz[0]) + " " + num(xyz[1]) + " " + num(xyz[2]) + "\n";
    }
    text += "f 1 2 3 4 5 6 7\n";
    Loaded r = load("notch.obj", text);
    ASSERT_TRUE(r.ok) << r.out;
    const zoltVolume& m = r.models[0];
    // Cutting a polygon of n corners gives n - 2 triangles, so seven corners give five.
    ASSERT_EQ(m.faces.size(), 5u);
    // Same winding as the polygon and areas adding up to its own: nothing
    // outside, nothing twice.
    double total = 0;
    for (const VolumeFace& f : m.faces) {
        const FPoint3& p0 = m.vertices[f.vertexIndex[0]].pointMM;
        const FPoint3& p1 = m.vertices[f.vertexIndex[1]].pointMM;
        const FPoint3& p2 = m.vertices[f.vertexIndex[2]].pointMM;
        // Half the cross product's component along the flat axis is the signed area. A triangle
        // wound the other way would come out negative.
        const double area = FPoint3::cross(p1 - p0, p2 - p0)[GetParam().flat] / 2;
        EXPECT_GT(area, 0.0);
        total += area;
    }
    // The square has an area of 16, and the notch, 0.6 wide and 2 deep, takes 0.6 of it.
    EXPECT_NEAR(total, 16.0 - 0.6, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Planes, ObjConcave,
                         ::testing::Values(PlaneCase {"xy", 2}, PlaneCase {"yz", 0}, PlaneCase {"zx", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModelFiles, ObjFacesOfManyCornersAreCutWhole)
{
    // A comb (every other corner reflex) and a circle, one face line each.
    const int teeth = 10000, round = 50000;
    std::string text = "v 0 0 0\nv " + std::to_string(teeth) + " 0 0\n";
    // The upper edge runs back from right to left, so the comb is wound counter-clockwise. Odd
    // positions are peaks at height 2 and even ones lie at 1.
    for (int i = teeth; i >= 0; --i)
        text += "v " + std::to_string(i) + (i % 2 ? " 2" : " 1") + " 0\n";
    for (int i = 0; i < round; ++i)
        text += "v " + num(std::cos(2 * M_PI * i / round) * 100) + " " + num(std::sin(2 * M_PI * i / round) * 100) + " 5\n";
    // The comb has two base corners and teeth + 1 upper ones, so its references end at teeth + 3
    // and the circle's start one later.
    text += "f";
    for (int i = 1; i <= teeth + 3; ++i)
        text += " " + std::to_string(i);
    text += "\nf";
    for (int i = 1; i <= round; ++i)
        text += " " + std::to_string(teeth + 3 + i);
    Loaded r = load("big.obj", text + "\n");
    ASSERT_TRUE(r.ok) << r.out;
    // The comb's 10003 corners give 10001 triangles and the circle's 50000 give 49998, which makes
    // 59999 in all.
    EXPECT_EQ(r.models[0].faces.size(), size_t(teeth + 1 + round - 2));
}

TEST_F(ModelFiles, ObjBadReferencesDropTheirFacesWithOneWarning)
{
    std::string text = obj(ObjStyle {});
    // Numbering starts at 1, so 0 names no vertex, and 9 and -9 both reach past the cube's eight.
    // Five unusable lines are added, yet the warning must count four faces.
    text += "f 0 1 2\nf 1 2 9\nf -9 1 2\nf 1 x 2\nf 1 2\n";
    Loaded r = load("cube.obj", text);
    ASSERT_TRUE(r.ok) << r.out;
    // The good faces before them must still form the whole cube.
    expectCube(r.models[0]);
    EXPECT_NE(r.out.find("cube.obj: 4 face(s) left out"), std::string::npos) << r.out;
}

TEST_F(ModelFiles, ObjForwardReferenceToALaterVertexIsKept)
{
    // The face comes when only one vertex has been read, so its references can be judged only
    // against the vertices of the complete file.
    Loaded r = load("late.obj", "v 0 0 0\nf 1 2 3\nv 1 0 0\nv 0 1 0\n");
    ASSERT_TRUE(r.ok) << r.out;
    EXPECT_EQ(r.models[0].faces.size(), 1u);
}

struct ObjBadCase {
    const char* name;
    std::string text;
    const char* message;
};

void PrintTo(const ObjBadCase& c, std::ostream* os) { *os << c.name; }

class ObjBad : public ModelFiles, public ::testing::WithParamInterface<ObjBadCase> {};

// A failed load must leave the caller's list empty as well as return false.
TEST_P(ObjBad, FailsLeavingNoModel)
{
    Loaded r = load("bad.obj", GetParam().text);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.models.empty());
    EXPECT_NE(r.out.find(GetParam().message), std::string::npos) << r.out;
    // r.out joins both streams, so a progress line or a second message would also break this
    // count.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out; // one line says why
}

// 1e400 is beyond the range of a double, and 3e6 mm is 3e9 micrometres, more than a 32-bit integer
// holds. The file with a face but no vertices must be refused for its lack of vertices, not for
// the bad face.
INSTANTIATE_TEST_SUITE_P(
    Cases, ObjBad,
    ::testing::Values(ObjBadCase {"nan", "v 0 0 0\nv nan 0 0\nv 0 1 0\nf 1 2 3\n", "coordinate not finite or too large (line 2)"},
                      ObjBadCase {"overflow", "v 0 0 0\nv 1 0 0\nv 0 1e400 0\nf 1 2 3\n", "(line 3)"},
                      ObjBadCase {"beyond_micrometres", "v 0 0 0\nv 3e6 0 0\nv 0 1 0\nf 1 2 3\n", "(line 2)"},
                      ObjBadCase {"only_bad_faces", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n", "no face found (1 face(s) left out"},
                      ObjBadCase {"no_vertices", "f 1 2 3\n", "no vertex found"},
                      ObjBadCase {"empty_lines", "\n\n# nothing\n", "no vertex found"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModelFiles, ObjCancelWhileReadingLeavesNoModel)
{
    std::string text;
    // Makes 3000 separate triangles with 9000 vertices, enough text for progress to be reported
    // several times during reading. The cancel is sent from such a report, and the last value seen
    // must stay below 80.
    for (int i = 0; i < 3000; ++i)
        text += "v " + std::to_string(i) + " 0 0\nv " + std::to_string(i) + " 1 0\nv " + std::to_string(i) + " 0 1\n";
    for (int i = 0; i < 3000; ++i)
        text += "f " + std::to_string(3 * i + 1) + " " + std::to_string(3 * i + 2) + " " + std::to_string(3 * i + 3) + "\n";
    expectCancelWhileReading("many.obj", text);
}

} // namespace
