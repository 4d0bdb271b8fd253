/*
 * Drives the viewer with synthetic mouse, wheel and key events and checks the signals, model
 * frames, sliders, menus and host calls that result. Points in millimetres go through project() to
 * find the pixel an event is sent to, so the camera has to be set before the projection. The
 * host's view mode is written before the input, because the same key or button gives different
 * results in different modes. A drag is a press, moves with the button held, and then a release.
 */
#include "ViewerFixture.h"
#include "common/Shots.h"
#include "viewer/VboVolume.h"

#include <QMenu>
#include <QWheelEvent>

namespace {

// The small cube takes index 0, so the three-part model is index 1. Entering it gives "on" and
// then "part"; going to another part gives a new "part" without a second "on", and moving on
// outside adds no second "out".
TEST_F(ViewerTest, HoverSignalsFollowThePointerAcrossModelAndParts)
{
    addCube(10, 40, 40);
    const int m = addModel({{0, 0, 0, 10, 10, 10}, {12, 0, 0, 10, 10, 10}, {24, 0, 0, 10, 10, 10}}, 120, 120);
    zoltVolume& model = *std::next(host.storage.volumes.begin(), m);
    // The last number is the running end of the part's triangles: a box has 12, so part 1 covers
    // faces 12 to 23 and part 2 ends at 36.
    model.materials = {{0, ModelColor(255, 0, 0), 12}, {1, ModelColor(0, 255, 0), 24}, {2, ModelColor(0, 0, 255), 36}};
    viewer->selectVolume(-1);
    topView();
    std::vector<std::string> events;
    QObject::connect(viewer.get(), &Viewer::MouseIsOnVolume, [&](int i) { events.push_back("on " + std::to_string(i)); });
    QObject::connect(viewer.get(), &Viewer::MouseIsOnVolumeMaterial,
                     [&](int k) { events.push_back("part " + std::to_string(k)); });
    QObject::connect(viewer.get(), &Viewer::MouseIsOutVolume, [&] { events.push_back("out"); });
    moveTo(project(170, 60, 0));
    // The boxes span 34 mm with middles at 5, 17 and 29, so with the model centred on x 120 the
    // outer parts lie 12 mm to either side.
    moveTo(project(120 - 12, 120, 10));
    moveTo(project(120 - 12, 121, 10)); // same part: nothing new
    moveTo(project(120 + 12, 120, 10));
    moveTo(project(170, 60, 0));
    moveTo(project(171, 60, 0));
    EXPECT_EQ(events, (std::vector<std::string>{"on 1", "part 0", "part 2", "out"}));
}

TEST_F(ViewerTest, DragTowardTheBackStopsThirtyMillimetresBeyondThePlate)
{
    addCube(20, 105, 100);
    topView();
    // Height 20 is the cube's top face. Projecting the later points at the same height lets the
    // model's y be compared directly with the pointer's y.
    const QPoint start = project(105, 100, 20);
    moveTo(start);
    mouse(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    VboVolume* v = viewer->getVolume(0);
    double lastY = 100;
    for (int y = 110; y <= 300; y += 10) {
        moveTo(project(105, y, 20), Qt::LeftButton);
        const double now = v->getFrame().position().y;
        EXPECT_LT(now, 230.0);
        EXPECT_GE(now, lastY - 1e-6) << "never moves back while the pointer goes on";
        lastY = now;
    }
    EXPECT_GT(lastY, 215.0);
    // The pointer had run on to y 300. Coming back to 150 must bring the model to 150, so the
    // overshoot past the limit leaves no offset behind.
    moveTo(project(105, 150, 20), Qt::LeftButton);
    EXPECT_NEAR(v->getFrame().position().y, 150.0, 1.0);
    EXPECT_NEAR(v->getFrame().position().x, 105.0, 1.0);
    mouse(QEvent::MouseButtonRelease, project(105, 150, 20), Qt::LeftButton, Qt::NoButton);
    EXPECT_NEAR(v->getFrame().position().z, 10.0, 1e-4) << "a drag keeps the height";
}

struct MenuCase {
    const char* name;
    ViewerHost::ViewMode mode;
    bool withModel;
    bool onModel;
    bool dragged;
    int entries; // -1: no menu
};

class ContextMenus : public ViewerTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(ContextMenus, EntriesByPlaceAndMode)
{
    const MenuCase c = GetParam();
    if (c.withModel)
        addCube(30, 105, 100);
    topView();
    host.mode = c.mode;
    const QPoint at = c.onModel ? project(105, 100, 30) : project(180, 30, 0);
    moveTo(at);
    mouse(QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
    QPoint release = at;
    if (c.dragged) {
        release = at + QPoint(40, 10);
        moveTo(release, Qt::RightButton);
    }
    mouse(QEvent::MouseButtonRelease, release, Qt::RightButton, Qt::NoButton);
    // activePopupWidget() is null when no popup is open and the cast passes null on, which is what
    // the -1 cases expect.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (c.entries < 0) {
        EXPECT_EQ(menu, nullptr);
        return;
    }
    ASSERT_NE(menu, nullptr);
    testsupport::saveShot(menu, QStringLiteral("context_menu_") + c.name, "viewer");
    EXPECT_EQ(menu->actions().size(), c.entries);
    if (c.entries == 1) {
        EXPECT_EQ(menu->actions()[0]->text(), "Delete all objects");
    }
    if (c.entries == 6) {
        EXPECT_EQ(menu->actions()[0]->text(), "Move to center");
        EXPECT_EQ(viewer->getSelectedVolumeIndex(), 0);
        menu->actions()[1]->trigger();
        EXPECT_EQ(host.calls, std::vector<std::string>{"deleteSelectedVolume"});
    }
    // The popup is application-wide, so one left open would be found by activePopupWidget() in the
    // next case.
    menu->close();
}

INSTANTIATE_TEST_SUITE_P(Cases, ContextMenus, ::testing::Values(
    MenuCase{"model", ViewerHost::NormalView, true, true, false, 6},
    MenuCase{"emptySpace", ViewerHost::NormalView, true, false, false, 2},
    MenuCase{"layerView", ViewerHost::LayerView, true, false, false, 1},
    MenuCase{"emptyPlate", ViewerHost::NormalView, false, false, false, -1},
    MenuCase{"rightDrag", ViewerHost::NormalView, true, true, true, -1}),
    [](const ::testing::TestParamInfo<MenuCase>& info) { return std::string(info.param.name); });

TEST_F(ViewerTest, DigitOneTogglesTheWireframe)
{
    addCube(40, 105, 100);
    topView();
    // Renders first, so that the count belongs to the current state; the mask drops the alpha
    // byte.
    auto blackPixels = [&] {
        render();
        int n = 0;
        for (int y = 0; y < lastFrame.height(); ++y)
            for (int x = 0; x < lastFrame.width(); ++x)
                if ((lastFrame.pixel(x, y) & 0xffffff) == 0)
                    ++n;
        return n;
    };
    const int before = blackPixels();
    QTest::keyClick(viewer.get(), Qt::Key_1);
    EXPECT_TRUE(viewer->toggle(1));
    const int shown = blackPixels();
    EXPECT_GT(shown, before + 50);
    QTest::keyClick(viewer.get(), Qt::Key_1);
    EXPECT_FALSE(viewer->toggle(1));
    EXPECT_EQ(blackPixels(), before);
}

TEST_F(ViewerTest, DeleteKeyInTheLayerViewOnlyPrints)
{
    addCube(20, 105, 100);
    host.mode = ViewerHost::LayerView;
    ::testing::internal::CaptureStdout();
    QTest::keyClick(viewer.get(), Qt::Key_Delete);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "key_delete\n");
    EXPECT_TRUE(host.calls.empty());
    host.mode = ViewerHost::NormalView;
    QTest::keyClick(viewer.get(), Qt::Key_Backspace);
    EXPECT_EQ(host.calls, std::vector<std::string>{"deleteSelectedVolume"});
}

TEST_F(ViewerTest, UpAndDownStopAtTheSliderEnds)
{
    host.mode = ViewerHost::LayerView;
    host.layer.setValue(host.layer.maximum());
    QTest::keyClick(viewer.get(), Qt::Key_Up);
    EXPECT_EQ(host.layer.value(), host.layer.maximum());
    QTest::keyClick(viewer.get(), Qt::Key_Down);
    EXPECT_EQ(host.layer.value(), host.layer.maximum() - 1);
    // Keypad arrows arrive with KeypadModifier set and must step the slider like the plain ones.
    QTest::keyClick(viewer.get(), Qt::Key_Up, Qt::KeypadModifier);
    EXPECT_EQ(host.layer.value(), host.layer.maximum());

    host.mode = ViewerHost::EditView;
    host.edit.setValue(host.edit.minimum());
    QTest::keyClick(viewer.get(), Qt::Key_Down);
    EXPECT_EQ(host.edit.value(), host.edit.minimum());
    QTest::keyClick(viewer.get(), Qt::Key_Up);
    EXPECT_EQ(host.edit.value(), host.edit.minimum() + 1);
    EXPECT_EQ(host.layer.value(), host.layer.maximum()) << "the edit view steps its own slider";
}

TEST_F(ViewerTest, WheelZoomOutStopsAtOneAndAHalfPresetDistances)
{
    viewer->IsometricCamera();
    ASSERT_FLOAT_EQ(viewer->maxCameraDistance(), 627.0f);
    // The limit of 627 is 1.5 times 418. One notch is 120 units, and the loop goes on after the
    // limit is reached to show that the distance stays there.
    for (int i = 0; i < 40; ++i) {
        const QPoint at(320, 240);
        QWheelEvent e(QPointF(at), QPointF(viewer->mapToGlobal(at)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewer.get(), &e);
        ASSERT_LE(viewer->pivotDistance(), 627.0 + 1e-3);
    }
    EXPECT_NEAR(viewer->pivotDistance(), 627.0, 1e-3);
}

TEST_F(ViewerTest, OnPlatformLowersAFloatingModelAndRaisesASunkOne)
{
    addCube(20, 105, 100);
    VboVolume* v = viewer->getSelectedVolume();
    // The first round lifts the frame from 10 to 15 and back, a change of -5; the second sinks it
    // to 8 and raises it by 2. Both start from a grounded model because OnPlatform() ended the
    // round before.
    for (double dz : {5.0, -2.0}) {
        v->translate(0, 0, dz);
        const double before = v->getFrame().position().z;
        viewer->OnPlatform();
        EXPECT_NEAR(v->getFrame().position().z - before, -dz, 1e-4);
        EXPECT_NEAR(v->calc_min_real().z(), 0.0, 1e-4);
    }
}

TEST_F(ViewerTest, ResetScaleOnATurnedUnscaledModelResetsTheOrientation)
{
    addModel({{0, 0, 0, 40, 10, 10}}, 105, 100);
    VboVolume* v = viewer->getSelectedVolume();
    viewer->SelectedVolumeRotate_Z(90);
    ASSERT_NEAR(v->calc_size().x(), 10.0, 1e-3);
    // With the flags cleared after the turn, isRotated() below reports what ResetScale() did, not
    // the earlier rotation.
    v->clearTransformFlags();
    viewer->ResetScale();
    EXPECT_NEAR(v->getSize().x(), 40.0, 1e-3);
    EXPECT_TRUE(v->isRotated());
    EXPECT_FALSE(viewer->isMaxSizeLimited());
}

} // namespace
