// Writing the G-code body of a sliced 1-million-triangle model (a sphere of
// 60 mm) with the shipped KV520 PLA profile, with and without raft: time per
// body and MB/s of G-code text. Then the body of three generated plates (a
// torus, 200 thin pins over 500 layers, a plate pierced by 400 cylinders)
// on 1 to 4 threads (the writer uses four at most), with a lean profile.
#include "support/BenchModels.h"
#include "support/BenchSupport.h"
#include "harness/slicer/ShippedPlate.h"

#include <QTemporaryDir>
#include <omp.h>

#include <cmath>
#include <memory>

namespace {

struct SlicedPlate : fixtures::ShippedPlate {
    bool ready = false;

    explicit SlicedPlate(bool raft) : ShippedPlate("KV520")
    {
        if (!loaded)
            return;
        convert(raft, false);
        window.keepLayers = false;
        // A sphere of 60 mm: 2 x 1000 slices x 500 stacks = 1,000,000 triangles.
        add(fixtures::sphere(0, 0, 30000, 30000, 501, 1000));
        ready = prepare();
    }
};

SlicedPlate& sliced(bool raft)
{
    static std::unique_ptr<SlicedPlate> cache[2];
    std::unique_ptr<SlicedPlate>& p = cache[raft ? 1 : 0];
    if (!p)
        p = std::make_unique<SlicedPlate>(raft);
    return *p;
}

// Writes the body once per iteration into `path`, as the job does: a fresh
// exporter with the settings applied again. False, with the reason given to
// the state, when the file cannot be opened or writing stops.
bool writeBodies(benchmark::State& state, fixtures::ShippedPlate& p, const QByteArray& path, int64_t& bytes)
{
    for (auto _ : state) {
        p.processor.gcode.clear();
        p.processor.applyExporterSettings();
        if (!p.processor.gcode.setFilename(path.constData())) {
            state.SkipWithError("cannot open the body file");
            return false;
        }
        if (!p.processor.writeGCode(p.plate)) {
            state.SkipWithError("writing stopped");
            return false;
        }
        bytes = p.processor.gcode.getFileSize();
        p.processor.gcode.close();
    }
    return true;
}

void BM_WriteBody(benchmark::State& state)
{
    SlicedPlate& p = sliced(state.range(0) != 0);
    if (!p.ready) {
        state.SkipWithError("slicing the model failed");
        return;
    }
    QTemporaryDir dir;
    const QByteArray path = (dir.path() + "/body.gcode").toUtf8();
    benchsupport::resetPeakRss();
    int64_t bytes = 0;
    if (!writeBodies(state, p, path, bytes))
        return;
    state.SetBytesProcessed(bytes * int64_t(state.iterations()));
    state.counters["MB"] = double(bytes) / 1e6;
    state.counters["layers"] = double(p.processor.layerCount);
    state.counters["faces"] = double(p.plate.volumes.front().faces.size());
    benchsupport::reportPeakRss(state);
}
BENCHMARK(BM_WriteBody)->Arg(0)->Arg(1)->ArgName("raft")->Unit(benchmark::kMillisecond)->Iterations(2);

// The generated plates, sliced once, centred on the bed.
enum Model { Torus, Pins, Holes };

struct GeneratedPlate : fixtures::ShippedPlate {
    bool ready = false;

    explicit GeneratedPlate(Model model) : ShippedPlate("KV520")
    {
        if (!loaded)
            return;
        // The lean profile of the end-to-end benchmark.
        profile.layer_height.value = 0.2;
        profile.layer0_thickness.value = 0.2;
        profile.wall_thickness.value = 2 * profile.nozzle_size.value;
        profile.solid_layer_thickness.value = 0.6;
        profile.fill_density.value = 20;
        profile.infill_pattern.value = 2;
        profile.skirt_line_count.value = 0;
        convert(false, false);
        window.keepLayers = false;
        const benchmodels::Triangles corners = model == Torus ? benchmodels::torus(45, 15, 720, 360)
                                               : model == Pins ? benchmodels::pins(20, 10, 100)
                                                               : benchmodels::holedPlate(20, 8.5f, 2, 20);
        float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
        for (const benchmodels::V& v : corners) {
            const float c[3] = {v.x, v.y, v.z};
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], c[k]);
                hi[k] = std::max(hi[k], c[k]);
            }
        }
        const double shift[3] = {105 - (lo[0] + hi[0]) / 2.0, 100 - (lo[1] + hi[1]) / 2.0, -double(lo[2])};
        fixtures::Mesh mesh;
        for (size_t i = 0; i < corners.size(); ++i) {
            const benchmodels::V& v = corners[i];
            mesh.points.emplace_back(int32_t(std::lround((v.x + shift[0]) * 1000)),
                                     int32_t(std::lround((v.y + shift[1]) * 1000)),
                                     int32_t(std::lround((v.z + shift[2]) * 1000)));
            if (i % 3 == 2)
                mesh.faces.push_back({int32_t(i - 2), int32_t(i - 1), int32_t(i)});
        }
        add(mesh);
        ready = prepare();
    }
};

GeneratedPlate& generated(Model model)
{
    static std::unique_ptr<GeneratedPlate> cache[3];
    std::unique_ptr<GeneratedPlate>& p = cache[model];
    if (!p)
        p = std::make_unique<GeneratedPlate>(model);
    return *p;
}

// Arguments: the model and the number of threads.
void BM_WriteBodyThreads(benchmark::State& state)
{
    GeneratedPlate& p = generated(Model(state.range(0)));
    if (!p.ready) {
        state.SkipWithError("slicing the model failed");
        return;
    }
    const int before = omp_get_max_threads();
    omp_set_num_threads(int(state.range(1)));
    QTemporaryDir dir;
    const QByteArray path = (dir.path() + "/body.gcode").toUtf8();
    benchsupport::resetPeakRss();
    int64_t bytes = 0;
    writeBodies(state, p, path, bytes);
    omp_set_num_threads(before);
    state.counters["MB"] = double(bytes) / 1e6;
    state.counters["layers"] = double(p.processor.layerCount);
    benchsupport::reportPeakRss(state);
}
BENCHMARK(BM_WriteBodyThreads)
    ->ArgNames({"model", "threads"})
    ->ArgsProduct({{Torus, Pins, Holes}, {1, 2, 3, 4}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Iterations(1);

} // namespace

APP_BENCHMARK_MAIN();
