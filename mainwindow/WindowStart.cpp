#include "mainwindow/WindowStart.h"

#include "dialogs/MessagePresenter.h"
#include "engine/MemoryReserve.h"
#include "mainwindow/morvaP.h"
#include "resources/AppResources.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QTimer>
#include <QTranslator>
#include <cstdio>
#include <new>
#include <sys/resource.h>

namespace {

const char* const kMsgStartOutOfMemory = QT_TRANSLATE_NOOP("morvaP", "MainMsg_StartOutOfMemory");
const char* const kMsgStartNoGraphics = QT_TRANSLATE_NOOP("morvaP", "MainMsg_StartNoGraphics");

// Free beside what the program holds before its window (the room held back
// included), or the window is not made: under a cap of 1.2 GB the window and
// its first frame took 490 MiB beyond this point, and the frame wants 32 MiB
// free. With less, the first frame ran out inside the start: at 930 MB a
// black window and message, at 1 GB a message before the user did anything.
constexpr size_t kRoomToStart = size_t(512) << 20;

void sayCannotStart(rlim_t capMiB)
{
    if (capMiB)
        std::fprintf(stderr,
                     "PLOVA Vorezov: the window cannot be made within the address space limit of %llu MiB; "
                     "raise the limit (ulimit -v)\n",
                     static_cast<unsigned long long>(capMiB));
    else
        std::fputs("PLOVA Vorezov: the window cannot be made: the graphics library failed\n", stderr);
}

// After the line on standard error: the message may not fit.
void showCannotStart(rlim_t capMiB)
{
    // The program ends after it: the room held back is the message's (its
    // fonts, a CJK face and its glyphs, need most of it).
    memoryreserve::release();
    // Its translation is chosen as the window chooses its own.
    QTranslator translator;
    morvaP::installTranslation(translator, morvaP::startLanguage());
    initAppResources();
    if (capMiB)
        showMessage(nullptr, "morvaP", kMsgStartOutOfMemory, MsgError, BtnOk, {QString::number(capMiB)});
    else
        showMessage(nullptr, "morvaP", kMsgStartNoGraphics, MsgError, BtnOk);
    QCoreApplication::removeTranslator(&translator);
}

// The window until its first frame is drawn: the GL contexts of the view
// and of the window's own composition are made by then. Null where the
// window told why itself (`told`) or its view has no context.
std::unique_ptr<morvaP> makeWindow(bool& told)
{
    auto window = std::make_unique<morvaP>();
    told = !window->isStartedUp();
    if (told)
        return nullptr;
    auto* view = window->findChild<QOpenGLWidget*>(QStringLiteral("viewer"));
    QEventLoop drawn;
    if (view)
        QObject::connect(view, &QOpenGLWidget::frameSwapped, &drawn, &QEventLoop::quit);
    window->show();
    if (!view || !view->context() || !view->context()->isValid())
        return nullptr;
    // A window that is never drawn (minimised, on another desktop) starts all the same.
    QTimer::singleShot(60000, &drawn, &QEventLoop::quit);
    drawn.exec();
    return window;
}

} // namespace

std::unique_ptr<morvaP> startWindow()
{
    rlimit cap {};
    const rlim_t capMiB = getrlimit(RLIMIT_AS, &cap) == 0 && cap.rlim_cur != RLIM_INFINITY ? cap.rlim_cur >> 20 : 0;
    bool told = false;
    try {
        std::unique_ptr<morvaP> window = memoryreserve::hasRoom(kRoomToStart) ? makeWindow(told) : nullptr;
        if (window)
            return window;
        if (!told) {
            told = true;
            sayCannotStart(capMiB);
            showCannotStart(capMiB);
        }
    } catch (const std::bad_alloc&) {
        if (!told)
            sayCannotStart(capMiB);
    }
    return nullptr;
}
