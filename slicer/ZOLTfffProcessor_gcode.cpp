// The G-code body of a sliced plate: preamble and raft, then every layer
// planned in its own planner, written, and handed to the layer view.
#include "slicer/ZOLTfffProcessor.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <vector>

#include "engine/GCodePlanner.h"
#include "model/zoltVolume.h"
#include "slicer/InfillVoxel.h"
#include "slicer/ProcessorWindow.h"
#include "slicer/ProgressSink.h"
#include "slicer/zoltDataStorage.h"

namespace {

double secondsOf(std::clock_t ticks) { return double(ticks) / CLOCKS_PER_SEC; }

// The first layers blend from the first-layer speed towards the base speed,
// never above the base speed. Each quotient truncates on its own, so the
// speeds match what earlier releases wrote.
int layerSpeed(int base, int layerNr, int speedupLayers, int initialLayerSpeed)
{
    if (layerNr >= speedupLayers)
        return base;
    const uint32_t n = uint32_t(speedupLayers);
    const uint32_t l = uint32_t(layerNr);
    const uint32_t blend = uint32_t(initialLayerSpeed) * (n - l) / n + uint32_t(base) * l / n;
    return uint32_t(base) < blend ? base : int(blend);
}

} // namespace

void ZOLTfffProcessor::setLayerPathConfigs(int layerNr)
{
    const int width = layerNr == 0 ? config.layer0extrusionWidth : config.extrusionWidth;
    const int n = config.initialSpeedupLayers;
    auto speed = [&](int base) { return layerSpeed(base, layerNr, n, config.initialLayerSpeed); };
    skirtConfig.setData(speed(config.printSpeed), width, "SKIRT");
    inset0Config.setData(speed(config.inset0Speed), width, "WALL-OUTER");
    insetXConfig.setData(speed(config.insetXSpeed), width, "WALL-INNER");
    infillConfig.setData(speed(config.infillSpeed), width, "FILL");
    skinConfig.setData(speed(config.skinSpeed), width, "SKIN");
    supportConfig.setData(speed(config.printSpeed), width, "SUPPORT");
}

double ZOLTfffProcessor::layerFanSpeed(const engine::GCodePlanner& planner, int layerNr) const
{
    const QString model = window ? window->printerModelCode() : QString();
    if (model == "KV520" || model == "KV410") {
        const int f = planner.getExtrudeSpeedFactor();
        int fan = config.fanSpeedMax;
        if (f > 50)
            fan = config.fanSpeedMin * (f - 50) / 50 + config.fanSpeedMax * (100 - f) / 50;
        if (layerNr < config.fanFullOnLayerNr)
            fan = int(uint32_t(fan) * uint32_t(layerNr) / uint32_t(config.fanFullOnLayerNr));
        return fan;
    }
    const bool raft = window && window->platformAdhesion() == 2;
    if (layerNr == 0)
        return 12.5;
    if (layerNr == 1)
        return 25;
    if (layerNr == 2 && !raft)
        return 50;
    return 100;
}

int ZOLTfffProcessor::layerHeight(int layerNr) const
{
    int64_t z = int64_t(config.initialLayerThickness) + int64_t(layerNr) * config.layerThickness;
    // The raft stack lifts the layers only when the raft is printed under them.
    if (config.raftBaseThickness > 0 && config.raftInterfaceThickness > 0) {
        z += int64_t(config.raftBaseThickness) + config.raftInterfaceThickness +
             int64_t(config.raftSurfaceLayers) * config.raftSurfaceThickness;
        z += layerNr == 0 ? config.raftAirGapLayer0 : config.raftAirGap;
    }
    return int(std::clamp<int64_t>(z, INT32_MIN, INT32_MAX));
}

bool ZOLTfffProcessor::writeGCode(zoltDataStorage& plate)
{
    if (storage == nullptr) {
        std::fprintf(stderr, "writeGCode without a plate store\n");
        return false;
    }
    writeRaftGCode(plate);

    ProgressSink* sink = window ? window->progressSink() : nullptr;
    if (sink) {
        sink->begin(tr("Generating GCode.."), layerCount);
        sink->setValue(0);
    }

    const std::clock_t start = std::clock();
    std::clock_t modelTicks = 0, supportTicks = 0, writeTicks = 0, handTicks = 0;

    // Patterns 4 and 5 rebuild every model's lattice on each writing.
    if (config.infillPattern > 3) {
        std::vector<zoltVolume*> models;
        for (zoltVolume& model : storage->volumes)
            models.push_back(&model);
        setUpVoxelInfills(voxelInfills, models, config);
    }

    // Layers whose part lines are made ahead at a time: enough to share out
    // among the threads, few enough to hold little memory.
    constexpr int kLinesAhead = 32;
    for (int layerNr = 0; layerNr < layerCount; ++layerNr) {
        if (layerNr - preparedFirst >= int(prepared.size()) || layerNr < preparedFirst)
            preparePartLines(layerNr, std::min(kLinesAhead, layerCount - layerNr));
        setLayerPathConfigs(layerNr);
        gcode.writeComment("LAYER:%d", layerNr);
        const int thickness = layerNr == 0 ? config.initialLayerThickness : config.layerThickness;
        gcode.setExtrusion(thickness, config.filamentDiameter, config.filamentFlow);

        engine::GCodePlanner planner(gcode, config.moveSpeed, config.retractionMinimalDistance);
        std::copy(std::begin(config.seamWeights), std::end(config.seamWeights), std::begin(planner.seamWeights));
        gcode.setZ(layerHeight(layerNr));
        gcode.resetStartPosition();

        const bool supportFirst = storage->support.generated && config.supportExtruder > 0 &&
                                  config.supportExtruder == planner.getExtruder();
        std::clock_t t = std::clock();
        if (supportFirst)
            addSupportToGCode(planner, layerNr);
        supportTicks += std::clock() - t;
        t = std::clock();
        const int modelCount = int(storage->volumes.size());
        for (int i = 0; i < modelCount; ++i)
            addVolumeLayerToGCode(planner, i, layerNr);
        modelTicks += std::clock() - t;
        t = std::clock();
        if (!supportFirst)
            addSupportToGCode(planner, layerNr);
        supportTicks += std::clock() - t;

        planner.forceMinimalLayerTime(config.minimalLayerTime, config.minimalFeedrate);
        gcode.writeFanCommand(layerFanSpeed(planner, layerNr));

        t = std::clock();
        planner.writeGCode(config.coolHeadLift > 0, thickness, false);
        writeTicks += std::clock() - t;
        t = std::clock();
        handLayerToView();
        handTicks += std::clock() - t;

        if (sink && sink->wasCanceled()) {
            prepared.clear();
            // Closed through the exporter, so the job's own close after this finds nothing open.
            gcode.close();
            std::printf("canceled!\n");
            sink->end();
            return false;
        }
        if (sink)
            sink->setValue(layerNr);
    }

    prepared.clear();
    std::printf("clock1 : %lf, clock2 : %lf, clock3 : %lf, clock4 : %lf, clock5 : %lf\n",
                secondsOf(std::clock() - start), secondsOf(modelTicks), secondsOf(supportTicks),
                secondsOf(writeTicks), secondsOf(handTicks));
    std::printf("support --> clock1 : %lf, clock2 : %lf, clock3 : %lf, clock4 : %lf, clock5 : %lf\n",
                supportClocks[0], supportClocks[1], supportClocks[2], supportClocks[3], supportClocks[4]);
    gcode.tellFileSize();
    if (sink)
        sink->end();
    return true;
}
