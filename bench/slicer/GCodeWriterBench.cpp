// Writing the G-code body of a sliced 1-million-triangle model (a sphere of
// 60 mm) with the shipped KV520 PLA profile, with and without raft: time per
// body and MB/s of G-code text.
#include "support/BenchSupport.h"
#include "tests/slicer/ShippedPlate.h"

#include <QTemporaryDir>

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
    for (auto _ : state) {
        // As the job does: a fresh exporter with the settings applied again.
        p.processor.gcode.clear();
        p.processor.applyExporterSettings();
        if (!p.processor.gcode.setFilename(path.constData())) {
            state.SkipWithError("cannot open the body file");
            return;
        }
        if (!p.processor.writeGCode(p.plate)) {
            state.SkipWithError("writing stopped");
            return;
        }
        bytes = p.processor.gcode.getFileSize();
        p.processor.gcode.close();
    }
    state.SetBytesProcessed(bytes * int64_t(state.iterations()));
    state.counters["MB"] = double(bytes) / 1e6;
    state.counters["layers"] = double(p.processor.layerCount);
    state.counters["faces"] = double(p.plate.volumes.front().faces.size());
    benchsupport::reportPeakRss(state);
}
BENCHMARK(BM_WriteBody)->Arg(0)->Arg(1)->ArgName("raft")->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

APP_BENCHMARK_MAIN();
