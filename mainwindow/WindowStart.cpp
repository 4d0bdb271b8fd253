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

// Free beside what the program holds before its window, or the window
// cannot be made: the software GL library alone maps 160 MiB, and with the
// threads, the context and the first frame the window never opened with
// less than twice this free.
constexpr size_t kRoomToStart = size_t(320) << 20;

// Said on standard error first: the message may not fit any more.
void tell()
{
    rlimit cap {};
    const rlim_t capMiB = getrlimit(RLIMIT_AS, &cap) == 0 && cap.rlim_cur != RLIM_INFINITY ? cap.rlim_cur >> 20 : 0;
    if (capMiB)
        std::fprintf(stderr,
                     "PLOVA Vorezov: the window cannot be made within the address space limit of %llu MiB; "
                     "raise the limit (ulimit -v)\n",
                     static_cast<unsigned long long>(capMiB));
    else
        std::fputs("PLOVA Vorezov: the window cannot be made: the graphics library failed\n", stderr);
    // The room held back is for telling; the program ends after it. The
    // message's fonts (a CJK face and its glyphs) need most of it.
    memoryreserve::release();
    try {
        // The window's translation is not there before the window: the
        // message's is chosen as the window chooses it.
        QTranslator translator;
        morvaP::installTranslation(translator, morvaP::startLanguage());
        initAppResources();
        if (capMiB)
            showMessage(nullptr, "morvaP", kMsgStartOutOfMemory, MsgError, BtnOk, {QString::number(capMiB)});
        else
            showMessage(nullptr, "morvaP", kMsgStartNoGraphics, MsgError, BtnOk);
        QCoreApplication::removeTranslator(&translator);
    } catch (const std::bad_alloc&) {
        // Said on standard error only.
    }
}

bool hasContext(QOpenGLWidget* view)
{
    return view && view->context() && view->context()->isValid();
}

// The window until its first frame is drawn: the GL context of the view and
// of the window's own composition are made by then.
std::unique_ptr<morvaP> makeWindow(bool& told)
{
    std::unique_ptr<morvaP> window = std::make_unique<morvaP>();
    if (!window->isStartedUp()) {
        told = true; // by the window itself
        return nullptr;
    }
    auto* view = window->findChild<QOpenGLWidget*>(QStringLiteral("viewer"));
    QEventLoop drawn;
    if (view)
        QObject::connect(view, &QOpenGLWidget::frameSwapped, &drawn, &QEventLoop::quit);
    window->show();
    if (!hasContext(view))
        return nullptr;
    // A window that is never drawn (minimised, on another desktop) starts all the same.
    QTimer::singleShot(60000, &drawn, &QEventLoop::quit);
    drawn.exec();
    return window;
}

} // namespace

std::unique_ptr<morvaP> startWindow()
{
    std::unique_ptr<morvaP> window;
    bool told = false;
    if (memoryreserve::hasRoom(kRoomToStart)) {
        try {
            window = makeWindow(told);
        } catch (const std::bad_alloc&) {
            window.reset();
        }
    }
    if (!window && !told)
        tell();
    return window;
}
