// Overlap test of two dense slabs stacked so they touch over their whole
// 100 x 100 mm face: the worst case for the octree, which must subdivide the
// full contact plane down to leaves with a diagonal below 1 mm.
#include "model/OctreeNode.h"
#include "model/zoltVolume.h"
#include "support/BenchSupport.h"

#include <cstdio>
#include <list>

namespace {

// A 100 x 100 x 10 mm slab at height z0 whose top and bottom are n x n grids
// of triangle pairs, closed by two triangles per side.
zoltVolume slab(double z0, int n)
{
    zoltVolume m;
    const double step = 100.0 / n;
    auto addVertex = [&m](double x, double y, double z) {
        m.vertices.emplace_back(FPoint3(x, y, z));
        m.worldPoints.push_back(FPoint3(x, y, z));
        return static_cast<int32_t>(m.vertices.size() - 1);
    };
    auto addFace = [&m](int32_t a, int32_t b, int32_t c) {
        VolumeFace f;
        f.vertexIndex[0] = a, f.vertexIndex[1] = b, f.vertexIndex[2] = c;
        f.neighborFace[0] = f.neighborFace[1] = f.neighborFace[2] = -1;
        m.faces.push_back(f);
    };
    for (int layer = 0; layer < 2; ++layer) {
        const double z = z0 + layer * 10.0;
        const int32_t base = static_cast<int32_t>(m.vertices.size());
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i)
                addVertex(i * step, j * step, z);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const int32_t a = base + j * (n + 1) + i;
                addFace(a, a + 1, a + n + 2);
                addFace(a, a + n + 2, a + n + 1);
            }
    }
    const int32_t top = (n + 1) * (n + 1);
    const int32_t corner[4] = {0, n, (n + 1) * (n + 1) - 1, n * (n + 1)};
    for (int s = 0; s < 4; ++s) {
        const int32_t a = corner[s], b = corner[(s + 1) % 4];
        addFace(a, b, b + top);
        addFace(a, b + top, a + top);
    }
    VolumeMaterial material;
    material.faceEnd = static_cast<int32_t>(m.faces.size());
    m.materials.push_back(material);
    return m;
}

void BM_OctreeTwoTouchingSlabs(benchmark::State& state)
{
    const int n = 158; // 2 * 2 * 158^2 + 8 = 99 864 triangles per slab
    std::list<zoltVolume> plate;
    plate.push_back(slab(0.0, n));
    plate.push_back(slab(10.0, n));
    std::size_t critical = 0;
    benchsupport::resetPeakRss();
    const double modelsMB = static_cast<double>(benchsupport::peakRssBytes()) / (1024.0 * 1024.0);
    for (auto _ : state) {
        OctreeNode root;
        root.setModels_maxError(plate, 1.0, true);
        root.buildTree();
        root.getCriticalNodes();
        critical = root.criticalNodes.size();
        benchmark::DoNotOptimize(critical);
    }
    state.counters["triangles_per_model"] = static_cast<double>(plate.front().faces.size());
    state.counters["critical_leaves"] = static_cast<double>(critical);
    state.counters["before_tree_MB"] = modelsMB;
    benchsupport::reportPeakRss(state);
}
BENCHMARK(BM_OctreeTwoTouchingSlabs)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

APP_BENCHMARK_MAIN();
