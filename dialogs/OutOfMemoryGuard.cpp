#include "dialogs/OutOfMemoryGuard.h"

#include "engine/MemoryReserve.h"
#include "engine/ParallelTeam.h"

#include <QThread>
#include <cstdio>
#include <exception>
#include <new>
#include <optional>
#include <utility>

namespace {
thread_local MemoryTaskScope* t_current = nullptr;
thread_local std::optional<FailedTask> t_failed;
OutOfMemoryHandler* g_handler = nullptr;

void tellHandler(const QObject* receiver, QEvent::Type type, const FailedTask& failed)
{
    if (g_handler)
        g_handler->outOfMemory(receiver, type, failed);
}
} // namespace

MemoryTaskScope::MemoryTaskScope(MemoryTask task, QStringList args)
    : m_mark {task, std::move(args)}, m_outer(t_current), m_uncaught(std::uncaught_exceptions())
{
    // A new step begins: a mark left by a failure some guard handled is
    // stale, and the room a failure gave back is taken again.
    t_failed.reset();
    if (!t_current)
        memoryreserve::retake();
    t_current = this;
}

MemoryTaskScope::~MemoryTaskScope()
{
    // Only the innermost mark the exception passes counts: outer ones come later.
    if (std::uncaught_exceptions() > m_uncaught && !t_failed) {
        t_failed.emplace().task = m_mark.task;
        t_failed->args.swap(m_mark.args); // no copy while memory is short
    }
    t_current = m_outer;
}

bool stepRunning()
{
    return t_current != nullptr;
}

FailedTask takeFailedTask()
{
    FailedTask failed = t_failed ? std::move(*t_failed) : t_current ? t_current->m_mark : FailedTask {};
    t_failed.reset();
    return failed;
}

GuardedApplication::GuardedApplication(int& argc, char** argv)
    : QApplication((engine::keepThreadsSmall(), argc), argv) // before it starts any thread of its own
{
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
    const bool window = QThread::currentThread() == thread();
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
        FailedTask failed = takeFailedTask();
        std::fputs("not enough memory: the step was abandoned\n", stderr);
        try {
            if (window)
                tellHandler(receiver, type, failed);
            else // the window is the GUI thread's: it hears of another thread's failure there
                QMetaObject::invokeMethod(this, [failed] { tellHandler(nullptr, QEvent::None, failed); },
                                          Qt::QueuedConnection);
        } catch (const std::bad_alloc&) {
            // Too short even to tell: the step stays abandoned, the program runs on.
        }
        return false;
    }
}
