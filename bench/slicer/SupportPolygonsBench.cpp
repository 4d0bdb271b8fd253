// Support areas of 1 000 layers over a 200 mm plate with many overhangs: the
// full grid scan per layer against the span sweep built once, for 40 and
// for 400 overhanging slabs.
#include "slicer/SupportPolyGenerator.h"
#include "support/BenchSupport.h"

#include <algorithm>
#include <random>

namespace {

// 500 x 500 cells of 400 um plus the margin; overhanging slabs 2-8 mm wide
// at random heights up to 190 mm, each with its underside (enabled) and its
// top (not enabled) recorded in every cell it covers.
SupportStorage makePlate(int slabs)
{
    {
        SupportStorage g;
        g.generated = true;
        g.supportNeeded = true;
        g.gridScale = 400;
        g.gridWidth = 502;
        g.gridHeight = 502;
        g.gridOffset = ClipperLib::IntPoint(-200, -200);
        g.zDistance = 150;
        g.xyDistance = 700;
        g.grid.assign(size_t(g.gridWidth) * size_t(g.gridHeight), {});
        std::mt19937 rng(12345);
        std::uniform_int_distribution<int> pos(1, 480), size(5, 20), height(2000, 190000);
        for (int slab = 0; slab < slabs; ++slab) {
            const int x0 = pos(rng), y0 = pos(rng), w = size(rng), h = size(rng), z = height(rng);
            for (int y = y0; y < std::min(y0 + h, 501); ++y)
                for (int x = x0; x < std::min(x0 + w, 501); ++x) {
                    auto& cell = g.grid[size_t(x + y * g.gridWidth)];
                    cell.push_back(SupportPoint{z, -1.0, false});
                    cell.push_back(SupportPoint{z + 3000, 1.0, false});
                }
        }
        g.enabled.resize(g.grid.size());
        for (size_t i = 0; i < g.grid.size(); ++i) {
            auto& cell = g.grid[i];
            std::sort(cell.begin(), cell.end(), [](const SupportPoint& a, const SupportPoint& b) { return a.z < b.z; });
            g.enabled[i].resize(cell.size());
            for (size_t j = 0; j < cell.size(); ++j)
                g.enabled[i][j] = cell[j].normalZ < 0;
        }
        return g;
    }
}

SupportStorage& plate(int slabs)
{
    static SupportStorage few = makePlate(40);
    static SupportStorage many = makePlate(400);
    return slabs == 40 ? few : many;
}

constexpr int kLayers = 1000;
int layerZ(int layer) { return 300 + layer * 200; }

void BM_SupportPolygons_FullScan(benchmark::State& state)
{
    SupportStorage& s = plate(int(state.range(0)));
    for (auto _ : state) {
        size_t polygons = 0;
        for (int layer = 0; layer < kLayers; ++layer)
            polygons += SupportPolyGenerator(s, layerZ(layer)).polygons.size();
        benchmark::DoNotOptimize(polygons);
    }
    benchsupport::reportPeakRss(state);
}
BENCHMARK(BM_SupportPolygons_FullScan)->Arg(40)->Arg(400)->Unit(benchmark::kMillisecond);

void BM_SupportPolygons_Spans(benchmark::State& state)
{
    SupportStorage& s = plate(int(state.range(0)));
    for (auto _ : state) {
        SupportSpans spans(s);
        size_t polygons = 0;
        for (int layer = 0; layer < kLayers; ++layer)
            polygons += SupportPolyGenerator(s, layerZ(layer), spans).polygons.size();
        benchmark::DoNotOptimize(polygons);
    }
    benchsupport::reportPeakRss(state);
}
BENCHMARK(BM_SupportPolygons_Spans)->Arg(40)->Arg(400)->Unit(benchmark::kMillisecond);

} // namespace

APP_BENCHMARK_MAIN();
