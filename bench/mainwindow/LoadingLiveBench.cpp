// How long the window stands still while a file is read, and how soon Cancel
// gives it back. A timer on the window's thread ticks every 10 ms; its longest
// gap while the read runs (until the progress dialog goes) is the stand-still.
// Files: an AMF whose one start tag holds 200,000 attributes, and a binary
// STL of 2,000,004 triangles. Cancel is clicked through the window system as
// the dialog shows (the tag: 200 ms after); the time to the load's return is
// reported (mean and worst of the runs); the STL's runs come first, each on a
// free reading thread. Needs a display (Xvfb and Mesa):
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/mainwindow_loading_live_bench
#include "WindowBench.h"
#include "mainwindow/ModelRead.h"
#include "mainwindow/morvaP.h"
#include "support/BenchSupport.h"
#include "harness/common/AttributeTag.h"
#include "harness/common/FormPart.h"
#include "viewer/Viewer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace {

QString writeAttributeTag(const QString& folder, int attributes)
{
    const QString path = QDir(folder).filePath(QStringLiteral("tag.amf"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    testsupport::writeAttributeTagHead(f, attributes);
    f.write(">\n<object id=\"0\"><mesh><vertices>\n");
    const char* corners[] = {"0 0 0", "20 0 0", "0 20 0", "0 0 20"};
    for (const char* c : corners) {
        const QList<QByteArray> xyz = QByteArray(c).split(' ');
        f.write("<vertex><coordinates><x>" + xyz[0] + "</x><y>" + xyz[1] + "</y><z>" + xyz[2]
                + "</z></coordinates></vertex>\n");
    }
    f.write("</vertices><volume>\n");
    const char* triangles[] = {"0 2 1", "0 1 3", "0 3 2", "1 2 3"};
    for (const char* t : triangles) {
        const QList<QByteArray> v = QByteArray(t).split(' ');
        f.write("<triangle><v1>" + v[0] + "</v1><v2>" + v[1] + "</v2><v3>" + v[2] + "</v3></triangle>\n");
    }
    f.write("</volume></mesh></object>\n</amf>\n");
    return path;
}

QString writeBigStl(const QString& folder, int boxes)
{
    const QString path = QDir(folder).filePath(QStringLiteral("big.stl"));
    const int side = int(std::ceil(std::sqrt(double(boxes))));
    std::vector<windowbench::Box> all;
    all.reserve(size_t(boxes));
    for (int i = 0; i < boxes; ++i) {
        const float x = float(i % side) * 0.3f, y = float(i / side) * 0.3f;
        all.push_back({x, y, 0.0f, x + 0.2f, y + 0.2f, 0.2f});
    }
    return windowbench::writeBoxes(path, all) ? path : QString();
}

QString writeFile(const QString& folder, int kind)
{
    return kind == 0 ? writeAttributeTag(folder, 200000) : writeBigStl(folder, 166667);
}

// Ticks of a timer on the window's thread; the longest gap until stop().
struct StandStill {
    QTimer ticker;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    StandStill()
    {
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(10);
        QObject::connect(&ticker, &QTimer::timeout, [this] { tick(); });
        clock.start();
        ticker.start();
    }
    void tick()
    {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    }
    void stop()
    {
        if (ticker.isActive()) {
            tick();
            ticker.stop();
        }
    }
};

// What both benchmarks read into: the case's file, and the window shown and
// drawn once before anything is timed. No window when the file cannot be
// written; the run is then marked failed.
struct LoadCase {
    QTemporaryDir folder;
    QString path;
    std::optional<benchsupport::QuietStdout> quiet;
    std::optional<morvaP> window;
    explicit LoadCase(benchmark::State& state) : path(writeFile(folder.path(), int(state.range(0))))
    {
        if (path.isEmpty()) {
            state.SkipWithError("cannot write the file");
            return;
        }
        quiet.emplace();
        window.emplace();
        window->show();
        windowbench::waitForFrame(part<Viewer>(*window, "viewer"), 10000);
    }
};

// The whole read, not cancelled: the longest stand-still until the dialog goes.
void BM_ReadStandStill(benchmark::State& state)
{
    LoadCase load(state);
    if (!load.window)
        return;
    morvaP& window = *load.window;
    qint64 worst = 0;
    double readMs = 0.0;
    for (auto _ : state) {
        StandStill still;
        QElapsedTimer read;
        read.start();
        QPointer<QProgressDialog> watched;
        QTimer poll;
        poll.setInterval(0);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!watched && (watched = window.findChild<QProgressDialog*>()))
                QObject::connect(watched.data(), &QObject::destroyed, [&] {
                    still.stop();
                    readMs += double(read.elapsed());
                });
        });
        poll.start();
        if (!window.loadModelFile(load.path)) {
            state.SkipWithError("the load failed");
            break;
        }
        poll.stop();
        still.stop();
        worst = std::max(worst, still.longest);
        state.PauseTiming();
        window.plate().deleteVolumeAll();
        part<Viewer>(window, "viewer")->selectVolume(-1);
        state.ResumeTiming();
    }
    state.counters["longest_stand_still_ms"] = double(worst);
    state.counters["read_ms"] = readMs / double(state.iterations());
}
BENCHMARK(BM_ReadStandStill)->ArgName("tag0_stl1")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Cancel clicked once the dialog shows: the time until the load has returned.
void BM_CancelBack(benchmark::State& state)
{
    LoadCase load(state);
    if (!load.window)
        return;
    morvaP& window = *load.window;
    // The STL's read is well under way as the dialog shows; the tag's is
    // inside its one parser call long after.
    const qint64 pressAfterMs = state.range(0) == 1 ? 0 : 200;
    qint64 worstBack = 0, worstStill = 0;
    double backSum = 0.0;
    int runs = 0;
    for (auto _ : state) {
        StandStill still;
        QElapsedTimer shown, pressed;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = window.findChild<QProgressDialog*>();
            if (pressed.isValid() || !dialog || !dialog->isVisible())
                return;
            if (!shown.isValid())
                shown.start();
            if (shown.elapsed() < pressAfterMs)
                return;
            auto* cancel = dialog->findChild<QPushButton*>();
            pressed.start();
            QTest::mouseClick(dialog->windowHandle(), Qt::LeftButton, {}, cancel->mapTo(dialog, cancel->rect().center()));
        });
        poll.start();
        const bool loaded = window.loadModelFile(load.path);
        const qint64 back = pressed.isValid() ? pressed.elapsed() : -1;
        poll.stop();
        still.stop();
        if (loaded || back < 0) {
            state.SkipWithError("the read ended before Cancel");
            break;
        }
        worstBack = std::max(worstBack, back);
        worstStill = std::max(worstStill, still.longest);
        backSum += double(back);
        ++runs;
        // An abandoned read of the STL stops at its next look: each run
        // starts on a free thread. The tag's parser call runs on: a run left
        // behind each time, four at most at once, later ones queued.
        state.PauseTiming();
        QElapsedTimer waited;
        waited.start();
        while (state.range(0) == 1 && ModelRead::reading() > 0 && waited.elapsed() < 60000)
            QTest::qWait(10);
        state.ResumeTiming();
    }
    state.counters["back_mean_ms"] = runs ? backSum / runs : 0.0;
    state.counters["back_worst_ms"] = double(worstBack);
    state.counters["longest_stand_still_ms"] = double(worstStill);
    state.counters["reads_left_running"] = double(ModelRead::reading());
}
BENCHMARK(BM_CancelBack)->ArgName("tag0_stl1")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return windowbench::runWindowBenchmarks(argc, argv);
}
