// Fuzz entry point for the G-code reader: the input is the file. Every read
// must hand over only well-formed runs with coordinates a printer can reach,
// and on success leave an extent that encloses them.
#include "engine/GCodeExport.h"
#include "slicer/GCodeReader.h"
#include "harness/slicer/QuietWindow.h"
#include "slicer/zoltDataStorage.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Traps in every build type, unlike assert, which NDEBUG removes.
void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

bool reachable(double v) { return std::isfinite(v) && std::fabs(v) <= gcodereader::kCoordinateLimitMM; }

// Stands in for the window during a read: it checks each value as the reader hands it over, and
// gathers the layer count and the printed extent in micrometres for the entry point to compare
// afterwards.
class CheckingWindow : public QuietWindow {
public:
    void updateLayerPaths(engine::GCodeExport& gcode) override
    {
        ++layers;
        for (const engine::PathG& run : gcode.layerPaths) {
            check(run.points.size() >= 2);
            check(run.type >= engine::PATH_TRAVEL && run.type <= engine::PATH_OVERMOVEX);
            for (const FPoint3& p : run.points) {
                check(reachable(p.x) && reachable(p.y) && reachable(p.z));
                // Travel points must be reachable too, but they don't count towards the extent,
                // which covers printed runs only.
                if (run.type == engine::PATH_TRAVEL)
                    continue;
                for (int k = 0; k < 3; ++k) {
                    lo[k] = std::fmin(lo[k], p[k] * 1000.0);
                    hi[k] = std::fmax(hi[k], p[k] * 1000.0);
                }
            }
        }
    }
    // A failed read must end with a count of zero, so layers already shown have to be withdrawn
    // through this call.
    void clearLayerPaths() override { layers = 0; }
    void setGcodeModel(const QString& m) override { check(m == "NONE" || m == "KV520" || m == "KV521"); }
    void setGcodeMaterial(int m) override { check((m >= 0 && m <= 4) || m == 9); }
    void setGcodePrintTime(double s) override { check(std::isfinite(s)); }
    void setGcodeFilament(double mm) override { check(std::isfinite(mm)); }
    void setGcodeMass(double g) override { check(std::isfinite(g)); }

    int layers = 0;
    // The infinities give way to the first printed point. If a read succeeds without one, they
    // stay and the final comparison fails, so success requires something printed.
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
    double hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
};

const std::string& workFile()
{
    // Runs once per process. mkdtemp replaces the X's in the string itself and gives each process
    // its own folder, so parallel runs don't overwrite each other's input. An empty TMPDIR counts
    // as unset.
    static const std::string file = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string t = std::string(tmp && *tmp ? tmp : "/tmp") + "/gcode-fuzz-XXXXXX";
        if (!mkdtemp(t.data()))
            std::abort();
        return t + "/input.gcode";
    }();
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = workFile();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    // An empty input skips the write, as data may then be null, and leaves an empty file for the
    // reader.
    if (size > 0 && std::fwrite(data, 1, size, f) != size)
        std::abort();
    std::fclose(f);

    CheckingWindow window;
    zoltDataStorage plate;
    engine::GCodeExport gcode;
    const bool ok = readGCodeFile(path.c_str(), gcode, &window, &plate);
    // Holds for both outcomes: the reader may leave no runs behind in the exporter.
    check(gcode.layerPaths.empty());
    if (ok) {
        check(window.layers > 0);
        const Point3 lo = plate.modelMin, hi = plate.modelMax;
        check(lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z);
        check(plate.modelSize == Point3(hi.x - lo.x, hi.y - lo.y, hi.z - lo.z));
        // Truncation toward zero keeps every printed point within a micrometre of the extent.
        const int32_t got[2][3] = {{lo.x, lo.y, lo.z}, {hi.x, hi.y, hi.z}};
        // For example, a lowest x of -0.0127 mm is -12.7 here and -12 in the plate, 0.7 apart.
        for (int k = 0; k < 3; ++k)
            check(std::fabs(got[0][k] - window.lo[k]) < 1.0 && std::fabs(got[1][k] - window.hi[k]) < 1.0);
    } else {
        check(window.layers == 0);
    }
    return 0;
}
