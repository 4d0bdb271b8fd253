// The program's start (its room check, its first frame), then what a user
// does, by clicks the X server delivers: Load, the model chosen in the Open
// dialog and its Open button, then the layer view, which slices. A
// 100,000-triangle sphere (or MODEL). Run under `prlimit --as=BYTES` by
// smallest-cap.sh, which looks for the smallest cap on the address space
// that still does all of it. Prints "sliced N layers" and ends with 0 when
// it did, with the address space mapped at idle and once sliced. Needs a
// display (Xvfb and Mesa):
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/mainwindow_cap_probe [MODEL]
#include "support/BenchModels.h"
#include "harness/XClick.h"

#include "dialogs/OutOfMemoryGuard.h"
#include "dialogs/WindowFont.h"
#include "engine/MemoryReserve.h"
#include "mainwindow/WindowStart.h"
#include "mainwindow/morvaP.h"
#include "viewer/VboPath.h"
#include "viewer/Viewer.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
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

void endWith(int status, const char* why)
{
    std::puts(why);
    std::fflush(stdout);
    std::_Exit(status);
}

// A left click in the middle of `widget`, as a user's hand gives it.
void clickThroughX(QWidget* widget)
{
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x))
        endWith(2, "no X server");
    const QPoint onScreen = widget->mapToGlobal(widget->rect().center());
    windowinput::clickThroughXServer(x, onScreen.x(), onScreen.y());
    xcb_disconnect(x);
}

bool standsOnScreen(const QWidget* w)
{
    return w && w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed();
}
} // namespace

int main(int argc, char** argv)
{
    GuardedApplication app(argc, argv);
    windowfont::useForApplication();
    QTemporaryDir dir;
    QString model = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.filePath(QStringLiteral("sphere.stl"));
    if (argc < 2 && !benchmodels::writeSphereStl(model.toStdString(), 100000))
        endWith(2, "cannot write the model");
    // A message (the start's, a step out of memory, a refusal) is a run that failed.
    QTimer messages;
    QObject::connect(&messages, &QTimer::timeout, [] {
        QWidget* shown = QApplication::activeModalWidget();
        if (shown && (shown->inherits("QMessageBox") || shown->objectName() == QLatin1String("commonDialog"))) {
            const auto* text = shown->findChild<QLabel*>(QStringLiteral("Message"));
            std::printf("message shown: %s\n", text ? qPrintable(text->text()) : "");
            endWith(5, "failed");
        }
    });
    messages.start(100);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    const std::unique_ptr<morvaP> started = startWindow();
    if (!started)
        return 1;
    morvaP& window = *started;
    printVmSize("idle");

    // The user's next move once the window shows what the last one did.
    enum class Step { Load, Choose, Open, Slice, Sliced } step = Step::Load;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* open = qobject_cast<QFileDialog*>(modal);
        switch (step) {
        case Step::Load:
            if (!standsOnScreen(&window) || modal)
                return;
            clickThroughX(window.findChild<QPushButton*>(QStringLiteral("loadIcon")));
            step = Step::Choose;
            break;
        case Step::Choose:
            if (!standsOnScreen(open))
                return;
            // The name as the user types it where the keyboard is.
            open->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QFileInfo(model).absoluteFilePath());
            step = Step::Open;
            break;
        case Step::Open: {
            // Open is enabled once the dialog has taken the name in.
            QPushButton* button = open ? open->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open) : nullptr;
            if (!button || !button->isEnabled())
                return;
            clickThroughX(button);
            step = Step::Slice;
            break;
        }
        case Step::Slice:
            if (modal || window.plate().volumes.size() != 1)
                return;
            // The warning a load turns on again: the user has read it before.
            window.setThinOverhangWarningSuppressed(true);
            clickThroughX(window.findChild<QPushButton*>(QStringLiteral("layerViewer")));
            step = Step::Sliced;
            break;
        case Step::Sliced: {
            // The layers come into the view as the slice makes them; its
            // count is shown once the slice has ended.
            const int layers = window.findChild<Viewer*>(QStringLiteral("viewer"))->layerPaths().layerCount();
            const auto* shownCount = window.findChild<QLabel*>(QStringLiteral("MaxLayerNo"));
            if (modal || !window.isLayerViewerMode() || layers == 0 || shownCount->text() != QString::number(layers))
                return;
            // A step that ran out gave the room held back up as it told: its
            // message may show after the layers.
            if (!memoryreserve::held())
                endWith(5, "ran out of memory");
            printVmSize("sliced");
            endWith(0, qPrintable(QStringLiteral("sliced %1 layers").arg(layers)));
        }
        }
    });
    user.start(100);
    // A hang guard only: a run takes seconds.
    QTimer::singleShot(600000, [] { endWith(4, "not sliced"); });
    return QApplication::exec();
}
