#pragma once
// The part of a view's host that owns a plate, profiles and a processor;
// the test's and the benchmark's hosts add their sliders and commands.
#include "profiles/EngineSettings.h"
#include "slicer/ZOLTfffProcessor.h"
#include "slicer/zoltDataStorage.h"
#include "viewer/ViewerHost.h"

#include <QString>

class PlateHost : public ViewerHost {
public:
    zoltDataStorage& plate() override { return storage; }
    bool isNormalViewerMode() const override { return mode == NormalView; }
    bool isEditViewerMode() const override { return mode == EditView; }
    bool isLayerViewerMode() const override { return mode == LayerView; }
    QString printerModelCode() const override { return modelCode; }
    EngineSettings& engineSettings() override { return settings; }
    ZOLTfffProcessor& processor() override { return proc; }

    zoltDataStorage storage;
    EngineSettings settings;
    ZOLTfffProcessor proc;
    ViewMode mode = NormalView;
    QString modelCode;
};
