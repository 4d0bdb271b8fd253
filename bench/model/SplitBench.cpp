// Splitting a model of about a million triangles into its shells: 10 large
// shells against 1,000 small ones. The aim is that many shells cost about
// what few do (within 1.5x) and that the split's peak stays under three
// times the model.
#include "model/zoltVolume.h"
#include "support/BenchSupport.h"

#include <cmath>

namespace {

// `shells` closed UV spheres of 2 * segments * (rings - 1) triangles each, side by side.
zoltVolume spheres(int shells, int segments, int rings)
{
    zoltVolume m;
    const int perShell = 2 + (rings - 1) * segments;
    m.vertices.reserve(std::size_t(shells) * std::size_t(perShell));
    m.faces.reserve(std::size_t(shells) * std::size_t(2 * segments * (rings - 1)));
    auto face = [&m](int32_t a, int32_t b, int32_t c) {
        VolumeFace f;
        f.vertexIndex[0] = a, f.vertexIndex[1] = b, f.vertexIndex[2] = c;
        m.faces.push_back(f);
    };
    for (int s = 0; s < shells; ++s) {
        const double cx = (s % 100) * 25.0, cy = (s / 100) * 25.0, r = 10.0;
        const int32_t base = int32_t(m.vertices.size());
        m.vertices.emplace_back(FPoint3(cx, cy, r + r));
        for (int i = 1; i < rings; ++i) {
            const double t = M_PI * i / rings;
            for (int j = 0; j < segments; ++j) {
                const double p = 2 * M_PI * j / segments;
                m.vertices.emplace_back(FPoint3(cx + r * std::sin(t) * std::cos(p), cy + r * std::sin(t) * std::sin(p),
                                                r + r * std::cos(t)));
            }
        }
        m.vertices.emplace_back(FPoint3(cx, cy, 0));
        const int32_t south = int32_t(m.vertices.size()) - 1;
        auto ring = [&](int i, int j) { return base + 1 + (i - 1) * segments + (j % segments); };
        for (int j = 0; j < segments; ++j)
            face(base, ring(1, j), ring(1, j + 1));
        for (int i = 1; i < rings - 1; ++i)
            for (int j = 0; j < segments; ++j) {
                face(ring(i, j), ring(i + 1, j), ring(i + 1, j + 1));
                face(ring(i, j), ring(i + 1, j + 1), ring(i, j + 1));
            }
        for (int j = 0; j < segments; ++j)
            face(south, ring(rings - 1, j + 1), ring(rings - 1, j));
    }
    m.updateNeighboringInformation();
    VolumeMaterial material;
    material.faceEnd = int32_t(m.faces.size());
    m.materials.push_back(material);
    return m;
}

std::size_t modelBytes(const zoltVolume& m)
{
    std::size_t bytes = m.faces.capacity() * sizeof(VolumeFace) + m.vertices.capacity() * sizeof(VolumeVertex);
    for (const VolumeVertex& v : m.vertices)
        bytes += v.connectedFaces.capacity() * sizeof(int32_t);
    return bytes;
}

void BM_SplitVolume(benchmark::State& state)
{
    const int shells = int(state.range(0));
    // About a million triangles either way.
    const zoltVolume model = shells == 10 ? spheres(10, 250, 201) : spheres(1000, 25, 21);
    const std::size_t bytes = modelBytes(model);
    benchsupport::QuietStdout quiet;
    std::size_t parts = 0;
    double extraPeak = 0;
    for (auto _ : state) {
        benchsupport::resetPeakRss();
        const std::size_t before = benchsupport::peakRssBytes();
        {
            std::vector<zoltVolume> result = splitVolume(&model);
            parts = result.size();
            benchmark::DoNotOptimize(result.data());
        }
        extraPeak = std::max(extraPeak, double(benchsupport::peakRssBytes() - before));
    }
    state.counters["triangles"] = double(model.faces.size());
    state.counters["parts"] = double(parts);
    state.counters["model_MB"] = double(bytes) / (1024.0 * 1024.0);
    state.counters["split_peak_MB"] = extraPeak / (1024.0 * 1024.0);
    state.counters["peak_over_model"] = extraPeak / double(bytes);
}
BENCHMARK(BM_SplitVolume)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

APP_BENCHMARK_MAIN();
