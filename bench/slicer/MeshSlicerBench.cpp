// Cutting a 1-million-triangle closed mesh 150 mm tall at 0.1 mm layers, whole
// and with 5 % of its faces removed, on one thread and on four; and repairing
// one plane with thousands of open pieces.
#include "support/BenchSupport.h"
#include "harness/slicer/MeshFixtures.h"

#include "model/zoltVolume.h"
#include "slicer/zoltSlicer.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>

#ifdef _OPENMP
#include <omp.h>
#endif

namespace {

// A torus standing on its rim: major radius 50 mm, tube radius 25 mm, so it is
// 150 mm tall; 1000 x 500 quads = 1,000,000 triangles.
std::vector<meshfixtures::Tri> torus(double dropFraction)
{
    const int U = 1000, V = 500;
    const double R = 50000, r = 25000, pi = 3.14159265358979323846;
    // The remainders map index U to 0 and V to 0, so the last quads reuse exactly the coordinates
    // of the first ones and the surface closes without a seam.
    auto at = [&](int i, int j) {
        const double u = 2 * pi * (i % U) / U, v = 2 * pi * (j % V) / V;
        const double w = R + r * std::cos(v);
        // The distance w reaches 75,000 at most, so adding 75,000 puts the heights between 0 and
        // 150,000.
        return Point3(int32_t(w * std::cos(u)), int32_t(r * std::sin(v)), int32_t(75000 + w * std::sin(u)));
    };
    // The fixed seed drops the same faces in every run, which keeps the results comparable.
    std::mt19937 rng(2024);
    std::uniform_real_distribution<double> coin(0, 1);
    std::vector<meshfixtures::Tri> tris;
    tris.reserve(size_t(2) * U * V);
    for (int i = 0; i < U; ++i) {
        for (int j = 0; j < V; ++j) {
            const Point3 a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            // The draw lies in [0, 1), so a fraction of 0 keeps every triangle and 0.05 drops
            // about 50,000 of the million. The two halves of a quad are drawn separately and walk
            // their shared a-c edge in opposite directions, so they face the same way.
            if (coin(rng) >= dropFraction)
                tris.push_back({a, c, b});
            if (coin(rng) >= dropFraction)
                tris.push_back({a, d, c});
        }
    }
    return tris;
}

zoltVolume& mesh(bool holes)
{
    // One slot for the whole mesh and one for the mesh with holes, each built on first request and
    // then shared by all thread counts.
    static std::unique_ptr<zoltVolume> cache[2];
    std::unique_ptr<zoltVolume>& v = cache[holes ? 1 : 0];
    if (!v) {
        v = std::make_unique<zoltVolume>();
        meshfixtures::buildVolume(*v, torus(holes ? 0.05 : 0.0));
    }
    return *v;
}

void BM_CutMesh(benchmark::State& state)
{
    const bool holes = state.range(0) != 0;
    const int threads = int(state.range(1));
    zoltVolume& v = mesh(holes);
    zoltSlicer slicer;
    slicer.setVolume(&v);
#ifdef _OPENMP
    // The setting stays in force after the benchmark returns, so each run sets its own. Without
    // OpenMP the number only reaches the counter.
    omp_set_num_threads(threads);
#endif
    // Reset after the mesh is built, so the peak does not include a spike from building it.
    benchsupport::resetPeakRss();
    size_t loops = 0, open = 0;
    for (auto _ : state) {
        const benchsupport::QuietStdout quiet; // the layer-count line
        // First layer 0.1 mm thick: the first plane sits at 0.05 mm.
        slicer.run(50, 100, false, false, 0, true);
        // Cleared in every pass, so the counters describe one cut and not the sum of three. This
        // counting is part of the timed body.
        loops = open = 0;
        for (const SlicerLayer& layer : slicer.layers) {
            loops += layer.polygons.size();
            open += layer.openPolylines.size();
        }
    }
    state.counters["faces"] = double(v.faces.size());
    state.counters["layers"] = double(slicer.layers.size());
    state.counters["loops"] = double(loops);
    state.counters["open"] = double(open);
    state.counters["threads"] = threads;
    benchsupport::reportPeakRss(state);
}

// Wall time is used because the calling thread's CPU time would miss the work done by the other
// threads.
BENCHMARK(BM_CutMesh)
    ->ArgNames({"holes", "threads"})
    ->Args({0, 1})
    ->Args({0, 4})
    ->Args({1, 1})
    ->Args({1, 4})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// One plane with thousands of open pieces: short cuts scattered over a
// 200 mm square around existing loops, all repaired by linking, gap closing
// and (second argument) stitching.
void BM_RepairOpenPieces(benchmark::State& state)
{
    const int count = int(state.range(0));
    const bool stitching = state.range(1) != 0;
    std::mt19937 rng(7);
    std::uniform_int_distribution<int64_t> pos(0, 200000), step(-3000, 3000);
    zoltVolume v;
    v.faces.resize(size_t(count));
    // Every piece gets a face of its own with -1 for all neighbours, so the mesh leads from no
    // piece to another.
    for (VolumeFace& f : v.faces)
        f.neighborFace[0] = f.neighborFace[1] = f.neighborFace[2] = -1;
    SlicerLayer source;
    for (int k = 0; k < 20; ++k) {
        // Loops of 8,000 by 40,000 in columns 10,000 apart: number 5 starts at x 50,000, y 50,000.
        // None overlap, and the last ends at x 198,000.
        const int64_t x = k * 10000, y = (k % 4) * 50000;
        source.polygons.paths().push_back({{x, y}, {x + 8000, y}, {x + 8000, y + 40000}, {x, y + 40000}});
    }
    for (int k = 0; k < count; ++k) {
        SlicerLayerSegment s;
        s.start = ClipperLib::IntPoint(pos(rng), pos(rng));
        // Each end lies within 3,000 of its start on both axes, so a piece near the border may
        // reach outside the square.
        s.end = ClipperLib::IntPoint(s.start.X + step(rng), s.start.Y + step(rng));
        s.faceIndex = k;
        // Maps a face to its segment's position in the list. Both are k because each face has one
        // segment, pushed in the same order.
        source.faceSegment[k] = k;
        source.segments.push_back(s);
    }
    size_t loops = 0;
    for (auto _ : state) {
        // makePolygons works on the layer itself, so every pass starts from a new copy; the
        // copying is timed with it.
        SlicerLayer layer = source;
        layer.makePolygons(&v, false, stitching, true);
        loops = layer.polygons.size();
    }
    state.counters["pieces"] = count;
    state.counters["loops"] = double(loops);
}

// Pieces that only stitching can close: chords of 50 mm squares whose ends
// sit next to the square's edges.
void BM_StitchAlongLoops(benchmark::State& state)
{
    const int squares = int(state.range(0));
    std::mt19937 rng(11);
    std::uniform_int_distribution<int64_t> along(0, 50000), side(0, 3);
    SlicerLayer source;
    // Picks one of the four sides and a point along it, moved 40 units inwards. For a square at x
    // = 0 the right side gives X = 49,960.
    auto onEdge = [&](int64_t x, int64_t y) {
        const int64_t t = along(rng);
        switch (side(rng)) {
        case 0: return ClipperLib::IntPoint(x + t, y + 40);
        case 1: return ClipperLib::IntPoint(x + 50000 - 40, y + t);
        case 2: return ClipperLib::IntPoint(x + t, y + 50000 - 40);
        default: return ClipperLib::IntPoint(x + 40, y + t);
        }
    };
    // Runs on over all squares and serves as both face and segment index. It ends at four per
    // square, so 2,000 squares give 8,000 pieces, and it sizes the face list below.
    int k = 0;
    for (int q = 0; q < squares; ++q) {
        // Forty squares per row at a pitch of 60,000 leave gaps of 10,000. Number 41 lands at x
        // 60,000, y 60,000.
        const int64_t x = (q % 40) * 60000, y = (q / 40) * 60000;
        source.polygons.paths().push_back({{x, y}, {x + 50000, y}, {x + 50000, y + 50000}, {x, y + 50000}});
        for (int c = 0; c < 4; ++c, ++k) {
            SlicerLayerSegment s;
            // The two ends are drawn independently, so both may fall on the same side and the
            // chord then runs along that edge.
            s.start = onEdge(x, y);
            s.end = onEdge(x, y);
            s.faceIndex = k;
            source.faceSegment[k] = k;
            source.segments.push_back(s);
        }
    }
    zoltVolume v;
    v.faces.resize(size_t(k));
    for (VolumeFace& f : v.faces)
        f.neighborFace[0] = f.neighborFace[1] = f.neighborFace[2] = -1;
    size_t loops = 0, open = 0;
    for (auto _ : state) {
        SlicerLayer layer = source;
        layer.makePolygons(&v, false, true, true);
        loops = layer.polygons.size();
        // Pieces still open after the repair, which shows how much the stitching left undone.
        open = layer.openPolylines.size();
    }
    state.counters["pieces"] = k;
    state.counters["loops"] = double(loops);
    state.counters["open"] = double(open);
}

BENCHMARK(BM_StitchAlongLoops)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The two rows of 5,000 pieces differ only in stitching, so their difference is its cost; the last
// row shows how it grows with four times the pieces.
BENCHMARK(BM_RepairOpenPieces)
    ->ArgNames({"pieces", "stitching"})
    ->Args({5000, 0})
    ->Args({5000, 1})
    ->Args({20000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

APP_BENCHMARK_MAIN();
