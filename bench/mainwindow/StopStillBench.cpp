// The window after a stopped slice: four twisted columns of 540,000
// triangles each, a click on the layer-view button, Cancel clicked as the
// progress dialog first shows, then two mouse drags over the plate, all
// through the window system. For each stop it prints one line:
//   still_ms     the longest the window's event loop did not turn, from the
//                Cancel click until 2 s after the slice returned
//   cpu_ms       the window thread's processor time over the same span
//   drag1_ms     the first drag: from its press to its last frame on screen
//   drag2_ms     the second drag, likewise
// and the medians at the end. Each run is one program, so builds can be run
// in turn by bench/mainwindow/stop_still.sh. Needs a display (Xvfb and Mesa):
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/mainwindow_stop_still_bench [stops [levels]]
// (levels: of each column's 600-round rings; 449 by default).
#include "WindowBench.h"

#include "dialogs/OutOfMemoryGuard.h"
#include "engine/TextFormat.h"
#include "mainwindow/morvaP.h"
#include "model/zoltVolume.h"
#include "harness/common/FormPart.h"
#include "viewer/VboVolume.h"
#include "viewer/Viewer.h"

#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <vector>

namespace {

using windowbench::waitForFrame;

double threadCpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// Minor page faults of the whole process so far.
long pageFaults()
{
    rusage use {};
    getrusage(RUSAGE_SELF, &use);
    return use.ru_minflt;
}

// Resident memory of the process, in MiB.
double residentMiB()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// Clicks Cancel on the slice's progress dialog at its first paint, and notes when.
class CancelAtFirstPaint : public QObject {
public:
    bool armed = false;
    QElapsedTimer sinceCancel;
    double cpuAtCancel = 0.0;

    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* dialog = qobject_cast<QProgressDialog*>(object);
        if (!armed || !dialog || event->type() != QEvent::Paint)
            return false;
        armed = false;
        QTimer::singleShot(0, dialog, [this, dialog] {
            auto* cancel = dialog->findChild<QPushButton*>();
            if (!cancel)
                return;
            sinceCancel.start();
            cpuAtCancel = threadCpuMs();
            QTest::mouseClick(dialog->windowHandle(), Qt::LeftButton, {},
                              cancel->mapTo(dialog, cancel->rect().center()));
        });
        return false;
    }
};

// The longest gap between turns of the event loop while it runs for `ms`.
double longestStillMs(int ms, double sinceMs, const QElapsedTimer& clock)
{
    double longest = sinceMs, last = double(clock.nsecsElapsed()) * 1e-6;
    QEventLoop loop;
    QTimer probe;
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const double now = double(clock.nsecsElapsed()) * 1e-6;
        longest = std::max(longest, now - last);
        last = now;
    });
    probe.start();
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return longest;
}

// A drag across the view's middle with the left button, through the window
// system: from the press to the frame drawn after the release, in ms.
double dragMs(morvaP& window, Viewer* viewer, int dx)
{
    QWindow* const handle = window.windowHandle();
    const QPoint from = viewer->mapTo(&window, viewer->rect().center());
    QElapsedTimer clock;
    clock.start();
    QTest::mousePress(handle, Qt::LeftButton, {}, from);
    QTest::mouseMove(handle, from + QPoint(dx, dx / 2));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, from + QPoint(dx, dx / 2));
    viewer->update();
    if (!waitForFrame(viewer, 60000))
        return -1.0;
    return double(clock.nsecsElapsed()) * 1e-6;
}

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

int run(int stops, int levels)
{
    QTemporaryDir folder;
    const QString column = folder.filePath(QStringLiteral("column.stl"));
    // 600 round, 449 levels: 540,000 triangles.
    if (!folder.isValid() || !windowbench::writeTwistedColumn(column, 600, levels, 150.0)) {
        std::fprintf(stderr, "cannot write the model\n");
        return 1;
    }
    windowbench::storePrinterModel(QStringLiteral("KV410"));
    std::vector<double> still, cpu, drag1, drag2;
    {
        benchsupport::QuietStdout quiet;
        morvaP window;
        Viewer* const viewer = part<Viewer>(window, "viewer");
        auto* const layerButton = part<QPushButton>(window, "layerViewer");
        window.show();
        waitForFrame(viewer, 30000);
        if (!windowbench::loadFourApart(window, viewer, column)) {
            std::fprintf(stderr, "cannot load the column\n");
            return 1;
        }
        window.setThinOverhangWarningSuppressed(true);
        viewer->update();
        waitForFrame(viewer, 30000);
        // Settled: the first frames and the load's own trims are behind.
        settle(2000);

        CancelAtFirstPaint cancel;
        qApp->installEventFilter(&cancel);
        for (int k = 0; k < stops; ++k) {
            // Each stop on a plate moved since the last: carried and pictured afresh.
            const double dx = (k % 2) ? -0.5 : 0.5;
            for (zoltVolume& model : window.plate().volumes) {
                qglviewer::Frame& frame = model.vbo->getFrame();
                frame.setPosition(frame.position() + qglviewer::Vec(dx, 0.0, 0.0));
            }
            viewer->update();
            waitForFrame(viewer, 30000);
            settle(1000);

            const double residentBefore = residentMiB();
            cancel.armed = true;
            cancel.sinceCancel.invalidate();
            // Released over the button: the slice runs inside the click.
            QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                              layerButton->mapTo(&window, layerButton->rect().center()));
            if (!cancel.sinceCancel.isValid() || window.isLayerViewerMode()) {
                std::fprintf(stderr, "the slice was not stopped at its dialog\n");
                return 1;
            }
            const double longest =
                longestStillMs(2000, double(cancel.sinceCancel.nsecsElapsed()) * 1e-6, cancel.sinceCancel);
            still.push_back(longest);
            cpu.push_back(threadCpuMs() - cancel.cpuAtCancel);
            const double residentStopped = residentMiB();
            const long faults = pageFaults();
            drag1.push_back(dragMs(window, viewer, (k % 2) ? -80 : 80));
            const long faults1 = pageFaults();
            drag2.push_back(dragMs(window, viewer, (k % 2) ? 80 : -80));
            const long faults2 = pageFaults();
            std::fprintf(stderr, "resident MiB: before %.0f  stopped %.0f  after drags %.0f\n", residentBefore,
                         residentStopped, residentMiB());
            std::fprintf(stderr,
                         "stop %2d  still_ms %7.1f  cpu_ms %7.1f  drag1_ms %7.1f  drag2_ms %7.1f  faults1 %ld  faults2 %ld\n",
                         k + 1, still.back(), cpu.back(), drag1.back(), drag2.back(), faults1 - faults, faults2 - faults1);
        }
        qApp->removeEventFilter(&cancel);
    }
    std::fprintf(stderr, "median   still_ms %7.1f  cpu_ms %7.1f  drag1_ms %7.1f  drag2_ms %7.1f\n", median(still),
                 median(cpu), median(drag1), median(drag2));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    windowbench::useOwnHome(home);
    // The program's own application object: its heap settings and held room come with it.
    GuardedApplication app(argc, argv);
    engine::useCNumericLocale();
    const int stops = argc > 1 ? std::max(1, std::atoi(argv[1])) : 12;
    const int levels = argc > 2 ? std::max(1, std::atoi(argv[2])) : 449;
    return run(stops, levels);
}
