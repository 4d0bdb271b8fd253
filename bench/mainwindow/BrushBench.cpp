// A brush click in the window's support-edit view on a support grid of
// 500 x 500 occupied cells: a table whose 199.7 mm square top needs support
// everywhere. The click goes to the viewer as a mouse press, as a user's
// does: the editor's brush, then the edit plane's colours and pins. Clicks
// alternate between switching supports off (Ctrl) and on. Needs a display
// (Xvfb and Mesa):
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/mainwindow_brush_bench
#include "WindowBench.h"

#include "mainwindow/morvaP.h"
#include "slicer/SupportStorage.h"
#include "harness/common/FormPart.h"
#include "viewer/VboEditPlane.h"
#include "viewer/Viewer.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTemporaryDir>

namespace {

using windowbench::waitForFrame;
using windowbench::writeBoxes;

int occupiedCells(const SupportStorage& s)
{
    int n = 0;
    for (bool on : s.occupied)
        n += on ? 1 : 0;
    return n;
}

void BM_BrushClick(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString table = dir.filePath(QStringLiteral("table.stl"));
    const float top = 199.7f;
    if (!writeBoxes(table, {{10, 10, 0, 30, 30, 10}, {0, 0, 10, top, top, 12}})) {
        state.SkipWithError("cannot write the model");
        return;
    }
    benchsupport::QuietStdout quiet;
    // The largest bed, so the top fits its printable area.
    windowbench::storePrinterModel(QStringLiteral("KV630"));
    morvaP window;
    Viewer* const view = part<Viewer>(window, "viewer");
    window.show();
    waitForFrame(view, 10000);
    if (!window.loadModelFile(table)) {
        state.SkipWithError("cannot load the model");
        return;
    }
    window.engineSettings().editSliceProfile().support.value = 2;
    part<QComboBox>(window, "radiusSize")->setCurrentIndex(int(state.range(0)));
    window.setEditViewerModeForAction();
    const VboEditPlane& plane = view->editPlane();
    if (!window.isEditViewerMode() || plane.pointCount() == 0) {
        state.SkipWithError("no support-edit view");
        return;
    }
    view->TopView();
    view->update();
    waitForFrame(view, 10000);
    const QPoint centre = view->rect().center();
    QMouseEvent move(QEvent::MouseMove, centre, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &move);
    if (!view->isMouseOnPlane()) {
        state.SkipWithError("the pointer is not on the edit plane");
        return;
    }

    const int pinsBefore = plane.pinPointCount();
    int pinsOff = pinsBefore;
    double frameSeconds = 0.0;
    QElapsedTimer step;
    bool off = true;
    for (auto _ : state) {
        const Qt::KeyboardModifiers mods = off ? Qt::ControlModifier : Qt::NoModifier;
        QMouseEvent press(QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton, mods);
        QCoreApplication::sendEvent(view, &press);
        state.PauseTiming();
        QMouseEvent release(QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton, mods);
        QCoreApplication::sendEvent(view, &release);
        if (off)
            pinsOff = plane.pinPointCount();
        step.start();
        waitForFrame(view, 10000);
        frameSeconds += step.nsecsElapsed() * 1e-9;
        off = !off;
        state.ResumeTiming();
    }
    const SupportStorage& grid = window.plate().support;
    state.counters["grid_cells"] = double(grid.gridWidth) * grid.gridHeight;
    state.counters["occupied_cells"] = double(occupiedCells(grid));
    state.counters["brush_cells"] = double((state.range(0) + 1) * 4);
    state.counters["pins_on"] = double(pinsBefore / 2);
    state.counters["pins_after_off_click"] = double(pinsOff / 2);
    state.counters["next_frame_ms"] = 1000.0 * frameSeconds / double(state.iterations());
}
// Combo box index 2 is the start radius (12 cells), 4 the largest (20).
BENCHMARK(BM_BrushClick)
    ->Arg(2)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return windowbench::runWindowBenchmarks(argc, argv);
}
