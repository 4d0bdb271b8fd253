// AMF, PLY and STL writers: their exact text, round trips through the
// readers, and failed writes that must leave the user's file as it was.
#include "tests/model/ModelFileFixtures.h"
#include "common/FullFolder.h"
#include "viewer/VboVolume.h"

#include <QDir>
#include <csignal>
#include <list>
#include <sys/resource.h>

using namespace modelfixture;

namespace {

// Two regions of one material id: faces up to firstEnd, then up to secondEnd.
std::vector<VolumeMaterial> twoRegions(int id, ModelColor first, int firstEnd, ModelColor second, int secondEnd)
{
    // faceEnd counts from the start of the mesh, not from the start of the region: ends of 1 and 3
    // give the first region face 0 and the second faces 1 and 2. The second region starts as a
    // copy, so both share one material id.
    VolumeMaterial a;
    a.materialId = id;
    a.color = first;
    a.faceEnd = firstEnd;
    VolumeMaterial b = a;
    b.color = second;
    b.faceEnd = secondEnd;
    return {a, b};
}

// Five vertices around the origin (the display instance's model space is
// centred on the bounds), three faces (the last without area), two regions.
void fillSmall(zoltVolume& m)
{
    for (const FPoint3& p :
         {FPoint3(-1, -1, -0.5), FPoint3(1, -1, -0.5), FPoint3(1, 1, -0.5), FPoint3(-1, 1, 0.5), FPoint3(0, -1, -0.5)})
        m.vertices.emplace_back(p);
    // Vertices 0, 1 and 4 all lie on the line y = -1, z = -0.5, which is why the last triangle has
    // no area. Neighbours keep their defaults, as only the corner indices are filled in.
    for (const Tri& t : {Tri {0, 1, 2}, Tri {0, 2, 3}, Tri {0, 1, 4}}) {
        m.faces.emplace_back();
        std::copy(t.begin(), t.end(), m.faces.back().vertexIndex);
    }
    m.materials = twoRegions(5, ModelColor(255, 0, 0), 1, ModelColor(0, 0, 255), 3);
}

// Builds the AMF text of one vertex, each axis on a line of its own. The expected values are the
// placed coordinates, after centring and the frame's move.
std::string vertexLines(double x, double y, double z)
{
    auto line = [](char axis, double v) {
        std::string s = std::string("            <") + axis + ">";
        engine::appendFixed(s, v, 6);
        return s + "</" + axis + ">\n";
    };
    return "        <vertex>\n          <coordinates>\n" + line('x', x) + line('y', y) + line('z', z)
        + "          </coordinates>\n        </vertex>\n";
}

// Corner numbers are written as stored, counted from zero within their own object.
std::string triangleLines(int a, int b, int c)
{
    return "        <triangle>\n          <v1>" + std::to_string(a) + "</v1>\n          <v2>" + std::to_string(b)
        + "</v2>\n          <v3>" + std::to_string(c) + "</v3>\n        </triangle>\n";
}

// Adds reading back and path conversion to the temporary folder. The writers take a char path, so
// tests hand them the result of bytes().
class Writers : public ModelFiles {
protected:
    std::string written(const QString& name) { return testsupport::readFile(path(name)); }
    // The result is the UTF-8 path, not the content of a file. Passed inline, the temporary array
    // lives until the writer returns; a test that needs the path later has to keep it in a
    // variable.
    QByteArray bytes(const QString& name) const { return path(name).toUtf8(); }
};

TEST_F(Writers, AmfTextOfTwoModelsMatchesLineForLine)
{
    // A list keeps its elements at fixed addresses, so the binding that init() makes for each
    // model stays valid.
    std::list<zoltVolume> models(2);
    fillSmall(models.front());
    models.back().vertices.emplace_back(FPoint3(0, -1, -1));
    models.back().vertices.emplace_back(FPoint3(0, -1, 1));
    models.back().vertices.emplace_back(FPoint3(0, 1, -1));
    models.back().faces.emplace_back();
    // The temporary array lasts to the end of the full expression, so its iterator is still good
    // while copy_n runs.
    std::copy_n(std::array<int, 3> {0, 2, 1}.begin(), 3, models.back().faces.back().vertexIndex);
    // A default material has the id -1. Its region is expected as a plain volume tag without a
    // materialid, and no material element is written for it.
    models.back().materials.emplace_back();
    models.back().materials.back().faceEnd = 1;
    for (zoltVolume& m : models)
        m.init();
    // Only the first model is moved. Its x values -1, 0 and 1 become 9, 10 and 11, while the
    // second keeps its coordinates because its bounds are already centred on zero.
    models.front().vbo->getFrame().setPosition(qglviewer::Vec(10, 0, 0));

    ASSERT_TRUE(ModelIO::writeVolumeAMF(bytes("New.amf"), models));
    // The two regions of the first model share the id 5 but are expected as materials 0 and 1, so
    // the numbers in the file come from the writer and not from the record. Vertex numbers start
    // again at 0 in the second object, and a colour byte of 255 becomes 1.000000.
    const std::string expected = "<?xml version=\"1.0\"?>\n<amf>\n  <object>\n    <mesh>\n      <vertices>\n"
        + vertexLines(9, -1, -0.5) + vertexLines(11, -1, -0.5) + vertexLines(11, 1, -0.5) + vertexLines(9, 1, 0.5)
        + vertexLines(10, -1, -0.5) + "      </vertices>\n      <volume materialid = \"0\">\n" + triangleLines(0, 1, 2)
        + "      </volume>\n      <volume materialid = \"1\">\n" + triangleLines(0, 2, 3) + triangleLines(0, 1, 4)
        + "      </volume>\n    </mesh>\n  </object>\n  <object>\n    <mesh>\n      <vertices>\n"
        + vertexLines(0, -1, -1) + vertexLines(0, -1, 1) + vertexLines(0, 1, -1)
        + "      </vertices>\n      <volume>\n" + triangleLines(0, 2, 1) + "      </volume>\n    </mesh>\n  </object>\n"
        + "  <material id= \"0\">\n    <color><r>1.000000</r><g>0.000000</g><b>0.000000</b></color>\n  </material>\n"
        + "  <material id= \"1\">\n    <color><r>0.000000</r><g>0.000000</g><b>1.000000</b></color>\n  </material>\n"
        + "</amf>\n";
    EXPECT_EQ(written("New.amf"), expected);
}

TEST_F(Writers, AmfOfNoModelsIsThreeLines)
{
    // An empty list still counts as success and gives a complete document.
    ASSERT_TRUE(ModelIO::writeVolumeAMF(bytes("empty.amf"), {}));
    EXPECT_EQ(written("empty.amf"), "<?xml version=\"1.0\"?>\n<amf>\n</amf>\n");
}

TEST_F(Writers, PlyAndStlTextMatchLineForLine)
{
    zoltVolume m;
    fillSmall(m);
    // Only the millimetre value is changed, while point.x stays at 1000 micrometres, so the
    // 1.250000 expected below can come from pointMM alone. init() is never called on this model,
    // as these two writers do not need a bound display instance.
    m.vertices[1].pointMM.x = 1.25; // written as read, not as placed
    ASSERT_TRUE(ModelIO::writeVolumePly(bytes("m.ply"), m));
    EXPECT_EQ(written("m.ply"), "ply\nformat ascii 1.0\ncomment VCGLIB generated\nelement vertex 5\n"
                                "property float x\nproperty float y\nproperty float z\nelement face 3\n"
                                "property list uchar int vertex_indices\nend_header\n"
                                "-1.000000 -1.000000 -0.500000\n1.250000 -1.000000 -0.500000\n"
                                "1.000000 1.000000 -0.500000\n-1.000000 1.000000 0.500000\n0.000000 -1.000000 -0.500000\n"
                                "3 0 1 2\n3 0 2 3\n3 0 1 4\n");

    // Back to 1, so that the STL corners and normals below belong to the unaltered shape.
    m.vertices[1].pointMM.x = 1;
    // Kept in a variable because the path itself returns as the solid's name in the first and last
    // line.
    const QByteArray stl = bytes("m.stl");
    ASSERT_TRUE(ModelIO::writeVolumeSTL(stl, m));
    auto facet = [](const char* normal, const std::vector<const char*>& corners) {
        std::string s = std::string("\tfacet normal ") + normal + "\n\t\touter loop\n";
        for (const char* c : corners)
            s += std::string("\t\t\tvertex ") + c + "\n";
        return s + "\t\tendloop\n\tendfacet\n";
    };
    const std::string name = stl.toStdString();
    // The second normal follows from the edges (2, 2, 0) and (0, 2, 1): their cross product is (2,
    // -2, 4) with length 4.898979, which gives 0.408248, -0.408248 and 0.816497. The face without
    // area must give a zero normal, not the NaN that dividing by its length would produce.
    EXPECT_EQ(written("m.stl"),
              "solid " + name + "\n"
                  + facet("0.000000 0.000000 1.000000",
                          {"-1.000000 -1.000000 -0.500000", "1.000000 -1.000000 -0.500000", "1.000000 1.000000 -0.500000"})
                  + facet("0.408248 -0.408248 0.816497",
                          {"-1.000000 -1.000000 -0.500000", "1.000000 1.000000 -0.500000", "-1.000000 1.000000 0.500000"})
                  + facet("0.000000 0.000000 0.000000",
                          {"-1.000000 -1.000000 -0.500000", "1.000000 -1.000000 -0.500000", "0.000000 -1.000000 -0.500000"})
                  + "endsolid " + name + "\n");
}

// A loaded cube, with the given regions' ends and colours.
zoltVolume& loadCube(std::vector<zoltVolume>& into, const QString& path)
{
    // The cube goes through a PLY file and the loader, so the source mesh has whatever the loader
    // adds to it, and a later comparison sets one loaded mesh against another.
    std::string text = "ply\nformat ascii 1.0\nelement vertex 8\nproperty float x\nproperty float y\nproperty float z\n"
                       "element face 12\nproperty list uchar int vertex_indices\nend_header\n";
    for (const Point& p : cubePoints())
        text += num(p[0]) + " " + num(p[1]) + " " + num(p[2]) + "\n";
    for (const Tri& t : cubeTris())
        text += "3 " + std::to_string(t[0]) + " " + std::to_string(t[1]) + " " + std::to_string(t[2]) + "\n";
    testsupport::writeFile(path, text);
    ModelIO io;
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(io.loadModel(path.toUtf8().constData(), into));
    ::testing::internal::GetCapturedStdout();
    // The reference points into the caller's vector and is good only while that vector is neither
    // emptied nor made to grow.
    return into.back();
}

TEST_F(Writers, AmfRoundTripKeepsFacesPlacedPositionsAndColours)
{
    std::vector<zoltVolume> loaded;
    zoltVolume source = loadCube(loaded, path("cube.ply"));
    // Replaces the loaded material before the plate copy is made. The 12 faces are split after the
    // fifth, so the second region runs from face 5 to face 11.
    source.materials = twoRegions(3, ModelColor(127, 64, 1), 5, ModelColor(0, 200, 255), 12);

    std::list<zoltVolume> plate(1, source);
    // The copy on the plate has to be initialised before its frame is used; the source stays
    // unplaced for the comparison.
    plate.front().init();
    plate.front().vbo->getFrame().setPosition(qglviewer::Vec(5, -1, 0.25));
    ASSERT_TRUE(ModelIO::writeVolumeAMF(bytes("out.amf"), plate));

    Loaded r = loadExisting("out.amf");
    ASSERT_TRUE(r.ok) << r.out;
    ASSERT_EQ(r.models.size(), 1u);
    // The whole shift is (-6, 3, -3.75). The tolerance of 1e-6 allows for coordinates written with
    // six decimals.
    const zoltVolume& back = r.models[0];
    // Placed: centred on its bounds' centre (11, -4, 4), then moved by the frame.
    expectSameCorners(source, back, FPoint3(-11 + 5, 4 - 1, -4 + 0.25), 1e-6);
    ASSERT_EQ(back.materials.size(), 2u);
    // Colours travel as fractions: 127 / 255 is written as 0.498039, and 0.498039 * 255 is
    // 126.99995. Reading must therefore round, since cutting off the fraction would give 126.
    EXPECT_EQ(back.materials[0].color, ModelColor(127, 64, 1));
    EXPECT_EQ(back.materials[0].faceEnd, 5);
    EXPECT_EQ(back.materials[1].color, ModelColor(0, 200, 255));
    EXPECT_EQ(back.materials[1].faceEnd, 12);
}

TEST_F(Writers, PlyAndStlRoundTripsKeepTheMesh)
{
    std::vector<zoltVolume> loaded;
    // The source is neither initialised nor moved, and both files must give back its corners with
    // no shift and a tolerance of zero.
    const zoltVolume& source = loadCube(loaded, path("cube.ply"));
    ASSERT_TRUE(ModelIO::writeVolumePly(bytes("again.ply"), source));
    ASSERT_TRUE(ModelIO::writeVolumeSTL(bytes("again.stl"), source));
    for (const char* name : {"again.ply", "again.stl"}) {
        Loaded r = loadExisting(name);
        ASSERT_TRUE(r.ok) << r.out;
        zoltVolume& back = r.models[0];
        SCOPED_TRACE(name);
        expectCube(back);
        expectSameCorners(source, back, FPoint3(0, 0, 0), 0.0);
    }
}

// Gives the three writers one signature, so the same failure tests run on each of them.
struct WriterCase {
    const char* name;
    std::function<bool(const char* path, const zoltVolume& model)> write;
};

void PrintTo(const WriterCase& c, std::ostream* os) { *os << c.name; }

// Writers already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class FailedWrite : public Writers, public ::testing::WithParamInterface<WriterCase> {
protected:
    // A model whose text is several megabytes.
    static zoltVolume big()
    {
        // Each triangle has three vertices of its own, so face 1 uses 3, 4 and 5. The corners lie
        // on a line, which does no harm here because only the amount of text matters.
        zoltVolume m;
        for (int i = 0; i < 30000; ++i) {
            for (int k = 0; k < 3; ++k)
                m.vertices.emplace_back(FPoint3(i, k, 0.5 * k));
            m.faces.emplace_back();
            for (int k = 0; k < 3; ++k)
                m.faces.back().vertexIndex[k] = 3 * i + k;
        }
        m.materials.emplace_back();
        m.materials.back().faceEnd = int32_t(m.faces.size());
        return m;
    }
};

TEST_P(FailedWrite, ReportsAndLeavesTheOldFileWhole)
{
    const zoltVolume model = big();
    // Into a folder that does not exist.
    EXPECT_FALSE(GetParam().write(bytes("missing/out.x"), model));
    EXPECT_FALSE(QFile::exists(path("missing/out.x")));

    // Over an existing file, on a disk that fills up part-way.
    testsupport::writeFile(path("keep.x"), "the user's old file\n");
    // Writing past the limit raises SIGXFSZ, which ends the process by default. Once it is ignored
    // the write fails with an error instead, so this has to come before the limit is lowered.
    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // Only the soft limit is lowered, to 64 KiB, because a process may raise it again up to the
    // unchanged hard limit. The model's text is far longer, so writing stops part-way.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    ::testing::internal::CaptureStderr();
    const bool ok = GetParam().write(bytes("keep.x"), model);
    const std::string err = ::testing::internal::GetCapturedStderr();
    // The limit and the signal handler belong to the whole process, so both are put back before
    // the checks, where a failing one may have to write output.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(ok);
    EXPECT_NE(err.find("keep.x failed"), std::string::npos) << err;
    EXPECT_EQ(written("keep.x"), "the user's old file\n");
    // The folder must hold nothing but the old file, so an unfinished temporary file left behind
    // also fails the test.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"keep.x"}));
}

TEST_P(FailedWrite, ASmallModelOnAFullDiskLeavesTheOldFileWhole)
{
    // Smaller than a write buffer: the whole file goes down only when it is committed.
    zoltVolume model;
    fillSmall(model);
    testsupport::FullFolder folder;
    const QString keep = folder.filePath("keep.x");
    // The old file has to be in place before fill() takes up the remaining space.
    testsupport::writeFile(keep, "the user's old file\n");
    folder.fill();
    ::testing::internal::CaptureStderr();
    const bool ok = GetParam().write(keep.toUtf8().constData(), model);
    const std::string err = ::testing::internal::GetCapturedStderr();
    // Space is released before the checks, and the folder is then searched for leftovers as well.
    folder.unfill();

    EXPECT_FALSE(ok);
    EXPECT_NE(err.find("keep.x failed"), std::string::npos) << err;
    EXPECT_EQ(testsupport::readFile(keep), "the user's old file\n");
    EXPECT_EQ(folder.files(), QStringList({"keep.x"}));
}

// The AMF writer takes a list of models and places them through their display instances. The const
// model is therefore copied into a list of one and the copy initialised, while PLY and STL take
// the model as it is.
INSTANTIATE_TEST_SUITE_P(
    Writers, FailedWrite,
    ::testing::Values(WriterCase {"amf",
                                  [](const char* p, const zoltVolume& m) {
                                      std::list<zoltVolume> one(1, m);
                                      one.front().init();
                                      return ModelIO::writeVolumeAMF(p, one);
                                  }},
                      WriterCase {"ply", [](const char* p, const zoltVolume& m) { return ModelIO::writeVolumePly(p, m); }},
                      WriterCase {"stl", [](const char* p, const zoltVolume& m) { return ModelIO::writeVolumeSTL(p, m); }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
