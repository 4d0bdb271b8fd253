#include "mainwindow/WindowStart.h"

#include "dialogs/MessagePresenter.h"
#include "engine/MemoryReserve.h"
#include "mainwindow/morvaP.h"
#include "resources/AppResources.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QTimer>
#include <QTranslator>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <new>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

const char* const kMsgStartOutOfMemory = QT_TRANSLATE_NOOP("morvaP", "MainMsg_StartOutOfMemory");
const char* const kMsgStartNoGraphics = QT_TRANSLATE_NOOP("morvaP", "MainMsg_StartNoGraphics");

// Free beside what the program holds before its window, or the window
// cannot be made: the software GL library alone maps 160 MiB, and with the
// threads, the context and the first frame the window never opened with
// less than twice this free. Kept low, so that no start that could succeed
// is refused; a cap between this and the real need is told as a library
// fails (the crash, exit and stall guards below).
constexpr size_t kRoomToStart = size_t(320) << 20;

// A start whose window thread has used no processor time for this long,
// while not waiting for events, waits for something that never comes (the
// software renderer for a thread that could not start). A loaded machine
// slows a start, it does not stop it.
constexpr std::chrono::seconds kStalled(30);

// Written from signal handlers and the exit hook: made before anything can fail.
char g_cannotStart[256];
rlim_t g_capMiB = 0;
std::atomic<bool> g_starting {false};

void composeMessage()
{
    rlimit cap {};
    g_capMiB = getrlimit(RLIMIT_AS, &cap) == 0 && cap.rlim_cur != RLIM_INFINITY ? cap.rlim_cur >> 20 : 0;
    if (g_capMiB)
        std::snprintf(g_cannotStart, sizeof g_cannotStart,
                      "PLOVA Vorezov: the window cannot be made within the address space limit of %llu MiB; "
                      "raise the limit (ulimit -v)\n",
                      static_cast<unsigned long long>(g_capMiB));
    else
        std::snprintf(g_cannotStart, sizeof g_cannotStart,
                      "PLOVA Vorezov: the window cannot be made: the graphics library failed\n");
}

void sayCannotStart()
{
    const ssize_t written = write(STDERR_FILENO, g_cannotStart, std::strlen(g_cannotStart));
    (void)written;
}

extern "C" void endStart(int)
{
    sayCannotStart();
    _exit(1);
}

// The OpenMP runtime exits when it cannot start its threads.
extern "C" void endStartAtExit()
{
    if (g_starting.load())
        endStart(0);
}

// While the window is made, a crash beneath it ends the program with its message.
class CrashesSaySo {
public:
    CrashesSaySo()
    {
        // A crash for want of stack still finds one for the message.
        stack_t alternate {};
        alternate.ss_sp = s_stack;
        alternate.ss_size = sizeof s_stack;
        m_ownStack = sigaltstack(&alternate, &m_oldStack) == 0;
        struct sigaction said {};
        said.sa_handler = endStart;
        said.sa_flags = SA_ONSTACK;
        sigemptyset(&said.sa_mask);
        for (size_t i = 0; i < kSignals; ++i)
            sigaction(kCaught[i], &said, &m_old[i]);
    }
    ~CrashesSaySo()
    {
        for (size_t i = 0; i < kSignals; ++i)
            sigaction(kCaught[i], &m_old[i], nullptr);
        if (m_ownStack)
            sigaltstack(&m_oldStack, nullptr);
    }
    CrashesSaySo(const CrashesSaySo&) = delete;
    CrashesSaySo& operator=(const CrashesSaySo&) = delete;

private:
    static constexpr int kCaught[] = {SIGSEGV, SIGBUS, SIGABRT, SIGILL, SIGFPE};
    static constexpr size_t kSignals = sizeof kCaught / sizeof kCaught[0];
    static char s_stack[64 * 1024];
    struct sigaction m_old[kSignals];
    stack_t m_oldStack {};
    bool m_ownStack = false;
};

char CrashesSaySo::s_stack[64 * 1024];

// Ends a start that has stopped: the window thread neither works nor waits
// for events. Its own thread is small and made first: without room for it
// there is none for the window.
class StallWatch {
public:
    StallWatch() = default;
    StallWatch(const StallWatch&) = delete;
    StallWatch& operator=(const StallWatch&) = delete;
    ~StallWatch() { stop(); }

    bool start()
    {
        if (pthread_getcpuclockid(pthread_self(), &m_windowClock) != 0)
            return false;
        if (QAbstractEventDispatcher* events = QAbstractEventDispatcher::instance()) {
            m_blocking = QObject::connect(events, &QAbstractEventDispatcher::aboutToBlock, [this] { m_waiting = true; });
            m_awake = QObject::connect(events, &QAbstractEventDispatcher::awake, [this] { m_waiting = false; });
        }
        pthread_attr_t attributes;
        if (pthread_attr_init(&attributes) != 0)
            return false;
        pthread_attr_setstacksize(&attributes, 256 * 1024);
        m_started = pthread_create(&m_thread, &attributes, &StallWatch::run, this) == 0;
        pthread_attr_destroy(&attributes);
        return m_started;
    }

    void stop()
    {
        QObject::disconnect(m_blocking);
        QObject::disconnect(m_awake);
        if (!m_started)
            return;
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            m_stopping = true;
        }
        m_stop.notify_all();
        // It wakes at once and has nothing left to do.
        pthread_join(m_thread, nullptr);
        m_started = false;
    }

private:
    static void* run(void* self)
    {
        static_cast<StallWatch*>(self)->watch();
        return nullptr;
    }

    std::chrono::nanoseconds windowTime() const
    {
        timespec used {};
        clock_gettime(m_windowClock, &used);
        return std::chrono::seconds(used.tv_sec) + std::chrono::nanoseconds(used.tv_nsec);
    }

    void watch()
    {
        using Clock = std::chrono::steady_clock;
        std::chrono::nanoseconds used = windowTime();
        Clock::time_point still = Clock::now();
        std::unique_lock<std::mutex> lock(m_lock);
        while (!m_stop.wait_for(lock, std::chrono::seconds(1), [this] { return m_stopping; })) {
            const std::chrono::nanoseconds now = windowTime();
            if (now != used || m_waiting) {
                used = now;
                still = Clock::now();
            } else if (Clock::now() - still >= kStalled) {
                endStart(0);
            }
        }
    }

    clockid_t m_windowClock {};
    pthread_t m_thread {};
    bool m_started = false;
    std::mutex m_lock;
    std::condition_variable m_stop;
    bool m_stopping = false;
    std::atomic<bool> m_waiting {false};
    QMetaObject::Connection m_blocking;
    QMetaObject::Connection m_awake;
};

// Said on standard error first: the message may not fit any more.
void tell()
{
    sayCannotStart();
    // The room held back is for telling; the program ends after it. The
    // message's fonts (a CJK face and its glyphs) need most of it.
    memoryreserve::release();
    try {
        // The window's translation is not there before the window: the
        // message's is chosen as the window chooses it.
        QTranslator translator;
        morvaP::installTranslation(translator, morvaP::startLanguage());
        initAppResources();
        if (g_capMiB)
            showMessage(nullptr, "morvaP", kMsgStartOutOfMemory, MsgError, BtnOk, {QString::number(g_capMiB)});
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
    composeMessage();
    static const bool hooked = std::atexit(endStartAtExit) == 0;
    (void)hooked;
    g_starting = true;
    std::unique_ptr<morvaP> window;
    bool told = false;
    {
        // Armed first: even the message may crash for want of room.
        const CrashesSaySo crashes;
        StallWatch stalls;
        if (stalls.start() && memoryreserve::hasRoom(kRoomToStart)) {
            try {
                window = makeWindow(told);
            } catch (const std::bad_alloc&) {
                window.reset();
            }
        }
        if (!window && !told)
            tell();
        stalls.stop();
        g_starting = false;
    }
    return window;
}
