// 99 copies of a 20 mm cube on a 300 x 300 mm plate, each placed at the free
// spot nearest the original (aim: under 5 s). Needs a display (Xvfb and Mesa):
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/mainwindow_multiply_bench
#include "WindowBench.h"
#include "engine/TextFormat.h"
#include "mainwindow/morvaP.h"
#include "support/BenchSupport.h"
#include "viewer/Viewer.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// A binary STL cube of `edge` mm.
std::string writeCube(const QString& folder, float edge)
{
    const std::string path = QDir(folder).filePath(QStringLiteral("cube.stl")).toStdString();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return std::string();
    char header[80] = {};
    std::fwrite(header, 1, 80, f);
    const uint32_t count = 12;
    std::fwrite(&count, 4, 1, f);
    const float e = edge;
    const float c[8][3] = {{0, 0, 0}, {e, 0, 0}, {e, e, 0}, {0, e, 0}, {0, 0, e}, {e, 0, e}, {e, e, e}, {0, e, e}};
    const int tri[12][3] = {{4, 5, 6}, {4, 6, 7}, {0, 2, 1}, {0, 3, 2}, {0, 1, 5}, {0, 5, 4},
                            {2, 3, 7}, {2, 7, 6}, {1, 2, 6}, {1, 6, 5}, {3, 0, 4}, {3, 4, 7}};
    for (const auto& t : tri) {
        const float normal[3] = {0, 0, 0};
        std::fwrite(normal, 4, 3, f);
        for (int k = 0; k < 3; ++k)
            std::fwrite(c[t[k]], 4, 3, f);
        const uint16_t attr = 0;
        std::fwrite(&attr, 2, 1, f);
    }
    std::fclose(f);
    return path;
}

void BM_MultiplyCube99(benchmark::State& state)
{
    QTemporaryDir folder;
    const std::string path = writeCube(folder.path(), 20.0f);
    benchsupport::QuietStdout quiet;
    morvaP window;
    window.show();
    window.ui.viewer->setBedSize(300, 300, 300);
    if (path.empty() || !window.loadModelFile(QString::fromStdString(path))) {
        state.SkipWithError("cannot load the cube");
        return;
    }
    std::size_t models = 0;
    for (auto _ : state) {
        window.MultiplySelectedObject(99);
        models = window.m_dataStorage.volumes.size();
        state.PauseTiming();
        while (window.m_dataStorage.volumes.size() > 1)
            window.m_dataStorage.volumes.pop_back();
        window.ui.viewer->selectVolume(0);
        state.ResumeTiming();
    }
    state.counters["models"] = double(models);
}
BENCHMARK(BM_MultiplyCube99)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return windowbench::runWindowBenchmarks(argc, argv);
}
