// Combing and path ordering on large layers. The cost per travel and per
// polygon must stay nearly flat as the counts grow tenfold (n log n at worst).
//   Comb/<travels>/<holes per side>: travels of 20-50 mm over a plate with a
//     grid of 40-corner round holes (36 per side: 51 844 edges).
//   Order/<lines>/<loops>: infill lines in rows plus small loops, at the same
//     density whatever the count; OrderDense keeps a 200 mm square instead.
#include "engine/Comb.h"
#include "engine/PathOrderOptimizer.h"
#include "support/BenchSupport.h"

#include <cmath>
#include <random>
#include <vector>

using ClipperLib::IntPoint;

namespace {

// Builds synthetic layers from fixed random seeds, so repeated runs on one build time the same
// input, and measures the comb and the path orderer on them. For combing, a plate with holes is
// made first, travels are drawn from it, and both go to the timed loop. For ordering, lines and
// loops form one polygon set that is handed over afresh in each iteration. Both report the time
// per item in microseconds beside the totals.
constexpr int64_t kHolePitch = 5000;

// Coordinates are in micrometres. For 36 holes per side the plate is 37 * 5000 = 185000 wide and
// has 4 + 36 * 36 * 40 = 51844 edges. Holes of radius 1500 at this pitch stay 2000 apart. The
// outline must be appended first, because the travel generator reads the plate's size from polygon
// 0.
engine::Polygons holePlate(int holesPerSide)
{
    engine::Polygons set;
    const int64_t side = (holesPerSide + 1) * kHolePitch;
    engine::PolygonRef outline = set.appendPolygon();
    outline.appendPoint(IntPoint(0, 0));
    outline.appendPoint(IntPoint(side, 0));
    outline.appendPoint(IntPoint(side, side));
    outline.appendPoint(IntPoint(0, side));
    for (int i = 0; i < holesPerSide; ++i) {
        for (int j = 0; j < holesPerSide; ++j) {
            engine::PolygonRef hole = set.appendPolygon();
            const int64_t cx = (i + 1) * kHolePitch, cy = (j + 1) * kHolePitch;
            // The angle counts down so that the holes wind against the outline, which runs
            // counterclockwise.
            for (int k = 39; k >= 0; --k) { // clockwise
                const double a = 2 * M_PI * k / 40;
                hole.appendPoint(IntPoint(cx + int64_t(1500 * std::cos(a)), cy + int64_t(1500 * std::sin(a))));
            }
        }
    }
    return set;
}

// Draws random pairs and keeps those with both ends inside, until count is reached; the way
// between them may cross holes. The plate must have room for a travel of at least 20000: with one
// hole per side it is 10000 wide, its diagonal is about 14142, and the loop would never end.
std::vector<std::pair<IntPoint, IntPoint>> travels(const engine::Polygons& plate, int count)
{
    // Point 2 of the outline is the far corner (side, side).
    const int64_t side = plate[0][2].X;
    std::mt19937 rng(5);
    std::uniform_int_distribution<int64_t> coord(0, side);
    std::uniform_real_distribution<double> angle(0, 2 * M_PI), length(20000, 50000);
    std::vector<std::pair<IntPoint, IntPoint>> out;
    const engine::Comb indexed(plate, engine::Comb::Index::Always); // a fast inside test for the set-up
    while (int(out.size()) < count) {
        const IntPoint a(coord(rng), coord(rng));
        const double t = angle(rng), l = length(rng);
        const IntPoint b(a.X + int64_t(l * std::cos(t)), a.Y + int64_t(l * std::sin(t)));
        if (indexed.inside(a) && indexed.inside(b))
            out.emplace_back(a, b);
    }
    return out;
}

void runComb(benchmark::State& state, engine::Comb::Index index)
{
    const engine::Polygons plate = holePlate(int(state.range(1)));
    const auto moves = travels(plate, int(state.range(0)));
    size_t edges = 0;
    for (uint32_t k = 0; k < plate.size(); ++k)
        edges += plate[k].size();
    int64_t routed = 0;
    for (auto _ : state) {
        // Constructed inside the timed loop, so the cost of setting up the comb is spread over the
        // travels in the result.
        engine::Comb comb(plate, index);
        std::vector<IntPoint> points;
        // Reset in each iteration, so the counter reports one pass over the travels and not the
        // sum of all passes.
        routed = 0;
        for (const auto& [a, b] : moves) {
            points.clear();
            routed += comb.calc(a, b, points) ? 1 : 0;
            benchmark::DoNotOptimize(points.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["edges"] = double(edges);
    state.counters["routed"] = double(routed);
    // The rate is millions of travels per second, and inverting it gives microseconds per travel:
    // 1000 travels in 2 ms give 0.001 / 0.002 = 0.5, inverted 2.
    state.counters["us_per_travel"] = benchmark::Counter(
        double(state.range(0)) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    benchsupport::reportPeakRss(state);
}

void BM_Comb(benchmark::State& state) { runComb(state, engine::Comb::Index::Auto); }
void BM_CombWithoutIndex(benchmark::State& state) { runComb(state, engine::Comb::Index::Never); }

// Rows of infill lines 1 mm apart, broken into 4-16 mm pieces, and small loops.
engine::Polygons infillLayer(int lines, int loops, int64_t side)
{
    engine::Polygons set;
    std::mt19937 rng(3);
    std::uniform_int_distribution<int64_t> piece(4000, 16000), gap(500, 3000), coord(0, side);
    int64_t x = 0, y = 0;
    for (int k = 0; k < lines; ++k) {
        const int64_t l = piece(rng);
        // A piece that would pass the right edge starts the next row instead of being cut.
        if (x + l > side) {
            x = 0;
            y += 1000;
        }
        engine::PolygonRef line = set.appendPolygon();
        // Rows beyond the square wrap round onto earlier ones. At side 200000 only 200 rows fit,
        // with about 17 pieces each, so 100000 lines go round many times and lie on top of each
        // other.
        line.appendPoint(IntPoint(x, y % side));
        line.appendPoint(IntPoint(x + l, y % side));
        x += l + gap(rng);
    }
    for (int k = 0; k < loops; ++k) {
        engine::PolygonRef loop = set.appendPolygon();
        const int64_t cx = coord(rng), cy = coord(rng);
        for (int c = 0; c < 12; ++c) {
            const double a = 2 * M_PI * c / 12;
            loop.appendPoint(IntPoint(cx + int64_t(2000 * std::cos(a)), cy + int64_t(2000 * std::sin(a))));
        }
    }
    return set;
}

void runOrder(benchmark::State& state, int64_t side)
{
    const engine::Polygons layer = infillLayer(int(state.range(0)), int(state.range(1)), side);
    for (auto _ : state) {
        // A new optimizer for each iteration, so polygons do not pile up from the one before;
        // adding them is timed too.
        engine::PathOrderOptimizer order(IntPoint(0, 0));
        for (uint32_t i = 0; i < layer.size(); ++i)
            order.addPolygon(layer[i]);
        order.optimize();
        benchmark::DoNotOptimize(order.visitOrder.data());
    }
    const double count = double(state.range(0) + state.range(1));
    state.SetItemsProcessed(int64_t(state.iterations() * count));
    state.counters["us_per_polygon"] =
        benchmark::Counter(count * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    benchsupport::reportPeakRss(state);
}

// Average line piece plus gap is about 11.75 mm: side chosen so rows fill a square.
void BM_Order(benchmark::State& state)
{
    // 10000 lines give a side of about 342783, which is some 343 rows of 29 pieces.
    runOrder(state, int64_t(std::sqrt(double(state.range(0)) * 11750.0 * 1000.0)));
}
void BM_OrderDense(benchmark::State& state) { runOrder(state, 200000); }

} // namespace

// The holes per side are picked so that edges grow about tenfold along with the travels: 4844,
// 51844 and 519844.
BENCHMARK(BM_Comb)->Args({100, 11})->Args({1000, 36})->Args({10000, 114})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CombWithoutIndex)->Args({100, 11})->Args({1000, 36})->Unit(benchmark::kMillisecond);
// Loops stay at one for every five lines, so the side, computed from the lines alone, keeps their
// density constant too.
BENCHMARK(BM_Order)->Args({1000, 200})->Args({10000, 2000})->Args({100000, 20000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderDense)->Args({1000, 200})->Args({10000, 2000})->Args({100000, 20000})->Unit(benchmark::kMillisecond);

APP_BENCHMARK_MAIN();
