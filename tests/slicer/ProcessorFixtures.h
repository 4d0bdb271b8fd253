#pragma once
// A headless window and the settings every processor test starts from.
#include <QString>
#include <vector>

#include "engine/ConfigSettings.h"
#include "slicer/ProcessorWindow.h"

#include "harness/slicer/QuietWindow.h"

namespace processorfixtures {

// Keeps the warnings and counts the layer-view clears; no progress display.
class TestWindow : public QuietWindow {
public:
    std::vector<QString> warnings;
    int clears = 0;

    void showWarning(const QString& text) override { warnings.push_back(text); }
    void clearLayerPaths() override { ++clears; }
};

// Layers of 300 um, lines of 400 um, two walls, four skin layers, no
// support, raft or automatic placement, on a 1 m bed about its centre.
inline ConfigSettings baseConfig()
{
    ConfigSettings c;
    c.layerThickness = 300;
    c.initialLayerThickness = 300;
    c.extrusionWidth = 400;
    c.layer0extrusionWidth = 400;
    c.insetCount = 2;
    c.downSkinCount = 4;
    c.upSkinCount = 4;
    c.infillOverlap = 15;
    c.supportAngle = -1;
    c.supportEverywhere = 0;
    c.autoCenter = 0;
    c.objectPosition.X = 0;
    c.objectPosition.Y = 0;
    c.objectSink = 0;
    c.fixHorrible = 0;
    c.raftBaseThickness = 0;
    c.raftInterfaceThickness = 0;
    c.raftSurfaceThickness = 0;
    c.raftSurfaceLayers = 0;
    c.raftAirGap = 0;
    c.raftAirGapLayer0 = 0;
    c.machineWidth = 1000000;
    c.machineDepth = 1000000;
    c.machineCenterIsZero = 1;
    return c;
}

} // namespace processorfixtures
