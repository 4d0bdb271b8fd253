#pragma once
// What the 3D view needs of the main window, in two pieces: the state it
// draws by (ViewerHost) and the window commands its keys and context menu
// ask for (ViewerCommands). The window implements both under the names its
// other seams use; tests implement them with a fake.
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

    virtual zoltDataStorage& plate() = 0;
    // View mode: exactly one of the three is true.
    virtual bool isNormalViewerMode() const = 0;
    virtual bool isEditViewerMode() const = 0;
    virtual bool isLayerViewerMode() const = 0;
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

    ViewMode viewMode() const
    {
        if (isEditViewerMode())
            return EditView;
        if (isLayerViewerMode())
            return LayerView;
        return NormalView;
    }
};

// Window commands of the view's keys and context menu.
class ViewerCommands {
public:
    virtual ~ViewerCommands() = default;

    virtual void DeleteSelectedVolume() = 0;
    virtual void SplitSelectedObject() = 0;
    virtual void MergingSelectedObjects() = 0;
    virtual void ShowMultiplyDialog() = 0;
    virtual void DeleteVolume_All() = 0;
    virtual void ReloadVolume_All() = 0;
    virtual void DeleteAllSupports() = 0;
    virtual void ResetAllSupports() = 0;
    // Lays the given model flat (the "Lay Flat" entry; the view then drops it onto the plate).
    virtual void ConvexHullRotateRun(VboVolume* volume) = 0;
};
