// Clean-up cost per point on long outlines: it must stay flat from 10 000 to
// 100 000 points (linear), also when most points are removed.
#include "engine/PolygonOptimizer.h"
#include "support/BenchSupport.h"

#include <cmath>

using ClipperLib::IntPoint;

namespace {

// A square whose sides are sampled every 50 um: nearly every point lies on a
// straight run and is removed.
engine::Polygons denseSquare(int64_t points)
{
    engine::Polygons set;
    engine::PolygonRef poly = set.appendPolygon();
    const int64_t perSide = points / 4;
    const int64_t side = perSide * 50;
    for (int64_t i = 0; i < perSide; ++i)
        poly.appendPoint(IntPoint(i * 50, 0));
    for (int64_t i = 0; i < perSide; ++i)
        poly.appendPoint(IntPoint(side, i * 50));
    for (int64_t i = 0; i < perSide; ++i)
        poly.appendPoint(IntPoint(side - i * 50, side));
    for (int64_t i = 0; i < perSide; ++i)
        poly.appendPoint(IntPoint(0, side - i * 50));
    return set;
}

// A circle sampled every ~300 um: every point is a small turn and stays.
engine::Polygons circle(int64_t points)
{
    engine::Polygons set;
    engine::PolygonRef poly = set.appendPolygon();
    const double radius = double(points) * 300.0 / (2 * M_PI);
    for (int64_t i = 0; i < points; ++i) {
        const double a = 2 * M_PI * double(i) / double(points);
        poly.appendPoint(IntPoint(int64_t(radius * std::cos(a)), int64_t(radius * std::sin(a))));
    }
    return set;
}

void run(benchmark::State& state, const engine::Polygons& source)
{
    for (auto _ : state) {
        state.PauseTiming();
        engine::Polygons work = source;
        state.ResumeTiming();
        engine::optimizePolygons(work);
        benchmark::DoNotOptimize(work.paths().data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["ns_per_point"] = benchmark::Counter(double(state.range(0)),
                                                        benchmark::Counter::kIsIterationInvariantRate |
                                                            benchmark::Counter::kInvert);
    benchsupport::reportPeakRss(state);
}

void BM_OptimizeMostlyRemoved(benchmark::State& state) { run(state, denseSquare(state.range(0))); }
void BM_OptimizeAllKept(benchmark::State& state) { run(state, circle(state.range(0))); }

} // namespace

BENCHMARK(BM_OptimizeMostlyRemoved)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OptimizeAllKept)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

APP_BENCHMARK_MAIN();
