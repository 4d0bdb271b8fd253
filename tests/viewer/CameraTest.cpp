/*
 * Drives the viewer's camera presets and mouse gestures, then compares the resulting position,
 * view direction, up vector, pivot, distance limit and clipping with worked-out values. Each test
 * first puts the plate into a state through the host and viewer (printer model, bed size, volumes,
 * selection, view mode), since the same call frames different things depending on it. Expected
 * coordinates are in plate space, where a 210 x 200 bed has its centre at (105, 100, 0).
 */
#include "ViewerFixture.h"
#include "viewer/VboVolume.h"

namespace {

void expectVec(const qglviewer::Vec& v, double x, double y, double z, double tol)
{
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

TEST_F(ViewerTest, IsometricPresetOfTheKv520)
{
    viewer->IsometricCamera();
    // The eye stands 418 from the middle of the build box (105, 100, 97.5), against the view
    // direction: y = 100 - 418 * 0.894427 = -273.87 and z = 97.5 + 418 * 0.447214 = 284.44. The
    // distance limit below is 1.5 * 418 = 627.
    expectVec(viewer->camera()->position(), 105, -273.87, 284.44, 0.01);
    expectVec(viewer->camera()->viewDirection(), 0, 0.894427, -0.447214, 1e-5);
    expectVec(viewer->camera()->upVector(), 0, 0.447214, 0.894427, 1e-5);
    expectVec(viewer->camera()->pivotPoint(), 105, 100, 0, 1e-6);
    EXPECT_FLOAT_EQ(viewer->maxCameraDistance(), 627.0f);
}

TEST_F(ViewerTest, LargePrinterStandsFurtherBackAndClipsFurther)
{
    host.setModel("KV630");
    viewer->setBedSize(250, 250, 250);
    viewer->IsometricCamera();
    EXPECT_NEAR((viewer->camera()->position() - qglviewer::Vec(125, 125, 125)).norm(), 780.0, 1e-3);
    EXPECT_FLOAT_EQ(viewer->maxCameraDistance(), 1170.0f);
    // Must be checked before ResetCamera, which is the call that raises the coefficient to 6.
    EXPECT_DOUBLE_EQ(viewer->camera()->zClippingCoefficient(), 4.0) << "the preset alone keeps the clipping";
    viewer->ResetCamera();
    EXPECT_DOUBLE_EQ(viewer->camera()->zClippingCoefficient(), 6.0);
    host.setModel("KV520");
    viewer->setBedSize(210, 200, 195);
    viewer->ResetCamera();
    EXPECT_DOUBLE_EQ(viewer->camera()->zClippingCoefficient(), 4.0);
    EXPECT_FLOAT_EQ(viewer->maxCameraDistance(), 627.0f);
}

TEST_F(ViewerTest, TopViewFramesTheSelectedModel)
{
    // A cube's bounding sphere has radius side * sqrt(3) / 2, so a side of 57.735 gives 50.
    const double side = 100.0 / std::sqrt(3.0); // bounding-sphere radius 50
    addModel({{0, 0, 0, side, side, side}}, 80, 90);
    VboVolume* v = viewer->getSelectedVolume();
    ASSERT_NEAR(v->calc_max_radius(), 50.0, 1e-3);
    // With nothing selected, TopView must leave the camera where it was.
    viewer->selectVolume(-1);
    const qglviewer::Vec before = viewer->camera()->position();
    viewer->TopView();
    expectVec(viewer->camera()->position(), before.x, before.y, before.z, 1e-9);

    viewer->selectVolume(0);
    viewer->TopView();
    const qglviewer::Vec c = v->getFrame().position();
    expectVec(viewer->camera()->position(), c.x, c.y, c.z + 156.8, 0.05);
    expectVec(viewer->camera()->viewDirection(), 0, 0, -1, 1e-6);
    expectVec(viewer->camera()->upVector(), 0, 1, 0, 1e-6);
    expectVec(viewer->camera()->pivotPoint(), c.x, c.y, c.z, 1e-6);
}

TEST_F(ViewerTest, FrontViewInTheLayerViewFramesAllModels)
{
    addCube(20, 50, 60);
    addCube(20, 150, 120);
    writeDisplayToMeshes();
    host.mode = ViewerHost::LayerView;
    viewer->FrontView();
    expectVec(viewer->camera()->viewDirection(), 0, 1, 0, 1e-6);
    const qglviewer::Vec pivot = viewer->camera()->pivotPoint();
    // The cubes together span x 40 to 160, y 50 to 130 and z 0 to 20, which puts the centre at
    // (100, 90, 10).
    expectVec(pivot, 100, 90, 10, 0.01);
    EXPECT_LT(viewer->camera()->position().y, 90.0);
}

TEST_F(ViewerTest, DirectionViewsOfAnEmptyPlateShowThePlate)
{
    host.mode = ViewerHost::LayerView;
    viewer->RightView();
    expectVec(viewer->camera()->viewDirection(), -1, 0, 0, 1e-6);
    expectVec(viewer->camera()->pivotPoint(), 105, 100, 0, 1e-6);
    EXPECT_GT(viewer->camera()->position().x, 210.0);
    EXPECT_NEAR(viewer->maxCameraDistance(), 1.5 * viewer->pivotDistance(), 1e-3);
}

} // namespace

namespace {

TEST_F(ViewerTest, DoubleClickAndMiddleButtonFrameWhatIsUnderThePointer)
{
    addCube(20, 60, 80);
    topView();
    const qglviewer::Vec dir = viewer->camera()->viewDirection();
    const QPoint onModel = project(60, 80, 20);
    moveTo(onModel);
    mouse(QEvent::MouseButtonDblClick, onModel, Qt::LeftButton, Qt::LeftButton);
    // The pivot is the cube's centre at height 10, not the clicked point on its top face at 20.
    expectVec(viewer->camera()->pivotPoint(), 60, 80, 10, 1e-6);
    expectVec(viewer->camera()->viewDirection(), dir.x, dir.y, dir.z, 1e-6);

    host.storage.volumes.clear();
    viewer->selectVolume(-1);
    host.mode = ViewerHost::LayerView;
    mouse(QEvent::MouseButtonPress, QPoint(100, 100), Qt::MiddleButton, Qt::MiddleButton);
    mouse(QEvent::MouseButtonRelease, QPoint(100, 100), Qt::MiddleButton, Qt::NoButton);
    expectVec(viewer->camera()->viewDirection(), 0, 1, 0, 1e-6);
    expectVec(viewer->camera()->pivotPoint(), 105, 100, 0, 1e-6);
}

} // namespace
