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
} // namespace

MemoryTaskScope::MemoryTaskScope(MemoryTask task, QStringList args)
    : m_mark {task, std::move(args)}, m_outer(t_current), m_uncaught(std::uncaught_exceptions())
{
    // A new step: a mark a handled failure left is stale, and the room given back is taken again.
    t_failed.reset();
    if (!t_current)
        memoryreserve::retake();
    t_current = this;
}

MemoryTaskScope::~MemoryTaskScope()
{
    // Only the innermost mark the exception passes counts: outer ones come later.
    if (std::uncaught_exceptions() > m_uncaught && !t_failed)
        t_failed = std::move(m_mark); // no copy while memory is short
    t_current = m_outer;
}

void needRoomForFileDialog(const QString& title)
{
    const MemoryTaskScope opening(MemoryTask::FileDialog, {title});
    memoryreserve::needRoom(memoryreserve::kRoomForQtWork);
}

bool stepRunning()
{
    return t_current != nullptr;
}

GuardedApplication::GuardedApplication(int& argc, char** argv)
    : QApplication((engine::keepThreadsSmall(), argc), argv) // before it starts any thread of its own
{
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    const QEvent::Type type = event->type();
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
        // Our steps' events are the window thread's; elsewhere the failure is Qt's own.
        if (QThread::currentThread() != thread())
            throw;
        // The mark the exception unwound; else the step still open, whose own loop handed the event out.
        const FailedTask failed = t_failed ? std::move(*t_failed) : t_current ? t_current->m_mark : FailedTask {};
        t_failed.reset();
        std::fputs("not enough memory: the step was abandoned\n", stderr);
        try {
            if (outOfMemoryHandler)
                outOfMemoryHandler->outOfMemory(receiver, type, failed);
        } catch (const std::bad_alloc&) {
            // Too short even to tell: the step stays abandoned, the program runs on.
        }
        return false;
    }
}
