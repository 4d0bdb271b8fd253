// The program a user starts: one window, then the event loop.
#include "dialogs/OutOfMemoryGuard.h"
#include "dialogs/WindowFont.h"
#include "mainwindow/WindowStart.h"
#include "mainwindow/morvaP.h"

int main(int argc, char* argv[])
{
    // Memory that runs out in an event handler is told, not the end of the program.
    GuardedApplication app(argc, argv);
    windowfont::useForApplication();
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    const std::unique_ptr<morvaP> window = startWindow();
    if (!window)
        return 1;
    warnWhenOpenGLTooOld(window.get(), window->openGLVersion());
    // Ended by a signal while the window was still being started: the event
    // loop that was running then has returned already.
    if (window->endSignal() != 0)
        return 128 + window->endSignal();
    return app.exec();
}
