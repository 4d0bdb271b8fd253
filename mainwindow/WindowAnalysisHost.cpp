/*
 * Gives the analysis and orientation code its access to the main window, mostly by passing calls
 * to the window or its viewer. Two parts do more: Progress wraps long work in a cancellable
 * dialog, and transferToMesh writes a model's displayed placement into its mesh vertices. One
 * Progress object serves every run, taking its title from progressSink and making its dialog in
 * begin.
 */
#include "mainwindow/WindowAnalysisHost.h"
#include "viewer/VboVolume.h"

#include "mainwindow/InputBlocker.h"
#include "mainwindow/ProgressDialog.h"
#include "mainwindow/StageHold.h"
#include "mainwindow/morvaP.h"
#include "model/zoltVolume.h"
#include "slicer/ProgressSink.h"

#include <QProgressDialog>
#include <algorithm>
#include <cstdio>

// The window's progress dialog: modal, cancellable, built afresh for each run.
class WindowAnalysisHost::Progress : public ProgressSink {
public:
    explicit Progress(morvaP& window) : m_window(window) {}
    // Read in begin: a change while a dialog is up shows only in the next one.
    QString title;

    void begin(const QString& label, int maximum) override
    {
        m_dialog.reset(createProgressDialog(&m_window, title, label));
        m_dialog->setMaximum(maximum);
        // Qt drops a close request to the window under the modal dialog: the
        // blocker lets it through, so Quit is asked at once and stops the run.
        m_blocker = std::make_unique<InputBlocker>(&m_window);
    }
    void setValue(int value) override
    {
        // Values that come before begin or after end are dropped.
        if (!m_dialog)
            return;
        m_dialog->step(value);
        // The hold gets the same cancel test as the work, so Cancel or closing the window also
        // frees a stage waiting here.
        stagehold::reach(StageHold::Stage::Analysis, value, [this] { return wasCanceled(); });
    }
    // Closing the window stops the measurement as its Cancel does.
    bool wasCanceled() const override { return (m_dialog && m_dialog->wasCanceled()) || m_window.ending(); }
    // The Cancel state goes with the dialog: afterwards wasCanceled answers only for the window
    // ending, so ask before calling this.
    void end() override
    {
        m_blocker.reset();
        m_dialog.reset();
    }

private:
    morvaP& m_window;
    std::unique_ptr<PacedProgressDialog> m_dialog;
    std::unique_ptr<InputBlocker> m_blocker;
};

WindowAnalysisHost::WindowAnalysisHost(morvaP& window)
    : QObject(&window)
    , m_window(window)
    , m_progress(new Progress(window))
{
}

// Defined here, where Progress is a complete type, as the unique_ptr needs that to delete it.
WindowAnalysisHost::~WindowAnalysisHost() = default;

zoltDataStorage& WindowAnalysisHost::plate()
{
    return m_window.plate();
}

EngineSettings& WindowAnalysisHost::engineSettings()
{
    return m_window.engineSettings();
}

ZOLTfffProcessor& WindowAnalysisHost::processor()
{
    return m_window.processor();
}

// The host keeps ownership and returns the same sink each time, so a later call also renames the
// sink an earlier caller holds.
ProgressSink* WindowAnalysisHost::progressSink(const QString& title)
{
    m_progress->title = title;
    return m_progress.get();
}

int WindowAnalysisHost::selectedVolumeIndex() const
{
    return m_window.ui.viewer->getSelectedVolumeIndex();
}

void WindowAnalysisHost::rotateSelected(double degree, double x, double y, double z)
{
    m_window.ui.viewer->SelectedVolumeRotate(degree, x, y, z);
}

void WindowAnalysisHost::dropSelectedOnPlatform()
{
    m_window.ui.viewer->OnPlatform();
}

void WindowAnalysisHost::repaintView()
{
    m_window.ui.viewer->update();
}

QImage WindowAnalysisHost::thumbnailOfSelected()
{
    return m_window.ui.viewer->saveThumbnail_SelectedVolume();
}

// The display transform into the micrometre mesh, dropped by its lowest point
// onto the plate, as the slicing run places it. (The window's own transfer
// takes this place once it has one.)
void WindowAnalysisHost::transferToMesh(int index)
{
    zoltVolume* model = m_window.m_dataStorage.getVolume(index);
    if (!model)
        return;
    // Cleared only once the model is found: an index without a model leaves everything untouched.
    m_window.m_transferredPlate.clear();
    const std::vector<QVector3D> pts = model->vbo->getPtsAfterScale_fromParent();
    const qglviewer::Frame& frame = model->vbo->getFrame();
    model->worldPoints.assign(pts.size(), FPoint3());
    int32_t lowest = 0;
    for (size_t j = 0; j < pts.size() && j < model->vertices.size(); ++j) {
        // From the frame's own coordinates to world ones: this applies the rotation and position,
        // while the scale is already in `pts`.
        const qglviewer::Vec w = frame.inverseCoordinatesOf(qglviewer::Vec(pts[j].x(), pts[j].y(), pts[j].z()));
        model->worldPoints[j] = FPoint3(w.x, w.y, w.z);
        model->vertices[j].point = micrometrePoint(model->worldPoints[j]);
        // The first vertex sets the start value. Starting from 0 would miss a model that floats
        // wholly above the plate.
        lowest = j == 0 ? model->vertices[j].point.z : std::min(lowest, model->vertices[j].point.z);
    }
    // A lowest point of -250 raises the vertices by 250, one of 1500 lowers them by 1500. Without
    // points it stays 0 and nothing moves. worldPoints keeps the heights from before this shift.
    if (lowest != 0) {
        std::printf("auto On Platform\n");
        for (VolumeVertex& v : model->vertices)
            v.point.z -= lowest;
    }
    model->positionedBy = Point3(0, 0, 0);
    // Called after the shift, so both work on the final vertices; their results are not used here.
    model->max();
    model->min();
}

// False while the view has no context yet, and then nothing was made current. After true, the
// caller ends its GL work with doneViewCurrent.
bool WindowAnalysisHost::makeViewCurrent()
{
    if (!m_window.ui.viewer->context())
        return false;
    m_window.ui.viewer->makeCurrent(Viewer::Pass::NoDrawing);
    return true;
}

void WindowAnalysisHost::doneViewCurrent()
{
    m_window.ui.viewer->doneCurrent();
}

zoltVolumeAnalysis& WindowAnalysisHost::volumeAnalysis()
{
    return m_window.m_volumeAnalysis;
}

zoltPrintOptimum& WindowAnalysisHost::printOptimum()
{
    return m_window.m_printOptimum;
}

QString WindowAnalysisHost::settingMode() const
{
    return m_window.settingMode();
}

void WindowAnalysisHost::DeleteAnalysisDialog()
{
    m_window.DeleteAnalysisDialog();
}

void WindowAnalysisHost::ViewProfileSettingDlg()
{
    m_window.ViewProfileSettingDlg();
}

void WindowAnalysisHost::ViewProfileSettingEasymodeDlg()
{
    m_window.ViewProfileSettingEasymodeDlg();
}
