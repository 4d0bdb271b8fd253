// The thickness analysis, one orientation evaluation and lay-flat's hull on
// large meshes, on one thread and on four, beside cutting the same mesh so
// the ratios read straight off one report:
//   a 1,000,000-triangle torus 150 mm tall (the mesh slicer benchmark's), and
//   a cylinder of 40,000 sides, 20 mm tall, whose every layer is one part of
//   40,000 vertices (testing every edge per vertex would take hours).
#include "support/BenchSupport.h"
#include "harness/analysis/AnalysisFixtures.h"

#include "analysis/StaticChull.h"
#include "analysis/zoltPrintOptimum.h"
#include "analysis/zoltVolumeAnalysis.h"
#include "slicer/zoltSlicer.h"

#include <cmath>
#include <memory>
#include <omp.h>

namespace {

class BenchHost : public analysisfixtures::FakeHost {
public:
    BenchHost()
    {
        // 0.1 mm layers, the first plane at 0.05 mm, no repair options: the
        // planes and rules of the plain cut below.
        SliceProfile& profile = settings.editSliceProfile();
        profile.layer_height.value = 0.1;
        profile.layer0_thickness.value = 0.1;
        profile.fix_horrible_union_all_type_a.value = false;
        profile.fix_horrible_union_all_type_b.value = false;
        profile.fix_horrible_use_open_bits.value = false;
        profile.fix_horrible_extensive_stitching.value = false;
        withSink = false;
    }
    QImage thumbnailOfSelected() override { return QImage(); }
};

// A torus standing on its rim: major radius 50 mm, tube radius 25 mm;
// 1000 x 500 quads = 1,000,000 triangles.
fixtures::Mesh torus()
{
    const int U = 1000, V = 500;
    const double R = 50000, r = 25000, pi = 3.14159265358979323846;
    fixtures::Mesh m;
    m.points.reserve(size_t(U) * V);
    for (int i = 0; i < U; ++i)
        for (int j = 0; j < V; ++j) {
            const double u = 2 * pi * i / U, v = 2 * pi * j / V, w = R + r * std::cos(v);
            m.points.emplace_back(int32_t(w * std::cos(u)), int32_t(r * std::sin(v)), int32_t(75000 + w * std::sin(u)));
        }
    auto at = [&](int i, int j) { return int32_t((i % U) * V + (j % V)); };
    m.faces.reserve(size_t(2) * U * V);
    for (int i = 0; i < U; ++i)
        for (int j = 0; j < V; ++j) {
            m.faces.push_back({at(i, j), at(i + 1, j + 1), at(i + 1, j)});
            m.faces.push_back({at(i, j), at(i, j + 1), at(i + 1, j + 1)});
        }
    return m;
}

// Radius 20 mm, 20 mm tall, capped by fans around the axis.
fixtures::Mesh cylinder()
{
    const int n = 40000;
    const double r = 20000, pi = 3.14159265358979323846;
    fixtures::Mesh m;
    for (int k = 0; k < n; ++k) {
        const double a = 2 * pi * k / n;
        m.points.emplace_back(int32_t(r * std::cos(a)), int32_t(r * std::sin(a)), 0);
    }
    for (int k = 0; k < n; ++k)
        m.points.emplace_back(m.points[size_t(k)].x, m.points[size_t(k)].y, 20000);
    const int32_t bottom = 2 * n, top = 2 * n + 1;
    m.points.emplace_back(0, 0, 0);
    m.points.emplace_back(0, 0, 20000);
    for (int k = 0; k < n; ++k) {
        const int32_t a = k, b = (k + 1) % n;
        m.faces.push_back({a, b, b + n});
        m.faces.push_back({a, b + n, a + n});
        m.faces.push_back({bottom, b, a});
        m.faces.push_back({top, a + n, b + n});
    }
    return m;
}

BenchHost& host(int which)
{
    static std::unique_ptr<BenchHost> hosts[2];
    std::unique_ptr<BenchHost>& h = hosts[which];
    if (!h) {
        const benchsupport::QuietStdout quiet;
        h = std::make_unique<BenchHost>();
        h->add(which == 0 ? torus() : cylinder());
    }
    return *h;
}

void setThreads(benchmark::State& state)
{
    omp_set_num_threads(int(state.range(1)));
    state.counters["threads"] = double(state.range(1));
}

// The plain cut of the placed mesh at the same planes.
void BM_Cut(benchmark::State& state)
{
    BenchHost& h = host(int(state.range(0)));
    setThreads(state);
    zoltVolume& model = *h.store.getVolume(0);
    {
        const benchsupport::QuietStdout quiet;
        h.transferToMesh(0);
    }
    zoltSlicer slicer;
    slicer.setVolume(&model);
    benchsupport::resetPeakRss();
    for (auto _ : state) {
        const benchsupport::QuietStdout quiet;
        slicer.run(50, 100, false, false, 0, true);
    }
    state.counters["layers"] = double(slicer.layers.size());
    benchsupport::reportPeakRss(state);
}

// Placing, slicing and measuring every contour vertex.
void BM_Analysis(benchmark::State& state)
{
    BenchHost& h = host(int(state.range(0)));
    setThreads(state);
    zoltVolumeAnalysis analysis;
    size_t vertices = 0;
    benchsupport::resetPeakRss();
    for (auto _ : state) {
        const benchsupport::QuietStdout quiet;
        analysis.clear();
        analysis.setMainWindow(&h, &h);
        analysis.setVolume(h.store.getVolume(0));
        analysis.slicing();
        if (!analysis.calcThickness())
            state.SkipWithError("analysis cancelled");
    }
    for (const auto& layer : analysis.thicknessValues())
        for (const auto& part : layer)
            for (const auto& polygon : part)
                vertices += polygon.size();
    state.counters["vertices"] = double(vertices);
    state.counters["layers"] = double(analysis.thicknessValues().size());
    benchsupport::reportPeakRss(state);
}

// Six candidates: turn, place, support estimate, slice, thin regions.
void BM_Evaluation(benchmark::State& state)
{
    BenchHost& h = host(int(state.range(0)));
    setThreads(state);
    zoltPrintOptimum optimum;
    benchsupport::resetPeakRss();
    for (auto _ : state) {
        const benchsupport::QuietStdout quiet;
        if (!optimum.optimize(&h, &h, 0, 45))
            state.SkipWithError("evaluation refused");
    }
    benchsupport::reportPeakRss(state);
}

// Lay-flat's hull, facet records and their sort.
void BM_LayFlatHull(benchmark::State& state)
{
    BenchHost& h = host(int(state.range(0)));
    setThreads(state);
    zoltVolume* model = h.store.getVolume(0);
    size_t facets = 0;
    benchsupport::resetPeakRss();
    for (auto _ : state) {
        const benchsupport::QuietStdout quiet;
        StaticChull hull;
        hull.clear();
        hull.setVolume(model);
        float result[4], up[3] = {0, 0, 1};
        hull.run(result, up);
        facets = hull.facets().size();
    }
    state.counters["facets"] = double(facets);
    benchsupport::reportPeakRss(state);
}

} // namespace

BENCHMARK(BM_Cut)->ArgNames({"cylinder", "threads"})->ArgsProduct({{0, 1}, {1, 4}})->Unit(benchmark::kMillisecond)
    ->Iterations(3)->UseRealTime();
BENCHMARK(BM_Analysis)->ArgNames({"cylinder", "threads"})->ArgsProduct({{0, 1}, {1, 4}})
    ->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Evaluation)->ArgNames({"cylinder", "threads"})->Args({0, 1})->Args({0, 4})->Unit(benchmark::kMillisecond)
    ->Iterations(1)->UseRealTime();
BENCHMARK(BM_LayFlatHull)->ArgNames({"cylinder", "threads"})->Args({0, 1})->Unit(benchmark::kMillisecond)
    ->Iterations(3)->UseRealTime();

APP_BENCHMARK_MAIN();
