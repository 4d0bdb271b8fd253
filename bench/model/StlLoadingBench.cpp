// Loading large STL files, binary and ASCII, generated here: time, triangles
// per second and memory per triangle.
#include "model/ModelIO.h"
#include "support/BenchModels.h"
#include "support/BenchSupport.h"

#include "engine/TextFormat.h"

#include <QDir>
#include <QTemporaryDir>
#include <cmath>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

// Writes STL files into one temporary directory and times ModelIO reading them back, then times
// the face linking on its own. The file makers remember each path by its size, so a file is
// generated on the first request, outside the timed loops, and reused for the rest of the process.
// Loads are checked against the expected triangle count, so a reader that loses facets fails the
// run instead of looking fast. The directory is a function-local static, so it is removed with its
// contents at process exit.
QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// The format flag is part of the key, so both forms of one size can exist side by side. Text is
// gathered in memory and written out whenever it passes 1 MiB, which keeps a large file from
// sitting in memory whole.
std::string fileFor(int64_t wanted, bool binary)
{
    static std::map<std::pair<int64_t, bool>, std::string> made;
    auto key = std::make_pair(wanted, binary);
    auto it = made.find(key);
    if (it != made.end())
        return it->second;
    const std::string path =
        QDir(folder().path()).filePath(QString("sphere_%1_%2.stl").arg(wanted).arg(binary ? "bin" : "ascii"))
            .toStdString();
    FILE* f = std::fopen(path.c_str(), "wb");
    std::string out;
    if (binary) {
        // A binary STL starts with 80 free header bytes. Blanks keep them from beginning with
        // "solid", the word that opens the ASCII form.
        out.assign(80, ' ');
        // The count is written before any triangle is made, so sphereTriangles must agree with the
        // number of times sphere calls back for the same wanted value.
        const uint32_t n = uint32_t(benchmodels::sphereTriangles(wanted));
        out.append(reinterpret_cast<const char*>(&n), 4);
    } else {
        out = "solid sphere\n";
    }
    benchmodels::sphere(wanted, [&](const auto& a, const auto& b, const auto& c) {
        if (binary) {
            // Twelve floats take 48 bytes and the two zero bytes after them make a 50-byte record,
            // so n facets fill 84 + 50n bytes. The leading zeros are the normal.
            const float rec[12] = {0, 0, 0, a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2]};
            out.append(reinterpret_cast<const char*>(rec), sizeof rec);
            out.append(2, '\0');
        } else {
            out += " facet normal 0 0 0\n  outer loop\n";
            for (const auto* p : {&a, &b, &c}) {
                out += "   vertex ";
                for (int k = 0; k < 3; ++k) {
                    engine::appendFixed(out, (*p)[k], 6);
                    out += k < 2 ? ' ' : '\n';
                }
            }
            out += "  endloop\n endfacet\n";
        }
        if (out.size() > (1u << 20)) {
            std::fwrite(out.data(), 1, out.size(), f);
            out.clear();
        }
    });
    if (!binary)
        out += "endsolid sphere\n";
    std::fwrite(out.data(), 1, out.size(), f);
    std::fclose(f);
    made[key] = path;
    return path;
}

void loadSTL(benchmark::State& state, bool binary)
{
    const std::string path = fileFor(state.range(0), binary);
    const int64_t triangles = benchmodels::sphereTriangles(state.range(0));
    std::size_t extra = 0;
    for (auto _ : state) {
        std::vector<zoltVolume> models;
        // Room for one model is made before the memory measurement starts, so the vector's own
        // allocation is not part of it.
        models.reserve(1);
        ModelIO io;
        bool ok = false;
        // The load runs inside a callback, so its result comes out through ok. The growth
        // overwrites the previous value, and the counter below shows the last iteration only.
        extra = benchsupport::quietPeakRssGrowth([&] { ok = io.loadModel(path.c_str(), models); });
        // ok is tested first because at(0) throws on an empty vector.
        if (!ok || int64_t(models.at(0).faces.size()) != triangles) {
            state.SkipWithError("load failed");
            break;
        }
        // Destroying the loaded model is kept out of the load time.
        state.PauseTiming();
        models.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * triangles);
    state.counters["triangles"] = double(triangles);
    state.counters["bytes_per_triangle"] = double(extra) / double(triangles);
    benchsupport::reportPeakRss(state);
}

void BM_LoadBinarySTL(benchmark::State& state) { loadSTL(state, true); }
void BM_LoadAsciiSTL(benchmark::State& state) { loadSTL(state, false); }

// Face linking alone on the loaded sphere: every neighbour found again.
void BM_LinkSphereFaces(benchmark::State& state)
{
    // Shares the cached file with the binary load benchmark of the same size.
    const std::string path = fileFor(state.range(0), true);
    std::vector<zoltVolume> models;
    {
        ModelIO io;
        benchsupport::QuietStdout quiet;
        if (!io.loadModel(path.c_str(), models)) {
            state.SkipWithError("load failed");
            return;
        }
    }
    zoltVolume& model = models.front();
    for (auto _ : state) {
        ModelIO io;
        // A fresh ModelIO is pointed at the volume loaded above, so no parsing is timed and each
        // pass runs over the same faces.
        io.currentVolume = &model;
        if (!io.finish()) {
            state.SkipWithError("linking failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(model.faces.size()));
}

// An ASCII STL of one triangle written `count` times, as some exporters
// leave behind: every face lies on the same three edges.
std::string repeatedTriangleFile(int64_t count)
{
    static std::map<int64_t, std::string> made;
    auto it = made.find(count);
    if (it != made.end())
        return it->second;
    const std::string path =
        QDir(folder().path()).filePath(QString("repeated_%1.stl").arg(count)).toStdString();
    // One facet is 103 bytes, so 1,000,000 of them with the 15-byte first line and the 18-byte
    // last line give 103,000,033 bytes.
    const std::string facet = " facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 10 0 0\n"
                              "   vertex 0 10 0\n  endloop\n endfacet\n";
    FILE* f = std::fopen(path.c_str(), "wb");
    std::string out = "solid repeated\n";
    for (int64_t i = 0; i < count; ++i) {
        out += facet;
        if (out.size() > (1u << 20)) {
            std::fwrite(out.data(), 1, out.size(), f);
            out.clear();
        }
    }
    out += "endsolid repeated\n";
    std::fwrite(out.data(), 1, out.size(), f);
    std::fclose(f);
    made[count] = path;
    return path;
}

// Time per byte must stay flat as the file grows (about 100 MB at the top).
void BM_LoadRepeatedTriangleSTL(benchmark::State& state)
{
    const std::string path = repeatedTriangleFile(state.range(0));
    int64_t bytes = 0;
    // The size is read by seeking to the end and stays 0 if the file cannot be opened.
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        std::fseek(f, 0, SEEK_END);
        bytes = std::ftell(f);
        std::fclose(f);
    }
    for (auto _ : state) {
        std::vector<zoltVolume> models;
        ModelIO io;
        bool ok;
        {
            benchsupport::QuietStdout quiet;
            ok = io.loadModel(path.c_str(), models);
        }
        // Identical facets must all be kept as faces of their own; a loader that merged them would
        // fail here.
        if (!ok || int64_t(models.at(0).faces.size()) != state.range(0)) {
            state.SkipWithError("load failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["MB"] = double(bytes) / 1e6;
}

} // namespace

BENCHMARK(BM_LoadBinarySTL)->Arg(1000000)->Arg(5000000)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_LoadAsciiSTL)->Arg(1000000)->Arg(5000000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_LinkSphereFaces)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
// Each size doubles the one before. A linear loader keeps the same bytes per second, while a
// quadratic one would halve them at each step.
BENCHMARK(BM_LoadRepeatedTriangleSTL)
    ->Arg(250000)
    ->Arg(500000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

APP_BENCHMARK_MAIN();
