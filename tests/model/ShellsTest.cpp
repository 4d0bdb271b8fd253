#include "ShellFixtures.h"
#include "StlFixtures.h"
#include "common/TestSupport.h"
#include "viewer/VboVolume.h"

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

using namespace shellfixtures;

// Every edge of a closed mesh has a partner face that uses the same two
// vertices and names this face back across that edge.
void expectClosedAndLinked(const zoltVolume& m)
{
    for (std::size_t i = 0; i < m.faces.size(); ++i) {
        const VolumeFace& f = m.faces[i];
        for (int k = 0; k < 3; ++k) {
            const int n = f.neighborFace[k];
            ASSERT_GE(n, 0) << "face " << i << " edge " << k;
            ASSERT_LT(n, static_cast<int>(m.faces.size()));
            const VolumeFace& g = m.faces[static_cast<std::size_t>(n)];
            const int p = f.vertexIndex[k], q = f.vertexIndex[(k + 1) % 3];
            bool back = false;
            for (int j = 0; j < 3; ++j) {
                const int a = g.vertexIndex[j], b = g.vertexIndex[(j + 1) % 3];
                if (((a == p && b == q) || (a == q && b == p)) && g.neighborFace[j] == static_cast<int>(i))
                    back = true;
            }
            EXPECT_TRUE(back) << "face " << i << " edge " << k;
        }
    }
}

std::vector<int32_t> facesWithLabel(const std::vector<int32_t>& labels, int32_t label)
{
    std::vector<int32_t> out;
    for (std::size_t i = 0; i < labels.size(); ++i)
        if (labels[i] == label)
            out.push_back(static_cast<int32_t>(i));
    return out;
}

struct SplitCase {
    const char* name;
    bool interleaved;
};

class TwoCubes : public ::testing::TestWithParam<SplitCase> {};

TEST_P(TwoCubes, SplitIntoTwoClosedModels)
{
    const std::vector<Tri> a = cubeTriangles(FPoint3(0, 0, 0), 10);
    const std::vector<Tri> b = cubeTriangles(FPoint3(20, 0, 0), 5);
    std::vector<Tri> tris;
    if (GetParam().interleaved) {
        // b's faces first but a's face lands at index 1: the shell holding face 0 is 1.
        for (std::size_t i = 0; i < 12; ++i) {
            tris.push_back(b[i]);
            tris.push_back(a[i]);
        }
    } else {
        tris = join(a, b);
    }
    zoltVolume model = buildModel(tris);
    model.init();
    ASSERT_EQ(model.faces.size(), 24u);
    const auto facesBefore = model.faces.size();

    std::vector<int32_t> labels{7, 7, 7};
    ASSERT_EQ(model.split(labels), 2);
    ASSERT_EQ(labels.size(), 24u);
    EXPECT_EQ(model.faces.size(), facesBefore);
    for (std::size_t i = 0; i < 24; ++i) {
        const bool fromB = GetParam().interleaved ? (i % 2 == 0) : (i >= 12);
        const bool fromFirstShell = GetParam().interleaved ? fromB : !fromB;
        EXPECT_EQ(labels[i], fromFirstShell ? 1 : 2) << i;
    }

    for (int32_t shell = 1; shell <= 2; ++shell) {
        const std::vector<int32_t> list = facesWithLabel(labels, shell);
        ASSERT_EQ(list.size(), 12u);
        zoltVolume part = model.getPart(list, 0);
        part.init();
        EXPECT_EQ(part.vertices.size(), 8u);
        EXPECT_EQ(part.faces.size(), 12u);
        ASSERT_EQ(part.materials.size(), 1u);
        EXPECT_EQ(part.materials[0].faceEnd, 12);
        expectClosedAndLinked(part);
        // Vertex face lists name the part's own faces, in increasing order.
        for (const VolumeVertex& v : part.vertices) {
            EXPECT_FALSE(v.connectedFaces.empty());
            EXPECT_TRUE(std::is_sorted(v.connectedFaces.begin(), v.connectedFaces.end()));
            for (int32_t f : v.connectedFaces)
                EXPECT_LT(f, 12);
        }
        std::vector<int32_t> again;
        EXPECT_EQ(part.split(again), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Orders, TwoCubes,
                         ::testing::Values(SplitCase{"OneAfterTheOther", false}, SplitCase{"Interleaved", true}),
                         [](const ::testing::TestParamInfo<SplitCase>& i) { return std::string(i.param.name); });

// The split command's road: a file holding two cubes loads as one model,
// which splits into one closed model per cube; merging them back gives one
// model with every face again.
TEST(Split, FileWithTwoCubesSplitsIntoTwoModelsAndMergesBack)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("two.stl");
    testsupport::writeFile(path, stlfixture::binary(stlfixture::cubeRow(2)));
    std::vector<zoltVolume> loaded;
    ModelIO io;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(io.loadModel(path.toUtf8().constData(), loaded));
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(loaded.size(), 1u);
    zoltVolume& model = loaded[0];
    model.init();
    ASSERT_EQ(model.faces.size(), 24u);
    ASSERT_EQ(model.materials.size(), 1u);

    std::vector<int32_t> labels;
    ASSERT_EQ(model.split(labels), 2);
    std::vector<zoltVolume> parts;
    for (int32_t shell = 1; shell <= 2; ++shell)
        parts.push_back(model.getPart(facesWithLabel(labels, shell), 0));
    for (zoltVolume& part : parts)
        part.init();
    for (std::size_t s = 0; s < parts.size(); ++s) {
        const zoltVolume& part = parts[s];
        EXPECT_EQ(part.faces.size(), 12u);
        EXPECT_EQ(part.vertices.size(), 8u);
        expectClosedAndLinked(part);
        // The first shell is the cube at x 0..1, the second the one at 2..3.
        for (const VolumeVertex& v : part.vertices) {
            EXPECT_GE(v.pointMM.x, 2.0 * double(s));
            EXPECT_LE(v.pointMM.x, 2.0 * double(s) + 1.0);
        }
        EXPECT_EQ(part.vbo->volume(), &part);
        EXPECT_EQ(part.vbo->getPtsOrigin_fromParent().size(), 8u);
    }

    zoltVolume joined = parts[0];
    joined.init();
    joined.merging(parts[1]);
    EXPECT_EQ(joined.faces.size(), 24u);
    EXPECT_EQ(joined.vertices.size(), 16u);
    ASSERT_EQ(joined.materials.size(), 2u);
    EXPECT_EQ(joined.materials[1].faceEnd, 24);
    expectClosedAndLinked(joined);
    EXPECT_EQ(joined.split(labels), 2);
    EXPECT_EQ(joined.vbo->getPtsOrigin_fromParent().size(), 16u);
}

TEST(Split, LoneTriangleAndEmptyRecord)
{
    zoltVolume tri = buildModel({Tri{FPoint3(0, 0, 0), FPoint3(1, 0, 0), FPoint3(0, 1, 0)}});
    std::vector<int32_t> labels;
    EXPECT_EQ(tri.split(labels), 1);
    EXPECT_EQ(labels, std::vector<int32_t>{1});

    zoltVolume empty;
    labels = {3, 4};
    EXPECT_EQ(empty.split(labels), 0);
    EXPECT_TRUE(labels.empty());
}

TEST(Split, LongStripOutOfOrderIsOneShell)
{
    // A strip whose faces are stored in reverse, linked only end to end: a
    // label-propagation pass per face would crawl here.
    std::vector<Tri> strip;
    for (int i = 0; i < 2000; ++i) {
        strip.push_back(Tri{FPoint3(i, 0, 0), FPoint3(i + 1, 0, 0), FPoint3(i, 1, 0)});
        strip.push_back(Tri{FPoint3(i + 1, 0, 0), FPoint3(i + 1, 1, 0), FPoint3(i, 1, 0)});
    }
    std::reverse(strip.begin(), strip.end());
    zoltVolume model = buildModel(strip);
    std::vector<int32_t> labels;
    EXPECT_EQ(model.split(labels), 1);
    EXPECT_EQ(std::count(labels.begin(), labels.end(), 1), 4000);
}

TEST(Neighbours, FinEdgeAndLoneTriangleHaveNone)
{
    // Three faces share the edge (0,0,0)-(1,0,0).
    zoltVolume fin = buildModel({Tri{FPoint3(0, 0, 0), FPoint3(1, 0, 0), FPoint3(0, 1, 0)},
                                 Tri{FPoint3(1, 0, 0), FPoint3(0, 0, 0), FPoint3(0, -1, 0)},
                                 Tri{FPoint3(0, 0, 0), FPoint3(1, 0, 0), FPoint3(0, 0, 1)}});
    fin.updateNeighboringInformation();
    for (const VolumeFace& f : fin.faces)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(f.neighborFace[k], -1);

    zoltVolume tri = buildModel({Tri{FPoint3(0, 0, 0), FPoint3(1, 0, 0), FPoint3(0, 1, 0)}});
    tri.faces[0].neighborFace[1] = 0; // stale value the rebuild must clear
    tri.updateNeighboringInformation();
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(tri.faces[0].neighborFace[k], -1);
    for (const VolumeVertex& v : tri.vertices)
        EXPECT_EQ(v.connectedFaces, std::vector<int32_t>{0});
}

TEST(Neighbours, RebuildMatchesTheBuilderOnAClosedCube)
{
    zoltVolume cube = buildModel(cubeTriangles(FPoint3(0, 0, 0), 1));
    const std::vector<VolumeFace> linked = cube.faces;
    for (VolumeFace& f : cube.faces)
        f.neighborFace[0] = f.neighborFace[1] = f.neighborFace[2] = 0;
    cube.updateNeighboringInformation();
    for (std::size_t i = 0; i < linked.size(); ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(cube.faces[i].neighborFace[k], linked[i].neighborFace[k]) << i << "/" << k;
}

TEST(GetPart, TakesListedFacesInOrderWithMaterialAndPlacement)
{
    zoltVolume model = buildModel(cubeTriangles(FPoint3(0, 0, 0), 10));
    VolumeMaterial second;
    second.materialId = 4;
    second.color = ModelColor(10, 200, 30);
    second.faceEnd = 12;
    model.materials[0].faceEnd = 6;
    model.materials.push_back(second);
    model.init();
    model.vbo->translate(5, 6, 7);

    zoltVolume part = model.getPart({5, 2}, 1);
    ASSERT_EQ(part.faces.size(), 2u);
    const VolumeFace& src5 = model.faces[5];
    EXPECT_EQ(part.vertices[0].pointMM.x, model.vertices[static_cast<std::size_t>(src5.vertexIndex[0])].pointMM.x);
    EXPECT_EQ(part.vertices[0].pointMM.z, model.vertices[static_cast<std::size_t>(src5.vertexIndex[0])].pointMM.z);
    EXPECT_EQ(part.faces[0].vertexIndex[0], 0);
    EXPECT_EQ(part.faces[0].vertexIndex[1], 1);
    EXPECT_EQ(part.faces[0].vertexIndex[2], 2);
    ASSERT_EQ(part.materials.size(), 1u);
    EXPECT_EQ(part.materials[0].materialId, 4);
    EXPECT_EQ(part.materials[0].color, ModelColor(10, 200, 30));
    EXPECT_EQ(part.materials[0].faceEnd, 2);
    EXPECT_EQ(part.vbo->getFrame().position(), model.vbo->getFrame().position());
    EXPECT_TRUE(part.worldPoints.empty());

    zoltVolume none = model.getPart({}, 1);
    EXPECT_TRUE(none.faces.empty());
    ASSERT_EQ(none.materials.size(), 1u);
    EXPECT_EQ(none.materials[0].materialId, 4);
    EXPECT_EQ(none.materials[0].faceEnd, 0);
}

// Extracting a part once took over the source's display binding and buffers.
TEST(GetPart, SourceKeepsItsOwnDisplayBuffers)
{
    zoltVolume model = buildModel(join(cubeTriangles(FPoint3(0, 0, 0), 10), cubeTriangles(FPoint3(20, 0, 0), 10)));
    model.init();
    ASSERT_EQ(model.vbo->volume(), &model);
    ASSERT_TRUE(model.vbo->hasBuffers());

    std::vector<int32_t> labels;
    ASSERT_EQ(model.split(labels), 2);
    zoltVolume part = model.getPart(facesWithLabel(labels, 2), 0);
    part.init();

    EXPECT_EQ(model.vbo->volume(), &model);
    EXPECT_TRUE(model.vbo->hasBuffers());
    EXPECT_EQ(model.vbo->getPtsOrigin_fromParent().size(), 16u);
    EXPECT_EQ(part.vbo->volume(), &part);
    EXPECT_EQ(part.vbo->getPtsOrigin_fromParent().size(), 8u);
    EXPECT_NE(&part.vbo->positionBuffer(), &model.vbo->positionBuffer());
}

TEST(Merging, AppendsAndRenumbers)
{
    zoltVolume big = buildModel({Tri{FPoint3(0, 0, 0), FPoint3(1, 0, 0), FPoint3(0, 1, 0)},
                                 Tri{FPoint3(1, 0, 0), FPoint3(1, 1, 0), FPoint3(0, 1, 0)}});
    zoltVolume tri = buildModel({Tri{FPoint3(5, 0, 0), FPoint3(6, 0, 0), FPoint3(5, 1, 0)}});
    const int V = static_cast<int>(big.vertices.size());
    big.merging(tri);
    ASSERT_EQ(big.faces.size(), 3u);
    const VolumeFace& added = big.faces[2];
    EXPECT_EQ(added.vertexIndex[0], V);
    EXPECT_EQ(added.vertexIndex[1], V + 1);
    EXPECT_EQ(added.vertexIndex[2], V + 2);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(added.neighborFace[k], -1);
    EXPECT_EQ(big.vertices[static_cast<std::size_t>(V)].connectedFaces, std::vector<int32_t>{2});
    EXPECT_EQ(tri.faces.size(), 1u); // the other record is left alone
    EXPECT_EQ(big.vbo->volume(), &big);
    EXPECT_TRUE(big.modified);
}

TEST(Merging, FaceEndsFollowAndNeighboursShift)
{
    std::vector<Tri> ten = cubeTriangles(FPoint3(0, 0, 0), 1);
    ten.resize(10);
    zoltVolume a = buildModel(ten);
    zoltVolume b = buildModel(cubeTriangles(FPoint3(3, 0, 0), 1));
    b.faces.resize(4);
    b.materials[0].faceEnd = 4;
    const VolumeFace b0 = b.faces[0];
    a.merging(b);
    ASSERT_EQ(a.materials.size(), 2u);
    EXPECT_EQ(a.materials[0].faceEnd, 10);
    EXPECT_EQ(a.materials[1].faceEnd, 14);
    EXPECT_EQ(a.faces.size(), 14u);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(a.faces[10].neighborFace[k], b0.neighborFace[k] == -1 ? -1 : b0.neighborFace[k] + 10);
}

// Micrometre points the processor has positioned stay one plate: the other's
// points join this record's positioning, and a part keeps its source's.
TEST(Merging, PositionedPointsJoinThisRecordsOffset)
{
    zoltVolume a = buildModel(cubeTriangles(FPoint3(0, 0, 0), 1));
    zoltVolume b = buildModel(cubeTriangles(FPoint3(3, 0, 0), 1));
    const Point3 bFirst = b.vertices[0].point;
    auto position = [](zoltVolume& model, const Point3& by) {
        for (VolumeVertex& v : model.vertices)
            v.point -= by;
        model.positionedBy = by;
    };
    position(a, Point3(100, 200, 300));
    position(b, Point3(-50, 0, 10));
    const size_t V = a.vertices.size();
    a.merging(b);
    EXPECT_EQ(a.positionedBy, Point3(100, 200, 300));
    EXPECT_EQ(a.vertices[V].point, bFirst - Point3(100, 200, 300));

    std::vector<int32_t> faces(12);
    for (int32_t f = 0; f < 12; ++f)
        faces[size_t(f)] = f + 12;
    const zoltVolume part = a.getPart(faces, 0);
    EXPECT_EQ(part.positionedBy, a.positionedBy);
}

TEST(Merging, WithItselfDoublesTheMesh)
{
    zoltVolume cube = buildModel(cubeTriangles(FPoint3(0, 0, 0), 1));
    cube.merging(cube);
    EXPECT_EQ(cube.faces.size(), 24u);
    EXPECT_EQ(cube.vertices.size(), 16u);
    ASSERT_EQ(cube.materials.size(), 2u);
    EXPECT_EQ(cube.materials[1].faceEnd, 24);
    std::vector<int32_t> labels;
    EXPECT_EQ(cube.split(labels), 2);
}

TEST(Reweld, CopiesOfOnePositionBecomeOneVertex)
{
    // Two triangles over the same edge but with their own vertex copies, as an
    // index-based reader can leave them.
    zoltVolume m;
    for (const FPoint3& p : {FPoint3(0, 0, 0), FPoint3(1, 0, 0), FPoint3(0, 1, 0), FPoint3(1, 0, 0), FPoint3(1, 1, 0),
                             FPoint3(0, 1, 0)})
        m.vertices.emplace_back(p);
    VolumeFace f0, f1;
    f0.vertexIndex[0] = 0, f0.vertexIndex[1] = 1, f0.vertexIndex[2] = 2;
    f1.vertexIndex[0] = 3, f1.vertexIndex[1] = 4, f1.vertexIndex[2] = 5;
    f0.neighborFace[0] = f0.neighborFace[1] = f0.neighborFace[2] = -1;
    f1.neighborFace[0] = f1.neighborFace[1] = f1.neighborFace[2] = -1;
    m.faces = {f0, f1};
    m.converting_PLY_STL_PLY();
    EXPECT_EQ(m.vertices.size(), 4u);
    ASSERT_EQ(m.faces.size(), 2u);
    EXPECT_EQ(m.faces[0].neighborFace[1], 1); // edge (1,0,0)-(0,1,0)
    EXPECT_EQ(m.faces[1].neighborFace[2], 0);
}

TEST(Reweld, MaterialRegionsRebuiltShareNoVertex)
{
    // Two boxes stacked face to face in one record, one material region each;
    // welding joins them at the shared square.
    zoltVolume model = buildModel(join(cubeTriangles(FPoint3(0, 0, 0), 10), cubeTriangles(FPoint3(0, 0, 10), 10)));
    VolumeMaterial top;
    top.materialId = 2;
    top.faceEnd = 24;
    model.materials[0].faceEnd = 12;
    model.materials[0].materialId = 1;
    model.materials.push_back(top);
    model.init();
    ASSERT_EQ(model.vertices.size(), 12u); // 4 corners shared by the regions

    // The load-time rebuild: region by region, re-welded, joined in order.
    zoltVolume rebuilt;
    int32_t begin = 0;
    for (std::size_t r = 0; r < model.materials.size(); ++r) {
        std::vector<int32_t> list;
        for (int32_t f = begin; f < model.materials[r].faceEnd; ++f)
            list.push_back(f);
        begin = model.materials[r].faceEnd;
        zoltVolume region = model.getPart(list, static_cast<int32_t>(r));
        region.converting_PLY_STL_PLY();
        region.materials[0].faceEnd = static_cast<int32_t>(region.faces.size());
        if (r == 0) {
            rebuilt = region;
            rebuilt.init();
        } else {
            rebuilt.merging(region);
        }
    }
    ASSERT_EQ(rebuilt.faces.size(), 24u);
    EXPECT_EQ(rebuilt.vertices.size(), 16u);
    ASSERT_EQ(rebuilt.materials.size(), 2u);
    EXPECT_EQ(rebuilt.materials[0].faceEnd, 12);
    EXPECT_EQ(rebuilt.materials[1].faceEnd, 24);
    EXPECT_EQ(rebuilt.materials[1].materialId, 2);
    for (std::size_t f = 0; f < 12; ++f)
        for (int j = 0; j < 3; ++j)
            EXPECT_LT(rebuilt.faces[f].vertexIndex[j], 8);
    for (std::size_t f = 12; f < 24; ++f)
        for (int j = 0; j < 3; ++j)
            EXPECT_GE(rebuilt.faces[f].vertexIndex[j], 8);
    std::vector<int32_t> labels;
    EXPECT_EQ(rebuilt.split(labels), 2);
    expectClosedAndLinked(rebuilt);
}

} // namespace
