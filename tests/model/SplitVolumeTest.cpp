// Splitting a model record into one record per shell and material.
#include "model/ShellFixtures.h"

#include <gtest/gtest.h>

using namespace shellfixtures;

namespace {
// Every vertex a part's faces use, as millimetre points in face order.
std::vector<FPoint3> corners(const zoltVolume& v)
{
    // Going through the indices makes the result independent of vertex numbering: a cube of 12
    // faces gives 36 points although it has only 8 vertices.
    std::vector<FPoint3> out;
    for (const VolumeFace& f : v.faces)
        for (int j = 0; j < 3; ++j)
            out.push_back(v.vertices[size_t(f.vertexIndex[j])].pointMM);
    return out;
}
bool samePoints(const std::vector<FPoint3>& a, const std::vector<FPoint3>& b)
{
    // Unequal lengths end the comparison here, so b[i] below stays in range.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z)
            return false;
    return true;
}
} // namespace

TEST(SplitVolume, OneShellGivesNothing)
{
    const zoltVolume cube = buildModel(cubeTriangles(FPoint3(0, 0, 0), 10));
    EXPECT_TRUE(splitVolume(&cube).empty());
    const zoltVolume empty;
    EXPECT_TRUE(splitVolume(&empty).empty());
    EXPECT_TRUE(splitVolume(nullptr).empty());
}

TEST(SplitVolume, ShellsInOrderOfTheirLowestFaceEachWithOneMaterial)
{
    // Three cubes, the faces of the second and third interleaved.
    std::vector<Tri> tris = cubeTriangles(FPoint3(0, 0, 0), 10);
    const std::vector<Tri> b = cubeTriangles(FPoint3(20, 0, 0), 5), c = cubeTriangles(FPoint3(40, 0, 0), 7);
    // c goes in ahead of b, so its faces are 12, 14, ... 34 and those of b are 13, 15, ... 35. A
    // split that took shells for contiguous runs of faces would fail here.
    for (size_t i = 0; i < 12; ++i) {
        tris.push_back(c[i]);
        tris.push_back(b[i]);
    }
    zoltVolume model = buildModel(tris);
    model.materials[0].materialId = 4;
    // Taken before the split, because splitVolume gets a pointer to the model and must only read
    // through it.
    const std::vector<FPoint3> before = corners(model);

    const std::vector<zoltVolume> parts = splitVolume(&model);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_TRUE(samePoints(corners(model), before)) << "the input changed";
    const double edges[] = {10, 7, 5}; // the third cube's first face comes before the second's
    for (size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(parts[i].faces.size(), 12u);
        EXPECT_EQ(parts[i].vertices.size(), 8u);
        ASSERT_EQ(parts[i].materials.size(), 1u);
        // faceEnd counts within the part, so it is 12 for each one and not the 36 of the whole
        // model.
        EXPECT_EQ(parts[i].materials[0].faceEnd, 12);
        EXPECT_EQ(parts[i].materials[0].materialId, 4);
        // The cubes differ in edge length, so the extent along x tells which cube a part holds.
        FPoint3 lo = parts[i].vertices[0].pointMM, hi = lo;
        for (const VolumeVertex& v : parts[i].vertices) {
            lo.x = std::min(lo.x, v.pointMM.x);
            hi.x = std::max(hi.x, v.pointMM.x);
        }
        EXPECT_DOUBLE_EQ(hi.x - lo.x, edges[i]);
        for (const VolumeFace& f : parts[i].faces)
            for (int k = 0; k < 3; ++k)
                EXPECT_GE(f.neighborFace[k], 0) << "a closed cube has no open edge";
    }
}

TEST(SplitVolume, ByMaterialThenShell)
{
    // Material 0: two cubes; material 1: one cube touching material 0's first cube.
    std::vector<Tri> tris = join(cubeTriangles(FPoint3(0, 0, 0), 10), cubeTriangles(FPoint3(30, 0, 0), 10));
    tris = join(tris, cubeTriangles(FPoint3(10, 0, 0), 10));
    zoltVolume model = buildModel(tris);
    model.materials.clear();
    VolumeMaterial a, b;
    a.materialId = 1;
    // faceEnd is a running end, one past the material's last face: a takes faces 0 to 23 and b
    // takes 24 to 35.
    a.faceEnd = 24;
    b.materialId = 2;
    b.faceEnd = 36;
    model.materials = {a, b};

    const std::vector<zoltVolume> parts = splitVolume(&model);
    ASSERT_EQ(parts.size(), 3u);
    const int ids[] = {1, 1, 2};
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(parts[i].materials.size(), 1u);
        EXPECT_EQ(parts[i].materials[0].materialId, ids[i]);
        EXPECT_EQ(parts[i].faces.size(), 12u);
        EXPECT_EQ(parts[i].materials[0].faceEnd, 12);
    }
    // Material 1's cube touches material 0's first one, yet comes alone.
    double lo = 1e9;
    // The first cube starts at x = 0, so a part that had pulled it in through the touching side
    // would give 0 here instead of 10.
    for (const VolumeVertex& v : parts[2].vertices)
        lo = std::min(lo, v.pointMM.x);
    EXPECT_DOUBLE_EQ(lo, 10.0);
}

TEST(SplitVolume, OneShellPerMaterialComesWhole)
{
    zoltVolume model = buildModel(join(cubeTriangles(FPoint3(0, 0, 0), 10), cubeTriangles(FPoint3(30, 0, 0), 5)));
    VolumeMaterial a, b;
    a.faceEnd = 12;
    b.faceEnd = 24;
    model.materials = {a, b};
    const std::vector<zoltVolume> parts = splitVolume(&model);
    ASSERT_EQ(parts.size(), 2u);
    // Each part carries only the vertices its own faces use, 8 per cube.
    EXPECT_EQ(parts[0].vertices.size(), 8u);
    EXPECT_EQ(parts[1].vertices.size(), 8u);
}

TEST(GetPart, SharedScratchGivesTheSamePartsAndComesBackClean)
{
    const zoltVolume model = buildModel(join(cubeTriangles(FPoint3(0, 0, 0), 10), cubeTriangles(FPoint3(30, 0, 0), 5)));
    std::vector<int32_t> first, second;
    for (int32_t f = 0; f < 12; ++f) {
        first.push_back(f);
        second.push_back(f + 12);
    }
    // Faces listed twice and out of range touch the map too.
    second.push_back(12);
    // The model has 24 faces, so -1 and 99 lie on either side of the valid range 0 to 23.
    second.push_back(-1);
    second.push_back(99);
    std::vector<int32_t> scratch;
    // The first list comes round again after the second, so an entry left in the map by another
    // part would show as a wrong vertex.
    for (const std::vector<int32_t>* list : {&first, &second, &first}) {
        const zoltVolume fresh = model.getPart(*list, 0);
        const zoltVolume shared = model.getPart(*list, 0, scratch);
        EXPECT_TRUE(samePoints(corners(fresh), corners(shared)));
        EXPECT_EQ(fresh.vertices.size(), shared.vertices.size());
        // The map has one entry per vertex of the model, and each must be back at -1 when getPart
        // returns, ready for the next call.
        ASSERT_EQ(scratch.size(), model.vertices.size());
        for (int32_t s : scratch)
            ASSERT_EQ(s, -1);
    }
}
