// View modes and support editing.
#include "mainwindow/morvaP.h"

#include "dialogs/MessagePresenter.h"
#include "mainwindow/InputBlocker.h"
#include "mainwindow/PrinterSelection.h"
#include "printers/PrinterInfo.h"
#include "viewer/VboVolume.h"
#include "viewer/Viewer.h"

#include <QColor>
#include <new>

namespace {
const char* const kMsgOutOfRange = QT_TRANSLATE_NOOP("morvaP", "MainMsgB");
const char* const kMsgRaftPath = QT_TRANSLATE_NOOP("morvaP", "MainMsg_SlicingRaftPathWarning");
const char* const kMsgCheckBox = QT_TRANSLATE_NOOP("morvaP", "MainMsgU");

const QColor kEditColour(68, 162, 255);
} // namespace

void morvaP::setViewerButton(QPushButton* button)
{
    const bool normal = button == ui.normalViewer;
    const bool edit = button == ui.editViewer;
    const bool layer = button == ui.layerViewer;
    if (!normal && !edit && !layer)
        return;
    ui.normalViewer->setChecked(normal);
    ui.editViewer->setChecked(edit);
    ui.layerViewer->setChecked(layer);
    ui.layerFrame->setVisible(layer);
    ui.editFrame->setVisible(edit);
    updateCommandStates();
    if (!layer)
        ui.printString->setText(QString());
}

namespace {
// The mode shown before a click: the first other checked button, in the order normal, edit, layer.
QPushButton* previousButton(Ui_morvaPClass& ui, QPushButton* own)
{
    for (QPushButton* b : {ui.normalViewer, ui.editViewer, ui.layerViewer})
        if (b != own && b->isChecked())
            return b;
    return nullptr;
}
} // namespace

bool morvaP::beginModeSwitch(QPushButton* button, QPushButton*& previous)
{
    closeToolDialog();
    if (!button->isChecked()) {
        setViewerButton(button);
        return false;
    }
    previous = previousButton(ui, button);
    if (!plateHasModels()) {
        setViewerButton(previous);
        return false;
    }
    return true;
}

void morvaP::setNormalViewerMode()
{
    QPushButton* previous = nullptr;
    if (!beginModeSwitch(ui.normalViewer, previous))
        return;
    setViewerButton(ui.normalViewer);
    const QString colourText = m_printerInfo && !m_printerInfo->filaments.isEmpty()
        ? m_printerInfo->getFilament(0).filaColor
        : QStringLiteral("230,240,50");
    const QColor colour = printerselection::filamentColor(colourText);
    ui.viewer->setColorDefaultRGB(colour.red(), colour.green(), colour.blue());
    ui.viewer->selectVolume(0);
    ui.viewer->update();
}

void morvaP::setEditViewerMode()
{
    QPushButton* previous = nullptr;
    if (!beginModeSwitch(ui.editViewer, previous))
        return;
    // The view draws the mode its buttons show: a refusal shows over the view
    // as it was before the click, and leaves it so.
    setViewerButton(previous);
    ui.viewer->update();
    if (!modelsInsideBed())
        return;
    setViewerButton(ui.editViewer);
    ui.viewer->setColorDefaultRGB(kEditColour.red(), kEditColour.green(), kEditColour.blue());
    ui.viewer->selectVolume(-1);
    EditSupport();
}

void morvaP::setLayerViewerMode()
{
    QPushButton* previous = nullptr;
    if (!beginModeSwitch(ui.layerViewer, previous))
        return;
    if (!Slice()) {
        // The run may have shown the normal view; the mode before the click is what stays.
        setViewerButton(previous);
        return;
    }
    setViewerButton(ui.layerViewer);
    // Over the close question they would hide its buttons; Yes ends the
    // program without them.
    if (m_quitAsked)
        m_sliceWarningsHeld = true;
    else
        showSliceWarnings();
    ui.viewer->update();
}

void morvaP::showSliceWarnings()
{
    // Qt drops a close request to the window under a modal box: closing
    // the window while a warning is up must still ask.
    const InputBlocker closeThrough(this);
    showLastSliceWarnings(*this);
}

void morvaP::setNormalViewerModeForAction()
{
    ui.normalViewer->setChecked(true);
    setNormalViewerMode();
}

void morvaP::setEditViewerModeForAction()
{
    ui.editViewer->setChecked(true);
    setEditViewerMode();
}

void morvaP::setLayerViewerModeForAction()
{
    ui.layerViewer->setChecked(true);
    setLayerViewerMode();
}

bool morvaP::EditSupport()
{
    if (!plateHasModels())
        return false;
    if (!modelsInsideBed())
        return false;
    const MemoryTaskScope editing(MemoryTask::SupportEditing);
    m_processor.beginRun();
    update_VBO_to_Volume_All();
    m_processor.setConfig(&m_settings.recordWithStartEndCode());
    try {
        if (!m_processor.processing(true))
            return false;

        const int thickness = m_processor.config.layerThickness;
        const int n = thickness > 0 ? int(m_dataStorage.modelMax.z / thickness) : 0;
        // The slider reaches the viewer's layer; the height set below replaces
        // the one that gives, so an odd n lies half a layer higher.
        ui.editSlider->setMinimum(0);
        ui.editSlider->setMaximum(n);
        ui.editSlider->setValue(n / 2);
        const int z = int(int64_t(thickness) * n / 2);
        m_processor.supportEditor.setZ(&m_dataStorage.support, z);
        // The edit view is drawn next: short of room it fails here, as this step.
        ui.viewer->makeCurrent(Viewer::Pass::Draw);
        ui.viewer->editPlane().updateBufferData(m_dataStorage.support, m_processor.supportEditor, z * 0.001);
    } catch (const std::bad_alloc&) {
        // Whatever the run built half goes; the models stay, marked so the
        // next run builds everything again.
        m_dataStorage.dropResults();
        m_dataStorage.supportChanged = true;
        m_processor.supportEditor.setZ(&m_dataStorage.support, 0);
        throw;
    }
    ui.viewer->calc_PathOffset();
    ui.viewer->setColorDefaultRGB(kEditColour.red(), kEditColour.green(), kEditColour.blue());
    ui.viewer->update();
    return true;
}

void morvaP::setBrushRadius(int r_int)
{
    m_processor.supportEditor.setRadius((r_int + 1) * 4);
}

void morvaP::rebuildEditPlane(morvaP& w)
{
    const int z = w.m_processor.config.layerThickness * w.ui.editSlider->value();
    const MemoryTaskScope editing(MemoryTask::SupportEditing);
    w.m_processor.supportEditor.setZ(&w.m_dataStorage.support, z);
    w.ui.viewer->makeCurrent(Viewer::Pass::Draw);
    w.ui.viewer->editPlane().updateBufferData(w.m_dataStorage.support, w.m_processor.supportEditor, z * 0.001);
    w.ui.viewer->update();
}

void morvaP::DeleteAllSupports()
{
    m_processor.supportEditor.deleteAllsupports();
    rebuildEditPlane(*this);
}

void morvaP::ResetAllSupports()
{
    // The profile's support cell: 0 none, 1 touching the plate, 2 everywhere.
    m_processor.supportEditor.resetAllsupports(m_settings.sliceProfile().support.value);
    rebuildEditPlane(*this);
}

void morvaP::showWarningAboutModel_Thin_Overhang(bool suppressed, int kind)
{
    // Quit confirmed under the warning before: the program is ending.
    if (suppressed || ending())
        return;
    QString text;
    if (kind == 1)
        text = tr("MainMsgT") + "\n" + tr("MainMsgV");
    else if (kind == 2)
        text = tr("MainMsgT");
    else if (kind == 3)
        text = tr("MainMsgV");
    MessageRequest request;
    request.context = QStringLiteral("morvaP");
    request.text = text;
    request.type = MsgAlert;
    request.buttons = BtnOk;
    request.checkBoxId = QString::fromLatin1(kMsgCheckBox);
    request.checkBoxTicked = true;
    m_thinOverhangWarningOff = messagePresenter().present(this, request).checkBox;
}

void morvaP::showWarningAboutModel_RaftPathLength()
{
    if (ending())
        return;
    MessageRequest request;
    request.context = QStringLiteral("morvaP");
    request.id = QString::fromLatin1(kMsgRaftPath);
    request.type = MsgAlert;
    request.buttons = BtnOk;
    request.fixedSize = QSize(500, 180);
    messagePresenter().present(this, request);
}

bool morvaP::plateHasModels() const
{
    return !m_dataStorage.volumes.empty();
}

bool morvaP::modelsInsideBed()
{
    for (const zoltVolume& model : m_dataStorage.volumes) {
        if (model.vbo->isOutOfRange()) {
            showMessage(this, "morvaP", kMsgOutOfRange, MsgAlert, BtnOk);
            return false;
        }
    }
    return true;
}

bool morvaP::hasSelectedModel() const
{
    return ui.viewer->getSelectedVolumeIndex() >= 0;
}

int morvaP::checkSelectedModelRange()
{
    VboVolume* selected = ui.viewer->getSelectedVolume();
    return selected ? ui.viewer->checkVolumeRange(selected) : 0;
}
