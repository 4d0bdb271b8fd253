// The display-to-mesh transfer, the overlap test and the material-shell
// rebuild, without a window.
#include "LoadingFixtures.h"
#include "viewer/VboVolume.h"

#include "viewer/VolumeTransfer.h"
#include "slicer/zoltDataStorage.h"
#include "common/OmpThreads.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>

using namespace loadingfixture;

namespace {

struct TransferCase {
    const char* name;
    Box box;
    Vec3 position;      // frame position, mm
    double turnDegrees; // about X
    double scale;       // uniform
    int64_t lowestUm;   // true lowest micrometre z before the drop
    double worldLowest; // lowest world z, mm: the world points keep it
    int32_t firstX;     // micrometre x of the first vertex (the box's low corner)
};

void PrintTo(const TransferCase& c, std::ostream* os) { *os << c.name; }

class Transfer : public ::testing::TestWithParam<TransferCase> {};

TEST_P(Transfer, MeshRestsOnThePlateWorldPointsKeepTheirHeights)
{
    const TransferCase& c = GetParam();
    std::list<zoltVolume> plate(1);
    zoltVolume& model = plate.front();
    buildBox(model, c.box);
    if (c.turnDegrees != 0.0)
        model.vbo->rotate(c.turnDegrees, 1, 0, 0);
    if (c.scale != 1.0)
        model.vbo->setScale(c.scale, c.scale, c.scale);
    model.vbo->getFrame().setPosition(qglviewer::Vec(c.position[0], c.position[1], c.position[2]));

    testing::internal::CaptureStdout();
    const int64_t lowest = transferDisplayToMesh(model);
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(lowest, c.lowestUm);
    EXPECT_EQ(out.find("auto On Platform") != std::string::npos, c.lowestUm != 0) << out;
    EXPECT_EQ(model.minPoint.z, 0);
    ASSERT_EQ(model.worldPoints.size(), model.vertices.size());
    double worldLowest = 1e9;
    for (const FPoint3& p : model.worldPoints)
        worldLowest = std::min(worldLowest, p.z);
    EXPECT_NEAR(worldLowest, c.worldLowest, 1e-4);
    EXPECT_EQ(model.vertices[0].point.x, c.firstX);

    // Every transfer starts again from the file's geometry, also after a
    // positioning moved the mesh.
    const std::vector<VolumeVertex> first = model.vertices;
    const std::vector<FPoint3> firstWorld = model.worldPoints;
    for (VolumeVertex& v : model.vertices)
        v.point -= Point3(5000, -3000, 500);
    model.positionedBy = Point3(5000, -3000, 500);
    testing::internal::CaptureStdout();
    transferDisplayToMesh(model);
    testing::internal::GetCapturedStdout();
    for (size_t j = 0; j < first.size(); ++j) {
        EXPECT_EQ(model.vertices[j].point, first[j].point);
        EXPECT_EQ(model.worldPoints[j].x, firstWorld[j].x);
        EXPECT_EQ(model.worldPoints[j].y, firstWorld[j].y);
        EXPECT_EQ(model.worldPoints[j].z, firstWorld[j].z);
    }
    EXPECT_EQ(model.positionedBy, Point3(0, 0, 0));
    EXPECT_EQ(model.minPoint.z, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Transfer,
    ::testing::Values(
        // Truncation toward zero: 0.0019 mm is 1 um, -0.0019 mm is -1 um.
        TransferCase {"truncation", {{-0.0019, -1, -1}, {0.0019, 1, 1}}, {0, 0, 1}, 0, 1, 0, 0.0, -1},
        TransferCase {"resting", {{0, 0, 0}, {10, 10, 10}}, {5, 5, 5}, 0, 1, 0, 0.0, 0},
        TransferCase {"below", {{0, 0, 0}, {10, 10, 10}}, {20, 20, 2.5}, 0, 1, -2500, -2.5, 15000},
        TransferCase {"floating 5 mm", {{0, 0, 0}, {10, 10, 10}}, {20, 20, 10}, 0, 1, 5000, 5.0, 15000},
        TransferCase {"floating under 1 mm", {{0, 0, 0}, {10, 10, 10}}, {20, 20, 5.5}, 0, 1, 500, 0.5, 15000},
        // A 10 x 20 x 4 box turned +90 degrees about X stands 20 high: its centre at 7.5 puts it at -2.5.
        TransferCase {"turned, below", {{0, 0, 0}, {10, 20, 4}}, {20, 20, 7.5}, 90, 1, -2500, -2.5, 15000},
        // Scale before rotation and position: a 10 mm cube at scale 2 spans 20 mm.
        TransferCase {"scaled, floating", {{0, 0, 0}, {10, 10, 10}}, {50, 50, 15}, 0, 2, 5000, 5.0, 40000}),
    [](const ::testing::TestParamInfo<TransferCase>& info) {
        std::string n = info.param.name;
        std::replace_if(n.begin(), n.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
        return n;
    });

// A model large enough for the transfer to run on several threads: every
// point and the drop come out as one thread makes them.
TEST(Transfer, LargeModelGivesTheSameBitsOnAnyNumberOfThreads)
{
    std::list<zoltVolume> plate(1);
    zoltVolume& model = plate.front();
    // Points on a twisted band, not a grid: rounding differs from point to point.
    constexpr int kPoints = 60000;
    for (int i = 0; i < kPoints; ++i) {
        const double a = 0.001 * i;
        model.vertices.emplace_back(FPoint3(30.0 * std::cos(a) + 1e-7 * i, 30.0 * std::sin(a), 7.3 + 0.0003 * i),
                                    Point3(0, 0, 0));
    }
    for (int i = 0; i + 2 < kPoints; ++i) {
        model.faces.emplace_back();
        model.faces.back().vertexIndex[0] = i;
        model.faces.back().vertexIndex[1] = i + 1;
        model.faces.back().vertexIndex[2] = i + 2;
    }
    model.init();
    model.vbo->rotate(37.0, 1, 0.5, 0.2);
    model.vbo->setScale(1.7, 0.9, 1.3);
    model.vbo->getFrame().setPosition(qglviewer::Vec(101.3, 99.9, 4.25));

    std::vector<Point3> reference;
    std::vector<FPoint3> referenceWorld;
    int64_t referenceLowest = 0;
    for (int n : {1, 2, 8}) {
        SCOPED_TRACE(n);
        testsupport::OmpThreads on(n);
        testing::internal::CaptureStdout();
        const int64_t lowest = transferDisplayToMesh(model);
        testing::internal::GetCapturedStdout();
        std::vector<Point3> points;
        for (const VolumeVertex& v : model.vertices)
            points.push_back(v.point);
        if (n == 1) {
            reference = points;
            referenceWorld = model.worldPoints;
            referenceLowest = lowest;
            EXPECT_NE(lowest, 0);
            continue;
        }
        EXPECT_EQ(lowest, referenceLowest);
        ASSERT_EQ(points.size(), reference.size());
        ASSERT_EQ(model.worldPoints.size(), referenceWorld.size());
        int wrong = 0;
        for (size_t j = 0; j < points.size() && wrong < 5; ++j) {
            const FPoint3 &w = model.worldPoints[j], &r = referenceWorld[j];
            const bool same = points[j] == reference[j] && std::memcmp(&w.x, &r.x, sizeof w.x) == 0
                              && std::memcmp(&w.y, &r.y, sizeof w.y) == 0 && std::memcmp(&w.z, &r.z, sizeof w.z) == 0;
            EXPECT_TRUE(same) << "vertex " << j;
            wrong += !same;
        }
    }
}

TEST(Transfer, PlateTransferRefreshesBoundsAndFlags)
{
    zoltDataStorage plate;
    plate.volumes.emplace_back();
    buildBox(plate.volumes.back(), {{0, 0, 0}, {10, 10, 10}});
    plate.volumes.emplace_back();
    buildBox(plate.volumes.back(), {{0, 0, 0}, {4, 4, 30}});
    plate.volumes.front().vbo->getFrame().setPosition(qglviewer::Vec(20, 20, 8));
    plate.volumes.back().vbo->getFrame().setPosition(qglviewer::Vec(60, 40, 15));

    testing::internal::CaptureStdout();
    transferPlate(plate);
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_NE(out.find("time for update_VBO_to_Volume_All() : "), std::string::npos) << out;
    EXPECT_EQ(plate.modelMin, Point3(15000, 15000, 0));
    EXPECT_EQ(plate.modelMax, Point3(62000, 42000, 30000));
    EXPECT_EQ(plate.modelSize, Point3(47000, 27000, 30000));
    // A new display instance starts moved, turned and scaled: the plate must slice and support again.
    EXPECT_TRUE(plate.supportChanged);
    EXPECT_FALSE(plate.volumes.front().vbo->isTranslated());
}

struct OverlapCase {
    const char* name;
    std::vector<Vec3> positions; // one 10 mm cube at each
    bool overlap;
    bool treeBuilt;
};

void PrintTo(const OverlapCase& c, std::ostream* os) { *os << c.name; }

class Overlap : public ::testing::TestWithParam<OverlapCase> {};

TEST_P(Overlap, FindsModelsThatShareSpace)
{
    const OverlapCase& c = GetParam();
    zoltDataStorage plate;
    for (const Vec3& p : c.positions) {
        plate.volumes.emplace_back();
        buildBox(plate.volumes.back(), {{0, 0, 0}, {10, 10, 10}});
        plate.volumes.back().vbo->getFrame().setPosition(qglviewer::Vec(p[0], p[1], p[2]));
    }
    testing::internal::CaptureStdout();
    transferPlate(plate);
    const bool overlap = modelsOverlap(plate.volumes);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(overlap, c.overlap);
    EXPECT_EQ(out.find("overlap checking time") != std::string::npos, c.treeBuilt) << out;
}

INSTANTIATE_TEST_SUITE_P(Cases, Overlap,
                         ::testing::Values(OverlapCase {"apart", {{20, 20, 5}, {40, 20, 5}}, false, true},
                                           OverlapCase {"interpenetrating", {{20, 20, 5}, {25, 23, 5}}, true, true},
                                           OverlapCase {"alone", {{20, 20, 5}}, false, false}),
                         [](const ::testing::TestParamInfo<OverlapCase>& info) { return std::string(info.param.name); });

// A stop during the carrying or the overlap test ends it at the next look:
// none follows the first that saw the stop, and an overlapping plate answers
// no overlap, so the stopped run's answer cannot pass for a real one.
struct StopCase {
    const char* name;
    bool inOverlap; // else in the carrying of the models
    int answerAt;   // the look that sees the stop first (1-based)
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class StopInPrepare : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopInPrepare, NoLookAndNoWorkAfterTheStop)
{
    const StopCase& c = GetParam();
    zoltDataStorage plate;
    for (const double x : {20.0, 25.0, 30.0}) {
        plate.volumes.emplace_back();
        buildBox(plate.volumes.back(), {{0, 0, 0}, {10, 10, 10}});
        plate.volumes.back().vbo->getFrame().setPosition(qglviewer::Vec(x, 20, 5));
    }
    int looks = 0;
    int looksAfter = 0;
    const auto stopped = [&] {
        if (looks >= c.answerAt)
            ++looksAfter;
        return ++looks >= c.answerAt;
    };
    testing::internal::CaptureStdout();
    if (c.inOverlap) {
        ASSERT_TRUE(transferPlate(plate));
        EXPECT_FALSE(modelsOverlap(plate.volumes, stopped)) << "a stopped test answered overlap";
    } else {
        EXPECT_FALSE(transferPlate(plate, stopped));
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(looks, c.answerAt) << "looks went on after the stop";
    EXPECT_EQ(looksAfter, 0);
    EXPECT_EQ(out.find(c.inOverlap ? "overlap checking time" : "time for update_VBO_to_Volume_All()"),
              std::string::npos)
        << "the stopped step ran to its end\n"
        << out;
}

INSTANTIATE_TEST_SUITE_P(Cases, StopInPrepare,
                         ::testing::Values(StopCase {"carryFirstModel", false, 1},
                                           StopCase {"carryLastModel", false, 3},
                                           StopCase {"overlapFirstBox", true, 1},
                                           StopCase {"overlapDeepBox", true, 12}),
                         [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

// The same plate with no stop answers as before, through every look.
TEST(StopInPrepare, UnstoppedLooksChangeNoAnswer)
{
    zoltDataStorage plate;
    for (const double x : {20.0, 25.0}) {
        plate.volumes.emplace_back();
        buildBox(plate.volumes.back(), {{0, 0, 0}, {10, 10, 10}});
        plate.volumes.back().vbo->getFrame().setPosition(qglviewer::Vec(x, 20, 5));
    }
    int looks = 0;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(transferPlate(plate, [&] { return ++looks < 0; }));
    EXPECT_TRUE(modelsOverlap(plate.volumes, [&] { return ++looks < 0; }));
    testing::internal::GetCapturedStdout();
    EXPECT_GT(looks, 12) << "the test looks for a stop too seldom for the table above";
}

// Writes one box as an AMF object of `volumes` volumes over shared vertices
// and reads it back as the window would.
void readAmfBox(const QString& path, int volumes, std::vector<zoltVolume>& read)
{
    testsupport::writeFile(path, amf({{{0, 0, 0}, {20, 20, 20}}}, volumes));
    ModelIO reader;
    testing::internal::CaptureStdout();
    const bool loaded = reader.loadModel(path.toUtf8().constData(), read);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(loaded);
    ASSERT_EQ(read.size(), 1u);
}

// An AMF object of three volumes over shared vertices becomes three shells,
// each material over its own contiguous face range, in order.
TEST(MaterialShells, EveryMaterialBecomesItsOwnShell)
{
    QTemporaryDir dir;
    std::vector<zoltVolume> read;
    ASSERT_NO_FATAL_FAILURE(readAmfBox(dir.filePath("three.amf"), 3, read));
    zoltVolume& model = read[0];
    ASSERT_EQ(model.materials.size(), 3u);
    std::vector<int32_t> labels;
    ASSERT_EQ(model.split(labels), 1) << "the volumes share their vertices in the file";

    rebuildMaterialShells(model);

    EXPECT_EQ(model.split(labels), 3);
    ASSERT_EQ(model.materials.size(), 3u);
    EXPECT_EQ(model.materials[0].faceEnd, 4);
    EXPECT_EQ(model.materials[1].faceEnd, 8);
    EXPECT_EQ(model.materials[2].faceEnd, 12);
    EXPECT_EQ(model.faces.size(), 12u);
    // Two sides of a box share two corners: six vertices per region, none shared across.
    EXPECT_EQ(model.vertices.size(), 18u);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(model.materials[size_t(k)].materialId, k + 1) << k;
    // Faces keep their region: the shell of each face follows its material.
    for (size_t f = 0; f < 12; ++f)
        EXPECT_EQ(labels[f], int32_t(f / 4) + 1) << f;
    for (const VolumeFace& face : model.faces)
        for (int k = 0; k < 3; ++k)
            EXPECT_LT(face.vertexIndex[k], int32_t(model.vertices.size()));
}

} // namespace

// A stop asked at any point of the rebuild leaves the record as it was read;
// told the share done each time, in order, up to the whole.
class MaterialShellsStop : public ::testing::TestWithParam<int> {};

TEST_P(MaterialShellsStop, LeavesTheRecordAsItWas)
{
    QTemporaryDir dir;
    std::vector<zoltVolume> read;
    ASSERT_NO_FATAL_FAILURE(readAmfBox(dir.filePath("six.amf"), 6, read));
    zoltVolume& model = read[0];
    const size_t vertices = model.vertices.size(), faces = model.faces.size();
    ASSERT_EQ(model.materials.size(), 6u);

    const int stopAt = GetParam();
    int asked = 0;
    double last = 0.0;
    const bool done = rebuildMaterialShells(model, [&](double share) {
        EXPECT_GE(share, last);
        EXPECT_LE(share, 1.0);
        last = share;
        return ++asked < stopAt;
    });
    if (stopAt > 12) {
        EXPECT_TRUE(done);
        EXPECT_DOUBLE_EQ(last, 1.0);
        std::vector<int32_t> labels;
        EXPECT_EQ(model.split(labels), 6);
        return;
    }
    EXPECT_FALSE(done);
    EXPECT_EQ(asked, stopAt);
    EXPECT_EQ(model.vertices.size(), vertices);
    EXPECT_EQ(model.faces.size(), faces);
    EXPECT_EQ(model.materials.size(), 6u);
    std::vector<int32_t> labels;
    EXPECT_EQ(model.split(labels), 1) << "still the volumes over shared vertices";
}

// Stopped while the parts are made, while they are joined, at the last ask; and never.
INSTANTIATE_TEST_SUITE_P(Asks, MaterialShellsStop, ::testing::Values(1, 4, 7, 11, 100));
