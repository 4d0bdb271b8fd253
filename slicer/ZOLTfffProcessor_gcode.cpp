// The G-code body of a sliced plate: preamble and raft, then every layer
// planned in its own planner, written, and handed to the layer view.
#include "slicer/ZOLTfffProcessor.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <vector>

#include <omp.h>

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

double ZOLTfffProcessor::layerFanSpeed(int f, int layerNr, const QString& model, int adhesion) const
{
    if (model == "KV520" || model == "KV410") {
        int fan = config.fanSpeedMax;
        if (f > 50)
            fan = config.fanSpeedMin * (f - 50) / 50 + config.fanSpeedMax * (100 - f) / 50;
        if (layerNr < config.fanFullOnLayerNr)
            fan = int(uint32_t(fan) * uint32_t(layerNr) / uint32_t(config.fanFullOnLayerNr));
        return fan;
    }
    const bool raft = adhesion == 2;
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

void ZOLTfffProcessor::planBodyLayer(BodyLayer& layer, bool spiralize)
{
    const int layerNr = layer.layerNr;
    engine::GCodePathConfig* c = layer.configs;
    c[1].spiralize = spiralize;
    const int width = layerNr == 0 ? config.layer0extrusionWidth : config.extrusionWidth;
    const int n = config.initialSpeedupLayers;
    auto speed = [&](int base) { return layerSpeed(base, layerNr, n, config.initialLayerSpeed); };
    c[0].setData(speed(config.printSpeed), width, "SKIRT");
    c[1].setData(speed(config.inset0Speed), width, "WALL-OUTER");
    c[2].setData(speed(config.insetXSpeed), width, "WALL-INNER");
    c[3].setData(speed(config.infillSpeed), width, "FILL");
    c[4].setData(speed(config.skinSpeed), width, "SKIN");
    c[5].setData(speed(config.printSpeed), width, "SUPPORT");

    layer.planner = std::make_unique<engine::GCodePlanner>(gcode, config.moveSpeed, config.retractionMinimalDistance);
    engine::GCodePlanner& planner = *layer.planner;
    std::copy(std::begin(config.seamWeights), std::end(config.seamWeights), std::begin(planner.seamWeights));

    LayerContext context;
    context.configs = {&c[0], &c[1], &c[2], &c[3], &c[4], &c[5]};
    context.headXY = gcode.getPositionXY();
    // What resetStartPosition leaves: the layer's own writing resets it first.
    context.partsFrom = engine::GCodeExport::unsetStartPosition();
    context.spans = &supportSpans;

    const bool supportFirst = storage->support.generated && config.supportExtruder > 0 &&
                              config.supportExtruder == planner.getExtruder();
    if (supportFirst)
        planSupport(context, planner, layerNr);
    const int modelCount = int(storage->volumes.size());
    for (int i = 0; i < modelCount; ++i)
        planVolumeLayer(context, planner, i, layerNr);
    if (!supportFirst)
        planSupport(context, planner, layerNr);
    planner.forceMinimalLayerTime(config.minimalLayerTime, config.minimalFeedrate);
    for (int i = 0; i < 5; ++i)
        supportClocks[i] += context.clocks[i];
}

void ZOLTfffProcessor::writeBodyLayer(engine::GCodeExport& writer, BodyLayer& layer)
{
    const int layerNr = layer.layerNr;
    const int thickness = layerNr == 0 ? config.initialLayerThickness : config.layerThickness;
    writer.writeComment("LAYER:%d", layerNr);
    writer.setExtrusion(thickness, config.filamentDiameter, config.filamentFlow);
    writer.setZ(layerHeight(layerNr));
    writer.resetStartPosition();
    writer.writeFanCommand(layer.fan);
    layer.planner->useWriter(writer);
    layer.planner->writeGCode(config.coolHeadLift > 0, thickness, false);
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
    const QString model = window ? window->printerModelCode() : QString();
    const int adhesion = window ? window->platformAdhesion() : 0;

    const std::clock_t start = std::clock();
    double linesSeconds = 0, planSeconds = 0, takeSeconds = 0;

    // Patterns 4 and 5 rebuild every model's lattice on each writing.
    if (config.infillPattern > 3) {
        std::vector<zoltVolume*> models;
        for (zoltVolume& model : storage->volumes)
            models.push_back(&model);
        setUpVoxelInfills(voxelInfills, models, config);
    }

    // Where a layer starts depends on where the one below ended, so layers
    // are planned one after another on this thread. Each is then carried
    // through the exporter without text, which gives the next layer its
    // start and its E, retraction and fan state; its text, layer view record
    // and print time are made on another thread from that state while the
    // next layers are planned, and taken into the file in layer order.
    // Writing a layer costs about what planning and carrying it costs, so
    // two writers keep up with the planner; more would only hold more
    // layers' moves in memory at once.
    const int threads = std::min(3, std::max(1, omp_get_max_threads()));
    // Layers whose part lines are made ahead together.
    constexpr int kLayersAhead = 32;
    bool spiralize = inset0Config.spiralize;
    engine::GCodePathConfig lastConfigs[6] = {skirtConfig, inset0Config, insetXConfig,
                                              infillConfig, skinConfig, supportConfig};
    bool cancelled = false;
    for (int first = 0; first < layerCount && !cancelled; first += kLayersAhead) {
        const int count = std::min(kLayersAhead, layerCount - first);
        double t = omp_get_wtime();
        preparePartLines(first, count);
        linesSeconds += omp_get_wtime() - t;

        std::vector<std::unique_ptr<BodyLayer>> layers(static_cast<size_t>(count));
        // The planner sleeps here while the oldest layer in hand is written.
        std::mutex writtenMutex;
        std::condition_variable writtenSignal;
        int taken = 0;
        auto writeLayerApart = [this, &writtenMutex, &writtenSignal](BodyLayer& layer) {
            writeBodyLayer(*layer.writer, layer);
            layer.writer->dropTimeEstimateBuffer();
            {
                std::lock_guard<std::mutex> lock(writtenMutex);
                layer.written.store(true, std::memory_order_release);
            }
            writtenSignal.notify_one();
        };
        // Takes the written layers at the front into the file and the layer
        // view; stops at the first one not written yet.
        auto takeWritten = [&] {
            const double from = omp_get_wtime();
            while (taken < count && layers[size_t(taken)] && !cancelled) {
                BodyLayer& layer = *layers[size_t(taken)];
                if (!layer.written.load(std::memory_order_acquire))
                    break;
                gcode.appendLayerCopy(*layer.writer);
                handLayerToView();
                std::copy(std::begin(layer.configs), std::end(layer.configs), std::begin(lastConfigs));
                const int layerNr = layer.layerNr;
                layers[size_t(taken)].reset();
                ++taken;
                if (sink && sink->wasCanceled())
                    cancelled = true;
                else if (sink)
                    sink->setValue(layerNr);
            }
            takeSeconds += omp_get_wtime() - from;
        };

        // The calling thread plans and takes (the window's layer-view and
        // progress calls are made from it); the others write.
#pragma omp parallel num_threads(threads) if (threads > 1)
#pragma omp master
        {
            for (int k = 0; k < count && !cancelled; ++k) {
                const double planFrom = omp_get_wtime();
                layers[size_t(k)] = std::make_unique<BodyLayer>();
                BodyLayer* layer = layers[size_t(k)].get();
                layer->layerNr = first + k;
                planBodyLayer(*layer, spiralize);
                spiralize = layer->configs[1].spiralize;
                layer->fan = layerFanSpeed(layer->planner->getExtrudeSpeedFactor(), layer->layerNr, model, adhesion);
                layer->writer = std::make_unique<engine::GCodeExport>();
                layer->writer->startLayerCopy(gcode);
                gcode.setStatePass(true);
                writeBodyLayer(gcode, *layer);
                gcode.setStatePass(false);
                planSeconds += omp_get_wtime() - planFrom;
                if (threads == 1) {
                    writeLayerApart(*layer);
                    takeWritten();
                    continue;
                }
#pragma omp task firstprivate(layer)
                writeLayerApart(*layer);
                takeWritten();
                // Each layer in hand holds its text and moves: a few per
                // writer at most, for memory's sake. The oldest is waited
                // for, so the writers keep working on the others meanwhile.
                while (k + 1 - taken > 4 * threads && !cancelled) {
                    const BodyLayer& oldest = *layers[size_t(taken)];
                    bool written;
                    {
                        std::unique_lock<std::mutex> lock(writtenMutex);
                        written = writtenSignal.wait_for(lock, std::chrono::milliseconds(20), [&oldest] {
                            return oldest.written.load(std::memory_order_acquire);
                        });
                    }
                    // No writer has taken it yet: this thread may write it.
                    if (!written) {
#pragma omp taskyield
                    }
                    takeWritten();
                }
            }
#pragma omp taskwait
            takeWritten();
        }
    }
    prepared.clear();

    // The configurations keep what the last written layer set, as they did
    // when one set served every layer.
    skirtConfig = lastConfigs[0];
    inset0Config = lastConfigs[1];
    insetXConfig = lastConfigs[2];
    infillConfig = lastConfigs[3];
    skinConfig = lastConfigs[4];
    supportConfig = lastConfigs[5];

    if (cancelled) {
        // Closed through the exporter, so the job's own close after this finds nothing open.
        gcode.close();
        std::printf("canceled!\n");
        sink->end();
        return false;
    }

    std::printf("clock1 : %lf, clock2 : %lf, clock3 : %lf, clock4 : %lf, clock5 : %lf\n",
                secondsOf(std::clock() - start), linesSeconds, planSeconds, takeSeconds, 0.0);
    std::printf("support --> clock1 : %lf, clock2 : %lf, clock3 : %lf, clock4 : %lf, clock5 : %lf\n",
                supportClocks[0], supportClocks[1], supportClocks[2], supportClocks[3], supportClocks[4]);
    gcode.tellFileSize();
    if (sink)
        sink->end();
    return true;
}
