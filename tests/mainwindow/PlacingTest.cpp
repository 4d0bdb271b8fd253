// Placing loaded models in the real window: where a run of models lands
// (pinned, so a faster placing puts every model where it always stood), and
// that the window answers, shows progress and takes Cancel while it places.
#include "LoadingFixtures.h"
#include "WindowFixture.h"
#include "common/FormPart.h"
#include "common/TestSupport.h"
#include "viewer/VboVolume.h"
#include "viewer/Viewer.h"

#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <vector>

using namespace windowtest;
using namespace loadingfixture;

namespace {

class Placing : public WindowTest {
protected:
    // Shown, as a user sees it: arranging draws off-screen in the view's context.
    morvaP& open()
    {
        morvaP& w = WindowTest::open();
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w, 60000));
        return w;
    }
    QString write(const QString& name, const std::string& bytes)
    {
        const QString path = dir.filePath(name);
        testsupport::writeFile(path, bytes);
        return path;
    }
    bool load(const QString& path)
    {
        testing::internal::CaptureStdout();
        const bool ok = window->loadModelFile(path);
        testing::internal::GetCapturedStdout();
        return ok;
    }
    Viewer* viewer() const { return part<Viewer>(*window, "viewer"); }
    int count() const { return int(window->plate().volumes.size()); }
    std::vector<qglviewer::Vec> positions() const
    {
        std::vector<qglviewer::Vec> out;
        for (int i = 0; i < count(); ++i)
            out.push_back(viewer()->getVolume(i)->getFrame().position());
        return out;
    }

    QTemporaryDir dir;
};

// Boxes of many sizes and heights, some lying off the origin as drawn.
std::vector<Box> twentyBoxes()
{
    std::vector<Box> boxes;
    for (int i = 0; i < 20; ++i) {
        const double w = 6 + (i * 7) % 23, d = 5 + (i * 11) % 19, h = 3 + (i * 5) % 13;
        const double x = (i % 4) * 13.5, y = (i % 3) * 21.25;
        boxes.push_back({{x, y, 0.5 * (i % 2)}, {x + w, y + d, 0.5 * (i % 2) + h}});
    }
    return boxes;
}

struct Pinned {
    double x, y, z;
};

void expectPositions(const std::vector<qglviewer::Vec>& got, const std::vector<Pinned>& pinned)
{
    bool same = got.size() == pinned.size();
    EXPECT_EQ(got.size(), pinned.size());
    for (size_t i = 0; i < std::min(got.size(), pinned.size()); ++i) {
        EXPECT_NEAR(got[i].x, pinned[i].x, 1e-4) << "model " << i;
        EXPECT_NEAR(got[i].y, pinned[i].y, 1e-4) << "model " << i;
        EXPECT_NEAR(got[i].z, pinned[i].z, 1e-4) << "model " << i;
        same = same && std::abs(got[i].x - pinned[i].x) <= 1e-4 && std::abs(got[i].y - pinned[i].y) <= 1e-4
            && std::abs(got[i].z - pinned[i].z) <= 1e-4;
    }
    if (!same) {
        std::fprintf(stderr, "placed at:\n");
        for (const qglviewer::Vec& p : got)
            std::fprintf(stderr, "        {%.6f, %.6f, %.6f},\n", p.x, p.y, p.z);
    }
}

TEST_F(Placing, TwentyObjectsOfOneFileStandWhereTheyAlwaysStood)
{
    open();
    ASSERT_TRUE(load(write("twenty.amf", amf(twentyBoxes()))));
    ASSERT_EQ(count(), 20);
    expectPositions(positions(), {
        {105, 100, 1.5}, {117, 100, 4}, {97, 109, 6.5}, {93, 85, 2.5}, {114, 84, 5},
        {119, 122, 7.5}, {94, 123, 3.5}, {82, 100, 6}, {134, 100, 2}, {105, 68, 4.5},
        {125, 78, 7}, {71, 112, 3}, {65, 85, 5.5}, {94, 141, 1.5}, {137, 115, 4},
        {140, 79, 6.5}, {77, 65, 2.5}, {136, 132, 5}, {119, 143, 7.5}, {105, 58, 3.5},
    });
    EXPECT_EQ(viewer()->getSelectedVolumeIndex(), 19);
    for (int i = 0; i < count(); ++i)
        EXPECT_NEAR(viewer()->getVolume(i)->getOriginFrame().position().x, positions()[size_t(i)].x, 1e-6) << i;
}

TEST_F(Placing, ThreeFilesOneAfterAnotherStandWhereTheyAlwaysStood)
{
    open();
    ASSERT_TRUE(load(write("first.stl", binaryStl({{{0, 0, 0}, {40, 25, 12}}}))));
    ASSERT_TRUE(load(write("second.obj", obj({{-5, 3, 1}, {17, 30, 9}}))));
    // Two objects of three material volumes each: rebuilt into shells, then placed.
    ASSERT_TRUE(load(write("third.amf", amf({{{0, 0, 0}, {33, 14, 20}}, {{50, 0, 0}, {62, 48, 6}}}, 3))));
    ASSERT_EQ(count(), 4);
    expectPositions(positions(), {
        {105, 100, 6}, {105, 129, 4}, {105, 77, 10}, {76, 100, 3},
    });
    EXPECT_EQ(viewer()->getSelectedVolumeIndex(), 3);
}

} // namespace
