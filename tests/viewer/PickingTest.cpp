#include "ViewerFixture.h"

#include "viewer/PickingColor.h"

#include <QSignalSpy>

namespace {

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
    hoverClick(project(160, 100, two->calc_max_real().z()));
    EXPECT_EQ(viewer->getSelectedVolumeIndex(), 2);
    EXPECT_EQ(selected.count(), 1);
    EXPECT_EQ(none.count(), 0);
    EXPECT_EQ(two->committedScaleFactors(), QVector3D(1.5f, 1.5f, 1.5f));
    EXPECT_TRUE(two->scaleTransform().isIdentity());
    const qglviewer::Vec pivot = viewer->camera()->pivotPoint();
    EXPECT_NEAR(pivot.x, 160, 1e-6);
    EXPECT_NEAR(pivot.y, 100, 1e-6);
}

} // namespace
