// The orientation window's six pictures, rendered by the real window's view
// after a model file is loaded as the user loads one.
#include "common/BinaryStl.h"
#include "harness/common/FormPart.h"
#include "common/Shots.h"
#include "tests/mainwindow/LoadingFixtures.h"
#include "tests/mainwindow/WindowFixture.h"

#include "analysis/OptimizedDialog.h"
#include "analysis/zoltPrintOptimum.h"
#include "viewer/Viewer.h"

#include <QDir>
#include <QPointer>
#include <QTemporaryDir>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

using windowtest::WindowTest;

namespace {

// Pixels that differ from the picture's background (its corner pixel).
int modelPixels(const QImage& image)
{
    // A missing picture counts as zero model pixels, so it fails the callers' thresholds instead
    // of being asked for a corner pixel it does not have.
    if (image.isNull())
        return 0;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    // This relies on a background of one colour and on the model staying clear of the top left
    // corner; a pixel of any other value is counted, however small the difference.
    const QRgb background = argb.pixel(0, 0);
    int n = 0;
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            n += argb.pixel(x, y) != background;
    return n;
}

// A binary STL of a ring: radius `ring` around Z, tube radius `tube` (mm).
std::string torusStl(double ring, double tube, int around, int across)
{
    const double pi = 3.14159265358979323846;
    // Index i goes round the ring and j round the tube. The loops also ask for i = around and j =
    // across, a full turn, which lands on the first point again up to rounding.
    auto point = [&](int i, int j) {
        const double u = 2 * pi * i / around, v = 2 * pi * j / across;
        return std::array<float, 3>{float((ring + tube * std::cos(v)) * std::cos(u)),
                                    float((ring + tube * std::cos(v)) * std::sin(u)), float(tube * std::sin(v))};
    };
    std::vector<binarystl::Triangle> triangles;
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < across; ++j) {
            // A patch is split along the diagonal from (i, j) to (i + 1, j + 1). Both halves list
            // their corners in the same sense, so their normals point out of the tube. The 48 by
            // 16 torus gets 2 * 768 = 1536 triangles.
            triangles.push_back({point(i, j), point(i + 1, j), point(i + 1, j + 1)});
            triangles.push_back({point(i, j), point(i + 1, j + 1), point(i, j + 1)});
        }
    return binarystl::bytes(triangles);
}

struct ModelCase {
    // Used in the model's file name, the screenshot names and the test name, so it must stay
    // within letters, digits and underscores and be unique.
    const char* name;
    // A plain function pointer, so the file's bytes are built when the test runs, not when the
    // cases are registered. The lambdas given below convert to it because they capture nothing.
    std::string (*bytes)();
};

class OrientationPictures : public WindowTest, public ::testing::WithParamInterface<ModelCase> {
protected:
    // Made anew for each case and removed with the fixture, along with the model file written into
    // it.
    QTemporaryDir dir;
};

TEST_P(OrientationPictures, EveryCandidateShowsTheModel)
{
    morvaP& w = open();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 60000));
    const QString name = GetParam().name;
    const QString path = dir.filePath(name + ".stl");
    testsupport::writeFile(path, GetParam().bytes());
    testing::internal::CaptureStdout();
    ASSERT_TRUE(w.loadModelFile(path));
    testing::internal::GetCapturedStdout();
    // Loading must leave the new model selected, since the orientation window is opened for the
    // selected model.
    ASSERT_EQ(part<Viewer>(w, "viewer")->getSelectedVolumeIndex(), 0);

    part<QAction>(w, "actionOptimized_Direction")->trigger();
    QPointer<OptimizedDialog> dialog = w.orientationDialog();
    ASSERT_FALSE(dialog.isNull());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog, 60000));
    testing::internal::CaptureStdout();
    QTest::mouseClick(dialog->ui.pushButton_startOptimize, Qt::LeftButton);
    testing::internal::GetCapturedStdout();
    // Gives the event loop time to paint the fresh pictures before the dialog is grabbed.
    QTest::qWait(100);

    testsupport::saveShot(dialog->grab(), "orientation-" + name, "polish");
    const zoltPrintOptimum& optimum = w.printOptimum();
    // Fatal on a mismatch, because the loop below indexes six entries.
    ASSERT_EQ(optimum.thumbnailImages.size(), 6u);
    const QLabel* labels[6] = {dialog->ui.thumbnailImage_0, dialog->ui.thumbnailImage_1, dialog->ui.thumbnailImage_2,
                               dialog->ui.thumbnailImage_3, dialog->ui.thumbnailImage_4, dialog->ui.thumbnailImage_5};
    for (int k = 0; k < 6; ++k) {
        const QImage& image = optimum.thumbnailImages[size_t(k)];
        testsupport::saveShot(image, QString("orientation-%1-%2").arg(name).arg(k), "polish");
        // The size check must pass first, as the threshold below assumes 62,500 pixels: a
        // twentieth of them is 3125.
        ASSERT_EQ(image.size(), QSize(250, 250)) << "candidate " << k;
        // The model fills a good share of its picture, not a few stray pixels.
        EXPECT_GT(modelPixels(image), 250 * 250 / 20) << "candidate " << k;
        // The label is checked apart from the stored image, since a good picture might never reach
        // its label. The bar here is a twentieth of 200 by 200, that is 2000 pixels.
        const QPixmap shown = labels[k]->pixmap(Qt::ReturnByValue);
        ASSERT_FALSE(shown.isNull());
        EXPECT_GT(modelPixels(shown.toImage()), 200 * 200 / 20) << "label " << k;
    }
    dialog->close();
}

INSTANTIATE_TEST_SUITE_P(
    Models, OrientationPictures,
    ::testing::Values(
        // An L of two boxes, so that the six orientations look different.
        ModelCase{"ell",
                  [] {
                      return loadingfixture::binaryStl({{{0, 0, 0}, {30, 10, 10}}, {{0, 0, 10}, {10, 10, 25}}});
                  }},
        ModelCase{"torus", [] { return torusStl(20, 4, 48, 16); }}),
    [](const ::testing::TestParamInfo<ModelCase>& info) { return std::string(info.param.name); });

} // namespace
