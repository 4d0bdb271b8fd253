// Which commands the window offers, worked out from its state in one place so
// no mode can hand back a command another mode holds.
#include "mainwindow/morvaP.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

namespace {
void enableMenu(QMenu* menu, bool enabled)
{
    menu->setEnabled(enabled);
    menu->menuAction()->setEnabled(enabled);
}
} // namespace

void morvaP::updateCommandStates()
{
    // The analysis window holds every command until it closes.
    const bool free = !m_commandsHeld;
    const bool normal = isNormalViewerMode();
    const bool printing = !m_printControl.isNull();

    ui.menuBar->setEnabled(free);
    for (QPushButton* button : {ui.loadIcon, ui.normalViewer, ui.editViewer, ui.layerViewer})
        button->setEnabled(free);

    ui.actionNormal_Viewer->setEnabled(!normal);
    ui.actionEdit_Support->setEnabled(!isEditViewerMode());
    ui.actionLayer_Viewer->setEnabled(!isLayerViewerMode());

    // Model tools work on the models, shown in the normal view only.
    const bool tools = normal && free;
    for (QAction* action : {ui.actionPosition, ui.actionScale, ui.actionRotation})
        action->setEnabled(tools);
    for (QPushButton* tool : {ui.move, ui.scale, ui.rotate})
        tool->setEnabled(tools);
    enableMenu(ui.menuAnalysis, tools && !m_gcodeMode);

    // An opened G-code file carries its own settings.
    ui.settingIcon->setEnabled(free && !m_gcodeMode);
    enableMenu(ui.menuMode, !m_gcodeMode);
    enableMenu(ui.menuSetting, !m_gcodeMode);
    for (QAction* action :
         {ui.actionStartEnd_Gcode, ui.actionReset_Profile, ui.actionImport_Profile, ui.actionExport_Profile})
        action->setEnabled(!m_easyCommands);

    ui.actionSave_GCode->setEnabled(m_jobSaveable);
    // A slice runs on its worker: one at a time.
    ui.actionSlice->setEnabled(!m_sliceRunning);
    // One job at a time.
    ui.print->setEnabled(free && !printing);
    ui.actionPrint_2->setEnabled(!printing);
}
