// Voxel infill on a 100 mm cube: lattice build (with support planes and the
// text dump) and the lines of every 0.2 mm layer, patterns 4 and 5 at 10 %
// and 30 % density with a 0.4 mm line; and the refusal of a lattice over the
// memory cap (300 mm at 100 %).
#include "support/BenchSupport.h"

#include "model/zoltVolume.h"
#include "slicer/InfillVoxel.h"
#include "harness/slicer/MeshFixtures.h"

#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

void addCube(zoltVolume& model, int size)
{
    std::vector<meshfixtures::Tri> tris;
    meshfixtures::addBox(tris, Point3(0, 0, 0), Point3(size, size, size));
    meshfixtures::buildVolume(model, tris);
}

// The line distance the profile gives for a density: trunc(100 * width / density).
double cellSizeMM(int density)
{
    return double(100 * 400 / density) / 1000.0;
}

// Keeps the run's progress lines, its notices and the dump out of the way.
struct Quiet {
    Quiet()
    {
        for (int n = 0; n < 2; ++n) {
            std::fflush(n == 0 ? stdout : stderr);
            saved[n] = dup(n + 1);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, n + 1);
            close(null);
        }
        previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
    }
    ~Quiet()
    {
        for (int n = 0; n < 2; ++n) {
            std::fflush(n == 0 ? stdout : stderr);
            dup2(saved[n], n + 1);
            close(saved[n]);
        }
        QDir::setCurrent(previous);
    }
    int saved[2];
    QTemporaryDir dir;
    QString previous;
};

void BM_VoxelInfill(benchmark::State& state)
{
    const int pattern = int(state.range(0));
    const int density = int(state.range(1));
    zoltVolume cube;
    addCube(cube, 100000);
    engine::Polygons square;
    auto outline = square.appendPolygon();
    for (auto p : {ClipperLib::IntPoint(0, 0), ClipperLib::IntPoint(100000, 0),
                   ClipperLib::IntPoint(100000, 100000), ClipperLib::IntPoint(0, 100000)})
        outline.appendPoint(p);

    benchsupport::resetPeakRss();
    std::int64_t cells = 0, lines = 0;
    double buildMs = 0, layerMs = 0;
    for (auto _ : state) {
        Quiet quiet;
        InfillVoxel voxel;
        voxel.mode = pattern - 4;
        voxel.setMesh(&cube);
        const auto start = std::chrono::steady_clock::now();
        voxel.run(cellSizeMM(density));
        const auto built = std::chrono::steady_clock::now();
        if (!voxel.hasLattice()) {
            state.SkipWithError("no lattice");
            break;
        }
        cells = voxel.cellCount();
        lines = 0;
        for (int layer = 0; layer < 500; ++layer) {
            engine::Polygons result;
            voxel.generateInfill(square, result, 400, 15, (200 + layer * 200) / 1000.0);
            lines += result.size();
        }
        benchmark::DoNotOptimize(lines);
        buildMs = std::chrono::duration<double, std::milli>(built - start).count();
        layerMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - built).count() / 500;
    }
    state.counters["build_ms"] = buildMs;
    state.counters["layer_ms"] = layerMs;
    state.counters["cells"] = double(cells);
    state.counters["lattice_MB"] = double(cells) * 16.0 / (1024.0 * 1024.0);
    state.counters["cap_MB"] = double(InfillVoxel::kMaxLatticeBytes) / (1024.0 * 1024.0);
    state.counters["lines"] = double(lines);
    benchsupport::reportPeakRss(state);
}
BENCHMARK(BM_VoxelInfill)
    ->ArgsProduct({{4, 5}, {10, 30}})
    ->ArgNames({"pattern", "density"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A lattice over the cap is refused before anything is allocated.
void BM_VoxelRefusedOverCap(benchmark::State& state)
{
    zoltVolume cube;
    addCube(cube, 300000);
    benchsupport::resetPeakRss();
    std::int64_t wanted = 0;
    for (auto _ : state) {
        Quiet quiet;
        InfillVoxel voxel;
        voxel.setMesh(&cube);
        voxel.rotateMesh();
        wanted = voxel.latticeCellCount(0.4);
        voxel.run(0.4);
        if (voxel.hasLattice() || !voxel.latticeRefused())
            state.SkipWithError("lattice over the cap was built");
    }
    state.counters["wanted_cells"] = double(wanted);
    state.counters["wanted_MB"] = double(wanted) * 16.0 / (1024.0 * 1024.0);
    benchsupport::reportPeakRss(state);
}
BENCHMARK(BM_VoxelRefusedOverCap)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

APP_BENCHMARK_MAIN();
