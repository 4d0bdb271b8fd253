// Frame times of the 3D view on Mesa under a display (run with xvfb-run):
// the normal view for plates of 1, 10 and 50 models holding 0.1, 1 and 5
// million triangles in all, a layer view of 1,000 layers, one hover pick and
// one drag step, a camera drag over 200 spheres, and the placement of a new
// model of a million triangles with its bounds.
#include "profiles/EngineSettings.h"
#include "slicer/ZOLTfffProcessor.h"
#include "slicer/zoltDataStorage.h"
#include "viewer/VboEditPlane.h"
#include "viewer/Viewer.h"
#include "viewer/ViewerHost.h"
#include "viewer/VboVolume.h"
#include "harness/viewer/PlateHost.h"

#include <GL/gl.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QGLViewer/camera.h>
#include <QGLViewer/manipulatedCameraFrame.h>
#include <QMouseEvent>
#include <QSlider>
#include <QTest>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

class BenchHost : public PlateHost {
public:
    BenchHost() { modelCode = "KV630"; }
    QSlider slider;

    QAbstractSlider* layerSlider() override { return &slider; }
    QAbstractSlider* editSlider() override { return &slider; }
    bool isShownAnalysisDialog() const override { return false; }
};

class BenchViewer : public Viewer {
public:
    // One whole frame into the view's own buffer, finished on the GPU.
    void frame()
    {
        makeCurrent(Pass::Draw);
        paintGL();
        glFinish();
    }
    // The passes of a normal-view frame one by one, in milliseconds.
    void passTimes(double out[4])
    {
        makeCurrent(Pass::Draw);
        preDraw();
        QElapsedTimer t;
        glFinish();
        t.start();
        drawGridBox();
        glFinish();
        out[0] = t.nsecsElapsed() / 1e6;
        t.restart();
        draw_FBO();
        glFinish();
        out[1] = t.nsecsElapsed() / 1e6;
        t.restart();
        drawMeshs();
        glFinish();
        out[2] = t.nsecsElapsed() / 1e6;
        t.restart();
        drawOutline2();
        glFinish();
        out[3] = t.nsecsElapsed() / 1e6;
    }
    void move(const QPoint& p, Qt::MouseButtons buttons)
    {
        QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(mapToGlobal(p)), Qt::NoButton, buttons, Qt::NoModifier);
        mouseMoveEvent(&e);
    }
    void press(const QPoint& p)
    {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(p), QPointF(mapToGlobal(p)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
        mousePressEvent(&e);
    }
    void pressRight(const QPoint& p)
    {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(p), QPointF(mapToGlobal(p)), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
        mousePressEvent(&e);
    }
    void release(const QPoint& p)
    {
        QMouseEvent e(QEvent::MouseButtonRelease, QPointF(p), QPointF(mapToGlobal(p)), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
        mouseReleaseEvent(&e);
    }
};

// A wavy sheet of about `triangles` triangles, side mm wide, as one model.
void addSheet(zoltDataStorage& plate, int triangles, double side, double cx, double cy)
{
    const int n = std::max(1, int(std::sqrt(triangles / 2.0)));
    plate.volumes.emplace_back();
    zoltVolume& m = plate.volumes.back();
    m.vertices.reserve(size_t(n + 1) * size_t(n + 1));
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const double x = side * i / n, y = side * j / n;
            const double z = 2.0 + std::sin(x * 0.3) * std::cos(y * 0.3);
            m.vertices.emplace_back(FPoint3(x, y, z));
        }
    m.faces.reserve(size_t(n) * size_t(n) * 2);
    auto at = [n](int i, int j) { return j * (n + 1) + i; };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            VolumeFace a, b;
            a.vertexIndex[0] = at(i, j), a.vertexIndex[1] = at(i + 1, j), a.vertexIndex[2] = at(i + 1, j + 1);
            b.vertexIndex[0] = at(i, j), b.vertexIndex[1] = at(i + 1, j + 1), b.vertexIndex[2] = at(i, j + 1);
            m.faces.push_back(a);
            m.faces.push_back(b);
        }
    m.materials = {{0, ModelColor(230, 240, 50), int32_t(m.faces.size())}};
    m.init();
    m.vbo->getFrame().setPosition(qglviewer::Vec(cx, cy, 2.0));
}

// A closed sphere of radius r around (cx, cy, r) of rings x segments quads
// (the poles triangles), as one model: 2 * rings * segments - 2 * segments triangles.
void addSphere(zoltDataStorage& plate, double r, int rings, int segments, double cx, double cy)
{
    plate.volumes.emplace_back();
    zoltVolume& m = plate.volumes.back();
    m.vertices.reserve(size_t(rings - 1) * size_t(segments) + 2);
    m.vertices.emplace_back(FPoint3(cx, cy, 2 * r));
    for (int i = 1; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            const double t = M_PI * i / rings, p = 2 * M_PI * j / segments;
            m.vertices.emplace_back(FPoint3(cx + r * std::sin(t) * std::cos(p), cy + r * std::sin(t) * std::sin(p),
                                            r + r * std::cos(t)));
        }
    m.vertices.emplace_back(FPoint3(cx, cy, 0));
    const int south = int(m.vertices.size()) - 1;
    auto at = [&](int i, int j) {
        if (i == 0)
            return 0;
        if (i == rings)
            return south;
        return 1 + (i - 1) * segments + (j % segments);
    };
    auto tri = [&](int a, int b, int c) {
        VolumeFace f;
        f.vertexIndex[0] = a, f.vertexIndex[1] = b, f.vertexIndex[2] = c;
        m.faces.push_back(f);
    };
    m.faces.reserve(size_t(2) * size_t(rings) * size_t(segments));
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            if (i > 0)
                tri(at(i, j), at(i + 1, j), at(i, j + 1));
            if (i + 1 < rings)
                tri(at(i, j + 1), at(i + 1, j), at(i + 1, j + 1));
        }
    m.materials = {{0, ModelColor(230, 240, 50), int32_t(m.faces.size())}};
    m.init();
    m.vbo->getFrame().setPosition(qglviewer::Vec(cx, cy, r));
}

struct Scene {
    BenchHost host;
    std::unique_ptr<BenchViewer> viewer;

    explicit Scene(const char* model = "KV630", int bed = 250)
    {
        host.modelCode = model;
        MachineProfile& machine = host.settings.editMachineProfile();
        machine.machine_width.value = bed;
        machine.machine_depth.value = bed;
        machine.machine_height.value = bed;
        viewer.reset(new BenchViewer);
        viewer->setHost(&host);
        viewer->setBedSize(bed, bed, bed);
        viewer->resize(800, 600);
        viewer->show();
        // A courtesy: the frames draw into the view's own buffer.
        (void)QTest::qWaitForWindowExposed(viewer.get());
        viewer->frame();
    }
    ~Scene()
    {
        viewer.reset();
    }
    void plate(int models, int totalTriangles)
    {
        const int per = totalTriangles / models;
        const int cols = int(std::ceil(std::sqrt(double(models))));
        const double cell = 240.0 / cols;
        for (int k = 0; k < models; ++k)
            addSheet(host.storage, per, cell * 0.8, 5 + cell * (k % cols) + cell * 0.5, 5 + cell * (k / cols) + cell * 0.5);
        viewer->selectVolume(0);
        viewer->IsometricCamera();
    }
};

void NormalViewFrame(benchmark::State& state)
{
    Scene scene;
    scene.plate(int(state.range(0)), int(state.range(1)));
    scene.viewer->frame(); // uploads the buffers
    for (auto _ : state)
        scene.viewer->frame();
    state.counters["triangles"] = double(state.range(1));
}
BENCHMARK(NormalViewFrame)
    ->ArgNames({"models", "triangles"})
    ->Args({1, 100000})->Args({10, 100000})->Args({50, 100000})
    ->Args({1, 1000000})->Args({10, 1000000})->Args({50, 1000000})
    ->Args({1, 5000000})->Args({10, 5000000})->Args({50, 5000000})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

void EmptyPlateFrame(benchmark::State& state)
{
    Scene scene;
    scene.viewer->IsometricCamera();
    scene.viewer->frame();
    for (auto _ : state)
        scene.viewer->frame();
}
BENCHMARK(EmptyPlateFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void UnselectedFrame(benchmark::State& state)
{
    Scene scene;
    scene.plate(1, int(state.range(0)));
    scene.viewer->selectVolume(-1);
    scene.viewer->frame();
    for (auto _ : state)
        scene.viewer->frame();
}
BENCHMARK(UnselectedFrame)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

void FramePasses(benchmark::State& state)
{
    Scene scene;
    scene.plate(1, int(state.range(0)));
    scene.viewer->frame();
    double sum[4] = {0, 0, 0, 0};
    int n = 0;
    for (auto _ : state) {
        double t[4];
        scene.viewer->passTimes(t);
        for (int i = 0; i < 4; ++i)
            sum[i] += t[i];
        ++n;
    }
    state.counters["grid_ms"] = sum[0] / n;
    state.counters["picking_ms"] = sum[1] / n;
    state.counters["meshes_ms"] = sum[2] / n;
    state.counters["outline_ms"] = sum[3] / n;
}
BENCHMARK(FramePasses)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

void layerPlate(Scene& scene, int layers)
{
    scene.host.mode = ViewerHost::LayerView;
    // Each layer: outer and inner walls of nine parts, fill zig-zags, travel between.
    for (int l = 0; l < layers; ++l) {
        engine::LayerPathG paths;
        const double z = 0.2 * (l + 1);
        for (int p = 0; p < 9; ++p) {
            const double x0 = 20 + (p % 3) * 70, y0 = 20 + (p / 3) * 70;
            engine::PathG travel;
            travel.type = engine::PATH_TRAVEL;
            travel.points.emplace_back(x0 - 5, y0 - 5, z);
            travel.points.emplace_back(x0, y0, z);
            paths.paths.push_back(travel);
            for (int w = 0; w < 2; ++w) {
                engine::PathG wall;
                wall.type = w == 0 ? engine::PATH_WALL_OUTER : engine::PATH_WALL_INNER;
                const double d = 0.4 * w, s = 50 - 2 * d;
                for (int k = 0; k <= 64; ++k) {
                    const double a = 2 * M_PI * k / 64;
                    wall.points.emplace_back(x0 + d + s / 2 + s / 2 * std::cos(a), y0 + d + s / 2 + s / 2 * std::sin(a), z);
                }
                paths.paths.push_back(wall);
            }
            engine::PathG fill;
            fill.type = engine::PATH_FILL;
            for (int k = 0; k < 60; ++k)
                fill.points.emplace_back(x0 + 5 + (k % 2) * 40, y0 + 5 + k * 0.66, z);
            paths.paths.push_back(fill);
        }
        scene.viewer->layerPaths().update(paths);
    }
    scene.viewer->SetLayer(layers);
    scene.viewer->IsometricCamera();
    scene.viewer->frame();
}

// A support grid of 200 x 200 cells, 80 mm square around the bed's centre,
// two crossings a cell with the upper one on, in the support-edit view from above.
void editPlate(Scene& scene)
{
    SupportStorage& s = scene.host.storage.support;
    s.generated = true;
    s.gridWidth = s.gridHeight = 200;
    s.gridScale = 400;
    s.gridOffset = ClipperLib::IntPoint(85000, 85000);
    s.grid.assign(size_t(200 * 200), {});
    s.enabled.assign(size_t(200 * 200), {});
    s.occupied.assign(size_t(200 * 200), true);
    for (size_t k = 0; k < s.grid.size(); ++k) {
        SupportPoint low, high;
        low.z = 2000 + int32_t(k % 7) * 100;
        high.z = 6000;
        s.grid[k] = {low, high};
        s.enabled[k] = {k % 3 == 0, true};
    }
    scene.host.storage.modelMin = Point3(85000, 85000, 0);
    scene.host.storage.modelMax = Point3(165000, 165000, 8000);
    ZOLTfffProcessor& proc = scene.host.proc;
    proc.supportEditor.setRadius(12);
    proc.supportEditor.setZ(&s, 4000);
    scene.host.mode = ViewerHost::EditView;
    scene.viewer->makeCurrent(Viewer::Pass::Draw);
    scene.viewer->editPlane().updateBufferData(s, proc.supportEditor, 4.0);
    scene.viewer->TopView();
    scene.viewer->frame();
}

void LayerViewFrame(benchmark::State& state)
{
    Scene scene;
    layerPlate(scene, int(state.range(0)));
    for (auto _ : state)
        scene.viewer->frame();
}
BENCHMARK(LayerViewFrame)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same view with the camera turning a little every frame, as a drag does:
// every line is drawn again.
void LayerViewTurn(benchmark::State& state)
{
    Scene scene;
    layerPlate(scene, int(state.range(0)));
    qglviewer::Camera* camera = scene.viewer->camera();
    const qglviewer::Vec pivot = camera->pivotPoint();
    int k = 0;
    for (auto _ : state) {
        const double angle = ((k++ & 1) ? 1 : -1) * 0.02;
        camera->frame()->rotateAroundPoint(qglviewer::Quaternion(qglviewer::Vec(0, 0, 1), angle), pivot);
        scene.viewer->frame();
    }
}
BENCHMARK(LayerViewTurn)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The camera turned by a right-button drag, a few pixels a frame.
void LayerViewDrag(benchmark::State& state)
{
    Scene scene;
    layerPlate(scene, int(state.range(0)));
    const QPoint at = scene.viewer->rect().center();
    scene.viewer->pressRight(at);
    int k = 0;
    for (auto _ : state) {
        scene.viewer->move(at + QPoint((k++ & 1) ? 3 : 0, 0), Qt::RightButton);
        scene.viewer->frame();
    }
    state.counters["layers_drawn"] = double(scene.viewer->layerPaths().thinnedLower(
        scene.viewer->layerPaths().lowerCount(int(state.range(0))), scene.viewer->movingLineBudget()).size());
}
BENCHMARK(LayerViewDrag)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The layer slider moved up one layer a frame from 900 to 1000.
void LayerViewSliderUp(benchmark::State& state)
{
    Scene scene;
    layerPlate(scene, 1000);
    int n = 900;
    for (auto _ : state) {
        if (n >= 1000) {
            state.PauseTiming();
            n = 900;
            scene.viewer->SetLayer(n);
            scene.viewer->frame();
            state.ResumeTiming();
        }
        scene.viewer->SetLayer(++n);
        scene.viewer->frame();
    }
}
BENCHMARK(LayerViewSliderUp)->Unit(benchmark::kMillisecond)->UseRealTime();

void HoverPick(benchmark::State& state)
{
    Scene scene;
    scene.plate(10, 1000000);
    scene.viewer->frame();
    int k = 0;
    for (auto _ : state) {
        scene.viewer->move(QPoint(300 + (k & 63), 300), Qt::NoButton);
        ++k;
    }
}
BENCHMARK(HoverPick)->Unit(benchmark::kMicrosecond)->UseRealTime();

void DragStep(benchmark::State& state)
{
    Scene scene(state.range(0) ? "KV520" : "KV630", state.range(0) ? 200 : 250);
    scene.plate(50, 500000);
    VboVolume* v = scene.viewer->getVolume(0);
    const qglviewer::Vec c = v->getFrame().position();
    scene.viewer->frame();
    const qglviewer::Vec s = scene.viewer->camera()->projectedCoordinatesOf(qglviewer::Vec(c.x, c.y, 3.0));
    const QPoint start(int(s.x), int(s.y));
    scene.viewer->move(start, Qt::NoButton);
    scene.viewer->press(start);
    int k = 0;
    for (auto _ : state) {
        // Back and forth, so the model stays on the plate.
        scene.viewer->move(start + QPoint((k & 1) ? 0 : 3, 0), Qt::LeftButton);
        ++k;
    }
}
// With the range check after every step: KV630 (box test only) and KV520 (two region pictures).
BENCHMARK(DragStep)->ArgName("kv520")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A left release among 50 models of 10,000 triangles: the selected one overlaps
// its neighbour, which is pushed clear, and back for the next round.
void ReleasePushOut(benchmark::State& state)
{
    Scene scene;
    scene.plate(50, 500000);
    VboVolume* neighbour = scene.viewer->getVolume(1);
    const qglviewer::Vec home = neighbour->getFrame().position();
    const qglviewer::Vec target = scene.viewer->getVolume(0)->getFrame().position();
    scene.viewer->frame();
    for (auto _ : state) {
        state.PauseTiming();
        neighbour->getFrame().setPosition(target + qglviewer::Vec(5, 0, 0));
        scene.viewer->press(QPoint(-10, -10));
        state.ResumeTiming();
        scene.viewer->release(QPoint(-10, -10));
        state.PauseTiming();
        neighbour->getFrame().setPosition(home);
        state.ResumeTiming();
    }
}
BENCHMARK(ReleasePushOut)->Unit(benchmark::kMillisecond)->UseRealTime();

// The 20th model arranged on a 300 x 300 plate among 19 placed ones.
void Arrange20th(benchmark::State& state)
{
    Scene scene("KV630", 300);
    for (int k = 0; k < 20; ++k)
        addSheet(scene.host.storage, 2000, 30, -1000, -1000);
    scene.viewer->frame();
    for (int k = 0; k < 19; ++k) {
        scene.viewer->selectVolume(k);
        if (k == 0)
            scene.viewer->BedCenter();
        else
            scene.viewer->arrangeSelectedVolume();
    }
    scene.viewer->selectVolume(19);
    for (auto _ : state) {
        scene.viewer->getVolume(19)->getFrame().setPosition(qglviewer::Vec(-1000, -1000, 2));
        scene.viewer->arrangeSelectedVolume();
    }
}
BENCHMARK(Arrange20th)->Unit(benchmark::kMillisecond)->UseRealTime();

// A camera drag (right button) over 200 spheres of 4,900 triangles, as a split
// of 200 spheres leaves them: one mouse move and the frame it asks for per
// iteration. Aim: at least 8 frames per second on the software renderer.
void CameraDrag200(benchmark::State& state)
{
    Scene scene;
    for (int k = 0; k < 200; ++k)
        addSphere(scene.host.storage, 5.0, 50, 50, 10 + 12 * (k % 20), 60 + 12 * (k / 20));
    scene.viewer->selectVolume(199);
    scene.viewer->IsometricCamera();
    scene.viewer->frame(); // uploads the buffers
    const QPoint start(400, 300);
    scene.viewer->move(start, Qt::NoButton);
    scene.viewer->pressRight(start);
    int k = 0;
    for (auto _ : state) {
        // Back and forth, so the view stays over the plate.
        const int dx = (k / 20) % 2 ? 20 - k % 20 : k % 20;
        scene.viewer->move(start + QPoint(4 * dx, 0), Qt::RightButton);
        scene.viewer->frame();
        ++k;
    }
    scene.viewer->release(start);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(CameraDrag200)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// A model of a million triangles (500,000 points) placed as the window places a
// new one: set up, parked, dropped onto the plate, centred, measured.
void PlaceMillionTriangles(benchmark::State& state)
{
    Scene scene;
    addSphere(scene.host.storage, 40.0, 500, 1000, 125, 125);
    zoltVolume& model = scene.host.storage.volumes.back();
    Viewer* viewer = scene.viewer.get();
    for (auto _ : state) {
        model.init();
        viewer->selectVolume(0);
        VboVolume* display = viewer->getSelectedVolume();
        display->getFrame().setPosition(qglviewer::Vec(-1000.0, -1000.0, 0.0));
        viewer->OnPlatform();
        viewer->BedCenter();
        benchmark::DoNotOptimize(display->calc_size());
        display->setOriginPosition();
    }
    state.counters["points"] = double(model.vertices.size());
}
BENCHMARK(PlaceMillionTriangles)->Unit(benchmark::kMillisecond)->UseRealTime();

// Bounds of the same model after a move: kept and shifted (arg 1) against a
// walk over every point (arg 0), as each query was answered before.
void BoundsAfterMove(benchmark::State& state)
{
    zoltDataStorage plate;
    addSphere(plate, 40.0, 500, 1000, 125, 125);
    VboVolume& v = *plate.volumes.back().vbo;
    v.rotate_global(30, 1, 0, 0);
    int k = 0;
    for (auto _ : state) {
        v.translate((k++ & 1) ? 1.0 : -1.0, 0.5, 0.0);
        QVector3D lo, hi;
        if (state.range(0))
            v.calc_min_max_real(lo, hi);
        else
            v.scanWorldBounds(lo, hi);
        benchmark::DoNotOptimize(lo);
        benchmark::DoNotOptimize(hi);
    }
}
BENCHMARK(BoundsAfterMove)->ArgName("kept")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Pictures of the normal view, a hover outline, the layer view and the
// support-edit view after a brush click (and after refreshing its plane whole)
// into the folder named by VIEWER_SHOTS, for comparing builds byte for byte.

bool writeShots(const QString& folder)
{
    bool ok = true;
    {
        Scene scene;
        for (int k = 0; k < 30; ++k)
            addSphere(scene.host.storage, 4.0 + k % 3, 20, 24, 20 + 30 * (k % 7), 30 + 40 * (k / 7));
        addSheet(scene.host.storage, 20000, 60, 150, 200);
        scene.viewer->getVolume(3)->rotate_global(35, 1, 0.5, 0);
        scene.viewer->getVolume(5)->setOutOfRange(true);
        scene.viewer->selectVolume(8);
        scene.viewer->IsometricCamera();
        scene.viewer->frame();
        ok = scene.viewer->grabFramebuffer().save(folder + "/normal.png") && ok;
        const qglviewer::Vec c = scene.viewer->getVolume(12)->getFrame().position();
        const qglviewer::Vec s = scene.viewer->camera()->projectedCoordinatesOf(c);
        scene.viewer->move(QPoint(int(s.x), int(s.y)), Qt::NoButton);
        ok = scene.viewer->getHoveredVolumeIndex() == 12 && ok;
        ok = scene.viewer->grabFramebuffer().save(folder + "/hover.png") && ok;
    }
    {
        Scene scene;
        layerPlate(scene, 50);
        ok = scene.viewer->grabFramebuffer().save(folder + "/layers.png") && ok;
        // The slider down and up again, the last step adding lower layers to a kept picture.
        scene.viewer->SetLayer(40);
        scene.viewer->frame();
        scene.viewer->SetLayer(50);
        ok = scene.viewer->grabFramebuffer().save(folder + "/layers_step.png") && ok;
        scene.viewer->SetLayer(12);
        ok = scene.viewer->grabFramebuffer().save(folder + "/layers_low.png") && ok;
        scene.viewer->setVisualMoveLine(false);
        ok = scene.viewer->grabFramebuffer().save(folder + "/layers_no_travel.png") && ok;
        scene.viewer->camera()->setViewDirection(qglviewer::Vec(0.3, 0.8, -0.5));
        ok = scene.viewer->grabFramebuffer().save(folder + "/layers_turned.png") && ok;
    }
    {
        Scene scene;
        layerPlate(scene, 1000);
        ok = scene.viewer->grabFramebuffer().save(folder + "/layers_1000.png") && ok;
        // Halfway through a right-button drag, then at rest where the drag ended.
        const QPoint at = scene.viewer->rect().center();
        scene.viewer->pressRight(at);
        scene.viewer->move(at + QPoint(40, 0), Qt::RightButton);
        ok = scene.viewer->grabFramebuffer().save(folder + "/layers_1000_drag.png") && ok;
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(at + QPoint(40, 0)), Qt::RightButton, Qt::NoButton,
                       Qt::NoModifier);
        QCoreApplication::sendEvent(scene.viewer.get(), &up);
        ok = scene.viewer->grabFramebuffer().save(folder + "/layers_1000_rested.png") && ok;
    }
    {
        // A brush click in the support-edit view, then the same plane refreshed whole.
        Scene scene;
        editPlate(scene);
        const QPoint at = scene.viewer->rect().center();
        scene.viewer->move(at, Qt::NoButton);
        ok = scene.viewer->isMouseOnPlane() && ok;
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
        QCoreApplication::sendEvent(scene.viewer.get(), &press);
        scene.viewer->release(at);
        ok = scene.viewer->grabFramebuffer().save(folder + "/edit_brush.png") && ok;
        ZOLTfffProcessor& proc = scene.host.proc;
        scene.viewer->makeCurrent(Viewer::Pass::Draw);
        scene.viewer->editPlane().updateColorData(scene.host.storage.support, proc.supportEditor, 0.0);
        ok = scene.viewer->grabFramebuffer().save(folder + "/edit_whole.png") && ok;
    }
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    const QString shots = qEnvironmentVariable("VIEWER_SHOTS");
    if (!shots.isEmpty())
        return writeShots(shots) ? 0 : 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
