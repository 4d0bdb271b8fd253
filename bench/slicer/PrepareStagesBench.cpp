// The preparing stages on a sphere of about a million triangles: seconds
// per stage and peak memory, on one thread, on four and on all of them.
#include <omp.h>

#include <chrono>
#include <cstdio>

#include "harness/slicer/PlateFixtures.h"
#include "support/BenchSupport.h"
#include "slicer/ZOLTfffProcessor.h"
#include "slicer/zoltDataStorage.h"

namespace {

// Uses the steady clock, so a change of the system time during a run cannot distort a stage's
// seconds.
double since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// 500 stacks x 1000 slices: 998,000 triangles, 100 mm across.
const fixtures::Mesh& millionTriangles()
{
    // Built on the first call and kept, so later runs only copy from it. The first call comes
    // after the peak counter is reset, so that run's peak includes building the mesh.
    static const fixtures::Mesh mesh = fixtures::sphere(100000, 100000, 50000, 50000, 500, 1000);
    return mesh;
}

void BM_PrepareStages(benchmark::State& state)
{
    // Argument 0 means one thread per processor. The OpenMP setting outlasts the run, so each run
    // sets its own.
    const int threads = state.range(0) == 0 ? omp_get_num_procs() : int(state.range(0));
    omp_set_num_threads(threads);
    ConfigSettings config;
    config.layerThickness = 200;
    config.initialLayerThickness = 300;
    config.supportAngle = 50;
    config.supportEverywhere = 1;
    config.raftBaseThickness = 0;

    benchsupport::resetPeakRss();
    double grid = 0, slicing = 0, walls = 0, skins = 0, skirt = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh plate per iteration keeps one pass's results out of the next. It is declared
        // before the processor, which holds its address, and so outlives it.
        zoltDataStorage plate;
        plate.volumes.emplace_back();
        fixtures::fill(plate.volumes.back(), millionTriangles());
        ZOLTfffProcessor processor;
        processor.storage = &plate;
        plate.updateDataChange();
        processor.setConfig(&config);
        state.ResumeTiming();

        // Lives to the end of the iteration, so standard output is back before the report is
        // printed.
        const benchsupport::QuietStdout quiet; // the stages' time lines
        auto t = std::chrono::steady_clock::now();
        processor.processing(true);
        grid += since(t);
        t = std::chrono::steady_clock::now();
        processor.slicing();
        slicing += since(t);
        t = std::chrono::steady_clock::now();
        // The walls figure covers three calls: raft thickness, first-layer insets and the
        // remaining inset call.
        processor.applyingRaftThickness();
        processor.generatingInsetFirstLayer();
        processor.generatingInset(true);
        walls += since(t);
        t = std::chrono::steady_clock::now();
        processor.generatingSKinandSparse();
        skins += since(t);
        t = std::chrono::steady_clock::now();
        processor.generatingSkirtRaft();
        skirt += since(t);
        benchmark::DoNotOptimize(plate.layerCount);
    }
    // The sums become means per iteration; with the single iteration registered below, n is 1 and
    // they are that pass's times.
    const double n = double(state.iterations());
    state.counters["threads"] = threads;
    state.counters["positioning_grid_s"] = grid / n;
    state.counters["slicing_s"] = slicing / n;
    state.counters["walls_s"] = walls / n;
    state.counters["skins_sparse_s"] = skins / n;
    state.counters["skirt_raft_s"] = skirt / n;
    benchsupport::reportPeakRss(state);
}

// Real time is needed because the default CPU time counts the main thread alone and would miss the
// work of OpenMP's other threads.
BENCHMARK(BM_PrepareStages)->Arg(1)->Arg(4)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

APP_BENCHMARK_MAIN();
