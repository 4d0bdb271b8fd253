// slice_bench_inputs <folder>: writes the end-to-end benchmark's inputs:
//   torus.stl   120 x 120 x 30 mm torus (major radius 45, minor 15), 720 x 360 segments
//   sphere.stl  100 mm sphere of about a million triangles
//   pins.stl    200 thin pins 100 mm tall on a 160 x 80 mm base plate (500 layers of small islands)
//   holes.stl   170 x 170 x 20 mm plate pierced by 400 cylinders of 4 mm
//   enclosure.stl  120 x 80 x 96.2 mm open box with thin internal ribs and bosses (481 layers)
//   lean.ini    KV520 PLA profile at 0.2 mm layers, 2 walls, 20 % line infill,
//               no support, raft, brim or skirt
// then run for example:
//   slice_bench KV520 PLA out.gcode <folder>/torus.stl --profile <folder>/lean.ini
#include "engine/TextFormat.h"
#include "support/BenchModels.h"
#include "profiles/PathFinder.h"
#include "profiles/SafeFileWriter.h"
#include "profiles/SliceProfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

using benchmodels::V;

bool writeStl(const QString& path, const std::vector<V>& corners)
{
    QByteArray bytes(80, ' ');
    const uint32_t count = static_cast<uint32_t>(corners.size() / 3);
    bytes.append(reinterpret_cast<const char*>(&count), 4);
    for (size_t i = 0; i < corners.size(); i += 3) {
        const float normal[3] = {0, 0, 0};
        bytes.append(reinterpret_cast<const char*>(normal), 12);
        bytes.append(reinterpret_cast<const char*>(&corners[i]), 36);
        bytes.append(2, '\0');
    }
    return writeFileSafely(path, bytes);
}

// Quads of a parametric surface, split into outward-facing triangles.
template <typename F>
std::vector<V> grid(int nu, int nv, bool closedV, F at)
{
    std::vector<V> out;
    out.reserve(static_cast<size_t>(nu) * nv * 6);
    const int rows = closedV ? nv : nv - 1;
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < rows; ++j) {
            const V a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            out.insert(out.end(), {a, b, c, a, c, d});
        }
    return out;
}

void printUsage(std::FILE* to)
{
    std::fprintf(to, "usage: slice_bench_inputs [--] <folder>\n"
                     "Writes the slicing benchmark's models (torus, sphere, pins, holed plate,\n"
                     "enclosure; about 77 MB) and its lean KV520 profile into the folder.\n");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    engine::useCNumericLocale();
    // An option is never taken for the folder: a folder that starts with '-' follows "--".
    QStringList args = app.arguments().mid(1);
    if (!args.isEmpty() && (args.front() == QLatin1String("--help") || args.front() == QLatin1String("-h"))) {
        printUsage(stdout);
        return 0;
    }
    const bool separated = !args.isEmpty() && args.front() == QLatin1String("--");
    if (separated)
        args.removeFirst();
    if (args.size() != 1 || (!separated && args.front().startsWith(QLatin1Char('-')))) {
        if (!args.isEmpty() && !separated && args.front().startsWith(QLatin1Char('-')))
            std::fprintf(stderr, "slice_bench_inputs: unknown option: %s\n", args.front().toLocal8Bit().constData());
        printUsage(stderr);
        return 2;
    }
    const QString folder = args.front();
    QDir().mkpath(folder);

    const double R = 45, r = 15;
    const auto torus = grid(720, 360, true, [&](int i, int j) {
        const double u = 2 * M_PI * (i % 720) / 720, v = 2 * M_PI * (j % 360) / 360;
        return V{static_cast<float>((R + r * std::cos(v)) * std::cos(u)),
                 static_cast<float>((R + r * std::cos(v)) * std::sin(u)), static_cast<float>(r * std::sin(v))};
    });
    // Rings from pole to pole; the pole quads collapse into single triangles' worth of area.
    const int rings = 500, segments = 1000;
    const auto sphere = grid(segments, rings + 1, false, [&](int i, int j) {
        const double phi = 2 * M_PI * (i % segments) / segments, theta = M_PI * j / rings;
        return V{static_cast<float>(50 * std::sin(theta) * std::cos(phi)),
                 static_cast<float>(50 * std::sin(theta) * std::sin(phi)), static_cast<float>(-50 * std::cos(theta))};
    });

    SliceProfile profile;
    const QString defaults =
        PathFinder::PathInApplicationOwnDirectory(QStringLiteral("profile/KV520/profile_setting_value_PLA.ini"));
    if (!profile.SetProfileDataDefault(QFile::encodeName(defaults).constData())) {
        std::fprintf(stderr, "slice_bench_inputs: cannot read %s\n", defaults.toLocal8Bit().constData());
        return 1;
    }
    profile.SetSliceProfileFromDefaultAll();
    profile.layer_height.value = 0.2;
    profile.layer0_thickness.value = 0.2;
    profile.wall_thickness.value = 2 * profile.nozzle_size.value;
    profile.fill_density.value = 20;
    profile.infill_pattern.value = 2;
    profile.support.value = 0;
    profile.platform_adhesion.value = 0;
    profile.skirt_line_count.value = 0;

    const auto pins = benchmodels::pins(20, 10, 100);
    const auto holes = benchmodels::holedPlate(20, 8.5f, 2, 20);
    const auto enclosure = benchmodels::enclosure();

    const bool ok = writeStl(folder + "/torus.stl", torus) && writeStl(folder + "/sphere.stl", sphere)
                    && writeStl(folder + "/pins.stl", pins) && writeStl(folder + "/holes.stl", holes)
                    && writeStl(folder + "/enclosure.stl", enclosure)
                    && profile.SaveSliceProfile(QFile::encodeName(folder + "/lean.ini").constData());
    if (!ok) {
        std::fprintf(stderr, "slice_bench_inputs: cannot write into %s\n", folder.toLocal8Bit().constData());
        return 1;
    }
    std::printf("torus.stl %zu triangles, sphere.stl %zu triangles, pins.stl %zu triangles, holes.stl %zu triangles, "
                "enclosure.stl %zu triangles, lean.ini\n",
                torus.size() / 3, sphere.size() / 3, pins.size() / 3, holes.size() / 3, enclosure.size() / 3);
    return 0;
}
