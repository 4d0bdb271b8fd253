// Writing speed of the G-code writer: moves per second and bytes per second,
// with and without the print-time estimator.
#include "support/BenchSupport.h"

#include "engine/GCodeExport.h"

#include <QDir>
#include <QTemporaryDir>
#include <string>

namespace {

// Times whole layers written to a file in a temporary directory, one layer per benchmark
// iteration. The layer number runs on across iterations while x and y start afresh, so the file
// climbs in Z with the same pattern in each layer. Opening the file happens before the timed loop
// and closing it after.
constexpr int kMovesPerLayer = 20000;

void BM_WriteLayers(benchmark::State& state)
{
    const bool estimate = state.range(0) != 0;
    // Declared before the writer and so destroyed after it: the directory is removed only once the
    // writer is gone.
    QTemporaryDir dir;
    const std::string path = QDir(dir.path()).filePath("bench.gcode").toStdString();
    engine::GCodeExport g;
    g.setRetractionSettings(4500, 45, 14500, 100, 0, 0);
    g.clear();
    g.setTimeEstimation(estimate);
    g.setExtrusion(200, 1750, 100);
    if (!g.setFilename(path.c_str())) {
        state.SkipWithError("cannot open the output");
        return;
    }
    int64_t moves = 0;
    int layer = 0;
    for (auto _ : state) {
        // One layer: a zig-zag of short extrusions with a retracted travel every 50 moves.
        g.setZ(200 + 200 * layer++);
        g.layerPaths.clear();
        int64_t x = 10000, y = 10000;
        for (int i = 0; i < kMovesPerLayer; ++i) {
            if (i % 50 == 49) {
                g.writeRetraction(false);
                g.currentPathType = engine::PATH_TRAVEL;
                x += 3137;
                g.writeMove(ClipperLib::IntPoint(x, y), 150, 0);
            } else {
                g.currentPathType = (i / 50) % 2 ? engine::PATH_FILL : engine::PATH_WALL_OUTER;
                // A run of 49 extrusions starts and ends on an even i, so y nets 24 * 15731 - 25 *
                // 15329 = -5681 before each travel.
                y += (i % 2) ? 15731 : -15329;
                x += 407;
                g.writeMove(ClipperLib::IntPoint(x, y), 60, 400);
            }
        }
        g.updateTotalPrintTime();
        moves += kMovesPerLayer;
    }
    const int64_t bytes = g.getFileSize();
    if (!g.close())
        state.SkipWithError("write failed");
    state.SetItemsProcessed(moves);
    state.SetBytesProcessed(bytes);
    benchsupport::reportPeakRss(state);
}
BENCHMARK(BM_WriteLayers)->Arg(0)->Arg(1)->ArgName("estimator")->Unit(benchmark::kMillisecond);

} // namespace

APP_BENCHMARK_MAIN();
