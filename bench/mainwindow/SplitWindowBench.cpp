// One STL of 200 separate spheres (about 980,000 triangles) split with "S" in
// the window: every part after the first is arranged on the plate (aim: under
// 2 s in all). Needs a display (Xvfb and Mesa):
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/mainwindow_split_bench
#include "WindowBench.h"
#include "mainwindow/morvaP.h"
#include "support/BenchSupport.h"
#include "harness/common/FormPart.h"
#include "viewer/Viewer.h"

#include <QDir>
#include <QTemporaryDir>
#include <cmath>

namespace {

// A sphere of `rings` x `segments` quads (poles as triangles) centred at c.
void appendSphere(QByteArray& out, uint32_t& count, const float c[3], float r, int rings, int segments)
{
    // Polar angle t runs from pole to pole over i, and azimuth p goes once round over j. With j +
    // 1 == segments, p is a full turn, which closes the seam without a modulo.
    auto at = [&](int i, int j) {
        const double t = M_PI * i / rings, p = 2 * M_PI * j / segments;
        return std::array<float, 3> {c[0] + float(r * std::sin(t) * std::cos(p)), c[1] + float(r * std::sin(t) * std::sin(p)),
                                     c[2] + float(r * std::cos(t))};
    };
    auto tri = [&](const std::array<float, 3>& a, const std::array<float, 3>& b, const std::array<float, 3>& d) {
        // A zero normal leaves the facing to the corner order, which both calls below keep
        // outward.
        const float normal[3] = {0, 0, 0};
        out.append(reinterpret_cast<const char*>(normal), 12);
        for (const auto* v : {&a, &b, &d})
            out.append(reinterpret_cast<const char*>(v->data()), 12);
        // The two attribute bytes complete the 50-byte binary STL record: 12 + 36 + 2.
        out.append(2, '\0');
        ++count;
    };
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            const auto a = at(i, j), b = at(i + 1, j), d = at(i + 1, j + 1), e = at(i, j + 1);
            // At i == 0, a and e are both the pole, so this triangle would have no area; at the
            // last ring the same holds for b and d. With 50 x 50 quads that leaves 5000 - 100 =
            // 4900 triangles.
            if (i > 0)
                tri(a, b, e);
            if (i + 1 < rings)
                tri(e, b, d);
        }
}

bool writeSpheres(const QString& path, int n)
{
    QByteArray out(80, ' ');
    // Holds the place of the triangle count, which is known only after the last sphere.
    out.append(4, '\0');
    uint32_t count = 0;
    for (int k = 0; k < n; ++k) {
        // Rows of 20 at a 12 mm pitch leave 2 mm between spheres of radius 5, so none touch; k =
        // 37 lands at (204, 12), resting on z = 0.
        const float c[3] = {float(k % 20) * 12.0f, float(k / 20) * 12.0f, 5.0f};
        appendSphere(out, count, c, 5.0f, 50, 50);
    }
    out.replace(80, 4, reinterpret_cast<const char*>(&count), 4);
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(out) == out.size();
}

void BM_SplitSpheres200(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("spheres.stl"));
    const bool written = writeSpheres(path, 200);
    benchsupport::QuietStdout quiet;
    morvaP window;
    Viewer* const viewer = part<Viewer>(window, "viewer");
    window.show();
    std::size_t parts = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The last round left its split parts here; with the plate emptied, volume 0 below is the
        // freshly loaded, unsplit model.
        while (!window.plate().volumes.empty())
            window.plate().volumes.pop_back();
        if (!written || !window.loadModelFile(path)) {
            state.SkipWithError("cannot load the spheres");
            return;
        }
        viewer->selectVolume(0);
        state.ResumeTiming();
        window.SplitSelectedObject();
        parts = window.plate().volumes.size();
    }
    state.counters["parts"] = double(parts);
}
BENCHMARK(BM_SplitSpheres200)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return windowbench::runWindowBenchmarks(argc, argv);
}
