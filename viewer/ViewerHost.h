#pragma once
// What the 3D view needs of the main window: the plate and the state it draws
// by, and the window commands its keys and context menu ask for. The window
// implements it; tests implement it with a fake.
#include <QString>

class QAbstractSlider;
class zoltDataStorage;
class EngineSettings;
class ZOLTfffProcessor;
class VboVolume;

class ViewerHost {
public:
    enum ViewMode { NormalView = 0, EditView = 1, LayerView = 2 };

    virtual ~ViewerHost() = default;

    // The window's state the view reads.
    virtual zoltDataStorage& plate() = 0;
    virtual ViewMode viewMode() const = 0;
    virtual QString printerModelCode() const = 0;
    // The profiles and the record they convert into (margins of the range check).
    virtual EngineSettings& engineSettings() = 0;
    // Support editor, positioning offset and layer thickness of the edit view.
    virtual ZOLTfffProcessor& processor() = 0;
    // The layer view's and the support-edit view's sliders (Up and Down keys step them).
    virtual QAbstractSlider* layerSlider() = 0;
    virtual QAbstractSlider* editSlider() = 0;
    // While the thickness/overhang window is open, models are neither dragged nor pushed apart.
    virtual bool isShownAnalysisDialog() const = 0;

    // Window commands of the view's keys and context menu.
    virtual void deleteSelectedVolume() = 0;
    virtual void splitSelectedObject() = 0;
    virtual void mergingSelectedObjects() = 0;
    virtual void showMultiplyDialog() = 0;
    virtual void deleteVolumeAll() = 0;
    virtual void reloadVolumeAll() = 0;
    virtual void deleteAllSupports() = 0;
    virtual void resetAllSupports() = 0;
    // Lays the given model flat (the "Lay Flat" entry; the view then drops it onto the plate).
    virtual void convexHullRotateRun(VboVolume* volume) = 0;

    bool isNormalViewerMode() const { return viewMode() == NormalView; }
    bool isEditViewerMode() const { return viewMode() == EditView; }
    bool isLayerViewerMode() const { return viewMode() == LayerView; }
};
