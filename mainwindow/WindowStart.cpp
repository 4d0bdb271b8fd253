#include "mainwindow/WindowStart.h"

#include "dialogs/MessagePresenter.h"
#include "engine/MemoryReserve.h"
#include "mainwindow/morvaP.h"
#include "resources/AppResources.h"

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

// Free before the window is made: under a cap of 1.2 GB the window and its
// first frame took 490 MiB and the frame wants 32 MiB free, then the room is
// held back. With less, at 930 MB the start showed a black window and message.
constexpr size_t kRoomToStart = (size_t(512) << 20) + memoryreserve::kReserveBytes;

// Free once the window stands, its room held back: the first Load's file
// dialog, then a 100,000-triangle model read, sliced and its layers drawn,
// which took 80 MiB (under 1,175 MB it ran out). Caps below 1,190 MB leave
// less.
constexpr size_t kRoomForFirstSlice = size_t(90) << 20;
static_assert(kRoomForFirstSlice >= memoryreserve::kRoomForQtWork);

// The window once its first frame is drawn, when its GL contexts are made; null
// where it said why itself (`told`) or its view has no context (`noGraphics`).
std::unique_ptr<morvaP> makeWindow(bool& told, bool& noGraphics)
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
    noGraphics = !view || !view->context() || !view->context()->isValid();
    if (noGraphics)
        return nullptr;
    // A window that is never drawn (minimised, on another desktop) starts all the same.
    QTimer::singleShot(60000, &drawn, &QEventLoop::quit);
    drawn.exec();
    return window;
}

// The line on standard error comes first: the message may not fit.
void sayCannotStart(bool noGraphics, bool inMessageToo)
{
    rlimit cap {};
    const rlim_t capMiB = getrlimit(RLIMIT_AS, &cap) == 0 && cap.rlim_cur != RLIM_INFINITY ? cap.rlim_cur >> 20 : 0;
    if (noGraphics)
        std::fputs("PLOVA Vorezov: the window cannot be made: the graphics library failed\n", stderr);
    else
        std::fprintf(stderr,
                     "PLOVA Vorezov: the window cannot be made within the address space limit of %llu MiB; "
                     "raise the limit (ulimit -v)\n",
                     static_cast<unsigned long long>(capMiB));
    if (!inMessageToo)
        return;
    // Its translation is chosen as the window chooses its own.
    QTranslator translator;
    morvaP::installTranslation(translator, morvaP::startLanguage());
    initAppResources();
    if (noGraphics)
        showMessage(nullptr, "morvaP", kMsgStartNoGraphics, MsgError, BtnOk);
    else
        showMessage(nullptr, "morvaP", kMsgStartOutOfMemory, MsgError, BtnOk, {QString::number(capMiB)});
}

} // namespace

std::unique_ptr<morvaP> startWindow()
{
    bool told = false;
    bool noGraphics = false;
    try {
        if (memoryreserve::hasRoom(kRoomToStart)) {
            std::unique_ptr<morvaP> window = makeWindow(told, noGraphics);
            if (window && memoryreserve::install()) {
                // A window that could not load and slice a model does not open.
                if (memoryreserve::hasRoom(kRoomForFirstSlice))
                    return window;
                memoryreserve::release();
            }
        }
        if (!told) {
            told = true;
            sayCannotStart(noGraphics, true);
        }
    } catch (const std::bad_alloc&) {
        if (!told)
            sayCannotStart(noGraphics, false);
    }
    return nullptr;
}
