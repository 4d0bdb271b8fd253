// The G-code body of a sliced plate: preamble and raft, then every layer
// planned in its own planner, written, and handed to the layer view.
#include "slicer/ZOLTfffProcessor.h"

#include <algorithm>
#include <chrono>
#include <atomic>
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

// Threads the body takes at most: one plans, the calling one takes, two make
// lines and write. Writing a layer costs about what planning it costs, so
// more would only add threads' heaps to the peak memory.
constexpr int kBodyThreads = 4;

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

void ZOLTfffProcessor::planBodyLayer(BodyLayer& layer, bool spiralize, const engine::GCodeExport& from)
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

    layer.planner = std::make_unique<engine::GCodePlanner>(from.getPositionXY(), from.getExtruderNr(), config.moveSpeed, config.retractionMinimalDistance);
    engine::GCodePlanner& planner = *layer.planner;
    std::copy(std::begin(config.seamWeights), std::end(config.seamWeights), std::begin(planner.seamWeights));

    LayerContext context;
    context.configs = {&c[0], &c[1], &c[2], &c[3], &c[4], &c[5]};
    context.headXY = from.getPositionXY();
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
    // are planned one after another, each carried through an exporter
    // without text, which gives the next layer its start and its E,
    // retraction and fan state. Everything else runs beside that: the parts'
    // fill and skin lines are made a few layers ahead, each layer's text,
    // layer view record and print time are made from its start state on any
    // thread, and this thread takes the written layers into the file and the
    // layer view in layer order (the window's calls are made from it) while
    // the planning goes on as a task on another thread.
    const int threads = std::max(1, std::min(kBodyThreads, omp_get_max_threads()));
    const bool ahead = linesAhead && partLinesAhead();
    prepared.clear();
    if (ahead)
        prepared.resize(size_t(std::max(0, layerCount)));
    engine::GCodeExport carrier;
    carrier.startLayerCopy(gcode);
    bool spiralize = inset0Config.spiralize;
    engine::GCodePathConfig lastConfigs[6] = {skirtConfig, inset0Config, insetXConfig,
                                              infillConfig, skinConfig, supportConfig};

    // Each layer in hand holds its text and moves, and each layer ahead its
    // lines: a dozen layers keep the threads busy, more only cost memory.
    constexpr int inHand = 12;
    constexpr int linesLead = 8;
    // Outlives every task: a task that finds its layer claimed looks no further.
    struct LayerSlot {
        std::atomic<bool> linesClaimed{false};
        std::atomic<bool> linesMade{false};
        std::atomic<bool> claimed{false};
        std::atomic<bool> written{false};
        std::unique_ptr<BodyLayer> layer;
    };
    std::vector<LayerSlot> bodySlots(size_t(std::max(0, layerCount)));
    std::atomic<int> planned{0}; // layers planned and handed on, in order
    std::atomic<int> taken{0};
    std::atomic<bool> stop{false}; // cancelled: the planning ends at the next layer
    std::atomic<bool> planningDone{false};
    std::mutex progressMutex;
    std::condition_variable progress;
    auto announce = [&progressMutex, &progress] {
        { std::lock_guard<std::mutex> lock(progressMutex); }
        progress.notify_all();
    };
    // Every wait is short and checks the stop, so a cancelled run never
    // waits on a layer for long.
    auto waitFor = [&](const auto& ready) {
        std::unique_lock<std::mutex> lock(progressMutex);
        while (!ready() && !stop.load(std::memory_order_acquire))
            progress.wait_for(lock, std::chrono::milliseconds(20));
        return ready();
    };

    // Made by whichever thread comes first: a task ahead or the planner.
    auto makeLines = [this, &bodySlots, &announce](int layerNr) {
        LayerSlot& slot = bodySlots[size_t(layerNr)];
        if (slot.linesClaimed.exchange(true, std::memory_order_acq_rel))
            return;
        preparePartLines(layerNr);
        slot.linesMade.store(true, std::memory_order_release);
        announce();
    };
    // Written by whichever thread comes first: a task or the taking thread.
    auto writeLayer = [this, &bodySlots, &announce](int layerNr) {
        LayerSlot& slot = bodySlots[size_t(layerNr)];
        if (slot.claimed.exchange(true, std::memory_order_acq_rel))
            return;
        BodyLayer& layer = *slot.layer;
        writeBodyLayer(*layer.writer, layer);
        layer.writer->dropTimeEstimateBuffer();
        slot.written.store(true, std::memory_order_release);
        announce();
    };
    auto planLayer = [&](int layerNr) {
        auto layer = std::make_unique<BodyLayer>();
        layer->layerNr = layerNr;
        planBodyLayer(*layer, spiralize, carrier);
        spiralize = layer->configs[1].spiralize;
        layer->fan = layerFanSpeed(layer->planner->getExtrudeSpeedFactor(), layerNr, model, adhesion);
        layer->writer = std::make_unique<engine::GCodeExport>();
        layer->writer->startLayerCopy(carrier);
        carrier.setStatePass(true);
        writeBodyLayer(carrier, *layer);
        carrier.setStatePass(false);
        if (ahead)
            prepared[size_t(layerNr)].clear();
        bodySlots[size_t(layerNr)].layer = std::move(layer);
    };
    // Takes one written layer into the file and the layer view; false once cancelled.
    auto take = [&](int layerNr) {
        LayerSlot& slot = bodySlots[size_t(layerNr)];
        BodyLayer& layer = *slot.layer;
        gcode.appendLayerCopy(*layer.writer);
        handLayerToView();
        std::copy(std::begin(layer.configs), std::end(layer.configs), std::begin(lastConfigs));
        slot.layer.reset();
        if (sink && sink->wasCanceled())
            return false;
        if (sink)
            sink->setValue(layerNr);
        return true;
    };
    bool cancelled = false;
    auto runSerially = [&] {
        for (int layerNr = 0; layerNr < layerCount && !cancelled; ++layerNr) {
            double from = omp_get_wtime();
            if (ahead)
                makeLines(layerNr);
            linesSeconds += omp_get_wtime() - from;
            from = omp_get_wtime();
            planLayer(layerNr);
            planSeconds += omp_get_wtime() - from;
            from = omp_get_wtime();
            writeLayer(layerNr);
            cancelled = !take(layerNr);
            takeSeconds += omp_get_wtime() - from;
        }
    };

    if (threads == 1) {
        runSerially();
    } else {
#pragma omp parallel num_threads(threads)
#pragma omp master
        if (omp_get_num_threads() < 2) {
            runSerially(); // no thread to plan beside this one
        } else {
#pragma omp task
            {
                int linesAsked = 0;
                for (int layerNr = 0; layerNr < layerCount && !stop.load(std::memory_order_acquire); ++layerNr) {
                    double from = omp_get_wtime();
                    if (ahead) {
                        for (; linesAsked < std::min(layerCount, layerNr + linesLead); ++linesAsked) {
                            const int aheadNr = linesAsked;
#pragma omp task firstprivate(aheadNr)
                            makeLines(aheadNr);
                        }
                        makeLines(layerNr);
                        // Cancelled meanwhile: the lines may still be in the making.
                        if (!waitFor([&] {
                                return bodySlots[size_t(layerNr)].linesMade.load(std::memory_order_acquire);
                            }))
                            break;
                    }
                    linesSeconds += omp_get_wtime() - from;
                    if (!waitFor([&] { return layerNr - taken.load(std::memory_order_acquire) < inHand; }))
                        break;
                    from = omp_get_wtime();
                    planLayer(layerNr);
                    planSeconds += omp_get_wtime() - from;
                    planned.store(layerNr + 1, std::memory_order_release);
                    announce();
#pragma omp task firstprivate(layerNr)
                    writeLayer(layerNr);
                }
                planningDone.store(true, std::memory_order_release);
                announce();
            }

            const double from = omp_get_wtime();
            for (int layerNr = 0; layerNr < layerCount && !cancelled; ++layerNr) {
                const bool plannedHere = waitFor([&] {
                    return planned.load(std::memory_order_acquire) > layerNr ||
                           planningDone.load(std::memory_order_acquire);
                });
                if (!plannedHere || planned.load(std::memory_order_acquire) <= layerNr)
                    break;
                writeLayer(layerNr);
                if (!waitFor([&] { return bodySlots[size_t(layerNr)].written.load(std::memory_order_acquire); }))
                    break;
                cancelled = !take(layerNr);
                taken.store(layerNr + 1, std::memory_order_release);
                if (cancelled)
                    stop.store(true, std::memory_order_release);
                announce();
            }
            takeSeconds += omp_get_wtime() - from;
            // The planning task ends here, the tasks it made at the region's
            // barrier: all before the slots go.
#pragma omp taskwait
        }
    }
    prepared.clear();
    gcode.takeStateOf(carrier);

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
