// Writing the G-code body of a sliced 1-million-triangle model (a torus
// standing on its rim, 60 mm tall) with the shipped KV520 PLA profile, with
// and without raft: time per body and MB/s of G-code text.
#include "support/BenchSupport.h"
#include "tests/slicer/HeadlessWindow.h"
#include "tests/slicer/MeshFixtures.h"

#include "engine/ConfigSettings.h"
#include "profiles/MachineProfile.h"
#include "profiles/PathFinder.h"
#include "profiles/ProfileToConfig.h"
#include "profiles/SliceProfile.h"
#include "slicer/ZOLTfffProcessor.h"
#include "slicer/zoltDataStorage.h"

#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// Major radius 20 mm, tube radius 10 mm; 1000 x 500 quads = 1,000,000 triangles.
std::vector<meshfixtures::Tri> torus()
{
    const int U = 1000, V = 500;
    const double R = 20000, r = 10000, pi = 3.14159265358979323846;
    auto at = [&](int i, int j) {
        const double u = 2 * pi * (i % U) / U, v = 2 * pi * (j % V) / V;
        const double w = R + r * std::cos(v);
        return Point3(int32_t(w * std::cos(u)), int32_t(r * std::sin(v)), int32_t(30000 + w * std::sin(u)));
    };
    std::vector<meshfixtures::Tri> tris;
    tris.reserve(size_t(2) * U * V);
    for (int i = 0; i < U; ++i)
        for (int j = 0; j < V; ++j) {
            const Point3 a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            tris.push_back({a, c, b});
            tris.push_back({a, d, c});
        }
    return tris;
}

struct SlicedPlate {
    SliceProfile profile;
    MachineProfile machine;
    ConfigSettings config;
    zoltDataStorage plate;
    ZOLTfffProcessor processor;
    fixtures::HeadlessWindow window;
    bool ready = false;

    explicit SlicedPlate(bool raft)
    {
        const QString folder = PathFinder::PathInApplicationOwnDirectory("profile/KV520");
        machine.model = "KV520";
        if (!profile.SetProfileDataDefault((folder + "/profile_setting_value_PLA.ini").toUtf8().constData()) ||
            !machine.SetMachineDataDefault((folder + "/machine_setting_value.ini").toUtf8().constData())) {
            std::fprintf(stderr, "shipped KV520 profiles not found beside the benchmark\n");
            return;
        }
        profile.SetSliceProfileFromDefaultAll();
        machine.SetMachineProfileFromDefaultAll();
        profile.platform_adhesion.value = raft ? 2 : 0;
        profile.support.value = 0;
        ProfileToConfig().ConvertToConfig(&profile, &machine, &config);
        window.adhesion = profile.platform_adhesion.value;
        window.keepLayers = false;

        plate.volumes.emplace_back();
        meshfixtures::buildVolume(plate.volumes.back(), torus());
        plate.volumes.back().init();
        processor.storage = &plate;
        processor.window = &window;
        processor.setConfig(&config);
        plate.updateDataChange();
        ready = processor.processing(false);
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
