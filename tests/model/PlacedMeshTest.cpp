// A model placed without the viewer: a plain display moved to a position must
// give the mesh, world points and lowest point a VboVolume at that position
// gives through the window's transfer, bit for bit, since the benchmark's
// G-code is compared with the window's.
#include "model/ModelIO.h"
#include "model/PlacedMesh.h"
#include "model/VolumeDisplay.h"
#include "viewer/VboVolume.h"
#include "viewer/VolumeTransfer.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// A ball of uneven radii around centre: vertices with long fractions in every
// coordinate, some below zero.
zoltVolume ball(FPoint3 centre, double radius, int rings, int segments)
{
    zoltVolume m;
    VertexHash hash;
    auto at = [&](int ring, int segment) {
        const double theta = M_PI * ring / rings, phi = 2.0 * M_PI * segment / segments;
        const double r = radius * (1.0 + 0.1 * std::sin(3.0 * phi));
        return FPoint3(centre.x + r * std::sin(theta) * std::cos(phi), centre.y + r * std::sin(theta) * std::sin(phi),
                       centre.z + r * std::cos(theta));
    };
    for (int ring = 0; ring < rings; ++ring)
        for (int s = 0; s < segments; ++s) {
            const FPoint3 a = at(ring, s), b = at(ring + 1, s), c = at(ring + 1, s + 1), d = at(ring, s + 1);
            if (ring > 0)
                ModelIO::addFace(a, b, d, &m, hash);
            if (ring < rings - 1)
                ModelIO::addFace(b, c, d, &m, hash);
        }
    ModelIO::updateFaceTouching(&m);
    VolumeMaterial material;
    material.faceEnd = int(m.faces.size());
    m.materials.push_back(material);
    m.init();
    return m;
}

struct PlaceCase {
    const char* name;
    FPoint3 centre;   // of the model as read
    FPoint3 position; // where its display puts the centre of its box
};

class PlacedMesh : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlacedMesh, PlainDisplayAtAPositionGivesTheViewersMesh)
{
    const PlaceCase& c = GetParam();
    zoltVolume viewed = ball(c.centre, 13.37, 24, 37);
    zoltVolume plain = viewed;

    viewed.vbo->getFrame().setPosition(qglviewer::Vec(c.position.x, c.position.y, c.position.z));
    const int64_t viewedLowest = transferDisplayToMesh(viewed);

    std::unique_ptr<VolumeDisplay> placed = VolumeDisplay::makePlainAt(c.position);
    placed->setVolume(&plain);
    plain.vbo.replace(std::move(placed));
    const int64_t plainLowest = meshFromPlacedPoints(plain);

    EXPECT_EQ(plainLowest, viewedLowest);
    ASSERT_EQ(plain.vertices.size(), viewed.vertices.size());
    ASSERT_EQ(plain.worldPoints.size(), viewed.worldPoints.size());
    for (size_t i = 0; i < plain.vertices.size(); ++i) {
        ASSERT_EQ(plain.vertices[i].point, viewed.vertices[i].point) << "vertex " << i;
        ASSERT_EQ(plain.worldPoints[i].x, viewed.worldPoints[i].x) << "vertex " << i;
        ASSERT_EQ(plain.worldPoints[i].y, viewed.worldPoints[i].y) << "vertex " << i;
        ASSERT_EQ(plain.worldPoints[i].z, viewed.worldPoints[i].z) << "vertex " << i;
    }
    EXPECT_EQ(plain.minPoint, viewed.minPoint);
    EXPECT_EQ(plain.maxPoint, viewed.maxPoint);

    // A copy of the record places its model where the original's display did.
    zoltVolume copy = plain;
    copy.vbo.get().setVolume(&copy);
    EXPECT_EQ(meshFromPlacedPoints(copy), plainLowest);
    for (size_t i = 0; i < copy.vertices.size(); ++i)
        ASSERT_EQ(copy.vertices[i].point, plain.vertices[i].point) << "vertex " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Positions, PlacedMesh,
    ::testing::Values(PlaceCase{"AtTheOrigin", FPoint3(0, 0, 0), FPoint3(0, 0, 0)},
                      PlaceCase{"OnTheBedCentre", FPoint3(3.25, -7.5, 40.0), FPoint3(100.0, 100.0, 13.37)},
                      PlaceCase{"LongFractions", FPoint3(-12.345678, 0.1, 2.0), FPoint3(105.123456789, 99.999, 42.42)},
                      PlaceCase{"BelowAndLeftOfZero", FPoint3(50.0, 50.0, 50.0), FPoint3(-3.3, -7.77, 0.1)}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

} // namespace
