// The program a user starts: one window, then the event loop.
#include "dialogs/OutOfMemoryGuard.h"
#include "dialogs/WindowFont.h"
#include "mainwindow/morvaP.h"

int main(int argc, char* argv[])
{
    // Memory that runs out in an event handler is told, not the end of the program.
    GuardedApplication app(argc, argv);
    windowfont::useForApplication();
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    morvaP window;
    if (!window.isStartedUp())
        return 1;
    window.show();
    warnWhenOpenGLTooOld(&window, window.openGLVersion());
    return app.exec();
}
