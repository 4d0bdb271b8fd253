#pragma once
// The window as the 3D view's host. A separate object because the view's
// interface and the profile dialogs' interface name the same accessors with
// different return types (references there, pointers here).
#include "viewer/ViewerHost.h"

class morvaP;

class WindowViewerHost : public ViewerHost {
public:
    explicit WindowViewerHost(morvaP& window) : window(window) {}

    zoltDataStorage& plate() override;
    ViewMode viewMode() const override;
    QString printerModelCode() const override;
    EngineSettings& engineSettings() override;
    ZOLTfffProcessor& processor() override;
    QAbstractSlider* layerSlider() override;
    QAbstractSlider* editSlider() override;
    bool isShownAnalysisDialog() const override;

    void deleteSelectedVolume() override;
    void splitSelectedObject() override;
    void mergingSelectedObjects() override;
    void showMultiplyDialog() override;
    void deleteVolumeAll() override;
    void reloadVolumeAll() override;
    void deleteAllSupports() override;
    void resetAllSupports() override;
    void convexHullRotateRun(VboVolume* volume) override;

private:
    morvaP& window;
};
