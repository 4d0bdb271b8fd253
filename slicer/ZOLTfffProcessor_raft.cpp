// Everything of the G-code body before layer 0: the flavour comments, the
// layer count, the printer's start line and the raft layers.
#include "slicer/ZOLTfffProcessor.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include "engine/GCodePlanner.h"
#include "engine/TextFormat.h"
#include "slicer/Infill.h"
#include "slicer/ProcessorWindow.h"
#include "slicer/zoltDataStorage.h"

namespace {

// The printers whose raft gets its own fan steps and a length check.
bool isKV521Family(const QString& model) { return model == "KV521" || model == "KV522"; }

// Settings are multiplied and added in 64 bits and narrowed here, so an extreme value ends at the
// int limit instead of overflowing.
int32_t clampToInt(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// A raised nozzle temperature never goes past what the hot end takes.
int cappedTemperature(int64_t t) { return int(std::min<int64_t>(t, 250)); }

} // namespace

// Called once per slice: straight after the header without a raft, otherwise within the raft base.
// Models not listed get no line, and neither does a run without a window.
void ZOLTfffProcessor::writeStartLine()
{
    const QString model = window ? window->printerModelCode() : QString();
    double e;
    if (model == "KV520" || model == "KV410")
        e = -6.0;
    else if (isKV521Family(model))
        e = 0.0;
    else
        return;
    // Turns a speed per second into the per-minute feed rate G-code expects: 40 becomes F2400.
    gcode.writeLine("G1 F%d E%lf", clampToInt(int64_t(config.retractionSpeed) * 60), e);
}

// The view reads gcode.layerPaths, so it has to be updated before the swap. Afterwards the caller
// owns the finished layer's paths, and whatever spent held before is cleared for the next layer.
void ZOLTfffProcessor::handLayerToView(engine::LayerPathG& spent)
{
    if (window)
        window->updateLayerPaths(gcode);
    std::swap(gcode.layerPaths, spent);
    gcode.layerPaths.clear();
}

// For callers with no use for the paths, which are dropped on return.
void ZOLTfffProcessor::handLayerToView()
{
    engine::LayerPathG spent;
    handLayerToView(spent);
}

void ZOLTfffProcessor::writeRaftGCode(zoltDataStorage& plate)
{
    std::fill(std::begin(supportClocks), std::end(supportClocks), 0.0);
    // A slice without raft must not repeat an earlier raft's warning.
    raftPathShort = false;
    gcode.layerPaths.clear();
    if (window)
        window->clearLayerPaths();

    if (gcode.getFlavor() == engine::GCODE_FLAVOR_FWGCODE) {
        gcode.writeComment("FLAVOR:FwGCode");
        gcode.writeComment("TIME:<__TIME__>");
        gcode.writeComment("MATERIAL:<FILAMENT>");
        gcode.writeComment("MATERIAL2:<FILAMEN2>");
    } else if (gcode.getFlavor() == engine::GCODE_FLAVOR_BFB) {
        gcode.writeComment("enable auto-retraction");
        // Multiplies before dividing so that the integer division loses little: 4500 gives 11520.
        const int32_t amount = clampToInt(int64_t(config.retractionAmount) * 2560 / 1000);
        gcode.writeLine("M227 S%d P%d", amount, amount);
    }
    gcode.writeComment("Layer count: %d", layerCount);

    // Without a raft the start line is all that is left to write, and planVolumeLayer puts the
    // skirt on layer 0.
    if (!(config.raftBaseThickness > 0 && config.raftInterfaceThickness > 0)) {
        writeStartLine();
        return;
    }

    const QString model = window ? window->printerModelCode() : QString();
    const bool kv521 = isKV521Family(model);
    const bool raftAdhesion = window && window->platformAdhesion() == 2;
    const int surfaceLayers = config.raftSurfaceLayers;
    const int64_t inclineStep = config.raftIncline != 0 ? config.raftBaseLinewidth / 3 : 0;
    int64_t layersToCome = int64_t(surfaceLayers) + 2;
    // With an incline every layer is a step narrower than the one above it,
    // up to the full outline on the top surface layer.
    auto nextOutline = [&]() {
        // Has to be called exactly once per raft layer, from the bottom up. With two surface
        // layers the count starts at 4; for a base line width of 1000 the step is 333, so the base
        // is offset by -999, the interface by -666 and the surface layers by -333 and 0.
        --layersToCome;
        return plate.raftOutline.offset(clampToInt(-layersToCome * inclineStep));
    };

    // A raft speed of zero falls back to another setting: the initial layer speed for base and
    // interface, the print speed for the surface.
    engine::GCodePathConfig baseConfig(config.raftBaseSpeed > 0 ? config.raftBaseSpeed : config.initialLayerSpeed,
                                       config.raftBaseLinewidth, "SUPPORT");
    engine::GCodePathConfig interfaceConfig(
        config.raftBaseSpeed > 0 ? config.raftBaseSpeed : config.initialLayerSpeed, config.raftInterfaceLinewidth,
        "SUPPORT");
    engine::GCodePathConfig surfaceConfig(config.raftSurfaceSpeed > 0 ? config.raftSurfaceSpeed : config.printSpeed,
                                          config.raftSurfaceLinewidth, "SUPPORT");

    // The two lower raft layers open alike: raft fan, comments, the KV521 family's fan step.
    auto lowerLayerHeader = [&](const char* layer, const char* name, double kv521Fan) {
        if (config.raftFanSpeed != 0)
            gcode.writeFanCommand(config.raftFanSpeed);
        gcode.writeComment("%s", layer);
        gcode.writeComment("%s", name);
        // Written after the general raft fan command, so on these printers this value is the one
        // that holds. It rises from 12.5 on the base to 25 on the interface and 50 on the surface
        // layers.
        if (kv521)
            gcode.writeFanCommand(kv521Fan);
    };

    // Base.
    {
        lowerLayerHeader("LAYER:-3", "RAFT BASE", 12.5);
        // M109 waits until the nozzle is hot, M104 sets the target and carries on. The other
        // materials are capped: a print temperature of 240 gives S250, not S260.
        if (config.raftTemperatureControl != 0) {
            if (config.material == 0 || config.material == 2)
                gcode.writeLine("M109 S%d", clampToInt(int64_t(config.print_temperature) + 30));
            else
                gcode.writeLine("M104 S%d", cappedTemperature(int64_t(config.print_temperature) + 20));
        }
        // Follows the temperature command, so after an M109 the extruder moves only once the
        // nozzle has heated up.
        writeStartLine();

        engine::GCodePlanner planner(gcode, config.moveSpeed, config.retractionMinimalDistance);
        if (config.supportExtruder > 0)
            planner.setExtruder(config.supportExtruder);
        gcode.setZ(config.raftBaseThickness);
        // Moves to the head's own position without extruding, so the height set just before is all
        // that can change.
        gcode.writeMove(gcode.getPositionXY(), config.moveSpeed, 0);
        gcode.setExtrusion(config.raftBaseThickness, config.filamentDiameter, config.filamentFlow);

        engine::Polygons outline = nextOutline();
        // The skirt belongs to the first printed layer, which is this one; planVolumeLayer leaves
        // it out when there is a raft.
        planner.addPolygonsByOptimizer(plate.skirt, &baseConfig);
        planner.addPolygonsByOptimizer(outline, &baseConfig);
        engine::Polygons insetLoop;
        // Adds a second loop inside the outline, and the fill below then stays within that loop
        // instead of the outline.
        if (config.raftInset != 0) {
            insetLoop = outline.offset(clampToInt(-int64_t(config.raftInsetOffset)));
            planner.addPolygonsByOptimizer(insetLoop, &baseConfig);
        }
        engine::Polygons lines;
        engine::generateLineInfill_vertical_offset(config.raftInset != 0 ? insetLoop : outline, lines,
                                                   config.raftBaseLinewidth, config.raftLineSpacing,
                                                   config.infillOverlap, 0, config.raftBaseLinewidth);
        planner.addPolygonsByOptimizer(lines, &baseConfig);

        if (kv521 && raftAdhesion) {
            // Takes the place of writeGCode on this branch and also returns the path length.
            // Exactly 780 is long enough; only less sets raftPathShort.
            const double length = planner.writeGcode_extrusionPathLength(false, config.raftBaseThickness, true);
            std::printf("raftPathLength = %f\n", length);
            raftPathShort = length < 780;
            std::printf(raftPathShort ? "raftPathLength limit (<780)\n" : "raftPathLength limit (>=780)\n");
        } else {
            planner.writeGCode(false, config.raftBaseThickness, true);
        }
        handLayerToView();
    }

    // Interface.
    {
        lowerLayerHeader("LAYER:-2", "RAFT INTERFACE", 25);
        if (config.raftTemperatureControl != 0) {
            // The temperature comes down in steps towards the print temperature. For material 0 at
            // 210 with two surface layers the base has 240, the interface 223, and the surface
            // layers 215 and 210. Without surface layers the interface adds nothing.
            int rise = 0;
            if (config.material == 0 || config.material == 2)
                rise = surfaceLayers == 1 ? 10 : surfaceLayers >= 2 ? 13 : 0;
            else
                rise = surfaceLayers >= 1 ? 10 : 0;
            gcode.writeLine("M104 S%d", cappedTemperature(int64_t(config.print_temperature) + rise));
        }

        engine::GCodePlanner planner(gcode, config.moveSpeed, config.retractionMinimalDistance);
        // The height adds up all layers so far, while setExtrusion takes this layer's thickness
        // alone. A base of 300 and an interface of 270 give a height of 570.
        gcode.setZ(clampToInt(int64_t(config.raftBaseThickness) + config.raftInterfaceThickness));
        gcode.setExtrusion(config.raftInterfaceThickness, config.filamentDiameter, config.filamentFlow);

        engine::Polygons outline = nextOutline();
        planner.addPolygonsByOptimizer(outline, &interfaceConfig);
        engine::Polygons lines;
        // Lines run at 45 degrees when surface layers follow, so they cross both the base and the
        // surface. Without surface layers they run at 90.
        engine::generateLineInfill(outline, lines, config.raftInterfaceLinewidth, config.raftInterfaceLineSpacing,
                                   config.infillOverlap, surfaceLayers > 0 ? 45 : 90);
        planner.addPolygonsByOptimizer(lines, &interfaceConfig);
        planner.writeGCode(false, config.raftInterfaceThickness, false);
        handLayerToView();
    }

    // Surface layers.
    for (int k = 1; k <= surfaceLayers; ++k) {
        gcode.writeComment("%s", engine::strprintf("LAYER:-1_%d", k).c_str());
        gcode.writeComment("%s", engine::strprintf("RAFT SURFACE_%d", k).c_str());
        if (kv521)
            gcode.writeFanCommand(50);
        // With two or more surface layers the first stays 5 degrees warmer and the rest print at
        // the plain temperature. A single layer, or temperature control turned off, takes the
        // plain value directly.
        if (config.raftTemperatureControl != 0 && surfaceLayers >= 2)
            gcode.writeLine("M104 S%d", cappedTemperature(int64_t(config.print_temperature) + (k == 1 ? 5 : 0)));
        else
            gcode.writeLine("M104 S%d", config.print_temperature);

        engine::GCodePlanner planner(gcode, config.moveSpeed, config.retractionMinimalDistance);
        // Each surface layer adds one thickness: 300 + 270 + 2 * 250 puts the second at 1070.
        gcode.setZ(clampToInt(int64_t(config.raftBaseThickness) + config.raftInterfaceThickness +
                              int64_t(k) * config.raftSurfaceThickness));
        gcode.setExtrusion(config.raftSurfaceThickness, config.filamentDiameter, config.filamentFlow);

        engine::Polygons outline = nextOutline();
        planner.addPolygonsByOptimizer(outline, &baseConfig);
        engine::Polygons lines;
        // Each layer turns by 90 degrees against the one below, 90 for the first and 180 for the
        // second.
        engine::generateLineInfill(outline, lines, config.raftSurfaceLinewidth, config.raftSurfaceLineSpacing,
                                   config.infillOverlap, 90.0 * k);
        planner.addPolygonsByOptimizer(lines, &surfaceConfig);
        // The thickness only matters to spiralized paths, which a raft has none of.
        planner.writeGCode(false, config.raftInterfaceThickness, false);
        handLayerToView();
    }
}
