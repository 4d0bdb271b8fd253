// Slicing in the window to the layer view: the torus of slice_bench_inputs
// with its lean profile on a KV520, from the layer-view button's action to
// the first frame of the sliced layers. Between iterations, untimed,
// slice_bench slices the same input, so the ratio of the two comes from one
// run. And a click on the layer-view button, sent through the window system,
// to the slice's progress dialog on screen, on a plate of four twisted
// columns of 540,000 triangles each. Needs a display (Xvfb and Mesa):
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/mainwindow_slice_bench
#include "WindowBench.h"
#include "viewer/VboVolume.h"

#include "mainwindow/morvaP.h"
#include "model/zoltVolume.h"
#include "profiles/PrinterModelFiles.h"
#include "harness/common/FormPart.h"
#include "viewer/VboPath.h"
#include "viewer/Viewer.h"

#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <cstdio>

namespace {

using windowbench::waitForFrame;
using windowbench::writeTwistedColumn;

void BM_WindowSliceToLayerView(benchmark::State& state)
{
    const QString in = windowbench::sliceInputs();
    QTemporaryDir out;
    if (in.isEmpty() || !out.isValid()) {
        state.SkipWithError("cannot write the inputs");
        return;
    }
    benchsupport::QuietStdout quiet;
    windowbench::storePrinterModel(QStringLiteral("KV520"));
    morvaP window;
    Viewer* const viewer = part<Viewer>(window, "viewer");
    if (window.printerModelCode() != QLatin1String("KV520")) {
        state.SkipWithError("the window did not start on the KV520");
        return;
    }
    window.show();
    waitForFrame(viewer, 10000);
    const QString torus = in + "/torus.stl";
    if (!window.loadModelFile(torus)) {
        state.SkipWithError("cannot load the torus");
        return;
    }
    morvaP::JobState job = window.jobState();
    job.file = torus;
    window.stageJob(job);
    // The same machine and profile as slice_bench KV520 PLA --profile lean.ini;
    // after the load, which applies the easy-mode preset of the setting mode.
    PrinterModelFiles files = PrinterModelFiles::shipped(QStringLiteral("KV520"));
    files.profileFile = files.filePath(QStringLiteral("profile_setting_value_PLA.ini"));
    if (!loadPrinterModelFiles(files, &window.engineSettings().editMachineProfile(), &window.engineSettings().editSliceProfile())
        || !window.engineSettings().editSliceProfile().LoadSliceProfile(QFile::encodeName(in + "/lean.ini").constData())) {
        state.SkipWithError("cannot set the KV520 profiles");
        return;
    }
    // The torus overhangs: the warning is ticked off, as a user does once, so no dialog waits.
    window.setThinOverhangWarningSuppressed(true);
    viewer->update();
    waitForFrame(viewer, 10000);

    // Argument 1: the model is nudged before each slice, so the plate's meshes
    // and thumbnail are made afresh; 0: the same plate is sliced again.
    const bool nudged = state.range(0) != 0;
    qglviewer::Frame& frame = window.plate().volumes.front().vbo->getFrame();
    const qglviewer::Vec home = frame.position();
    int nudges = 0;
    double sliceSeconds = 0.0, frameSeconds = 0.0, referenceSeconds = 0.0;
    int referenceLayers = 0;
    QElapsedTimer step;
    for (auto _ : state) {
        step.start();
        window.setLayerViewerModeForAction();
        sliceSeconds += step.nsecsElapsed() * 1e-9;
        if (!window.isLayerViewerMode() || viewer->layerPaths().layerCount() == 0) {
            state.SkipWithError("the slice did not reach the layer view");
            break;
        }
        step.restart();
        if (!waitForFrame(viewer, 30000)) {
            state.SkipWithError("no frame within 30 s");
            break;
        }
        frameSeconds += step.nsecsElapsed() * 1e-9;

        state.PauseTiming();
        // slice_bench first, then the way back to the models; it is spawned,
        // not forked, so this window's memory stays writable without faults.
        const double reference = windowbench::sliceBenchSeconds(out.filePath(QStringLiteral("bench.gcode")),
                                                                &referenceLayers);
        if (reference < 0.0) {
            state.SkipWithError("slice_bench failed");
            break;
        }
        referenceSeconds += reference;
        // Back to the models, as a user is before pressing the layer-view button.
        window.setNormalViewerModeForAction();
        if (nudged)
            frame.setPosition(home + qglviewer::Vec(0.5 * (++nudges % 2), 0.0, 0.0));
        viewer->update();
        waitForFrame(viewer, 10000);
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["slice_ms"] = 1000.0 * sliceSeconds / n;
    state.counters["first_frame_ms"] = 1000.0 * frameSeconds / n;
    state.counters["slice_bench_ms"] = 1000.0 * referenceSeconds / n;
    state.counters["ratio"] = referenceSeconds > 0.0 ? (sliceSeconds + frameSeconds) / referenceSeconds : 0.0;
    state.counters["layers"] = double(viewer->layerPaths().layerCount());
    state.counters["slice_bench_layers"] = double(referenceLayers);
}
BENCHMARK(BM_WindowSliceToLayerView)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

void BM_ClickToSliceDialog(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString column = folder.filePath(QStringLiteral("column.stl"));
    // 600 round, 449 levels: 540,000 triangles.
    if (!folder.isValid() || !writeTwistedColumn(column, 600, 449, 150.0)) {
        state.SkipWithError("cannot write the model");
        return;
    }
    benchsupport::QuietStdout quiet;
    windowbench::storePrinterModel(QStringLiteral("KV410"));
    morvaP window;
    Viewer* const viewer = part<Viewer>(window, "viewer");
    auto* const layerButton = part<QPushButton>(window, "layerViewer");
    window.show();
    waitForFrame(viewer, 10000);
    if (!windowbench::loadFourApart(window, viewer, column)) {
        state.SkipWithError("cannot load the column");
        return;
    }
    for (zoltVolume& model : window.plate().volumes)
        if (model.vbo->isOutOfRange()) {
            state.SkipWithError("a column stands outside the bed");
            return;
        }
    window.setThinOverhangWarningSuppressed(true);
    viewer->update();
    waitForFrame(viewer, 10000);

    // The dialog's first paint is the user's first sight of it; Cancel then,
    // so the slice ends at once.
    struct FirstPaint : QObject {
        QElapsedTimer sinceClick;
        qint64 shownNs = -1;
        bool eventFilter(QObject* object, QEvent* event) override
        {
            auto* dialog = qobject_cast<QProgressDialog*>(object);
            if (dialog && event->type() == QEvent::Paint && shownNs < 0 && sinceClick.isValid()) {
                shownNs = sinceClick.nsecsElapsed();
                QTimer::singleShot(0, dialog, &QProgressDialog::cancel);
            }
            return false;
        }
    } watch;
    qApp->installEventFilter(&watch);
    double shownSeconds = 0.0;
    int nudges = 0;
    for (auto _ : state) {
        watch.shownNs = -1;
        watch.sinceClick.start();
        // Released over the button: the slice runs inside the click.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                          layerButton->mapTo(&window, layerButton->rect().center()));
        if (watch.shownNs < 0) {
            state.SkipWithError("no progress dialog");
            break;
        }
        shownSeconds += watch.shownNs * 1e-9;
        state.PauseTiming();
        // Each click on a plate moved since the last: everything made afresh.
        window.setNormalViewerModeForAction();
        const double dx = (++nudges % 2) ? 0.5 : -0.5;
        for (zoltVolume& model : window.plate().volumes) {
            qglviewer::Frame& frame = model.vbo->getFrame();
            frame.setPosition(frame.position() + qglviewer::Vec(dx, 0.0, 0.0));
        }
        viewer->update();
        waitForFrame(viewer, 10000);
        state.ResumeTiming();
    }
    qApp->removeEventFilter(&watch);
    state.counters["dialog_shown_ms"] = 1000.0 * shownSeconds / double(std::max<int64_t>(1, state.iterations()));
}
BENCHMARK(BM_ClickToSliceDialog)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return windowbench::runWindowBenchmarks(argc, argv);
}
