// Opening a 200 MB G-code file in the window (the function the menu and a
// drop use: read aside, then take the layers into the layer view), against
// readGCodeFile alone on the same file, which runs untimed between the
// iterations so the ratio comes from one run. The file is slice_bench's job
// of the torus with its layers repeated upward to 200 MB. Needs a display
// (Xvfb and Mesa):
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/mainwindow_open_gcode_bench
#include "WindowBench.h"

#include "engine/GCodeExport.h"
#include "mainwindow/morvaP.h"
#include "slicer/GCodeReader.h"
#include "slicer/ProcessorWindow.h"
#include "slicer/zoltDataStorage.h"
#include "harness/common/FormPart.h"
#include "harness/slicer/QuietWindow.h"
#include "viewer/VboPath.h"
#include "viewer/Viewer.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using windowbench::waitForFrame;

// Builds one large G-code file and times how long a window takes to open it. bigJob slices a small
// job, lets expandJob repeat its layers up to about kTargetBytes, and keeps the result for later
// runs of the benchmark. BM_OpenGcodeInWindow then alternates a bare read into CountingWindow with
// an open in a real window. The benchmark's clock runs around the open; the other spans are taken
// with a QElapsedTimer and end up as counters.
constexpr int64_t kTargetBytes = int64_t(200) << 20;

// The reader's receiver that keeps nothing: the reading alone.
class CountingWindow : public QuietWindow {
public:
    // Holds the updateLayerPaths calls since the last clearLayerPaths, not a sum over all reads.
    int layers = 0;
    void updateLayerPaths(engine::GCodeExport&) override { ++layers; }
    void clearLayerPaths() override { layers = 0; }
    QString printerModelCode() const override { return QString(); }
};

bool startsWith(const std::string& line, const char* prefix)
{
    // compare clips the span to the line's length, so a line shorter than the prefix is simply
    // unequal.
    return line.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// The value of a move's Z word, or false.
bool moveZ(const std::string& line, size_t& at, double& z)
{
    if (!(startsWith(line, "G0 ") || startsWith(line, "G1 ")))
        return false;
    // at is the space before the Z, so the number starts at at + 2: in "G0 X5 Z0.3" at is 5 and
    // the number starts at 7.
    at = line.find(" Z");
    if (at == std::string::npos)
        return false;
    z = std::strtod(line.c_str() + at + 2, nullptr);
    return true;
}

// Header and start code, layers 0 .. n-2 (repeated), and the last layer with
// the end code; each copy is renumbered and lifted by the height of n-1 layers.
bool expandJob(const QString& job, const QString& target)
{
    QFile in(job);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    std::vector<std::string> lines;
    // Lines keep their line ends, so put adds none and the sizes summed below are true byte
    // counts.
    while (!in.atEnd())
        lines.push_back(in.readLine().toStdString());
    size_t first = lines.size(), last = lines.size();
    for (size_t i = 0; i < lines.size(); ++i)
        if (startsWith(lines[i], ";LAYER:")) {
            if (first == lines.size())
                first = i;
            last = i;
        }
    // Without a layer mark both still equal lines.size(), and with a single mark they are equal
    // too. Going on only when first < last also keeps part, the divisor below, above zero.
    if (first >= last)
        return false;
    // The last layer's number is also the step between copies. With layers 0 to 9 it is 9: copy 0
    // gives 0 to 8, copy 1 gives 9 to 17, and the last layer then becomes 18, so the numbers run
    // on without a gap.
    const int repeated = std::atoi(lines[last].c_str() + 7);
    // -1 stands for "not found yet", so the job's own heights must not be negative.
    double z0 = -1.0, zLast = -1.0, z = 0.0;
    size_t at = 0;
    for (size_t i = first; i < lines.size(); ++i) {
        if (!moveZ(lines[i], at, z))
            continue;
        if (i >= last) {
            zLast = z;
            break;
        }
        if (z0 < 0.0)
            z0 = z;
    }
    if (z0 < 0.0 || zLast < 0.0)
        return false;
    // With a first Z of 0.2 and 2.0 in the last layer the lift is 1.8, and a Z of 0.4 in copy 2
    // becomes 4.000.
    const double lift = zLast - z0;

    FILE* out = std::fopen(QFile::encodeName(target).constData(), "wb");
    if (!out)
        return false;
    auto put = [&](const std::string& s) { std::fwrite(s.data(), 1, s.size(), out); };
    int64_t written = 0;
    for (size_t i = 0; i < first; ++i) {
        put(lines[i]);
        written += int64_t(lines[i].size());
    }
    int64_t part = 0, tail = 0;
    for (size_t i = first; i < lines.size(); ++i)
        (i < last ? part : tail) += int64_t(lines[i].size());
    // Rounded to the nearest whole copy by adding half a part. With 1 MB of header, 1 MB of tail
    // and parts of 10 MB, (200 - 1 - 1 + 5) / 10 gives 20 copies, 202 MB in all.
    const int copies = std::max<int64_t>(1, (kTargetBytes - written - tail + part / 2) / part);
    char number[64];
    auto writeCopy = [&](size_t from, size_t to, int copy) {
        for (size_t i = from; i < to; ++i) {
            const std::string& line = lines[i];
            if (startsWith(line, ";LAYER:")) {
                std::snprintf(number, sizeof number, ";LAYER:%d\n", std::atoi(line.c_str() + 7) + copy * repeated);
                put(number);
            } else if (copy > 0 && moveZ(line, at, z)) {
                // Finds the end of the old number, so that only the Z value is replaced and the
                // other words of the move stay as they are.
                size_t end = at + 2;
                while (end < line.size() && (std::isdigit((unsigned char)line[end]) || line[end] == '.' || line[end] == '-'))
                    ++end;
                std::snprintf(number, sizeof number, "%.3f", z + copy * lift);
                put(line.substr(0, at + 2) + number + line.substr(end));
            } else {
                put(line);
            }
        }
    };
    for (int copy = 0; copy < copies; ++copy)
        writeCopy(first, last, copy);
    // The tail takes the index of the last copy, not the next one, because its own number and
    // height already lie one step above the repeated layers.
    writeCopy(last, lines.size(), copies - 1);
    return std::fclose(out) == 0;
}

struct BigJob {
    QTemporaryDir dir;
    QString path;
    int64_t bytes = 0;
};

const BigJob* bigJob()
{
    static std::unique_ptr<BigJob> job;
    // The job is created before the work and its path set only on success, so an empty path marks
    // an earlier failure and the slicing is not tried again.
    if (job)
        return job->path.isEmpty() ? nullptr : job.get();
    job = std::make_unique<BigJob>();
    const QString small = job->dir.filePath(QStringLiteral("torus.gcode"));
    const QString big = job->dir.filePath(QStringLiteral("big.gcode"));
    if (windowbench::sliceBenchSeconds(small) < 0.0 || !expandJob(small, big))
        return nullptr;
    QFile::remove(small);
    job->path = big;
    job->bytes = QFileInfo(big).size();
    return job.get();
}

void BM_OpenGcodeInWindow(benchmark::State& state)
{
    const BigJob* job = bigJob();
    if (!job) {
        state.SkipWithError("cannot write the G-code file");
        return;
    }
    const QByteArray name = QFile::encodeName(job->path);
    benchsupport::QuietStdout quiet;
    morvaP window;
    Viewer* const viewer = part<Viewer>(window, "viewer");
    window.show();
    waitForFrame(viewer, 10000);

    CountingWindow alone;
    double openSeconds = 0.0, frameSeconds = 0.0, readSeconds = 0.0;
    QElapsedTimer step;
    for (auto _ : state) {
        state.PauseTiming();
        {
            engine::GCodeExport gcode;
            zoltDataStorage plate;
            step.start();
            if (!readGCodeFile(name.constData(), gcode, &alone, &plate)) {
                state.SkipWithError("the reader refused the file");
                break;
            }
            // Taken before the block ends, so freeing gcode and plate is not counted as reading.
            readSeconds += step.nsecsElapsed() * 1e-9;
        }
        state.ResumeTiming();

        step.start();
        if (!window.openGcodeFile(job->path)) {
            state.SkipWithError("the window refused the file");
            break;
        }
        openSeconds += step.nsecsElapsed() * 1e-9;

        // The wait for the frame stays out of the benchmark's own time and shows only in
        // first_frame_ms.
        state.PauseTiming();
        step.start();
        if (!waitForFrame(viewer, 60000)) {
            state.SkipWithError("no frame within 60 s");
            break;
        }
        frameSeconds += step.nsecsElapsed() * 1e-9;
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["file_MB"] = double(job->bytes) / (1024.0 * 1024.0);
    state.counters["layers"] = double(viewer->layerPaths().layerCount());
    state.counters["reader_layers"] = double(alone.layers);
    state.counters["open_ms"] = 1000.0 * openSeconds / n;
    state.counters["readGCodeFile_ms"] = 1000.0 * readSeconds / n;
    state.counters["ratio"] = readSeconds > 0.0 ? openSeconds / readSeconds : 0.0;
    state.counters["first_frame_ms"] = 1000.0 * frameSeconds / n;
    benchsupport::reportPeakRss(state);
}
// Ten opens in all, two in each of five repetitions, and each repetition makes a new window on the
// same file. Wall time is used because CPU time of this thread would miss work done on another.
BENCHMARK(BM_OpenGcodeInWindow)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return windowbench::runWindowBenchmarks(argc, argv);
}
