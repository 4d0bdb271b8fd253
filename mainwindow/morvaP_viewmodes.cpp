// View modes and support editing (placeholders until built).
#include "mainwindow/morvaP.h"

void morvaP::setNormalViewerMode()
{
    notBuiltYet("setNormalViewerMode");
}

void morvaP::setEditViewerMode()
{
    notBuiltYet("setEditViewerMode");
}

void morvaP::setLayerViewerMode()
{
    notBuiltYet("setLayerViewerMode");
}

void morvaP::setNormalViewerModeForAction()
{
    notBuiltYet("setNormalViewerModeForAction");
}

void morvaP::setEditViewerModeForAction()
{
    notBuiltYet("setEditViewerModeForAction");
}

void morvaP::setLayerViewerModeForAction()
{
    notBuiltYet("setLayerViewerModeForAction");
}

void morvaP::setViewerButton(QPushButton* button)
{
    notBuiltYet("setViewerButton");
}

bool morvaP::EditSupport()
{
    notBuiltYet("EditSupport");
    return false;
}

void morvaP::setBrushRadius(int r_int)
{
    notBuiltYet("setBrushRadius");
}

void morvaP::showWarningAboutModel_Thin_Overhang(bool suppressed, int kind)
{
    notBuiltYet("showWarningAboutModel_Thin_Overhang");
}

void morvaP::showWarningAboutModel_RaftPathLength()
{
    notBuiltYet("showWarningAboutModel_RaftPathLength");
}

bool morvaP::plateHasModels() const
{
    return !m_dataStorage.volumes.empty();
}

bool morvaP::hasSelectedModel() const
{
    notBuiltYet("hasSelectedModel");
    return false;
}

int morvaP::checkSelectedModelRange()
{
    notBuiltYet("checkSelectedModelRange");
    return 0;
}

void morvaP::DeleteAllSupports()
{
    notBuiltYet("DeleteAllSupports");
}

void morvaP::ResetAllSupports()
{
    notBuiltYet("ResetAllSupports");
}
