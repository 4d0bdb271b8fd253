#include "dialogs/OutOfMemoryGuard.h"

#include "engine/MemoryReserve.h"
#include "engine/ParallelTeam.h"

#include <QSocketNotifier>
#include <QThread>
#include <cstdio>
#include <exception>
#include <new>
#include <utility>

namespace {
thread_local MemoryTaskScope* t_current = nullptr;
thread_local FailedTask t_failed;
thread_local bool t_hasFailed = false;
OutOfMemoryHandler* g_handler = nullptr;
} // namespace

MemoryTaskScope::MemoryTaskScope(MemoryTask task, QStringList args)
    : m_task(task), m_args(std::move(args)), m_outer(t_current), m_uncaught(std::uncaught_exceptions())
{
    // A new step begins: a mark left by a failure some guard handled is stale.
    t_hasFailed = false;
    // The room a failure gave back is taken again as the next step begins.
    if (!t_current)
        memoryreserve::retake();
    t_current = this;
}

MemoryTaskScope::~MemoryTaskScope()
{
    // Only the innermost mark the exception passes counts: outer ones come later.
    if (std::uncaught_exceptions() > m_uncaught && !t_hasFailed) {
        t_failed.task = m_task;
        t_failed.args.swap(m_args); // no copy while memory is short
        t_hasFailed = true;
    }
    t_current = m_outer;
}

bool stepRunning()
{
    return t_current != nullptr;
}

FailedTask takeFailedTask()
{
    FailedTask failed;
    if (t_hasFailed) {
        std::swap(failed, t_failed);
    } else if (t_current) {
        failed.task = t_current->m_task;
        failed.args = t_current->m_args;
    }
    t_hasFailed = false;
    return failed;
}

GuardedApplication::GuardedApplication(int& argc, char** argv)
    : QApplication((engine::keepThreadsSmall(), argc), argv) // before it starts any thread of its own
{
    memoryreserve::install();
    // A thread of Qt's that ran out went on in the room given back; the
    // window hears of it on its own thread.
    auto* notice = new QSocketNotifier(memoryreserve::failureNotice(), QSocketNotifier::Read, this);
    connect(notice, &QSocketNotifier::activated, this, [] {
        if (memoryreserve::takeFailureNotice() && g_handler) {
            std::fputs("not enough memory: a thread of the program went on in the room held back\n", stderr);
            g_handler->outOfMemory(nullptr, QEvent::None, FailedTask {});
        }
    });
}

void GuardedApplication::setOutOfMemoryHandler(OutOfMemoryHandler* handler)
{
    g_handler = handler;
}

OutOfMemoryHandler* GuardedApplication::outOfMemoryHandler()
{
    return g_handler;
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Whichever thread hands the event out catches what runs out in it.
    const memoryreserve::FailureCaught caught;
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
        FailedTask failed = takeFailedTask();
        std::fputs("not enough memory: the step was abandoned\n", stderr);
        if (!g_handler)
            return false;
        try {
            if (QThread::currentThread() == thread()) {
                g_handler->outOfMemory(receiver, type, failed);
            } else {
                // The window is the GUI thread's: it hears of another thread's failure there.
                QMetaObject::invokeMethod(
                    this, [failed] {
                        if (g_handler)
                            g_handler->outOfMemory(nullptr, QEvent::None, failed);
                    },
                    Qt::QueuedConnection);
            }
        } catch (const std::bad_alloc&) {
            // Too short even to tell: the step stays abandoned, the program runs on.
        }
        return false;
    }
}
