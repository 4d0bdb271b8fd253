// Memory that ran out in a step of the window: what the step left goes, the
// plate stays, and the user reads which step could not be done.
#include "mainwindow/morvaP.h"

#include "analysis/OptimizedDialog.h"
#include "dialogs/MessagePresenter.h"
#include "engine/MemoryReserve.h"
#include "job/SlicingWorker.h"
#include "mainwindow/morvaP_messages.h"
#include "viewer/Viewer.h"

#include <QProgressDialog>
#include <QTimer>
#include <cstdio>
#include <new>

namespace {
const char* const kMsgDrawOutOfMemory = QT_TRANSLATE_NOOP("morvaP", "MainMsg_DrawOutOfMemory");
const char* const kMsgAnalysisOutOfMemory = QT_TRANSLATE_NOOP("morvaP", "MainMsg_AnalysisOutOfMemory");
const char* const kMsgSupportOutOfMemory = QT_TRANSLATE_NOOP("morvaP", "MainMsg_SupportOutOfMemory");
const char* const kMsgEditOutOfMemory = QT_TRANSLATE_NOOP("morvaP", "MainMsg_EditOutOfMemory");
const char* const kMsgStepOutOfMemory = QT_TRANSLATE_NOOP("morvaP", "MainMsg_StepOutOfMemory");

const char* messageOf(MemoryTask task)
{
    switch (task) {
    case MemoryTask::Loading: return morvaP_messages::kMsgLoadOutOfMemory;
    case MemoryTask::Drawing: return kMsgDrawOutOfMemory;
    case MemoryTask::Analysis: return kMsgAnalysisOutOfMemory;
    case MemoryTask::SupportEditing: return kMsgSupportOutOfMemory;
    case MemoryTask::Slicing: return morvaP_messages::kMsgOutOfMemory;
    case MemoryTask::Editing: return kMsgEditOutOfMemory;
    case MemoryTask::Unmarked: break;
    }
    return kMsgStepOutOfMemory;
}

// How often what waits for a running step looks whether it has ended.
constexpr int kStepLookMs = 100;

bool isPaint(QEvent::Type type)
{
    return type == QEvent::Paint || type == QEvent::UpdateRequest || type == QEvent::UpdateLater;
}
} // namespace

void morvaP::outOfMemory(const QObject* receiver, QEvent::Type type, const FailedTask& failed)
{
    // The room goes back at once: what runs until the message shows (the
    // step's end, its undo, the frames drawn meanwhile) needs it.
    memoryreserve::release();
    MemoryTask task = failed.task;
    // The view marks nothing itself: what it was doing follows from the event
    // and the mode. The edit view that cannot be drawn is left as a failed edit.
    if (task == MemoryTask::Unmarked && receiver && receiver == ui.viewer) {
        if (isEditViewerMode())
            task = MemoryTask::SupportEditing;
        else if (isPaint(type))
            task = MemoryTask::Drawing;
    }
    // A load or a slice running its own loop stops there as on Cancel, and
    // says so itself once it has ended: its dialog closed, its loop left.
    if ((task == MemoryTask::Loading && stepRunning()) || (task == MemoryTask::Slicing && m_sliceWorker)) {
        m_stepRanOut = true;
        if (m_sliceWorker)
            m_sliceWorker->cancel();
        for (QProgressDialog* step : findChildren<QProgressDialog*>(QString(), Qt::FindDirectChildrenOnly))
            emit step->canceled();
        return;
    }
    // What a step that has unwound left goes at once; a step still running
    // (its own loop, or a frame it drew, handed the failed event out) is
    // undone once it has ended, not under its feet.
    if (!stepRunning())
        undoFailedStep(task);
    tellOutOfMemory(task, failed.args);
}

void morvaP::tellOutOfMemory(MemoryTask task, const QStringList& args)
{
    const unsigned bit = 1u << unsigned(task);
    if (m_memoryMessagesPending & bit)
        return;
    m_memoryMessagesPending |= bit;
    tellOnceStepsEnd(task, args);
}

void morvaP::tellOnceStepsEnd(MemoryTask task, const QStringList& args)
{
    // Shown from the event loop: the failed handler may have been a paint,
    // and a dialog run inside it would draw the window from within its
    // drawing. Not from a step's own loop under its progress dialog either,
    // where the step's input blocker leaves the message's OK dead.
    QTimer::singleShot(stepRunning() ? kStepLookMs : 0, this, [this, task, args] {
        if (stepRunning()) {
            tellOnceStepsEnd(task, args);
            return;
        }
        undoFailedStep(task);
        // What the undo let go (the analysis window) is gone before the message shows.
        QTimer::singleShot(0, this, [this, task, args] {
            showOutOfMemory(messageOf(task), args);
            m_memoryMessagesPending &= ~(1u << unsigned(task));
        });
    });
}

void morvaP::undoFailedStep(MemoryTask task)
{
    switch (task) {
    case MemoryTask::Analysis:
        // Its colours and results are half made: the analysis closes.
        closeAnalysis();
        m_volumeAnalysis.clear();
        if (m_commandsHeld)
            setAllMenuEnabled(true);
        if (m_optimizedDialog)
            m_optimizedDialog->close();
        break;
    case MemoryTask::SupportEditing:
        // The edit plane may be half built; the support edits made so far stay in the grid.
        if (isEditViewerMode())
            setNormalViewerModeForAction();
        break;
    case MemoryTask::Slicing:
        m_dataStorage.dropResults();
        if (!isNormalViewerMode())
            setNormalViewerModeForAction();
        break;
    case MemoryTask::Drawing:
        // The view gave back what it had half uploaded; repainting at once would fail again.
    case MemoryTask::Loading:
    case MemoryTask::Editing:
    case MemoryTask::Unmarked:
        break;
    }
}

void morvaP::showOutOfMemory(const char* id, const QStringList& args)
{
    // The room goes back for the message and the plate drawn behind it,
    // where the failure did not give it back (see MemoryReserve.h).
    memoryreserve::release();
    // A frame that failed left the view empty: the plate is drawn again
    // behind the message, with the room given back.
    ui.viewer->update();
    try {
        showMessage(this, "morvaP", id, MsgError, BtnOk, args);
    } catch (const std::bad_alloc&) {
        // Not even the message fits: another try would only fail again.
        std::fputs("not enough memory to say so\n", stderr);
    }
    // The next step takes the room again (MemoryTaskScope).
}
