// The plate store: index walk, deletion, change tracking and the STL export.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <sys/resource.h>

#include "harness/slicer/PlateFixtures.h"
#include "common/TestSupport.h"
#include "slicer/zoltDataStorage.h"
#include "viewer/VboVolume.h"

namespace {

// Fills the model in place after adding it and returns a reference into the plate. The tests hold
// such addresses while further models are added and others are deleted, so the plate's container
// must not move its elements.
zoltVolume& addModel(zoltDataStorage& plate, const fixtures::Mesh& mesh)
{
    plate.volumes.emplace_back();
    fixtures::fill(plate.volumes.back(), mesh);
    return plate.volumes.back();
}

class ThreeModels : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Coordinates are in micrometres. The boxes are laid out so that no single model sets all
        // the plate's bounds: c gives the lowest x and the highest y, b the highest x and a the
        // highest z.
        a = &addModel(plate, fixtures::box(0, 0, 0, 10000, 10000, 10000));
        b = &addModel(plate, fixtures::box(20000, 0, 0, 30000, 10000, 5000));
        c = &addModel(plate, fixtures::box(-5000, 40000, 1000, 0, 45000, 2000));
    }
    zoltDataStorage plate;
    zoltVolume *a = nullptr, *b = nullptr, *c = nullptr;
};

TEST_F(ThreeModels, IndexWalksARingWithOneEndPosition)
{
    // With three models the ring has four positions, the fourth being the end, which holds no
    // model. An index counts modulo 4: 9 lands on 1 and gives b, -2 lands on 2 and gives c, while
    // 3, -1 and -5 land on the end.
    const struct {
        int index;
        zoltVolume* expected;
    } cases[] = {{0, a}, {1, b}, {2, c}, {3, nullptr}, {4, a}, {-1, nullptr}, {-2, c}, {-4, a}, {-5, nullptr}, {9, b}};
    for (const auto& k : cases)
        EXPECT_EQ(plate.getVolume(k.index), k.expected) << "index " << k.index;
}

TEST_F(ThreeModels, DeletingOneEmptiesPlateResultsButKeepsOtherModelsLayers)
{
    plate.updateDataChange();
    // The update has just raised the flag for the fresh models. It is lowered so that the checks
    // below can tell whether the deletion raised it.
    plate.supportChanged = false;
    b->layers.resize(7);
    plate.layerCount = 12;
    plate.skirt = engine::Polygons();
    plate.skirt.appendPolygon().appendPoint(ClipperLib::IntPoint(1, 1));
    plate.raftOutline = plate.skirt;
    plate.wipeTower = plate.skirt;
    plate.oozeShield.resize(3);

    // Index 3 is the end position of the ring, so there is no model to delete.
    EXPECT_FALSE(plate.deleteVolume(3));
    EXPECT_FALSE(plate.supportChanged) << "a miss changes nothing";
    EXPECT_FALSE(plate.skirt.empty());

    EXPECT_TRUE(plate.deleteVolume(0));
    EXPECT_TRUE(plate.supportChanged);
    EXPECT_TRUE(plate.skirt.empty());
    EXPECT_TRUE(plate.raftOutline.empty());
    EXPECT_TRUE(plate.wipeTower.empty());
    EXPECT_TRUE(plate.oozeShield.empty());
    // The layer count is not among the results that a deletion empties.
    EXPECT_EQ(plate.layerCount, 12);
    ASSERT_EQ(plate.getVolume(0), b) << "the others stay where they were";
    EXPECT_EQ(b->layers.size(), 7u);

    EXPECT_TRUE(plate.deleteVolumeAll());
    EXPECT_EQ(plate.getVolume(0), nullptr);
}

TEST_F(ThreeModels, ChangeUpdateRaisesSupportChangedOnceAndRefreshesBounds)
{
    plate.updateDataChange(); // fresh models arrive modified
    EXPECT_TRUE(plate.supportChanged);
    EXPECT_EQ(plate.modelMin, Point3(-5000, 0, 0));
    EXPECT_EQ(plate.modelMax, Point3(30000, 45000, 10000));
    // The size is the highest corner minus the lowest, along x 30000 - (-5000) = 35000.
    EXPECT_EQ(plate.modelSize, Point3(35000, 45000, 10000));

    plate.supportChanged = false;
    plate.updateDataChange();
    EXPECT_FALSE(plate.supportChanged) << "nothing new happened";

    // A move made on the display mesh reaches the plate through the next update, which also clears
    // both marks on the model. A mark left standing would raise supportChanged again at the second
    // update below.
    b->vbo->translate(1, 0, 0);
    plate.updateDataChange();
    EXPECT_TRUE(plate.supportChanged);
    EXPECT_FALSE(b->modified);
    EXPECT_FALSE(b->vbo->isTranslated());
    plate.supportChanged = false;
    plate.updateDataChange();
    EXPECT_FALSE(plate.supportChanged);
}

TEST(PlateStore, EmptyPlateKeepsItsBounds)
{
    zoltDataStorage plate;
    EXPECT_EQ(plate.getVolume(0), nullptr);
    EXPECT_EQ(plate.getVolume(-1), nullptr);
    EXPECT_FALSE(plate.deleteVolume(0));
    // Set by hand, as there is no model to derive it from. Working the bounds out over no models
    // would overwrite it.
    plate.modelMax = Point3(1, 2, 3);
    EXPECT_EQ(plate.max(), Point3(1, 2, 3));
    EXPECT_EQ(plate.min(), Point3(0, 0, 0));
}

TEST(PlateStoreStl, OneTriangleAndAZeroAreaFace)
{
    zoltDataStorage plate;
    fixtures::Mesh mesh;
    // Point 3 is the middle of the edge from point 0 to point 1, so the second face has no normal
    // direction. The export must write zeros there, where dividing by the zero length would give
    // nan.
    mesh.points = {Point3(0, 0, 0), Point3(10000, 0, 0), Point3(0, 10000, 0), Point3(5000, 0, 0)};
    mesh.faces = {{0, 1, 2}, {0, 3, 1}}; // the second lies on one line
    addModel(plate, mesh);

    QTemporaryDir dir;
    const QString path = dir.filePath("plate.stl");
    const std::string name = path.toStdString();
    ASSERT_TRUE(plate.saveModelSTL_ascii(name.c_str()));
    // The solid is named by the path exactly as passed, and coordinates go from micrometres to
    // millimetres: 10000 becomes 10.000000.
    const std::string expected = "solid " + name +
                                 "\n"
                                 "\tfacet normal 0.000000 0.000000 1.000000\n"
                                 "\t\touter loop\n"
                                 "\t\t\tvertex 0.000000 0.000000 0.000000\n"
                                 "\t\t\tvertex 10.000000 0.000000 0.000000\n"
                                 "\t\t\tvertex 0.000000 10.000000 0.000000\n"
                                 "\t\tendloop\n"
                                 "\tendfacet\n"
                                 "\tfacet normal 0.000000 0.000000 0.000000\n"
                                 "\t\touter loop\n"
                                 "\t\t\tvertex 0.000000 0.000000 0.000000\n"
                                 "\t\t\tvertex 5.000000 0.000000 0.000000\n"
                                 "\t\t\tvertex 10.000000 0.000000 0.000000\n"
                                 "\t\tendloop\n"
                                 "\tendfacet\n"
                                 "endsolid " +
                                 name + "\n";
    EXPECT_EQ(testsupport::readFile(path), expected);
}

TEST(PlateStoreStl, FailedOpenOrWriteReturnsFalseAndKeepsTheOldFile)
{
    zoltDataStorage plate;
    addModel(plate, fixtures::sphere(0, 0, 10000, 10000, 20, 40)); // about 150 KB of text

    QTemporaryDir dir;
    const std::string missing = dir.filePath("no/such/folder/plate.stl").toStdString();
    EXPECT_FALSE(plate.saveModelSTL_ascii(missing.c_str()));

    const QString path = dir.filePath("plate.stl");
    testsupport::writeFile(path, "old contents");
    // A file-size limit makes the writes fail after the file was opened.
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    // Only the soft limit is lowered. With the hard limit left alone, the old value can be put
    // back without special rights.
    small.rlim_cur = 4096;
    // SIGXFSZ ends the process by default. When it is ignored, the write that crosses the limit
    // returns an error instead, which is the case under test.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool ok = plate.saveModelSTL_ascii(path.toStdString().c_str());
    // The limit holds for the whole process, so it is lifted before the checks and later tests
    // write anything.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(ok);
    EXPECT_EQ(testsupport::readFile(path), "old contents");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1) << "no temporary file left behind";
}

} // namespace
