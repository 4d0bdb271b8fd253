// The analysis colours in the real 3D view: thickness contours on a thin fin,
// overhang faces, and nothing once the dialog hides or the model changed.
#include "tests/viewer/ViewerFixture.h"
#include "viewer/VboVolume.h"
#include "common/Shots.h"

#include "AnalysisWindowFixture.h"
#include "analysis/AnalysisOverlay.h"

namespace {

struct Count {
    int red = 0, blue = 0;
};

Count colours(const QImage& frame)
{
    Count c;
    const QImage img = frame.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int r = qRed(line[x]), g = qGreen(line[x]), b = qBlue(line[x]);
            c.red += (r > 150 && g < 80 && b < 80) ? 1 : 0;
            c.blue += (b > 150 && r < 80 && g < 80) ? 1 : 0;
        }
    }
    return c;
}

class AnalysisOverlayTest : public ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        if (HasFatalFailure())
            return;
        window.externalPlate = &host.storage;
        window.show();
        // A block and, 2 mm beside it, a fin 0.3 mm thin.
        model = addModel({{0, 0, 0, 5, 10, 8}, {7, 0, 0, 0.3, 10, 8}}, 105, 100);
        window.selected = model;
        overlay.reset(new AnalysisOverlay(window.analysis, [this] { return window.dialog.data(); }));
        viewer->setMeshOverlay(overlay.get());
        VboVolume* v = viewer->getSelectedVolume();
        viewer->fitCameraToVolume(v, qglviewer::Vec(0.6, 1.0, -0.7), qglviewer::Vec(0, 0, 1));
        render();
        axesRed = colours(lastFrame).red;
    }
    void TearDown() override
    {
        viewer->setMeshOverlay(nullptr);
        ViewerTest::TearDown();
    }

    // The red of the corner axes, drawn in every frame.
    int axesRed = 0;
    analysisfixtures::Window window;
    std::unique_ptr<AnalysisOverlay> overlay;
    int model = -1;
};

TEST_F(AnalysisOverlayTest, ThinFinShowsRedContoursTheBlockBlue)
{
    render();
    const Count before = colours(lastFrame);
    ASSERT_TRUE(window.openAnalysis());
    // Corners of a 0.3 mm fin measure 0.42 mm along their bisectors.
    window.dialog->ui.horizontalSlider_minthick->setValue(50);
    render();
    const Count shown = colours(lastFrame);
    EXPECT_GT(shown.red, before.red + 100);
    EXPECT_GT(shown.blue, before.blue + 100);
    testsupport::saveShot(lastFrame, "thickness_overlay_fin", "analysis");

    // Overhang display: the cube-like parts stand on the plate, nothing is red.
    window.dialog->ui.checkBox_overhang->setChecked(true);
    render();
    EXPECT_EQ(colours(lastFrame).red, axesRed);
    EXPECT_GT(colours(lastFrame).blue, 100);
    testsupport::saveShot(lastFrame, "overhang_overlay_fin", "analysis");

    window.dialog->ui.checkBox_overhang->setChecked(false);
    window.dialog->hide();
    render();
    EXPECT_EQ(colours(lastFrame).red, axesRed);
}

TEST_F(AnalysisOverlayTest, ContoursThatNoLongerFitTheModelAreNotDrawn)
{
    ASSERT_TRUE(window.openAnalysis());
    // Corners of a 0.3 mm fin measure 0.42 mm along their bisectors.
    window.dialog->ui.horizontalSlider_minthick->setValue(50);
    render();
    EXPECT_GT(colours(lastFrame).red, axesRed + 100);
    host.storage.getVolume(model)->layers.pop_back();
    render();
    EXPECT_EQ(colours(lastFrame).red, axesRed);
}

TEST_F(AnalysisOverlayTest, OverlayOnlyInTheNormalView)
{
    ASSERT_TRUE(window.openAnalysis());
    // Corners of a 0.3 mm fin measure 0.42 mm along their bisectors.
    window.dialog->ui.horizontalSlider_minthick->setValue(50);
    host.mode = ViewerHost::EditView;
    render();
    EXPECT_EQ(colours(lastFrame).red, axesRed);
}

} // namespace
