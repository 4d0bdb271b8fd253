// Reading a 200 MB G-code file back for the layer view: 1,000 layers of
// walls and zig-zag fill written by the exporter behind a job-style header.
#include "support/BenchSupport.h"

#include "engine/GCodeExport.h"
#include "slicer/GCodeReader.h"
#include "harness/slicer/QuietWindow.h"
#include "slicer/zoltDataStorage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Counts what a layer view would receive.
class CountingWindow : public QuietWindow {
public:
    // Only adds up the runs' points and keeps none of them, so the receiving side costs next to no
    // time or memory.
    void updateLayerPaths(engine::GCodeExport& gcode) override
    {
        ++layers;
        for (const engine::PathG& run : gcode.layerPaths)
            points += int64_t(run.points.size());
    }
    // The window outlives the iterations. Without a reset between reads the totals of three passes
    // would add up.
    void clearLayerPaths() override { layers = points = 0; }

    int64_t layers = 0;
    int64_t points = 0;
};

// 209,715,200 bytes, which over 1,000 layers makes a quota of 209,715 bytes each.
constexpr int64_t kTargetBytes = int64_t(200) << 20;
constexpr int kLayers = 1000;

// Owns the folder, so the file exists as long as this object does.
struct BigFile {
    QTemporaryDir dir;
    QString path;
    int64_t bytes = 0;
};

// Writes the header by hand and the body through the exporter, then appends one to the other. The
// result is kept for the process. Failures that are checked abort, because there would be no
// proper file to measure.
const BigFile& bigFile()
{
    static std::unique_ptr<BigFile> file;
    if (file)
        return *file;
    file = std::make_unique<BigFile>();
    file->path = file->dir.filePath("big.gcode");
    const QByteArray name = QFile::encodeName(file->path);
    {
        FILE* f = std::fopen(name.constData(), "wb");
        const char* header = "\n;PLOVA Vorezov Version : 1.1.3\n\n;layer_height=0.2\n;IMAGE[1/1] AAAA\n"
                             "\n;PRINTER_MODEL: [KV520]\n\n;ESTIMATION_TIME: [0031:02:05]\n"
                             ";ESTIMATION_FILAMENT: [912345]\n;DIMENSION: [180:180:200]\n;MASS: [2712.3]\n"
                             ";MATERIAL: [PLA]\n;TOTAL_RAFTLAYER: [0]\nG21\nG90\nM82\nG28 X0 Y0\nG1 Z15.0 F9000\n";
        // fclose is part of the check because buffered text may fail to reach the disk only then.
        // The header must be complete before the body is appended.
        if (!f || std::fputs(header, f) < 0 || std::fclose(f) != 0)
            std::abort();
    }
    engine::GCodeExport gcode;
    gcode.setTimeEstimation(false);
    // The exporter opens with "w+": write the body beside, then join.
    const QString bodyPath = file->dir.filePath("body.gcode");
    if (!gcode.setFilename(QFile::encodeName(bodyPath).constData()))
        std::abort();
    gcode.setExtrusion(200, 1750, 100);
    gcode.setRetractionSettings(4500, 40, 14500, 100, 0, 0);
    const int64_t perLayer = kTargetBytes / kLayers;
    for (int layer = 0; layer < kLayers; ++layer) {
        gcode.writeComment("LAYER:%d", layer);
        // Layer 0 sits at 300 and layer 999 at 200,100.
        gcode.setZ(300 + 200 * layer);
        const int64_t start = gcode.getFileSize();
        gcode.writeComment("TYPE:WALL-OUTER");
        gcode.currentPathType = engine::PATH_WALL_OUTER;
        const ClipperLib::IntPoint corners[4] = {{10000, 10000}, {190000, 10000}, {190000, 190000}, {10000, 190000}};
        gcode.writeMove(corners[0], 150, 0);
        // The remainder leads back to the first corner: 1, 2, 3, 0, which closes the square.
        for (int k = 1; k <= 4; ++k)
            gcode.writeMove(corners[k % 4], 40, 400);
        gcode.writeComment("TYPE:FILL");
        gcode.currentPathType = engine::PATH_FILL;
        // The bytes written end this loop, not y. A layer stops after the first pair of moves that
        // reaches its quota, so it ends slightly above it.
        for (int64_t y = 10400; gcode.getFileSize() - start < perLayer; y += 400) {
            // Wraps the fill back to the bottom. The 449th line has an offset of 179,200, which
            // becomes 200, so the second sweep starts at 10,600 and runs between the lines of the
            // first.
            const int64_t yy = 10400 + (y - 10400) % 179000;
            gcode.writeMove(ClipperLib::IntPoint(10400, yy), 80, 400);
            gcode.writeMove(ClipperLib::IntPoint(189600, yy + 200), 80, 400);
        }
        // Emptied per layer so that paths held by the exporter do not pile up over the whole file.
        gcode.layerPaths.clear();
    }
    if (!gcode.close())
        std::abort();
    // Join header and body.
    QFile out(file->path);
    QFile body(bodyPath);
    // Append keeps the header already in the file; a plain WriteOnly would truncate it.
    if (!out.open(QIODevice::Append) || !body.open(QIODevice::ReadOnly))
        std::abort();
    while (!body.atEnd())
        out.write(body.read(1 << 20));
    // Closed before the size is taken, since bytes still in the buffer would be missing from it.
    out.close();
    body.close();
    QFile::remove(bodyPath);
    file->bytes = QFileInfo(file->path).size();
    return *file;
}

void BM_ReadGCodeFile(benchmark::State& state)
{
    const BigFile& file = bigFile();
    const QByteArray name = QFile::encodeName(file.path);
    CountingWindow window;
    zoltDataStorage plate;
    engine::GCodeExport gcode;
    // Comes after bigFile(), so the memory used to generate the file is not in the reported peak.
    benchsupport::resetPeakRss();
    for (auto _ : state) {
        if (!readGCodeFile(name.constData(), gcode, &window, &plate))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(window.points);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * file.bytes);
    state.counters["file_MB"] = double(file.bytes) / (1024.0 * 1024.0);
    state.counters["layers"] = double(window.layers);
    state.counters["points"] = double(window.points);
    benchsupport::reportPeakRss(state);
}
BENCHMARK(BM_ReadGCodeFile)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

APP_BENCHMARK_MAIN()
