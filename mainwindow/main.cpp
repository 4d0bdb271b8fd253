// The program a user starts: one window, then the event loop.
#include "dialogs/WindowFont.h"
#include "mainwindow/morvaP.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    windowfont::useForApplication();
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    morvaP window;
    if (!window.isStartedUp())
        return 1;
    window.show();
    warnWhenOpenGLTooOld(&window, window.openGLVersion());
    return app.exec();
}
