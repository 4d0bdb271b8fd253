// Memory that ran out in a step of the window: what the step left goes, the
// plate stays, and the user reads which step could not be done.
#include "mainwindow/morvaP.h"

#include "analysis/OptimizedDialog.h"
#include "dialogs/MessagePresenter.h"
#include "engine/MemoryReserve.h"
#include "job/SlicingWorker.h"
#include "viewer/Viewer.h"

#include <QProgressDialog>
#include <QTimer>
#include <cstdio>
#include <iterator>
#include <new>

namespace {
// By MemoryTask: Unmarked, Loading (names the file), Drawing, Analysis, SupportEditing, Slicing, Editing.
const char* const kMessages[] = {
    QT_TRANSLATE_NOOP("morvaP", "MainMsg_StepOutOfMemory"),    QT_TRANSLATE_NOOP("morvaP", "MainMsg_LoadOutOfMemory"),
    QT_TRANSLATE_NOOP("morvaP", "MainMsg_DrawOutOfMemory"),    QT_TRANSLATE_NOOP("morvaP", "MainMsg_AnalysisOutOfMemory"),
    QT_TRANSLATE_NOOP("morvaP", "MainMsg_SupportOutOfMemory"), QT_TRANSLATE_NOOP("morvaP", "MainMsg_OutOfMemory"),
    QT_TRANSLATE_NOOP("morvaP", "MainMsg_EditOutOfMemory")};
static_assert(std::size(kMessages) == size_t(MemoryTask::Editing) + 1);

// How often what waits for a running step looks whether it has ended.
constexpr int kStepLookMs = 100;
} // namespace

void morvaP::outOfMemory(const QObject* receiver, QEvent::Type type, const FailedTask& failed)
{
    MemoryTask task = failed.task;
    // The view marks nothing: the event and the mode say what it was doing.
    const bool paint = type == QEvent::Paint || type == QEvent::UpdateRequest || type == QEvent::UpdateLater;
    if (task == MemoryTask::Unmarked && receiver && receiver == ui.viewer && (paint || isEditViewerMode()))
        task = isEditViewerMode() ? MemoryTask::SupportEditing : MemoryTask::Drawing;
    // A load or slice in its own loop stops as on Cancel and undoes itself once ended.
    if ((task == MemoryTask::Loading && stepRunning()) || (task == MemoryTask::Slicing && m_sliceWorker)) {
        m_stepRanOut = true;
        if (m_sliceWorker)
            m_sliceWorker->cancel();
        for (QProgressDialog* step : findChildren<QProgressDialog*>(QString(), Qt::FindDirectChildrenOnly))
            step->close(); // as its Cancel button: closing emits canceled
    }
    // An unwound step is undone now; one still running (its loop, or a frame
    // it drew, handed the failed event out) once it has ended.
    if (!stepRunning())
        undoFailedStep(task);
    tellOutOfMemory(task, failed.args);
}

void morvaP::tellOutOfMemory(MemoryTask task, const QStringList& args)
{
    // The one place the room is given back, as the window hears: the step's
    // end, its undo and the frames until the message shows need it.
    memoryreserve::release();
    const unsigned bit = 1u << unsigned(task);
    if (m_memoryMessagesPending & bit)
        return;
    m_memoryMessagesPending |= bit;
    tellOnceStepsEnd(task, args);
}

void morvaP::tellOnceStepsEnd(MemoryTask task, const QStringList& args)
{
    // Shown from the event loop: a dialog run in a failed paint would draw the
    // window within its drawing, and in a step's own loop under its progress
    // dialog the step's input blocker leaves the message's OK dead.
    QTimer::singleShot(stepRunning() ? kStepLookMs : 0, this, [this, task, args] {
        if (stepRunning())
            return tellOnceStepsEnd(task, args);
        undoFailedStep(task);
        // What the undo let go (the analysis window) is gone before the message shows.
        QTimer::singleShot(0, this, [this, task, args] {
            ui.viewer->update();
            try {
                showMessage(this, "morvaP", kMessages[int(task)], MsgError, BtnOk, args);
            } catch (const std::bad_alloc&) {
                std::fputs("not enough memory to say so\n", stderr);
            }
            m_memoryMessagesPending &= ~(1u << unsigned(task));
        });
    });
}

void morvaP::undoFailedStep(MemoryTask task)
{
    // A frame that failed gave back what it had half uploaded, and a failed
    // load or edit left nothing: only these leave half-made state.
    if (task == MemoryTask::Analysis) {
        // Its colours and results are half made: the analysis closes.
        closeAnalysis();
        m_volumeAnalysis.clear();
        if (m_commandsHeld)
            setAllMenuEnabled(true);
        if (m_optimizedDialog)
            m_optimizedDialog->close();
    } else if (task == MemoryTask::Slicing) {
        m_dataStorage.dropResults();
        if (!isNormalViewerMode())
            setNormalViewerModeForAction();
    } else if (task == MemoryTask::SupportEditing && isEditViewerMode()) {
        // The edit plane may be half built; the support edits made so far stay in the grid.
        setNormalViewerModeForAction();
    }
}
