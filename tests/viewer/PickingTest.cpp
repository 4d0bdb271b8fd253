/*
 * Checks how the viewer finds the model and part under the pointer and what a click does with the
 * answer. Models are drawn into a picking buffer in colours that encode index and part; the pixel
 * under the pointer is decoded into the hovered model, and a click turns that hover state into a
 * selection. The tests follow this path from the colour code, through hovering and clicking, to a
 * comparison with a whole picking picture. A pointer move has to come before a click for the hover
 * state to be current, and one test leaves it out on purpose.
 */
#include "ViewerFixture.h"
#include "viewer/VboVolume.h"

#include "viewer/PickingColor.h"

#include <GL/gl.h>
#include <QOpenGLFramebufferObject>
#include <QSignalSpy>
#include <cstring>
#include <random>

namespace {

// Red holds the low byte of the index, green the part, and blue the high byte plus one. Index 299
// is 256 + 43, so red is 43 and blue is 2; index 1000 is 3 * 256 + 232 and gives 232 and 4.
TEST(PickingColor, IndexTravelsInRedAndBlue)
{
    struct Case {
        int index, part;
        std::array<uint8_t, 3> bytes;
    };
    const Case cases[] = {
        {0, 0, {0, 0, 1}},     {3, 2, {3, 2, 1}},       {3, 0, {3, 0, 1}},
        {255, 1, {255, 1, 1}}, {256, 0, {0, 0, 2}},     {299, 4, {43, 4, 2}},
        {1000, 0, {232, 0, 4}}, {maxPickableModels - 1, 255, {255, 255, 255}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pickingColor(c.index, c.part), c.bytes) << c.index;
        const unsigned char px[3] = {c.bytes[0], c.bytes[1], c.bytes[2]};
        const PickedModel m = decodePickingColor(px);
        EXPECT_TRUE(m.hit);
        EXPECT_EQ(m.index, c.index);
        EXPECT_EQ(m.part, c.part);
    }
    // The added one keeps blue above zero for any model, so model 0, part 0 is (0, 0, 1) and black
    // is left to mean no hit.
    const unsigned char background[3] = {0, 0, 0};
    EXPECT_FALSE(decodePickingColor(background).hit);
}

TEST_F(ViewerTest, ClickOnAnotherModelCommitsItsScaleSelectsItAndMovesThePivot)
{
    for (int i = 0; i < 3; ++i)
        addCube(20, 40 + 60 * i, 100);
    viewer->selectVolume(0);
    VboVolume* two = viewer->getVolume(2);
    ASSERT_TRUE(two->setScale(1.5, 1.5, 1.5));
    viewer->OnPlatform();
    topView();
    QSignalSpy selected(viewer.get(), &Viewer::VolumeSelected);
    QSignalSpy none(viewer.get(), &Viewer::NoSelectedVolume);
    // The scaled cube is taller than 20 mm, so the point to click takes its height from the model
    // itself.
    hoverClick(project(160, 100, two->calc_max_real().z()));
    EXPECT_EQ(viewer->getSelectedVolumeIndex(), 2);
    EXPECT_EQ(selected.count(), 1);
    // Going straight from one model to another must not report an empty selection in between.
    EXPECT_EQ(none.count(), 0);
    // The factor has moved from the pending transform, now identity, into the committed factors,
    // so the model keeps its size and is not scaled twice.
    EXPECT_EQ(two->committedScaleFactors(), QVector3D(1.5f, 1.5f, 1.5f));
    EXPECT_TRUE(two->scaleTransform().isIdentity());
    const qglviewer::Vec pivot = viewer->camera()->pivotPoint();
    EXPECT_NEAR(pivot.x, 160, 1e-6);
    EXPECT_NEAR(pivot.y, 100, 1e-6);
}

} // namespace

namespace {

// Three 10 mm boxes side by side in one model, one material record each.
int addThreePartModel(ViewerTest& t, double cx, double cy)
{
    const int i = t.addModel({{0, 0, 0, 10, 10, 10}, {12, 0, 0, 10, 10, 10}, {24, 0, 0, 10, 10, 10}}, cx, cy);
    zoltVolume& model = *std::next(t.host.storage.volumes.begin(), i);
    // Each box has 12 triangles; the material records below end at 12, 24 and 36 and rely on this
    // count.
    EXPECT_EQ(model.faces.size(), 36u);
    model.materials = {{0, ModelColor(255, 0, 0), 12}, {1, ModelColor(0, 255, 0), 24}, {2, ModelColor(0, 0, 255), 36}};
    return i;
}

TEST_F(ViewerTest, PartOfAModelReadsIndexPartAndOne)
{
    for (int i = 0; i < 3; ++i)
        addCube(10, 30 + 30 * i, 40);
    // Three cubes come first, so that the model's index 3 differs from its part 2 and swapped
    // bytes would be noticed.
    ASSERT_EQ(addThreePartModel(*this, 105, 120), 3);
    topView();
    moveTo(project(105 + 12, 120, 10));
    const unsigned char* px = viewer->pickedPixel();
    EXPECT_EQ(int(px[0]), 3);
    EXPECT_EQ(int(px[1]), 2);
    EXPECT_EQ(int(px[2]), 1);
    EXPECT_EQ(viewer->getHoveredVolumeIndex(), 3);
    EXPECT_EQ(viewer->getHoveredPart(), 2);
    // The point is worked out from the depth in the buffer, so its height on the 10 mm top face is
    // allowed a small error.
    EXPECT_NEAR(viewer->pickedPoint().z(), 10.0, 0.2);
}

TEST_F(ViewerTest, EmptySpaceClearsTheSelectionAndSignalsOnlyWhenThereWasOne)
{
    addCube(20, 60, 100);
    topView();
    QSignalSpy none(viewer.get(), &Viewer::NoSelectedVolume);
    const QPoint empty = project(180, 40, 0);
    ASSERT_EQ(viewer->getSelectedVolumeIndex(), 0);
    hoverClick(empty);
    EXPECT_EQ(viewer->getSelectedVolumeIndex(), -1);
    EXPECT_EQ(none.count(), 1);
    // Both counts are totals since the spy was made, so staying at 1 means that the second click
    // sent nothing.
    hoverClick(empty);
    EXPECT_EQ(none.count(), 1) << "nothing was selected the second time";
}

TEST_F(ViewerTest, ShiftClickDeselectsOnlyTheSelectedModel)
{
    addCube(20, 60, 100);
    addCube(20, 150, 100);
    topView();
    viewer->selectVolume(0);
    hoverClick(project(150, 100, 20), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(viewer->getSelectedVolumeIndex(), 0) << "Shift on another model changes nothing";
    hoverClick(project(180, 30, 0), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(viewer->getSelectedVolumeIndex(), 0) << "Shift on empty space changes nothing";
    hoverClick(project(60, 100, 20), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(viewer->getSelectedVolumeIndex(), -1);
    EXPECT_TRUE(viewer->multiSelection().empty());
}

// More than 256 models are needed to reach the second index byte: cube 256 has the same red as
// cube 0 and differs only in blue.
TEST_F(ViewerTest, ThreeHundredSmallCubesEachPickedAsItself)
{
    host.setModel("KV630");
    viewer->setBedSize(250, 250, 250);
    std::vector<QPointF> centres;
    // The inner loop runs along x, so cube k stands in column k % 20 and row k / 20. Gaps of 7 and
    // 9 mm between the 5 mm cubes leave background around each.
    for (int j = 0; j < 15; ++j)
        for (int i = 0; i < 20; ++i)
            centres.emplace_back(10 + 12 * i, 20 + 14 * j);
    for (const QPointF& c : centres)
        addCube(5, c.x(), c.y());
    ASSERT_EQ(viewer->getSelectedVolumeIndex(), 299);
    topView();
    int wrong = 0;
    for (int k = 0; k < int(centres.size()); ++k) {
        hoverClick(project(centres[size_t(k)].x(), centres[size_t(k)].y(), 5));
        if (viewer->getSelectedVolumeIndex() != k)
            ++wrong;
        EXPECT_EQ(viewer->getSelectedVolumeIndex(), k);
        // Ends the test after the sixth wrong pick, so that a general failure does not print 300
        // messages.
        if (wrong > 5)
            break;
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(ViewerTest, ClickRightAfterDeletingTheHoveredModelSelectsNothing)
{
    addCube(20, 60, 100);
    addCube(20, 150, 100);
    topView();
    const QPoint onLast = project(150, 100, 20);
    moveTo(onLast);
    ASSERT_EQ(viewer->getHoveredVolumeIndex(), 1);
    // The window deletes it; the view has not drawn since.
    ASSERT_TRUE(host.storage.deleteVolume(1));
    QSignalSpy selected(viewer.get(), &Viewer::VolumeSelected);
    // Clicks without moving first, so the viewer still holds hovered index 1 while the plate has
    // one model left. The index has to be checked against the plate before it is used.
    click(onLast);
    EXPECT_EQ(viewer->getSelectedVolumeIndex(), -1);
    hoverClick(onLast);
    EXPECT_EQ(viewer->getSelectedVolumeIndex(), -1);
    EXPECT_EQ(viewer->getHoveredVolumeIndex(), -1);
    EXPECT_EQ(selected.count(), 0);
}

TEST_F(ViewerTest, PickOutsideTheBufferIsAMiss)
{
    addCube(20, 105, 100);
    topView();
    moveTo(project(105, 100, 20));
    ASSERT_TRUE(viewer->isMouseOnVolume());
    // The view is 640 by 480, so valid pixels end at 639 and 479; 640 and 480 are the first ones
    // outside. The hover before the loop was a hit, so the miss has to clear it.
    for (const QPoint& outside : {QPoint(-5, 100), QPoint(100, -1), QPoint(640, 10), QPoint(20, 480), QPoint(5000, 5000)}) {
        viewer->updateViewerState(outside);
        EXPECT_FALSE(viewer->isMouseOnVolume()) << outside.x() << "," << outside.y();
        EXPECT_EQ(viewer->getHoveredVolumeIndex(), -1);
    }
}

} // namespace

namespace {

// A hover draws only the pixel under the pointer, and only the models that can
// reach it: what it reads is what a whole picking picture of the same view
// holds there, colour and depth, for every pixel tried.
TEST_F(ViewerTest, PointerPickReadsWhatTheWholePickingPictureHolds)
{
    host.setModel("KV630");
    viewer->setBedSize(250, 250, 250);
    host.settings.editSliceProfile().object_sink.value = 300;
    // The fixed seed makes the models and pixels the same on every run, so a failing pixel can be
    // found again.
    std::mt19937 random(3);
    std::uniform_real_distribution<double> place(20.0, 230.0), size(4.0, 30.0), unit(-1.0, 1.0);
    for (int k = 0; k < 40; ++k) {
        const int i = addModel({{0, 0, 0, size(random), size(random), size(random)}}, place(random), place(random));
        viewer->getVolume(i)->rotate_global(unit(random) * 180, unit(random), unit(random), unit(random));
    }
    struct View {
        qglviewer::Vec position, direction;
    };
    // The last view looks almost straight down; the small x part keeps its direction from being
    // parallel to the up vector set below.
    const View views[] = {{{125, -150, 200}, {0, 1, -0.8}}, {{300, 300, 120}, {-1, -1, -0.6}}, {{125, 125, 260}, {0.01, 0, -1}}};
    std::uniform_int_distribution<int> px(0, 639), py(0, 479);
    int hits = 0;
    for (const View& view : views) {
        viewer->camera()->setPosition(view.position);
        viewer->camera()->setUpVector(qglviewer::Vec(0, 0, 1), true);
        viewer->camera()->setViewDirection(view.direction);
        render(); // every model uploaded, as after any frame

        // The whole picture, drawn the way a frame of the normal view would.
        viewer->makeCurrent(Viewer::Pass::Draw);
        viewer->camera()->loadProjectionMatrix(true);
        viewer->camera()->loadModelViewMatrix(true);
        glTranslated(0.0, 0.0, -0.3);
        viewer->draw_FBO();
        std::vector<QPoint> points;
        for (int n = 0; n < 300; ++n)
            points.emplace_back(px(random), py(random));
        struct Read {
            bool hit;
            unsigned char pixel[3];
            float point[3];
        };
        // The whole picture is read at all points before the first moveTo(), because a hover does
        // its own picking draw.
        std::vector<Read> whole(points.size());
        for (size_t n = 0; n < points.size(); ++n) {
            Read& r = whole[n];
            // Zeroed first, so that a miss leaves no undefined values in the record.
            std::memset(&r, 0, sizeof r);
            r.hit = viewer->readPixelFBO(viewer->pickingBuffer(), points[n], r.point, r.pixel);
        }
        for (size_t n = 0; n < points.size(); ++n) {
            moveTo(points[n]);
            const Read& r = whole[n];
            ASSERT_EQ(viewer->isMouseOnVolume(), r.hit) << points[n].x() << "," << points[n].y();
            if (!r.hit)
                continue;
            ++hits;
            const unsigned char* got = viewer->pickedPixel();
            EXPECT_EQ(std::memcmp(got, r.pixel, 3), 0) << points[n].x() << "," << points[n].y();
            const QVector3D p = viewer->pickedPoint();
            // Compared without tolerance: the single-pixel draw must give the same depth as the
            // whole picture, not merely a close one.
            EXPECT_EQ(p, QVector3D(r.point[0], r.point[1], r.point[2])) << points[n].x() << "," << points[n].y();
        }
    }
    // Misses skip the colour and depth checks, so enough of the 900 points must have hit a model
    // for the comparison to mean something.
    EXPECT_GT(hits, 100);
}

} // namespace
