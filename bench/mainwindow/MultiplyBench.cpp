// 99 copies of a 20 mm cube on a 300 x 300 mm plate, each placed at the free
// spot nearest the original (aim: under 5 s). Needs a display (Xvfb and Mesa):
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/mainwindow_multiply_bench
#include "WindowBench.h"
#include "engine/TextFormat.h"
#include "mainwindow/morvaP.h"
#include "support/BenchSupport.h"
#include "harness/common/FormPart.h"
#include "viewer/Viewer.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

namespace {

void BM_MultiplyCube99(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("cube.stl"));
    const bool written = windowbench::writeBoxes(path, {{0, 0, 0, 20, 20, 20}});
    benchsupport::QuietStdout quiet;
    morvaP window;
    Viewer* const viewer = part<Viewer>(window, "viewer");
    window.show();
    viewer->setBedSize(300, 300, 300);
    if (!written || !window.loadModelFile(path)) {
        state.SkipWithError("cannot load the cube");
        return;
    }
    std::size_t models = 0;
    for (auto _ : state) {
        window.MultiplySelectedObject(99);
        models = window.plate().volumes.size();
        state.PauseTiming();
        while (window.plate().volumes.size() > 1)
            window.plate().volumes.pop_back();
        viewer->selectVolume(0);
        state.ResumeTiming();
    }
    state.counters["models"] = double(models);
}
BENCHMARK(BM_MultiplyCube99)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return windowbench::runWindowBenchmarks(argc, argv);
}
