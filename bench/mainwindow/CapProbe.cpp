// The window as the program starts it (its room check, its first frame), a
// 100,000-triangle sphere (or MODEL)
// loaded and sliced to the layer view: run under `prlimit --as=BYTES` by
// smallest-cap.sh, which looks for the smallest cap on the address space
// that still does all three. Prints "sliced N layers" and ends with 0 when
// it did, with the address space mapped at idle and once sliced. Needs a
// display (Xvfb and Mesa):
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/mainwindow_cap_probe [MODEL]
#include "support/BenchModels.h"

#include "dialogs/OutOfMemoryGuard.h"
#include "dialogs/WindowFont.h"
#include "mainwindow/WindowStart.h"
#include "mainwindow/morvaP.h"
#include "viewer/VboPath.h"
#include "viewer/Viewer.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
void printVmSize(const char* when)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:"))
            std::printf("%s %s\n", when, line.simplified().constData());
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv)
{
    GuardedApplication app(argc, argv);
    windowfont::useForApplication();
    QTemporaryDir dir;
    QString model = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.filePath(QStringLiteral("sphere.stl"));
    if (argc < 2 && !benchmodels::writeSphereStl(model.toStdString(), 100000)) {
        std::puts("cannot write the model");
        return 2;
    }
    // A message (a step out of memory, a refusal) is a run that failed.
    QTimer messages;
    QObject::connect(&messages, &QTimer::timeout, [] {
        QWidget* shown = QApplication::activeModalWidget();
        if (shown && (shown->inherits("QMessageBox") || shown->objectName() == QLatin1String("commonDialog"))) {
            std::printf("message shown: %s\n", shown->metaObject()->className());
            std::fflush(stdout);
            std::_Exit(5);
        }
    });
    messages.start(100);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    const std::unique_ptr<morvaP> started = startWindow();
    if (!started)
        return 1;
    morvaP& window = *started;
    // Each step from the event loop, as the user's click starts it: a failure
    // is then caught where it is for the user, and told.
    int status = 0;
    QTimer::singleShot(0, &window, [&] {
        printVmSize("idle");
        if (!window.loadModelFile(model)) {
            std::puts("not loaded");
            status = 3;
            QApplication::exit();
            return;
        }
        window.setThinOverhangWarningSuppressed(true);
        window.setLayerViewerModeForAction();
        const int layers = window.findChild<Viewer*>(QStringLiteral("viewer"))->layerPaths().layerCount();
        printVmSize("sliced");
        if (!window.isLayerViewerMode() || layers == 0) {
            std::puts("not sliced");
            status = 4;
        } else {
            std::printf("sliced %d layers\n", layers);
        }
        QApplication::exit();
    });
    QApplication::exec();
    return status;
}
