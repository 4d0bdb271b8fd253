#pragma once
// Memory that runs out in an event handler does not end the program: the
// application object catches std::bad_alloc where it hands events out, and the
// window undoes the step, named by its MemoryTaskScope, and tells the user once.
#include <QApplication>
#include <QEvent>
#include <QStringList>

// What the user was doing when memory ran out; the message names it.
enum class MemoryTask { Unmarked, Loading, Drawing, Analysis, SupportEditing, Slicing, Editing, FileDialog };

struct FailedTask {
    MemoryTask task = MemoryTask::Unmarked;
    QStringList args; // what the message names, e.g. the file being loaded
};

// Marks a step of the window's thread; an exception keeps the innermost mark it unwinds.
class MemoryTaskScope {
public:
    explicit MemoryTaskScope(MemoryTask task, QStringList args = {});
    ~MemoryTaskScope();
    MemoryTaskScope(const MemoryTaskScope&) = delete;
    MemoryTaskScope& operator=(const MemoryTaskScope&) = delete;

private:
    friend class GuardedApplication; // takes the mark

    FailedTask m_mark;
    MemoryTaskScope* m_outer;
    int m_uncaught;
};

// A file dialog reads its folder on threads of Qt's, where running out would
// end the program: without room for them it does not open, and the message
// names it by its `title`.
void needRoomForFileDialog(const QString& title);

// A step's mark is open on this thread: its own loop or dialog runs the events.
bool stepRunning();

// The window's side, called on its thread once the failed handler has
// unwound. `receiver` may be gone: compare it, never use it.
class OutOfMemoryHandler {
public:
    virtual ~OutOfMemoryHandler() = default;
    virtual void outOfMemory(const QObject* receiver, QEvent::Type type, const FailedTask& failed) = 0;
};

class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Not owned; null leaves only a line on standard error.
    static inline OutOfMemoryHandler* outOfMemoryHandler = nullptr;
};
