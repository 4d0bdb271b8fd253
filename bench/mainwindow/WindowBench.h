#pragma once
// What the window benchmarks share: a private home for the settings and data
// folders, waiting for a frame, box models, and the slicing benchmark's tools
// (slice_bench_inputs, slice_bench) run beside this program.
#include "engine/TextFormat.h"
#include "mainwindow/morvaP.h"
#include "model/zoltVolume.h"
#include "support/BenchSupport.h"
#include "viewer/VboVolume.h"
#include "viewer/Viewer.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QOpenGLWidget>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cmath>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

extern char** environ;

namespace windowbench {

// Waits for the widget's next frame on screen; false after ms milliseconds.
inline bool waitForFrame(QOpenGLWidget* view, int ms)
{
    QEventLoop loop;
    QObject::connect(view, &QOpenGLWidget::frameSwapped, &loop, &QEventLoop::quit);
    QTimer::singleShot(ms, &loop, [&loop] { loop.exit(1); });
    return loop.exec() == 0;
}

using Box = std::array<float, 6>; // x0 y0 z0 x1 y1 z1, millimetres

// Closed boxes as one binary STL file.
inline bool writeBoxes(const QString& path, const std::vector<Box>& boxes)
{
    QByteArray out(80, ' ');
    const uint32_t count = uint32_t(boxes.size() * 12);
    out.append(reinterpret_cast<const char*>(&count), 4);
    for (const Box& b : boxes) {
        auto p = [&](int i) { return std::array<float, 3> {b[(i & 1) ? 3 : 0], b[(i & 2) ? 4 : 1], b[(i & 4) ? 5 : 2]}; };
        // Two outward triangles per face, corners by bit index (x 1, y 2, z 4).
        static const int faces[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                                         {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
        for (const auto& f : faces) {
            const float normal[3] = {0, 0, 0};
            out.append(reinterpret_cast<const char*>(normal), 12);
            for (int k = 0; k < 3; ++k)
                out.append(reinterpret_cast<const char*>(p(f[k]).data()), 12);
            out.append(2, '\0');
        }
    }
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(out) == out.size();
}

// A column of a four-lobed section, about 82 mm across, turned a quarter
// round over its height, as binary STL: 2 x around x levels side triangles
// and a fan of `around` on each end.
inline bool writeTwistedColumn(const QString& path, int around, int levels, double height)
{
    std::vector<float> ring; // x y of each level's points, level by level
    ring.reserve(size_t(around) * size_t(levels + 1) * 2);
    for (int k = 0; k <= levels; ++k) {
        const double turn = 0.5 * M_PI * k / levels;
        for (int i = 0; i < around; ++i) {
            const double a = 2.0 * M_PI * i / around;
            const double r = 41.0 * (0.8 + 0.2 * std::cos(4.0 * a));
            ring.push_back(float(r * std::cos(a + turn)));
            ring.push_back(float(r * std::sin(a + turn)));
        }
    }
    const auto z = [&](int k) { return float(height * k / levels); };
    QByteArray out(80, ' ');
    const uint32_t count = uint32_t(2 * around * levels + 2 * around);
    out.append(reinterpret_cast<const char*>(&count), 4);
    out.reserve(84 + int(count) * 50);
    const auto triangle = [&](const float (&a)[3], const float (&b)[3], const float (&c)[3]) {
        const float record[12] = {0, 0, 0, a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2]};
        out.append(reinterpret_cast<const char*>(record), sizeof record);
        out.append(2, '\0');
    };
    const auto point = [&](int k, int i, float (&p)[3]) {
        const size_t at = (size_t(k) * size_t(around) + size_t(i % around)) * 2;
        p[0] = ring[at];
        p[1] = ring[at + 1];
        p[2] = z(k);
    };
    float a[3], b[3], c[3], d[3];
    for (int k = 0; k < levels; ++k)
        for (int i = 0; i < around; ++i) {
            point(k, i, a);
            point(k, i + 1, b);
            point(k + 1, i + 1, c);
            point(k + 1, i, d);
            triangle(a, b, c);
            triangle(a, c, d);
        }
    const float bottom[3] = {0, 0, 0};
    const float top[3] = {0, 0, z(levels)};
    for (int i = 0; i < around; ++i) {
        point(0, i, a);
        point(0, i + 1, b);
        triangle(bottom, b, a);
        point(levels, i, a);
        point(levels, i + 1, b);
        triangle(top, a, b);
    }
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(out) == out.size();
}

// The printer model the next window starts with.
inline void storePrinterModel(const QString& model)
{
    QSettings s(QStringLiteral("Tarven"), QStringLiteral("PLOVA Vorezov"));
    s.setValue(QStringLiteral("model"), model);
    s.sync();
}

// Runs one of the programs built beside this one; its standard output, or an
// empty text when it failed. Started by posix_spawn, not fork: a forked copy
// write-protects all of this process's memory, and the window's next run would
// pay a page fault for each page it writes, measured as the window's own time.
inline QByteArray runTool(const QString& name, const QStringList& args, int timeoutMs = 600000)
{
    const QByteArray program = QFile::encodeName(QDir(QCoreApplication::applicationDirPath()).filePath(name));
    std::vector<QByteArray> words {program};
    for (const QString& a : args)
        words.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return QByteArray();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int started = posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (started != 0) {
        ::close(out[0]);
        return QByteArray();
    }
    QByteArray report;
    QElapsedTimer clock;
    clock.start();
    bool timedOut = false;
    for (;;) {
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd waiting {out[0], POLLIN, 0};
        const int ready = ::poll(&waiting, 1, int(std::min<qint64>(left, 1000)));
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        char chunk[65536];
        const ssize_t got = ::read(out[0], chunk, sizeof chunk);
        if (got > 0)
            report.append(chunk, int(got));
        else if (got == 0 || errno != EINTR)
            break;
    }
    ::close(out[0]);
    if (timedOut)
        ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QByteArray();
    return report;
}

// The slicing benchmark's inputs (torus.stl, lean.ini), written once per run of this program.
inline const QString& sliceInputs()
{
    static QTemporaryDir dir;
    static QString folder;
    if (folder.isEmpty() && dir.isValid() && !runTool(QStringLiteral("slice_bench_inputs"), {dir.path()}).isEmpty())
        folder = dir.path();
    return folder;
}

// A value line of slice_bench's report ("write body         : 0.363 s"), in seconds; -1 when missing.
inline double reportSeconds(const QByteArray& report, const char* label)
{
    for (const QByteArray& line : report.split('\n')) {
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed() == label)
            return line.mid(colon + 1).trimmed().split(' ').value(0).toDouble();
    }
    return -1.0;
}

// slice_bench on the torus with the lean profile, writing output: its
// slicing run alone (convert, stages, body, assembly), in seconds; -1 on failure.
inline double sliceBenchSeconds(const QString& output, int* layers = nullptr)
{
    const QString in = sliceInputs();
    const QByteArray report = runTool(QStringLiteral("slice_bench"),
                                      {QStringLiteral("KV520"), QStringLiteral("PLA"), output, in + "/torus.stl",
                                       QStringLiteral("--profile"), in + "/lean.ini"});
    double sum = 0.0;
    for (const char* step : {"convert", "process stages", "write body", "assemble"}) {
        const double s = reportSeconds(report, step);
        if (s < 0.0)
            return -1.0;
        sum += s;
    }
    if (layers)
        *layers = int(reportSeconds(report, "layers"));
    return sum;
}

// Settings and data folders of the benchmark's own, never the user's; no
// server but loopback's discard port; the xcb platform. Before the application.
inline void useOwnHome(const QTemporaryDir& home)
{
    const QByteArray homePath = QFile::encodeName(home.path());
    setenv("HOME", homePath.constData(), 1);
    setenv("XDG_DATA_HOME", (homePath + "/share").constData(), 1);
    setenv("XDG_CONFIG_HOME", (homePath + "/config").constData(), 1);
    setenv("PLOVA_SERVER", "127.0.0.1:9", 1);
    setenv("PLOVA_SCAN_LOOPBACK_ONLY", "1", 1);
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "xcb", 1);
}

// main() of a window benchmark, in a home of its own.
inline int runWindowBenchmarks(int argc, char** argv)
{
    QTemporaryDir home;
    useOwnHome(home);
    QApplication app(argc, argv);
    engine::useCNumericLocale();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// `path` loaded four times and the four set 88 mm apart round the bed's
// centre, where the first was put; false when a load fails.
inline bool loadFourApart(morvaP& window, Viewer* viewer, const QString& path)
{
    for (int i = 0; i < 4; ++i)
        if (!window.loadModelFile(path))
            return false;
    const qglviewer::Vec centre = window.plate().volumes.front().vbo->getFrame().position();
    int corner = 0;
    for (zoltVolume& model : window.plate().volumes) {
        const double sx = (corner & 1) ? 44.0 : -44.0, sy = (corner & 2) ? 44.0 : -44.0;
        ++corner;
        model.vbo->getFrame().setPosition(centre + qglviewer::Vec(sx, sy, 0.0));
        viewer->checkVolumeRange(&*model.vbo);
    }
    return true;
}

} // namespace windowbench
