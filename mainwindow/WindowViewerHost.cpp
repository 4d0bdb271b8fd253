/*
 * Forwards the 3D view's questions and commands to the one main window it holds by reference, so
 * that window must outlive this object. The plate, settings and processor come back as references
 * to the window's own members, so what the view changes there is changed for the window too.
 * Commands that may free a model close the analysis first, then run the window's own slot.
 */
#include "mainwindow/WindowViewerHost.h"
#include "viewer/VboVolume.h"

#include "mainwindow/morvaP.h"

zoltDataStorage& WindowViewerHost::plate()
{
    return window.m_dataStorage;
}

ViewerHost::ViewMode WindowViewerHost::viewMode() const
{
    // Edit is tested before layer, and NormalView is the answer when neither button is checked.
    if (window.isEditViewerMode())
        return EditView;
    if (window.isLayerViewerMode())
        return LayerView;
    return NormalView;
}

QString WindowViewerHost::printerModelCode() const
{
    // Returned by value: a later change of printer model is seen only by asking again.
    return window.m_printerModel;
}

EngineSettings& WindowViewerHost::engineSettings()
{
    return window.m_settings;
}

ZOLTfffProcessor& WindowViewerHost::processor()
{
    return window.m_processor;
}

QAbstractSlider* WindowViewerHost::layerSlider()
{
    // The slider stays the window's; the caller must not delete it.
    return window.ui.layerSlider;
}

QAbstractSlider* WindowViewerHost::editSlider()
{
    return window.ui.editSlider;
}

bool WindowViewerHost::isShownAnalysisDialog() const
{
    return window.isShownAnalysisDialog();
}

void WindowViewerHost::deleteSelectedVolume()
{
    window.closeAnalysis(); // the analysed model may go
    window.DeleteSelectedVolume();
}

void WindowViewerHost::splitSelectedObject()
{
    window.closeAnalysis(); // the analysed model may go
    window.SplitSelectedObject();
}

void WindowViewerHost::mergingSelectedObjects()
{
    window.MergingSelectedObjects();
}

void WindowViewerHost::showMultiplyDialog()
{
    window.ShowMultiplyDialog();
}

void WindowViewerHost::deleteVolumeAll()
{
    window.closeAnalysis(); // the analysed model may go
    window.DeleteVolume_All();
}

void WindowViewerHost::reloadVolumeAll()
{
    window.closeAnalysis(); // the analysed model may go
    window.ReloadVolume_All();
}

void WindowViewerHost::deleteAllSupports()
{
    window.DeleteAllSupports();
}

void WindowViewerHost::resetAllSupports()
{
    window.ResetAllSupports();
}

void WindowViewerHost::convexHullRotateRun(VboVolume* volume)
{
    window.ConvexHullRotateRun(volume);
}
