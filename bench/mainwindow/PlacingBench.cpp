// Loading files of many models into the window, up to the first frame after
// the load: how long placing takes after the read, the first frame and a
// redraw, and the longest time the window's thread kept its event loop still
// (a timer on that thread that should fire every 5 ms). Files: small cubes as AMF objects, one AMF object
// of many volumes, and a big STL sphere.
// Needs a display (Xvfb and Mesa):
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/mainwindow_placing_bench
#include "WindowBench.h"
#include "mainwindow/morvaP.h"
#include "model/ModelIO.h"
#include "model/zoltVolume.h"
#include "support/BenchModels.h"
#include "support/BenchSupport.h"
#include "harness/common/FormPart.h"
#include "viewer/Viewer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <string>

namespace {

using windowbench::waitForFrame;

// `objects` AMF objects of `volumes` volumes each; every volume a closed
// cube of `edge` mm, the cubes of an object side by side.
QString writeCubesAmf(const QString& path, int objects, int volumes, double edge)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<amf unit=\"millimeter\">\n");
    static const int tri[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                                   {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
    for (int o = 0; o < objects; ++o) {
        QByteArray text = "<object id=\"" + QByteArray::number(o) + "\"><mesh><vertices>\n";
        for (int v = 0; v < volumes; ++v) {
            const double x0 = (v % 300) * edge * 1.5, y0 = (v / 300) * edge * 1.5;
            for (int i = 0; i < 8; ++i)
                text += "<vertex><coordinates><x>" + QByteArray::number((i & 1) ? x0 + edge : x0) + "</x><y>"
                    + QByteArray::number((i & 2) ? y0 + edge : y0) + "</y><z>"
                    + QByteArray::number((i & 4) ? edge : 0.0) + "</z></coordinates></vertex>\n";
        }
        text += "</vertices>\n";
        for (int v = 0; v < volumes; ++v) {
            text += "<volume>\n";
            for (const auto& t : tri)
                text += "<triangle><v1>" + QByteArray::number(8 * v + t[0]) + "</v1><v2>"
                    + QByteArray::number(8 * v + t[1]) + "</v2><v3>" + QByteArray::number(8 * v + t[2])
                    + "</v3></triangle>\n";
            text += "</volume>\n";
        }
        text += "</mesh></object>\n";
        f.write(text);
    }
    f.write("</amf>\n");
    return f.error() == QFile::NoError ? path : QString();
}

// Loads `path` into a fresh window and reports the split of the time.
void measureLoad(benchmark::State& state, const QString& path)
{
    if (path.isEmpty()) {
        state.SkipWithError("cannot write the model");
        return;
    }
    benchsupport::QuietStdout quiet;
    double readMs = 0.0, loadMs = 0.0, frameMs = 0.0, stillMs = 0.0, frameStillMs = 0.0, redrawMs = 0.0,
           placingStillMs = 0.0;
    int models = 0;
    for (auto _ : state) {
        {
            QElapsedTimer step;
            step.start();
            ModelIO reader;
            std::vector<zoltVolume> read;
            if (!reader.loadModel(path.toUtf8().constData(), read)) {
                state.SkipWithError("the reader failed");
                break;
            }
            readMs += double(step.nsecsElapsed()) * 1e-6;
        }
        morvaP window;
        Viewer* const viewer = part<Viewer>(window, "viewer");
        window.show();
        waitForFrame(viewer, 10000);

        QElapsedTimer sinceTick;
        qint64 longest = 0, longestPlacing = 0;
        QTimer tick;
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 gap = sinceTick.restart();
            longest = std::max(longest, gap);
            // Once the first model stands on the plate the read is over.
            if (!window.plate().volumes.empty())
                longestPlacing = std::max(longestPlacing, gap);
        });
        QElapsedTimer step;
        step.start();
        sinceTick.start();
        tick.start();
        if (!window.loadModelFile(path)) {
            state.SkipWithError("load failed");
            break;
        }
        loadMs += double(step.nsecsElapsed()) * 1e-6;
        longest = std::max(longest, sinceTick.elapsed());
        stillMs += double(longest);
        placingStillMs += double(std::max(longestPlacing, sinceTick.elapsed()));
        longest = 0;
        step.restart();
        viewer->update();
        if (!waitForFrame(viewer, 120000)) {
            state.SkipWithError("no frame within 120 s");
            break;
        }
        frameMs += double(step.nsecsElapsed()) * 1e-6;
        longest = std::max(longest, sinceTick.elapsed());
        frameStillMs += double(longest);
        step.restart();
        viewer->update();
        waitForFrame(viewer, 120000);
        redrawMs += double(step.nsecsElapsed()) * 1e-6;
        tick.stop();
        models = int(window.plate().volumes.size());
    }
    const double n = double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["models"] = models;
    state.counters["read_ms"] = readMs / n;
    // The load call less the reader alone on the same file: placing.
    state.counters["place_ms"] = (loadMs - readMs) / n;
    state.counters["first_frame_ms"] = frameMs / n;
    state.counters["redraw_ms"] = redrawMs / n;
    // The longest the window's events waited: inside the load call (the read
    // and placing), and from its end to the first frame.
    state.counters["still_in_load_ms"] = stillMs / n;
    state.counters["still_to_frame_ms"] = frameStillMs / n;
    // From the first model on the plate to the end of the load call.
    state.counters["still_placing_ms"] = placingStillMs / n;
}

void BM_PlaceSmallObjects(benchmark::State& state)
{
    QTemporaryDir folder;
    measureLoad(state, writeCubesAmf(folder.filePath("objects.amf"), int(state.range(0)), 1, 2.0));
}
BENCHMARK(BM_PlaceSmallObjects)->Arg(300)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_PlaceVolumesOfOneObject(benchmark::State& state)
{
    QTemporaryDir folder;
    measureLoad(state, writeCubesAmf(folder.filePath("volumes.amf"), 1, int(state.range(0)), 0.5));
}
BENCHMARK(BM_PlaceVolumesOfOneObject)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_PlaceBigStl(benchmark::State& state)
{
    QTemporaryDir folder;
    const std::string path = folder.filePath("sphere.stl").toStdString();
    measureLoad(state, benchmodels::writeSphereStl(path, state.range(0)) ? QString::fromStdString(path) : QString());
}
BENCHMARK(BM_PlaceBigStl)->Arg(2000000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return windowbench::runWindowBenchmarks(argc, argv);
}
