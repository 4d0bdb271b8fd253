#pragma once
// The processor's window without a window: a chosen printer model and
// adhesion, an optional progress display, and a record of every layer the
// layer view was handed.
#include <QString>
#include <vector>

#include "QuietWindow.h"
#include "engine/GCodeExport.h"

namespace fixtures {

class HeadlessWindow : public QuietWindow {
public:
    QString model = "KV520";
    int adhesion = 0;             // 2 is raft
    ProgressSink* progress = nullptr;
    bool keepLayers = true;       // false only counts them
    std::vector<engine::LayerPathG> layers;
    size_t layerCount = 0;
    int clears = 0;

    ProgressSink* progressSink() override { return progress; }
    void updateLayerPaths(engine::GCodeExport& gcode) override
    {
        ++layerCount;
        if (keepLayers)
            layers.push_back(gcode.layerPaths);
    }
    void clearLayerPaths() override
    {
        layers.clear();
        layerCount = 0;
        ++clears;
    }
    QString printerModelCode() const override { return model; }
    int platformAdhesion() const override { return adhesion; }
};

} // namespace fixtures
