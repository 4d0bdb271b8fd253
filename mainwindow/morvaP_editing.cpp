// Editing whole models of the plate (delete, reload, copy, split, merge) and
// the move, rotate and scale tool windows with the copy dialog.
#include "mainwindow/morvaP.h"
#include "viewer/VboVolume.h"

#include "dialogs/MoveDialog.h"
#include "dialogs/MultiplyDialog.h"
#include "dialogs/RotationDialog.h"
#include "dialogs/ScaleDialog.h"
#include "mainwindow/ViewerToolView.h"
#include "model/ModelIO.h"
#include "model/zoltVolume.h"

#include <QElapsedTimer>
#include <QMoveEvent>
#include <QResizeEvent>
#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {
zoltVolume* recordAt(std::list<zoltVolume>& volumes, int index)
{
    if (index < 0 || index >= int(volumes.size()))
        return nullptr;
    return &*std::next(volumes.begin(), index);
}
} // namespace

// ---- Model list commands

void morvaP::beforeModelListChange()
{
    // The analysis window works on a record that may go.
    closeAnalysis();
}

void morvaP::DeleteVolume(int index)
{
    beforeModelListChange();
    m_processor.deleteVolume(index);
    // Even when the index named no model, the selection goes.
    ui.viewer->selectVolume(-1);
    ui.viewer->update();
    if (m_dataStorage.volumes.empty()) {
        m_jobSaveable = false;
        updateCommandStates();
    }
}

void morvaP::DeleteSelectedVolume()
{
    DeleteVolume(ui.viewer->getSelectedVolumeIndex());
}

void morvaP::DeleteVolume_All()
{
    beforeModelListChange();
    m_processor.deleteVolumeAll();
    ui.viewer->selectVolume(-1);
    ui.viewer->update();
    m_jobSaveable = false;
    updateCommandStates();
    ui.printString->setText(QString());
}

void morvaP::ReloadVolume_All()
{
    beforeModelListChange();
    for (zoltVolume& model : m_dataStorage.volumes) {
        model.vbo->resetScale();
        model.vbo->resetOrientation();
    }
    ui.viewer->reArrangeAll();
    ui.viewer->update();
}

void morvaP::MultiplySelectedObject()
{
    MultiplySelectedObject(1);
}

void morvaP::MultiplySelectedObject(int num)
{
    const int selected = ui.viewer->getSelectedVolumeIndex();
    zoltVolume* source = recordAt(m_dataStorage.volumes, selected);
    if (num <= 0 || !source || !ui.viewer->getSelectedVolume())
        return;
    // The target is taken once: every copy finds the free place nearest the original.
    const MemoryTaskScope editing(MemoryTask::Editing);
    const qglviewer::Vec p = source->vbo->getFrame().position();
    const QVector3D target(float(p.x), float(p.y), 0.0f);
    const int before = int(m_dataStorage.volumes.size());
    try {
        ui.viewer->beginArranging(before);
        for (int i = 0; i < num; ++i) {
            const int n = int(m_dataStorage.volumes.size());
            // A list: appending moves no record, so `source` stays valid.
            m_dataStorage.volumes.push_back(*source);
            m_dataStorage.volumes.back().init();
            ui.viewer->selectVolume(n);
            VboVolume* copy = ui.viewer->getSelectedVolume();
            copy->getFrame().setPosition(qglviewer::Vec(-1000, -1000, 0));
            ui.viewer->OnPlatform();
            ui.viewer->arrangeSelectedVolume(target);
            copy->setOriginPosition();
        }
    } catch (const std::bad_alloc&) {
        // All the copies or none: the plate keeps what it held before.
        ui.viewer->endArranging();
        while (int(m_dataStorage.volumes.size()) > before)
            m_dataStorage.deleteVolume(int(m_dataStorage.volumes.size()) - 1);
        ui.viewer->selectVolume(selected);
        ui.viewer->update();
        throw;
    }
    ui.viewer->endArranging();
    ui.viewer->selectVolume(selected);
    ui.viewer->update();
}

std::vector<zoltVolume> morvaP::splitVolume(const zoltVolume* volume)
{
    return ::splitVolume(volume);
}

void morvaP::SplitSelectedObject()
{
    // The analysed model may go: the analysis closes even when the model turns out whole.
    closeAnalysis();
    // Only the normal view splits: the layer view keeps showing (and saving)
    // the slice of the plate as it was, so a split there would go unsliced.
    if (!isNormalViewerMode())
        return;
    const int selected = ui.viewer->getSelectedVolumeIndex();
    zoltVolume* source = recordAt(m_dataStorage.volumes, selected);
    if (!source || !ui.viewer->getSelectedVolume())
        return;
    const MemoryTaskScope editing(MemoryTask::Editing);
    std::vector<zoltVolume> parts = splitVolume(source);
    if (parts.empty())
        return;
    beforeModelListChange();
    ui.viewer->makeCurrent(Viewer::Pass::NoDrawing); // the replaced record gives its GL buffers back
    const int before = int(m_dataStorage.volumes.size());
    // Kept until every part is placed: a split that fails half way puts it back.
    zoltVolume whole = std::move(*source);
    try {
        // The first part takes the source's place, frame and origin frame.
        *source = std::move(parts[0]);
        source->init();
        ui.viewer->OnPlatform();
        ui.viewer->beginArranging(before);
        for (std::size_t i = 1; i < parts.size(); ++i) {
            m_dataStorage.volumes.push_back(std::move(parts[i]));
            m_dataStorage.volumes.back().init();
            ui.viewer->selectVolume(int(m_dataStorage.volumes.size()) - 1);
            ui.viewer->OnPlatform();
            ui.viewer->arrangeSelectedVolume();
            ui.viewer->getSelectedVolume()->setOriginPosition();
        }
    } catch (const std::bad_alloc&) {
        ui.viewer->endArranging();
        std::vector<zoltVolume>().swap(parts);
        while (int(m_dataStorage.volumes.size()) > before)
            m_dataStorage.deleteVolume(int(m_dataStorage.volumes.size()) - 1);
        *source = std::move(whole);
        source->init();
        ui.viewer->selectVolume(selected);
        ui.viewer->doneCurrent();
        ui.viewer->update();
        throw;
    }
    ui.viewer->endArranging();
    ui.viewer->doneCurrent();
    ui.viewer->update();
}

void morvaP::mergingVolumes(const std::vector<zoltVolume*>& volumes)
{
    if (volumes.size() < 2)
        return;
    for (std::size_t i = 1; i < volumes.size(); ++i)
        volumes[0]->merging(*volumes[i]);
    volumes[0]->init();
}

void morvaP::MergingSelectedObjects()
{
    const std::vector<int> listed = ui.viewer->multiSelection();
    if (listed.empty())
        return;
    ui.viewer->multiSelection().clear();
    std::vector<zoltVolume*> records;
    std::vector<int> others;
    const int keepIndex = listed.front();
    for (int index : listed) {
        zoltVolume* record = recordAt(m_dataStorage.volumes, index);
        // A record listed twice would absorb itself.
        if (!record || std::find(records.begin(), records.end(), record) != records.end())
            continue;
        records.push_back(record);
        if (index != keepIndex)
            others.push_back(index);
    }
    if (records.empty())
        return;
    mergingVolumes(records);
    int keep = keepIndex;
    std::sort(others.begin(), others.end(), std::greater<int>());
    for (int index : others) {
        m_dataStorage.deleteVolume(index);
        if (index < keepIndex)
            --keep;
    }
    ui.viewer->selectVolume(keep);
    ui.viewer->OnPlatform();
}

void morvaP::saveAMF()
{
    if (!ModelIO::writeVolumeAMF("New.amf", m_dataStorage.volumes))
        std::fprintf(stderr, "New.amf could not be written\n");
}

void morvaP::SplitAllBeforeSlicing()
{
    QElapsedTimer timer;
    timer.start();
    m_splitCounts.clear();
    m_splitFirsts.clear();
    std::list<zoltVolume> split;
    for (auto it = m_dataStorage.volumes.begin(); it != m_dataStorage.volumes.end();) {
        std::vector<zoltVolume> parts = splitVolume(&*it);
        m_splitFirsts.push_back(int(split.size()));
        if (parts.empty()) {
            m_splitCounts.push_back(1);
            split.splice(split.end(), m_dataStorage.volumes, it++);
            continue;
        }
        m_splitCounts.push_back(int(parts.size()));
        for (zoltVolume& part : parts)
            split.push_back(std::move(part));
        ++it;
    }
    m_dataStorage.volumes.swap(split);
    for (zoltVolume& model : m_dataStorage.volumes)
        model.init();
    std::printf("split all : %lld ms\n", static_cast<long long>(timer.elapsed()));
}

void morvaP::MergingAllAfterSlicing()
{
    int total = 0;
    for (int count : m_splitCounts)
        total += count;
    // The plate changed since the split: the lists no longer describe it.
    if (m_splitCounts.empty() || total != int(m_dataStorage.volumes.size()))
        return;
    std::list<zoltVolume> merged;
    for (int count : m_splitCounts) {
        std::vector<zoltVolume*> group;
        for (int i = 0; i < count; ++i)
            group.push_back(&*std::next(m_dataStorage.volumes.begin(), i));
        mergingVolumes(group);
        merged.splice(merged.end(), m_dataStorage.volumes, m_dataStorage.volumes.begin());
        m_dataStorage.volumes.erase(m_dataStorage.volumes.begin(),
                                    std::next(m_dataStorage.volumes.begin(), count - 1));
    }
    m_dataStorage.volumes.swap(merged);
    for (zoltVolume& model : m_dataStorage.volumes)
        model.init();
    m_splitCounts.clear();
    m_splitFirsts.clear();
}

// ---- Tool windows

namespace {
template <class Dialog>
std::unique_ptr<IconDialog> makeToolDialog(morvaP* window, ViewerToolView* view)
{
    std::unique_ptr<IconDialog> dialog(new Dialog(window, view));
    QObject::connect(dialog.get(), &QDialog::finished, window, &morvaP::finishedDialog);
    return dialog;
}
} // namespace

std::unique_ptr<IconDialog> morvaP::MakeMoveDlg()
{
    if (!m_toolView)
        m_toolView = new ViewerToolView(ui.viewer, this);
    return makeToolDialog<MoveDialog>(this, m_toolView);
}

std::unique_ptr<IconDialog> morvaP::MakeRotateDlg()
{
    if (!m_toolView)
        m_toolView = new ViewerToolView(ui.viewer, this);
    return makeToolDialog<RotationDialog>(this, m_toolView);
}

std::unique_ptr<IconDialog> morvaP::MakeScaleDlg()
{
    if (!m_toolView)
        m_toolView = new ViewerToolView(ui.viewer, this);
    return makeToolDialog<ScaleDialog>(this, m_toolView);
}

QPoint morvaP::getDlgPosition(QWidget* anchor, QWidget* dialog)
{
    return ::getDlgPosition(anchor, dialog);
}

void morvaP::closeToolDialog()
{
    m_toolDialog.reset();
}

bool morvaP::closedOwnToolDialog(const QMetaObject& kind)
{
    if (!m_toolDialog || !m_toolDialog->inherits(kind.className()))
        return false;
    closeToolDialog();
    return true;
}

void morvaP::showToolDialog(std::unique_ptr<IconDialog> dialog, QWidget* anchor)
{
    m_toolDialog = std::move(dialog);
    m_toolDialog->move(getDlgPosition(anchor, m_toolDialog.get()));
    m_toolPlacedOver = QRect(pos(), size());
    m_toolDialog->show();
}

void morvaP::showMoveDialog()
{
    if (!closedOwnToolDialog(MoveDialog::staticMetaObject))
        showToolDialog(MakeMoveDlg(), ui.move);
}

void morvaP::showRotateDialog()
{
    if (!closedOwnToolDialog(RotationDialog::staticMetaObject))
        showToolDialog(MakeRotateDlg(), ui.rotate);
}

void morvaP::showScaleDialog()
{
    if (closedOwnToolDialog(ScaleDialog::staticMetaObject))
        return;
    // The window's factors count from the scale the model has now.
    if (!m_dataStorage.volumes.empty()) {
        if (VboVolume* v = ui.viewer->getSelectedVolume())
            v->saveCurrentScaleTransform();
    }
    showToolDialog(MakeScaleDlg(), ui.scale);
}

void morvaP::finishedDialog(int)
{
    // Closed by its own close box: it stays a hidden child of the window.
    if (sender() == m_toolDialog.get())
        m_toolDialog.release();
}

void morvaP::closeToolDialogIfWindowMoved()
{
    // A window manager frames the window and answers our own moves and
    // resizes late, each as a move or resize event: only a frame that stands
    // elsewhere or a new size leaves the tool window beside nothing.
    if (QRect(pos(), size()) != m_toolPlacedOver)
        closeToolDialog();
}

void morvaP::resizeEvent(QResizeEvent* e)
{
    closeToolDialogIfWindowMoved();
    QMainWindow::resizeEvent(e);
}

void morvaP::moveEvent(QMoveEvent* e)
{
    closeToolDialogIfWindowMoved();
    QMainWindow::moveEvent(e);
}

void morvaP::toolDialogActivationChange()
{
    if (!m_toolDialog)
        return;
    if (!isActiveWindow() && !m_toolDialog->isActiveWindow())
        m_toolDialog->OnHide();
    else if (!m_toolDialog->isActiveWindow())
        m_toolDialog->OnShow();
}

void morvaP::ShowMultiplyDialog()
{
    MultiplyDialog dialog(this, this);
    dialog.exec();
}
