// Cutting meshes into layers: layer heights and count, the cut of one
// triangle, closed outlines of closed and broken meshes, and the union rules
// that turn loops into parts.
#include "harness/slicer/MeshFixtures.h"
#include "harness/slicer/PlateFixtures.h"

#include "model/zoltVolume.h"
#include "slicer/zoltSlicer.h"
#include "common/OmpThreads.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#ifdef _OPENMP
#endif

using meshfixtures::Tri;

namespace {

double absArea(const engine::Polygons& polys)
{
    double sum = 0;
    for (uint32_t i = 0; i < polys.size(); ++i)
        sum += polys[i].area();
    return std::fabs(sum);
}

// Slices the triangles and returns the printed output.
std::string slice(zoltSlicer& slicer, zoltVolume& v, int initialZ, int thickness, int fixHorrible = 0)
{
    slicer.setVolume(&v);
    testing::internal::CaptureStdout();
    slicer.run(initialZ, thickness, fixHorrible & 0x10, fixHorrible & 0x4, fixHorrible & 0xb, true);
    return testing::internal::GetCapturedStdout();
}

std::vector<Tri> cube10mm()
{
    std::vector<Tri> tris;
    meshfixtures::addBox(tris, {0, 0, 0}, {10000, 10000, 10000});
    return tris;
}

} // namespace

TEST(MeshSlicer, CubeGivesThirtyThreeClosedSquareLayers)
{
    zoltVolume v;
    zoltSlicer slicer;
    meshfixtures::buildVolume(v, cube10mm());
    const std::string out = slice(slicer, v, 150, 300);
    EXPECT_NE(out.find("Layer count: 33\n"), std::string::npos) << out;

    ASSERT_EQ(slicer.layers.size(), 33u);
    for (size_t i = 0; i < slicer.layers.size(); ++i) {
        const SlicerLayer& layer = slicer.layers[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(layer.z, 150 + 300 * int(i));
        ASSERT_EQ(layer.polygons.size(), 1u);
        EXPECT_EQ(layer.openPolylines.size(), 0u);
        EXPECT_NEAR(double(layer.polygons[0].length()), 40000.0, 10.0);
        EXPECT_NEAR(absArea(layer.polygons), 1e8, 1e5);
        EXPECT_TRUE(layer.segments.empty());
        EXPECT_TRUE(layer.faceSegment.empty());

        SliceLayer part;
        zoltSlicer::createLayerWithParts(part, &slicer.layers[i], 0);
        ASSERT_EQ(part.parts.size(), 1u);
        EXPECT_EQ(part.parts[0].outline.size(), 1u);
        EXPECT_EQ(part.parts[0].boundingBox.min.X, 0);
        EXPECT_EQ(part.parts[0].boundingBox.max.Y, 10000);
    }
}

TEST(MeshSlicer, CubeMissingOneTriangleStillGivesClosedLoops)
{
    for (size_t removed = 0; removed < 12; ++removed) {
        SCOPED_TRACE(removed);
        std::vector<Tri> tris = cube10mm();
        tris.erase(tris.begin() + removed);
        zoltVolume v;
        zoltSlicer slicer;
        meshfixtures::buildVolume(v, tris);
        slice(slicer, v, 150, 300);
        ASSERT_EQ(slicer.layers.size(), 33u);
        for (const SlicerLayer& layer : slicer.layers) {
            ASSERT_EQ(layer.polygons.size(), 1u) << "z " << layer.z;
            EXPECT_EQ(layer.openPolylines.size(), 0u);
            EXPECT_NEAR(absArea(layer.polygons), 1e8, 1e5);
        }
    }
}

// Layer count and the layer numbers a face reaches, including the cases where
// the stored corners and the vertices disagree.
struct CountCase {
    const char* name;
    int initialZ;
    int thickness;
    int32_t storedTop;   // overrides maxPoint.z
    int32_t vertexShift; // added to every vertex z after the corners were stored
    int layers;
    int layersWithLoops;
};

class LayerCount : public testing::TestWithParam<CountCase> {};

TEST_P(LayerCount, CountAndFilledLayers)
{
    const CountCase& c = GetParam();
    zoltVolume v;
    zoltSlicer slicer;
    meshfixtures::buildVolume(v, cube10mm());
    v.maxPoint.z = c.storedTop;
    for (VolumeVertex& vert : v.vertices)
        vert.point.z += c.vertexShift;
    const std::string out = slice(slicer, v, c.initialZ, c.thickness);
    EXPECT_NE(out.find("Layer count: " + std::to_string(c.layers) + "\n"), std::string::npos) << out;
    ASSERT_EQ(int(slicer.layers.size()), c.layers);
    int filled = 0;
    for (const SlicerLayer& layer : slicer.layers)
        filled += layer.polygons.size() > 0 ? 1 : 0;
    EXPECT_EQ(filled, c.layersWithLoops);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LayerCount,
    testing::Values(CountCase{"cube", 150, 300, 10000, 0, 33, 33},
                    // Vertices raised above the stored top reach past the last layer: dropped.
                    CountCase{"vertices_above_corners", 150, 300, 10000, 5000, 33, 16},
                    // Vertices lowered after the corners were stored: the top layers stay empty.
                    CountCase{"vertices_below_corners", 150, 300, 10000, -3000, 33, 23},
                    // The model ends below the first plane: no layers.
                    CountCase{"below_first_plane", 20000, 300, 10000, 0, 0, 0},
                    CountCase{"exactly_one_layer", 9999, 300, 10000, 0, 1, 1},
                    CountCase{"plane_above_model", 10200, 300, 10000, 0, 1, 0},
                    // A spacing below 1 cannot place planes.
                    CountCase{"zero_thickness", 150, 0, 10000, 0, 0, 0},
                    CountCase{"negative_thickness", 150, -300, 10000, 0, 0, 0}),
    [](const testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

// The cut of one large triangle with one plane: where the segment starts and ends.
struct CutCase {
    const char* name;
    Point3 a, b, c;
    bool hasSegment;
    ClipperLib::IntPoint start, end;
};

class TriangleCut : public testing::TestWithParam<CutCase> {};

TEST_P(TriangleCut, SegmentEnds)
{
    const CutCase& c = GetParam();
    zoltVolume v;
    zoltSlicer slicer;
    meshfixtures::buildVolume(v, {{c.a, c.b, c.c}});
    v.minPoint.z = 0; // one plane at z = 1000
    v.maxPoint.z = 1000;
    slice(slicer, v, 1000, 5000);
    ASSERT_EQ(slicer.layers.size(), 1u);
    const SlicerLayer& layer = slicer.layers[0];
    // A lone 40 mm cut is too long for any repair and stays an open piece.
    if (!c.hasSegment) {
        EXPECT_EQ(layer.openPolylines.size(), 0u);
        return;
    }
    ASSERT_EQ(layer.openPolylines.size(), 1u);
    ASSERT_EQ(layer.openPolylines[0].size(), 2u);
    EXPECT_EQ(layer.openPolylines[0][0], c.start);
    EXPECT_EQ(layer.openPolylines[0][1], c.end);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TriangleCut,
    testing::Values(
        // p0 below, p1 and p2 above: start on p0-p2, end on p0-p1.
        CutCase{"one_below", {0, 0, 0}, {40000, 0, 2000}, {0, 40000, 2000}, true, {0, 20000}, {20000, 0}},
        CutCase{"one_above", {0, 0, 2000}, {40000, 0, 0}, {0, 40000, 0}, true, {20000, 0}, {0, 20000}},
        // The plane through a vertex with one neighbour below and one above starts at that vertex.
        CutCase{"through_vertex_start", {0, 0, 2000}, {40000, 0, 1000}, {0, 40000, 0}, true, {40000, 0}, {0, 20000}},
        CutCase{"through_vertex_end", {0, 0, 0}, {40000, 0, 1000}, {0, 40000, 2000}, true, {0, 20000}, {40000, 0}},
        // Through a vertex whose other two vertices lie below: no segment.
        CutCase{"touching_top", {0, 0, 0}, {40000, 0, 0}, {0, 40000, 1000}, false, {}, {}},
        CutCase{"flat_in_plane", {0, 0, 1000}, {40000, 0, 1000}, {0, 40000, 1000}, false, {}, {}},
        // Truncation toward zero on negative coordinates.
        CutCase{"negative_coordinates", {-1, -1, 0}, {-40000, -3, 3000}, {-2, -40000, 3000}, true, {-1, -13334},
                {-13334, -1}}),
    [](const testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

// Union rules that turn loops into layer parts, on real meshes: two shells, a hollow box, two
// boxes side by side.
struct PartCase {
    const char* name;
    int fixHorrible;
    int parts; // -1: arms that meet only at corners split as the clipping library likes
    int polygonsInFirstPart;
    double area; // total area of the layer's outlines
};

class PartRules : public testing::TestWithParam<std::tuple<int, PartCase>> {};

std::vector<Tri> meshFor(int kind)
{
    std::vector<Tri> tris;
    switch (kind) {
    case 0: // a small shell inside a big one, both facing out
        meshfixtures::addBox(tris, {0, 0, 0}, {10000, 10000, 10000});
        meshfixtures::addBox(tris, {3000, 3000, 0}, {7000, 7000, 10000});
        break;
    case 1: // hollow box: the inner shell faces in
        meshfixtures::addBox(tris, {0, 0, 0}, {10000, 10000, 10000});
        meshfixtures::addBox(tris, {3000, 3000, 0}, {7000, 7000, 10000}, true);
        break;
    case 3: // two bars crossing: a plus sign whose middle both shells cover
        meshfixtures::addBox(tris, {0, 10000, 0}, {30000, 20000, 10000});
        meshfixtures::addBox(tris, {10000, 0, 0}, {20000, 30000, 10000});
        break;
    default: // two boxes 1,500 um apart
        meshfixtures::addBox(tris, {0, 0, 0}, {5000, 5000, 10000});
        meshfixtures::addBox(tris, {6500, 0, 0}, {11500, 5000, 10000});
        break;
    }
    return tris;
}

TEST_P(PartRules, LayerParts)
{
    const int kind = std::get<0>(GetParam());
    const PartCase& c = std::get<1>(GetParam());
    zoltVolume v;
    zoltSlicer slicer;
    meshfixtures::buildVolume(v, meshFor(kind));
    slice(slicer, v, 150, 300, c.fixHorrible);
    ASSERT_FALSE(slicer.layers.empty());
    SliceLayer layer;
    zoltSlicer::createLayerWithParts(layer, &slicer.layers[10], c.fixHorrible & 0xb);
    if (c.parts >= 0) {
        ASSERT_EQ(int(layer.parts.size()), c.parts);
        EXPECT_EQ(int(layer.parts[0].outline.size()), c.polygonsInFirstPart);
    }
    double area = 0;
    for (const SliceLayerPart& part : layer.parts) {
        for (uint32_t i = 0; i < part.outline.size(); ++i)
            area += part.outline[i].area();
        EXPECT_GE(part.boundingBox.max.X, part.boundingBox.min.X);
    }
    EXPECT_NEAR(area, c.area, c.area * 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    Shells, PartRules,
    testing::Combine(testing::Values(0),
                     testing::Values(PartCase{"even_odd_overlap_is_hole", 0, 1, 2, 1e8 - 16e6},
                                     PartCase{"nonzero_merges", 0x1, 1, 1, 1e8})),
    [](const auto& info) { return std::string(std::get<1>(info.param).name); });

INSTANTIATE_TEST_SUITE_P(
    Crossing, PartRules,
    testing::Combine(testing::Values(3),
                     testing::Values(PartCase{"even_odd_overlap_is_empty", 0, -1, 0, 5e8 - 1e8},
                                     PartCase{"nonzero_merges", 0x1, 1, 1, 5e8},
                                     PartCase{"same_direction_merges", 0x2, 1, 1, 5e8})),
    [](const auto& info) { return std::string(std::get<1>(info.param).name); });

INSTANTIATE_TEST_SUITE_P(
    Hollow, PartRules,
    testing::Combine(testing::Values(1),
                     testing::Values(PartCase{"hole_even_odd", 0, 1, 2, 1e8 - 16e6},
                                     PartCase{"hole_nonzero", 0x1, 1, 2, 1e8 - 16e6},
                                     PartCase{"same_direction_fills", 0x2, 1, 1, 1e8},
                                     PartCase{"outer_only_fills", 0x8, 1, 1, 1e8})),
    [](const auto& info) { return std::string(std::get<1>(info.param).name); });

INSTANTIATE_TEST_SUITE_P(
    Apart, PartRules,
    testing::Combine(testing::Values(2), testing::Values(PartCase{"separate", 0, 2, 1, 5e7},
                                                         PartCase{"outer_only_joins", 0x8, 1, 1, 5e7 + 7.5e6})),
    [](const auto& info) { return std::string(std::get<1>(info.param).name); });

#ifdef _OPENMP
TEST(MeshSlicer, ParallelCutMatchesSerialCut)
{
    // A broken, uneven mesh: boxes at several heights, some faces dropped.
    std::vector<Tri> tris;
    for (int k = 0; k < 6; ++k)
        meshfixtures::addBox(tris, {k * 3000, k * 1000, k * 700}, {k * 3000 + 2500 + k * 300, 9000, 6000 + k * 900});
    for (size_t k = 5; k < tris.size(); k += 17)
        tris.erase(tris.begin() + k);
    // A fine sphere beside them: more faces than one thread lists planes for.
    const fixtures::Mesh ball = fixtures::sphere(30000, 4000, 5000, 4000, 60, 120);
    for (const auto& f : ball.faces)
        tris.push_back({ball.points[size_t(f[0])], ball.points[size_t(f[1])], ball.points[size_t(f[2])]});
    ASSERT_GT(tris.size(), 3u * 4096u);
    auto run = [&](int threads) {
        zoltVolume v;
        zoltSlicer slicer;
        meshfixtures::buildVolume(v, tris);
        {
            testsupport::OmpThreads on(threads);
            // Fine layers give enough work for the cut to use the threads.
            slice(slicer, v, 5, 10, 0x14);
        }
        std::vector<ClipperLib::Paths> result;
        for (const SlicerLayer& layer : slicer.layers) {
            result.push_back(layer.polygons.paths());
            result.push_back(layer.openPolylines.paths());
        }
        return result;
    };
    const auto serial = run(1);
    EXPECT_EQ(serial.size(), 2u * 1050u);
    EXPECT_EQ(run(4), serial);
    EXPECT_EQ(run(3), serial);
}
#endif
