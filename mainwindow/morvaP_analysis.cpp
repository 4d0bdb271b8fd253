// The thickness/overhang analysis window and the print-orientation window:
// what the window checks before opening them, and how it holds and closes them.
#include "mainwindow/morvaP.h"

#include "analysis/AnalysisOverlay.h"
#include "analysis/OptimizedDialog.h"
#include "analysis/VolumeAnalysisDialog.h"
#include "dialogs/MessagePresenter.h"
#include "mainwindow/WindowAnalysisHost.h"

#include <cstdio>
#include <new>

// Opens and closes two analysis windows over the selected model. Both openings first pass the
// selection check, which reports a refusal to the user and on stdout, and both share one lazily
// created host. The thickness path computes its results before any dialog exists, then holds the
// menus until the dialog is dropped.
bool morvaP::checkSelection(morvaP* window)
{
    if (window->m_dataStorage.volumes.empty()) {
        showMessage(window, "morvaP", QT_TRANSLATE_NOOP("morvaP", "MainMsgQ"), MsgAlert, BtnOk);
        std::printf("no model!\n");
        std::fflush(stdout);
        return false;
    }
    if (!window->ui.viewer->getSelectedVolume()) {
        std::printf("no model selected!\n");
        std::fflush(stdout);
        showMessage(window, "morvaP", QT_TRANSLATE_NOOP("morvaP", "MainMsgF"), MsgAlert, BtnOk);
        return false;
    }
    return true;
}

WindowAnalysisHost* morvaP::analysisHostOf(morvaP* window)
{
    // Created on first use and then reused, so both windows get the same host.
    if (!window->m_analysisHost)
        window->m_analysisHost = new WindowAnalysisHost(*window);
    return window->m_analysisHost;
}

void morvaP::ShowAnalysisDialog()
{
    if (m_volumeAnalysisDialog)
        return;
    if (!checkSelection(this))
        return;
    // The window itself, its colour update included, belongs to the analysis.
    const MemoryTaskScope analysis(MemoryTask::Analysis);
    WindowAnalysisHost* host = analysisHostOf(this);
    m_volumeAnalysis.clear();
    m_volumeAnalysis.setMainWindow(host, host);
    m_volumeAnalysis.setVolume(m_dataStorage.getVolume(ui.viewer->getSelectedVolumeIndex()));
    try {
        m_volumeAnalysis.slicing();
        // A false result leaves before the menus are held, so nothing has to be re-enabled.
        if (!m_volumeAnalysis.calcThickness())
            return;
        m_volumeAnalysis.initializeOverhang();
    } catch (const std::bad_alloc&) {
        // What the analysis built goes; the models stay as they are.
        m_volumeAnalysis.clear();
        throw;
    }
    if (!m_analysisOverlay) {
        // The overlay is built once but dialogs come and go, so it captures the pointer's address
        // and looks up the current dialog at each call.
        QPointer<VolumeAnalysisDialog>* dialog = &m_volumeAnalysisDialog;
        m_analysisOverlay = std::make_shared<AnalysisOverlay>(
            m_volumeAnalysis, [dialog]() -> const VolumeAnalysisDialog* { return dialog->data(); });
        ui.viewer->setMeshOverlay(m_analysisOverlay.get());
    }
    setAllMenuEnabled(false);
    m_volumeAnalysisDialog = new VolumeAnalysisDialog(this, host);
    m_volumeAnalysisDialog->show();
    ui.viewer->update();
}

void morvaP::DeleteAnalysisDialog()
{
    if (!m_volumeAnalysisDialog)
        return;
    // Called from the dialog's own signals: it goes once they return.
    m_volumeAnalysisDialog->deleteLater();
    // deleteLater() leaves the object alive for now; clearing the pointer here makes the window
    // count as closed at once, so ShowAnalysisDialog() can open a new one.
    m_volumeAnalysisDialog = nullptr;
    setAllMenuEnabled(true);
    ui.viewer->update();
}

bool morvaP::isShownAnalysisDialog() const
{
    return m_volumeAnalysisDialog && !m_volumeAnalysisDialog->isHidden();
}

void morvaP::closeAnalysis()
{
    if (!m_volumeAnalysisDialog)
        return;
    // This drops the dialog but keeps the results, hence the separate clear, done once the
    // overlay's lookup already yields null.
    DeleteAnalysisDialog();
    m_volumeAnalysis.clear();
}

void morvaP::ShowOptimizedDialog()
{
    if (!checkSelection(this))
        return;
    const MemoryTaskScope analysis(MemoryTask::Analysis);
    m_optimizedDialog = new OptimizedDialog(this, analysisHostOf(this), getOptimizeMode());
    // show() returns at once even for a modal dialog, so the dialog outlives this call and frees
    // itself on closing.
    m_optimizedDialog->setAttribute(Qt::WA_DeleteOnClose);
    m_optimizedDialog->setModal(true);
    m_optimizedDialog->show();
}
