// PLY files in every encoding and type the format allows, and the broken
// headers and bodies that must fail with a clear reason.
#include "tests/model/ModelFileFixtures.h"

#include <algorithm>
#include <limits>

using namespace modelfixture;

namespace ply_loading {

std::string asciiPly(bool quads, const std::string& eol = "\n")
{
    const auto pts = cubePoints();
    std::string out = "ply" + eol + "format ascii 1.0" + eol + "comment written by a test" + eol + "element vertex 8" + eol
        + "property float x" + eol + "property float y" + eol + "property float z" + eol + "element face "
        + std::to_string(quads ? 6 : 12) + eol + "property list uchar int vertex_indices" + eol + "end_header" + eol;
    for (const Point& p : pts)
        out += num(p[0]) + " " + num(p[1]) + " " + num(p[2]) + eol;
    if (quads)
        for (const Quad& q : cubeQuads())
            out += "4 " + std::to_string(q[0]) + " " + std::to_string(q[1]) + " " + std::to_string(q[2]) + " "
                + std::to_string(q[3]) + eol;
    else
        for (const Tri& t : cubeTris())
            out += "3 " + std::to_string(t[0]) + " " + std::to_string(t[1]) + " " + std::to_string(t[2]) + " 77" + eol;
    return out;
}

enum class Coord { Float, Double, Int };

// Binary cube: coordinates of the given type with an extra colour byte and
// integer flag per vertex, optionally an edge element before the faces and
// a flag byte after each face's corner list.
std::string binaryPly(bool bigEndian, Coord coord, bool extras, const std::string& eol = "\n")
{
    const char* type = coord == Coord::Float ? "float" : coord == Coord::Double ? "double" : "int";
    std::string head = std::string("ply") + eol + "format " + (bigEndian ? "binary_big_endian" : "binary_little_endian")
        + " 1.0" + eol + "element vertex 8" + eol;
    for (const char* axis : {"x", "y", "z"})
        head += std::string("property ") + type + " " + axis + eol;
    head += "property uchar red" + eol + "property int flags" + eol;
    if (extras)
        head += "element edge 2" + eol + "property int vertex1" + eol + "property short vertex2" + eol;
    head += "element face 12" + eol + "property list uchar int vertex_indices" + eol;
    if (extras)
        head += "property uchar flags" + eol;
    head += "end_header" + eol;

    Bytes b;
    b.bigEndian = bigEndian;
    for (const Point& p : cubePoints()) {
        // Converting to int32_t drops any fraction, so the cube needs whole coordinates for the
        // int file to load as the same cube.
        for (double v : p) {
            if (coord == Coord::Float)
                b.put(float(v));
            else if (coord == Coord::Double)
                b.put(v);
            else
                b.put(int32_t(v));
        }
        // With float coordinates a vertex takes 12 + 1 + 4 = 17 bytes, with no padding.
        // withBinaryX and the negative list length case count on that size to find their place.
        b.put(uint8_t(200));
        b.put(int32_t(-7));
    }
    // These two records of 4 + 2 bytes stand between vertices and faces, so a reader that did not
    // step over them would take edge bytes for corner counts.
    if (extras)
        for (int e = 0; e < 2; ++e) {
            b.put(int32_t(e));
            b.put(int16_t(e + 1));
        }
    // A face is 1 + 3 * 4 = 13 bytes, or 14 with the flag. Without the flag the file ends in the
    // last corner, which withBinaryCorner relies on.
    for (const Tri& t : cubeTris()) {
        b.put(uint8_t(3));
        for (int i : t)
            b.put(int32_t(i));
        if (extras)
            b.put(uint8_t(9));
    }
    return head + b.out;
}

struct PlyCase {
    const char* name;
    std::string bytes;
};

void PrintTo(const PlyCase& c, std::ostream* os) { *os << c.name; }

std::vector<PlyCase> goodCases()
{
    return {
        {"ascii", asciiPly(false)},
        {"ascii_quads_crlf", asciiPly(true, "\r\n")},
        {"binary_le_float_uchar_int", binaryPly(false, Coord::Float, false)},
        {"binary_le_int_coordinates", binaryPly(false, Coord::Int, false)},
        {"binary_le_double", binaryPly(false, Coord::Double, false)},
        {"binary_be_float", binaryPly(true, Coord::Float, false)},
        {"binary_be_double_with_extra_elements", binaryPly(true, Coord::Double, true)},
        {"binary_le_crlf_header_extra_elements", binaryPly(false, Coord::Float, true, "\r\n")},
    };
}

// WithParamInterface adds the parameter alone, since ModelFiles already is a fixture;
// TestWithParam would bring in a second testing::Test base.
class PlyGood : public ModelFiles, public ::testing::WithParamInterface<PlyCase> {};

TEST_P(PlyGood, LoadsTheClosedCube)
{
    Loaded r = load("cube.ply", GetParam().bytes);
    ASSERT_TRUE(r.ok) << r.out;
    ASSERT_EQ(r.models.size(), 1u);
    zoltVolume& m = r.models[0];
    expectCube(m);
    // The file's own vertex order, unwelded.
    const auto pts = cubePoints();
    for (size_t i = 0; i < pts.size(); ++i)
        EXPECT_EQ(m.vertices[i].pointMM.x, pts[i][0]) << i;
    ASSERT_EQ(m.materials.size(), 1u);
    // Twelve for the quad file too: each of its six quads has to become two triangles.
    EXPECT_EQ(m.materials[0].faceEnd, 12);
}

INSTANTIATE_TEST_SUITE_P(Encodings, PlyGood, ::testing::ValuesIn(goodCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModelFiles, PlyCoincidentVerticesAreNotWelded)
{
    // Vertices 1 and 3 share the position (1, 0, 0), and each face uses one of them. Merging them
    // would leave three vertices; kept apart, the faces also leave open edges, which gives the
    // hole warning without failing the load.
    const std::string text = "ply\nformat ascii 1.0\nelement vertex 4\nproperty double x\nproperty double y\n"
                             "property double z\nelement face 2\nproperty list uchar uint vertex_indices\nend_header\n"
                             "0 0 0\n1 0 0\n0 1 0\n1 0 0\n3 0 1 2\n3 3 2 0\n";
    Loaded r = load("twins.ply", text);
    ASSERT_TRUE(r.ok) << r.out;
    EXPECT_EQ(r.models[0].vertices.size(), 4u);
    EXPECT_NE(r.out.find("has hole"), std::string::npos);
}

TEST_F(ModelFiles, PlyFacesWithFewerThanThreeCornersAreLeftOutWithAWarning)
{
    std::string text = asciiPly(false);
    // 15 is the length of the text being replaced. The count rises to 14 to cover the two records
    // appended below, one with two corners and one with none, while the twelve real faces must
    // still form the cube.
    text.replace(text.find("element face 12"), 15, "element face 14");
    text += "2 0 1\n0\n";
    Loaded r = load("short.ply", text);
    ASSERT_TRUE(r.ok) << r.out;
    expectCube(r.models[0]);
    EXPECT_NE(r.out.find("2 face(s) left out"), std::string::npos) << r.out;
}

struct BadCase {
    const char* name;
    std::string bytes;
    const char* message;
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

// Changes the first match and leaves the rest, which matters for text that recurs. When from is
// missing the test reports it and the text comes back unchanged, since replace at npos would
// throw.
std::string replaced(std::string s, const std::string& from, const std::string& to)
{
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? s : s.replace(at, from.size(), to);
}

// The cube has vertices 0 to 7, so the callers' -1 and 8 sit just outside either end.
std::string withBinaryCorner(int32_t value)
{
    std::string s = binaryPly(false, Coord::Float, false);
    Bytes b;
    b.put(value);
    return s.replace(s.size() - 4, 4, b.out); // last corner of the last face
}

std::string withBinaryX(float value)
{
    std::string s = binaryPly(false, Coord::Float, false);
    // 11 is the length of "end_header" and its newline, so body is the offset of the first vertex.
    // Three vertices of 17 bytes come before the fourth, and four bytes replace four, so nothing
    // after them moves.
    const size_t body = s.find("end_header\n") + 11;
    Bytes b;
    b.put(value);
    return s.replace(body + 17 * 3, 4, b.out); // x of the fourth vertex
}

std::vector<BadCase> badCases()
{
    const std::string ascii = asciiPly(false);
    const std::string bin = binaryPly(false, Coord::Float, false);
    // Offset of the first body byte. Thirty bytes past it hold one vertex of 17 bytes and part of
    // the next, where eight need 136. Cutting 5 bytes from the end leaves 8 of the last face's 13,
    // so the file ends inside that record.
    const size_t body = bin.find("end_header\n") + 11;
    // Corner indices count from 0, while the face and vertex numbers in messages count from 1, so
    // vertex 8 of 8 is one past the last. 1e400 is beyond a double, and 3e6 is finite but makes
    // 3e9 micrometres, more than a signed 32-bit integer holds.
    return {
        {"ascii_index_out_of_range", replaced(ascii, "3 0 4 7 77", "3 0 4 8 77"), "names vertex 8 of 8 (face 9)"},
        {"binary_negative_index", withBinaryCorner(-1), "names vertex -1 of 8 (face 12)"},
        {"binary_index_out_of_range", withBinaryCorner(8), "names vertex 8 of 8"},
        {"huge_vertex_count", replaced(bin, "element vertex 8", "element vertex 2000000000"), "more than the file holds"},
        {"huge_ascii_face_count", replaced(ascii, "element face 12", "element face 99999999"), "more than the file holds"},
        {"property_before_element", replaced(ascii, "element vertex 8\n", "property float w\nelement vertex 8\n"),
         "property before any element"},
        {"element_without_count", replaced(ascii, "element face 12", "element face"), "without a name or count"},
        {"negative_count", replaced(ascii, "element face 12", "element face -12"), "is not a count"},
        {"property_without_name", replaced(ascii, "property float z", "property float"), "without a type or name"},
        {"list_without_types", replaced(ascii, "property list uchar int vertex_indices", "property list uchar"),
         "list property without"},
        {"unknown_type", replaced(ascii, "property float z", "property quad z"), "unknown property type"},
        {"no_end_header", ascii.substr(0, ascii.find("end_header")), "no end_header"},
        {"no_format", replaced(ascii, "format ascii 1.0\n", ""), "no format line"},
        {"format_without_name", replaced(ascii, "format ascii 1.0\n", "format\n"), "format without a name"},
        {"unknown_format", replaced(ascii, "format ascii", "format binary_middle_endian"), "unknown format"},
        {"not_ply", "solid cube\n" + ascii.substr(4), "first line is not"},
        {"no_z", replaced(ascii, "property float z", "property float w"), "lacks x, y or z"},
        {"second_vertex_element", replaced(ascii, "element face 12", "element vertex 0\nelement face 12"),
         "a second vertex element"},
        {"binary_cut_after_30_body_bytes", bin.substr(0, body + 30), "vertex declares 8 records, more than the file holds"},
        {"binary_cut_in_faces", bin.substr(0, bin.size() - 5), "the file ends inside face 12 of 12"},
        {"ascii_missing_lines", ascii.substr(0, ascii.rfind("3 1 6 5")), "the file ends before face 12 of 12"},
        {"ascii_too_few_values", replaced(ascii, "10.000 -5.000 3.000\n", "10.000 -5.000\n"), "too few values on line"},
        {"ascii_not_a_number", replaced(ascii, "10.000 -5.000 3.000\n", "10.000 abc 3.000\n"), "\"abc\" is not a number"},
        {"binary_nan_coordinate", withBinaryX(std::numeric_limits<float>::quiet_NaN()),
         "coordinate not finite or too large (vertex 4)"},
        {"ascii_infinite_coordinate", replaced(ascii, "10.000 -5.000 3.000\n", "-inf -5.000 3.000\n"),
         "coordinate not finite or too large (vertex 1)"},
        {"ascii_overflowing_coordinate", replaced(ascii, "10.000 -5.000 3.000\n", "10.000 1e400 3.000\n"),
         "coordinate not finite or too large (vertex 1)"},
        {"ascii_coordinate_beyond_micrometres", replaced(ascii, "10.000 -5.000 3.000\n", "10.000 -5.000 3e6\n"),
         "coordinate not finite or too large (vertex 1)"},
        {"binary_list_length_negative",
         replaced(bin.substr(0, body), "property list uchar int", "property list char int") + [&] {
             // The body is cut at the offset found in the unchanged text, as the shorter type name
             // makes the new header one byte shorter.
             std::string b = bin.substr(body);
             // Byte 136 follows the eight vertices. Declared as char, the byte 0xFF reads as -1;
             // under uchar it would be 255.
             b[8 * 17] = char(-1); // first face's corner count
             return b;
         }(),
         "a list length is not a count"},
        {"no_faces", replaced(ascii, "element face 12", "element face 0"), "no face found"},
        {"only_short_faces",
         "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
         "element face 1\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n0 1 0\n2 0 1\n",
         "no face found (1 face(s) left out: fewer than three corners)"},
    };
}

class PlyBad : public ModelFiles, public ::testing::WithParamInterface<BadCase> {};

TEST_P(PlyBad, FailsWithItsReasonAndNoModel)
{
    Loaded r = load("bad.ply", GetParam().bytes);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.models.empty());
    EXPECT_NE(r.out.find(GetParam().message), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("is not loaded: "), std::string::npos) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out; // one line says why
}

INSTANTIATE_TEST_SUITE_P(Cases, PlyBad, ::testing::ValuesIn(badCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Every scalar type name, in both byte orders: coordinates of a tetrahedron
// and, for the integer types, the face list's count and corners. The values
// sit where reading a signed type as unsigned (or the reverse) shows.
enum class Scalar { I8, U8, I16, U16, I32, U32, F32, F64 };

struct TypeCase {
    // Type name as the header spells it, also used in the test's name.
    const char* name;
    Scalar scalar;
    // For example, 200 read as a signed byte gives -56 and -100 read as unsigned gives 156; in 16
    // bits 60000 turns to -5536 and -30000 to 35536.
    double value;
    // Left false in the table of types; typeCases sets it for each byte order.
    bool bigEndian;
};

void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.name << (c.bigEndian ? "_be" : "_le"); }

// The cast picks the put overload and so the number of bytes: an I16 value writes two, while
// passing v directly would write the eight of a double.
void putScalar(Bytes& b, Scalar s, double v)
{
    switch (s) {
    case Scalar::I8: b.put(int8_t(v)); break;
    case Scalar::U8: b.put(uint8_t(v)); break;
    case Scalar::I16: b.put(int16_t(v)); break;
    case Scalar::U16: b.put(uint16_t(v)); break;
    case Scalar::I32: b.put(int32_t(v)); break;
    case Scalar::U32: b.put(uint32_t(v)); break;
    case Scalar::F32: b.put(float(v)); break;
    case Scalar::F64: b.put(v); break;
    }
}

class PlyScalarTypes : public ModelFiles, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(PlyScalarTypes, ReadsCoordinatesAndListsOfTheType)
{
    const TypeCase& c = GetParam();
    const bool integral = c.scalar != Scalar::F32 && c.scalar != Scalar::F64;
    // An integer type also serves as the list's count and corner type. The floating-point rows use
    // uchar and int for the list instead, which must match the U8 and I32 written below.
    const std::string list = integral ? std::string(c.name) + " " + c.name : "uchar int";
    const std::string head = std::string("ply\nformat ") + (c.bigEndian ? "binary_big_endian" : "binary_little_endian")
        + " 1.0\nelement vertex 4\nproperty " + c.name + " x\nproperty " + c.name + " y\nproperty " + c.name
        + " z\nelement face 4\nproperty list " + list + " vertex_indices\nend_header\n";
    const std::vector<Point> pts = {{0, 0, 0}, {c.value, 0, 0}, {0, c.value, 0}, {0, 0, c.value}};
    Bytes b;
    b.bigEndian = c.bigEndian;
    for (const Point& p : pts)
        for (double v : p)
            putScalar(b, c.scalar, v);
    // Each edge is shared by two faces that run along it in opposite directions, so the surface is
    // closed.
    for (const Tri& t : {Tri {0, 2, 1}, Tri {0, 1, 3}, Tri {0, 3, 2}, Tri {1, 2, 3}}) {
        putScalar(b, integral ? c.scalar : Scalar::U8, 3);
        for (int i : t)
            putScalar(b, integral ? c.scalar : Scalar::I32, i);
    }
    Loaded r = load("typed.ply", head + b.out);
    ASSERT_TRUE(r.ok) << r.out;
    ASSERT_EQ(r.models.size(), 1u);
    const zoltVolume& m = r.models[0];
    ASSERT_EQ(m.vertices.size(), 4u);
    EXPECT_EQ(m.faces.size(), 4u);
    for (size_t i = 0; i < pts.size(); ++i) {
        EXPECT_EQ(m.vertices[i].pointMM.x, pts[i][0]) << i;
        EXPECT_EQ(m.vertices[i].pointMM.y, pts[i][1]) << i;
        EXPECT_EQ(m.vertices[i].pointMM.z, pts[i][2]) << i;
    }
}

// Sixteen names, two spellings for each of eight types, taken in both byte orders: 32 cases.
std::vector<TypeCase> typeCases()
{
    const std::vector<TypeCase> types = {
        {"char", Scalar::I8, -100, false},      {"int8", Scalar::I8, -100, false},
        {"uchar", Scalar::U8, 200, false},      {"uint8", Scalar::U8, 200, false},
        {"short", Scalar::I16, -30000, false},  {"int16", Scalar::I16, -30000, false},
        {"ushort", Scalar::U16, 60000, false},  {"uint16", Scalar::U16, 60000, false},
        {"int", Scalar::I32, -2000000, false},  {"int32", Scalar::I32, -2000000, false},
        {"uint", Scalar::U32, 2000000, false},  {"uint32", Scalar::U32, 2000000, false},
        {"float", Scalar::F32, -1.5, false},    {"float32", Scalar::F32, -1.5, false},
        {"double", Scalar::F64, 2.25, false},   {"float64", Scalar::F64, 2.25, false},
    };
    std::vector<TypeCase> out;
    for (bool big : {false, true})
        for (TypeCase t : types) {
            t.bigEndian = big;
            out.push_back(t);
        }
    return out;
}

// Each type name occurs twice, so the byte order suffix keeps the test names unique.
INSTANTIATE_TEST_SUITE_P(Types, PlyScalarTypes, ::testing::ValuesIn(typeCases()), [](const auto& info) {
    return std::string(info.param.name) + (info.param.bigEndian ? "_be" : "_le");
});

TEST_F(ModelFiles, PlyEncodingIsTakenFromTheFormatLine)
{
    testsupport::writeFile(path("a.ply"), asciiPly(false));
    testsupport::writeFile(path("b.ply"), binaryPly(true, Coord::Float, false));
    ModelIO io;
    // Both names end in .ply and both files hold the same cube, so the answer has to come from the
    // contents. The UTF-8 bytes are a temporary that lives until the call ends.
    EXPECT_FALSE(io.isBinaryPLY(path("a.ply").toUtf8().constData()));
    EXPECT_TRUE(io.isBinaryPLY(path("b.ply").toUtf8().constData()));
}

TEST_F(ModelFiles, PlyCancelWhileReadingLeavesNoModel)
{
    // Many separate triangles, so reading passes 30 well before it ends.
    const int n = 20000;
    std::string head = "ply\nformat binary_little_endian 1.0\nelement vertex " + std::to_string(3 * n)
        + "\nproperty float x\nproperty float y\nproperty float z\nelement face " + std::to_string(n)
        + "\nproperty list uchar int vertex_indices\nend_header\n";
    Bytes b;
    // Shifting triangle i by i on each axis keeps its corners apart from those of the others. The
    // largest coordinate is 20000, well below the 3e6 refused above.
    for (int i = 0; i < n; ++i)
        for (const Point& p : {Point {0, 0, 0}, Point {1, 0, 0}, Point {0, 1, 0}})
            for (double v : p)
                b.put(float(v + i));
    // Corners 3i to 3i + 2 belong to triangle i alone. The vertices take 720000 bytes and the
    // faces 260000, so the body is close to a million bytes.
    for (int i = 0; i < n; ++i) {
        b.put(uint8_t(3));
        for (int k = 0; k < 3; ++k)
            b.put(int32_t(3 * i + k));
    }
    expectCancelWhileReading("many.ply", head + b.out);
}

} // namespace ply_loading
