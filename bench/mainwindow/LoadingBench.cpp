// Loading a model into the window to its first frame on screen: the reader,
// the placement on the plate and the upload and draw of the model. Compare
// with model_stl_loading_bench's BM_LoadBinarySTL/1000000 (the reader alone).
// Needs a display (Xvfb and Mesa):
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/mainwindow_loading_bench
#include "WindowBench.h"
#include "engine/TextFormat.h"
#include "mainwindow/morvaP.h"
#include "model/ModelIO.h"
#include "model/zoltVolume.h"
#include "support/BenchModels.h"
#include "support/BenchSupport.h"
#include "harness/common/FormPart.h"
#include "viewer/Viewer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The same closed UV sphere as the reader's benchmark, as binary STL.
std::string writeSphere(const QString& folder, int64_t wanted)
{
    const std::string path = QDir(folder).filePath(QStringLiteral("sphere_%1.stl").arg(wanted)).toStdString();
    if (!benchmodels::writeSphereStl(path, wanted))
        return std::string();
    return path;
}

using windowbench::waitForFrame;

void BM_LoadStlToFirstFrame(benchmark::State& state)
{
    QTemporaryDir folder;
    const std::string path = writeSphere(folder.path(), state.range(0));
    if (path.empty()) {
        state.SkipWithError("cannot write the model");
        return;
    }
    benchsupport::QuietStdout quiet;
    morvaP window;
    Viewer* const viewer = part<Viewer>(window, "viewer");
    window.show();
    waitForFrame(viewer, 10000);
    double loadSeconds = 0.0, frameSeconds = 0.0, redrawSeconds = 0.0, readerSeconds = 0.0;
    QElapsedTimer step;
    for (auto _ : state) {
        state.PauseTiming();
        // The reader alone on the same file, for the ratio within one run.
        {
            step.start();
            ModelIO reader;
            std::vector<zoltVolume> models;
            const bool read = reader.loadModel(path.c_str(), models);
            // Before the models are freed: the window keeps its own.
            readerSeconds += step.nsecsElapsed() * 1e-9;
            if (!read) {
                state.SkipWithError("the reader failed");
                break;
            }
        }
        state.ResumeTiming();
        step.start();
        if (!window.loadModelFile(QString::fromStdString(path))) {
            state.SkipWithError("load failed");
            break;
        }
        loadSeconds += step.nsecsElapsed() * 1e-9;
        step.restart();
        viewer->update();
        if (!waitForFrame(viewer, 30000)) {
            state.SkipWithError("no frame within 30 s");
            break;
        }
        frameSeconds += step.nsecsElapsed() * 1e-9;
        state.PauseTiming();
        // The same frame again, its buffers made: the renderer's own drawing.
        step.restart();
        viewer->update();
        waitForFrame(viewer, 30000);
        redrawSeconds += step.nsecsElapsed() * 1e-9;
        window.plate().deleteVolumeAll();
        viewer->selectVolume(-1);
        viewer->update();
        waitForFrame(viewer, 10000);
        state.ResumeTiming();
    }
    state.counters["triangles"] = double(state.range(0));
    // Split of the wall time: reading and placing, then upload and the first
    // draw; and, outside the timed part, a second draw of the same frame.
    state.counters["load_and_place_ms"] = 1000.0 * loadSeconds / double(state.iterations());
    state.counters["first_frame_ms"] = 1000.0 * frameSeconds / double(state.iterations());
    state.counters["redraw_ms"] = 1000.0 * redrawSeconds / double(state.iterations());
    state.counters["reader_ms"] = 1000.0 * readerSeconds / double(state.iterations());
    state.counters["load_to_reader"] = readerSeconds > 0.0 ? loadSeconds / readerSeconds : 0.0;
}
BENCHMARK(BM_LoadStlToFirstFrame)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return windowbench::runWindowBenchmarks(argc, argv);
}
