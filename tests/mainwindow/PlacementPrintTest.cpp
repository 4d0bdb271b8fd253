// What is placed is what prints: four cubes stood off the plate's centre in
// the real window, on every shipped printer model, are sliced; the job's
// printed paths and the layer view lie over the cubes as the view shows them.
#include "LoadingFixtures.h"
#include "WindowFixture.h"
#include "common/Shots.h"

#include "harness/common/FormPart.h"
#include "viewer/VboVolume.h"
#include "viewer/Viewer.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

using namespace windowtest;
using namespace loadingfixture;

namespace {

struct Extent {
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    bool any() const { return x0 <= x1; }
    void add(double x, double y)
    {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    bool contains(double x, double y, double margin) const
    {
        return x >= x0 - margin && x <= x1 + margin && y >= y0 - margin && y <= y1 + margin;
    }
    Extent grown(double d) const { return {x0 - d, y0 - d, x1 + d, y1 + d}; }
};

struct Point {
    double x, y;
};

// End points of every extruding move of the models' own layers (walls and
// fill of layer 1 up); raft, skirt, support and the start and end code are
// left out. Layer 0 is left out too: it may print at another width.
std::vector<Point> printedModelPoints(const QString& path)
{
    std::vector<Point> out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    const std::vector<std::string> modelTypes = {"WALL-OUTER", "WALL-INNER", "FILL", "SKIN"};
    double x = 0, y = 0, e = 0;
    int layer = -1000;
    bool modelType = false, relative = false;
    while (!file.atEnd()) {
        const std::string line = file.readLine().trimmed().toStdString();
        if (line.rfind(";LAYER:", 0) == 0) {
            layer = std::stoi(line.substr(7));
            continue;
        }
        if (line.rfind(";TYPE:", 0) == 0) {
            modelType = std::find(modelTypes.begin(), modelTypes.end(), line.substr(6)) != modelTypes.end();
            continue;
        }
        std::istringstream in(line.substr(0, line.find(';')));
        std::string word;
        in >> word;
        if (word == "G90")
            relative = false;
        else if (word == "G91")
            relative = true;
        if (word == "G92") {
            for (std::string w; in >> w;)
                if (w[0] == 'E')
                    e = std::stod(w.substr(1));
            continue;
        }
        if (word != "G0" && word != "G1")
            continue;
        double nx = x, ny = y, ne = e;
        bool moved = false, extruded = false;
        for (std::string w; in >> w;) {
            const double v = std::stod(w.substr(1));
            if (w[0] == 'X') {
                nx = relative ? x + v : v;
                moved = true;
            } else if (w[0] == 'Y') {
                ny = relative ? y + v : v;
                moved = true;
            } else if (w[0] == 'E') {
                ne = v;
                extruded = true;
            }
        }
        if (moved && extruded && ne > e && modelType && layer >= 1 && !relative) {
            out.push_back({x, y});
            out.push_back({nx, ny});
        }
        x = nx;
        y = ny;
        if (extruded)
            e = ne;
    }
    return out;
}

// Pixels that differ from the empty plate's picture.
Extent footprint(const QImage& shot, const QImage& empty, QImage* mask = nullptr)
{
    Extent box;
    for (int py = 0; py < shot.height(); ++py)
        for (int px = 0; px < shot.width(); ++px) {
            const QRgb a = shot.pixel(px, py), b = empty.pixel(px, py);
            const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                    std::abs(qBlue(a) - qBlue(b))});
            if (d > 40) {
                box.add(px, py);
                if (mask)
                    mask->setPixel(px, py, 1);
            }
        }
    return box;
}

struct PlacementCase {
    const char* model;
    bool centreIsZero; // the user's choice in the printer settings
};

class PlacedModels : public WindowTest, public ::testing::WithParamInterface<PlacementCase> {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        storeValue(QStringLiteral("model"), QLatin1String(GetParam().model));
        open();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 60000));
        ASSERT_EQ(window->printerModelCode(), QLatin1String(GetParam().model));
        window->engineSettings().editMachineProfile().machine_center_is_zero.value = GetParam().centreIsZero;
    }

    // An orthographic camera straight down over the whole bed.
    QImage topShot()
    {
        Viewer* v = part<Viewer>(*window, "viewer");
        const MachineProfile& m = window->engineSettings().editMachineProfile();
        const qglviewer::Vec centre(m.machine_width.value / 2.0, m.machine_depth.value / 2.0, 10.0);
        v->camera()->setType(qglviewer::Camera::ORTHOGRAPHIC);
        v->camera()->setViewDirection(qglviewer::Vec(0, 0, -1));
        v->camera()->setUpVector(qglviewer::Vec(0, 1, 0));
        v->camera()->fitSphere(centre, 0.6 * std::max(m.machine_width.value, m.machine_depth.value));
        return v->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    }

    QTemporaryDir dir;
};

TEST_P(PlacedModels, PrintAndLayerViewLieWhereTheModelsStand)
{
    const PlacementCase c = GetParam();
    const double width = window->engineSettings().editMachineProfile().machine_width.value;
    const double depth = window->engineSettings().editMachineProfile().machine_depth.value;
    const QImage empty = topShot();

    // Four 20 mm cubes in a block left of and in front of the centre, clear of the front rail.
    const double targets[4][2] = {{width / 2 - 62, depth / 2 - 38},
                                  {width / 2 - 32, depth / 2 - 38},
                                  {width / 2 - 62, depth / 2 - 8},
                                  {width / 2 - 32, depth / 2 - 8}};
    Viewer* viewer = part<Viewer>(*window, "viewer");
    for (int i = 0; i < 4; ++i) {
        const QString path = dir.filePath(QStringLiteral("cube%1.stl").arg(i));
        testsupport::writeFile(path, binaryStl({{{0, 0, 0}, {20, 20, 20}}}));
        testing::internal::CaptureStdout();
        ASSERT_TRUE(window->loadModelFile(path));
        testing::internal::GetCapturedStdout();
        viewer->selectVolume(i);
        VboVolume* v = viewer->getVolume(i);
        ASSERT_NE(v, nullptr);
        const QVector3D lo = v->calc_min_real(), hi = v->calc_max_real();
        viewer->SelectedVolumeTranslate(targets[i][0] - (lo.x() + hi.x()) / 2, targets[i][1] - (lo.y() + hi.y()) / 2, 0);
    }

    std::vector<Extent> placed;
    for (int i = 0; i < 4; ++i) {
        VboVolume* v = viewer->getVolume(i);
        ASSERT_FALSE(v->isOutOfRange()) << "cube " << i;
        QVector3D lo, hi;
        v->calc_min_max_real(lo, hi);
        EXPECT_NEAR(lo.z(), 0.0, 1e-3) << "cube " << i << " stands on the plate";
        EXPECT_NEAR((lo.x() + hi.x()) / 2, targets[i][0], 1e-3);
        EXPECT_NEAR((lo.y() + hi.y()) / 2, targets[i][1], 1e-3);
        placed.push_back({lo.x(), lo.y(), hi.x(), hi.y()});
    }
    viewer->selectVolume(-1);
    const QImage models = topShot();

    changeJob(*window, [&](morvaP::JobState& job) { job.file = dir.filePath(QStringLiteral("cube0.stl")); });
    part<QPushButton>(*window, "layerViewer")->setChecked(true);
    testing::internal::CaptureStdout();
    window->setLayerViewerMode();
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(window->isLayerViewerMode());

    // The job: G-code positions are plate positions, less the bed's centre
    // when the machine counts from there.
    const QVector3D shift = c.centreIsZero ? QVector3D(float(width / 2), float(depth / 2), 0) : QVector3D();
    const double halfLine = window->engineSettings().record().extrusionWidth / 2000.0;
    const std::vector<Point> printed = printedModelPoints(window->jobState().slicedFile);
    ASSERT_GT(printed.size(), 100u);
    std::vector<Extent> prints(4);
    size_t astray = 0;
    for (const Point& p : printed) {
        const double x = p.x + shift.x(), y = p.y + shift.y();
        bool inside = false;
        for (size_t i = 0; i < 4; ++i)
            if (placed[i].contains(x, y, 1.0)) {
                prints[i].add(x, y);
                inside = true;
            }
        astray += inside ? 0 : 1;
    }
    EXPECT_EQ(astray, 0u) << "printed points away from every cube";

    const QString shots = testsupport::shotFolder("placement");
    QDir().mkpath(shots);
    const QString name = QString("%1%2").arg(c.model).arg(c.centreIsZero ? "_centre_zero" : "");
    QFile table(shots + "/" + name + ".txt");
    ASSERT_TRUE(table.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QTextStream t(&table);
    t << "model " << name << ": plate extent of each cube and printed extent (G-code"
      << (c.centreIsZero ? " + bed centre" : "") << ", walls' outer edges), mm\n";
    for (size_t i = 0; i < 4; ++i) {
        ASSERT_TRUE(prints[i].any()) << "cube " << i << " printed nothing";
        const Extent p = prints[i].grown(halfLine);
        t << QString::asprintf("cube %zu  placed x %8.3f..%8.3f y %8.3f..%8.3f  printed x %8.3f..%8.3f y %8.3f..%8.3f  "
                               "largest difference %.3f\n",
                               i, placed[i].x0, placed[i].x1, placed[i].y0, placed[i].y1, p.x0, p.x1, p.y0, p.y1,
                               std::max({std::abs(p.x0 - placed[i].x0), std::abs(p.x1 - placed[i].x1),
                                         std::abs(p.y0 - placed[i].y0), std::abs(p.y1 - placed[i].y1)}));
        EXPECT_NEAR(p.x0, placed[i].x0, 0.1) << "cube " << i;
        EXPECT_NEAR(p.x1, placed[i].x1, 0.1) << "cube " << i;
        EXPECT_NEAR(p.y0, placed[i].y0, 0.1) << "cube " << i;
        EXPECT_NEAR(p.y1, placed[i].y1, 0.1) << "cube " << i;
    }

    // The layer view draws the job's paths moved by the path offset: the same
    // shift brings them back onto the plate.
    EXPECT_EQ(viewer->pathOffset(), shift);

    // And on screen: the layer view's footprint has its centre where the
    // cubes' footprint has (the raft's margin grows it evenly on every side).
    const QImage layers = topShot();
    QImage modelMask(models.size(), QImage::Format_Mono);
    modelMask.fill(0);
    const Extent shown = footprint(models, empty, &modelMask);
    const Extent drawn = footprint(layers, empty);
    ASSERT_TRUE(shown.any());
    ASSERT_TRUE(drawn.any());
    const qglviewer::Vec a = viewer->camera()->projectedCoordinatesOf(qglviewer::Vec(0, 0, 0));
    const qglviewer::Vec b = viewer->camera()->projectedCoordinatesOf(qglviewer::Vec(width, 0, 0));
    const double pxPerMm = std::abs(b.x - a.x) / width;
    const double dx = ((drawn.x0 + drawn.x1) - (shown.x0 + shown.x1)) / 2 / pxPerMm;
    const double dy = ((drawn.y0 + drawn.y1) - (shown.y0 + shown.y1)) / 2 / pxPerMm;
    t << QString::asprintf("layer view footprint centre minus the cubes' footprint centre on screen: %.2f, %.2f mm "
                           "(%.2f px per mm)\n",
                           dx, -dy, pxPerMm);
    EXPECT_LE(std::abs(dx), 2.0 / pxPerMm);
    EXPECT_LE(std::abs(dy), 2.0 / pxPerMm);

    // For the eye: the layer view with the cubes' outlines from the normal view in red.
    QImage over = layers;
    for (int py = 1; py + 1 < over.height(); ++py)
        for (int px = 1; px + 1 < over.width(); ++px) {
            const bool in = modelMask.pixelIndex(px, py);
            if (in && !(modelMask.pixelIndex(px - 1, py) && modelMask.pixelIndex(px + 1, py)
                        && modelMask.pixelIndex(px, py - 1) && modelMask.pixelIndex(px, py + 1)))
                over.setPixel(px, py, qRgb(230, 20, 20));
        }
    testsupport::saveShot(over, name + "_layers_over_models", "placement");
    testsupport::saveShot(models, name + "_models", "placement");
}

INSTANTIATE_TEST_SUITE_P(ShippedModels, PlacedModels,
                         ::testing::Values(PlacementCase{"KV410", false}, PlacementCase{"KV520", false},
                                           PlacementCase{"KV521", false}, PlacementCase{"KV522", false},
                                           PlacementCase{"KV630", false}, PlacementCase{"KV410", true}),
                         [](const ::testing::TestParamInfo<PlacementCase>& info) {
                             return std::string(info.param.model) + (info.param.centreIsZero ? "_centreIsZero" : "");
                         });

} // namespace
