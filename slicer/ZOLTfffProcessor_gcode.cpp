// The G-code body of a sliced plate: preamble and raft, then every layer
// planned in its own planner, written, and handed to the layer view.
#include "slicer/ZOLTfffProcessor.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

void ZOLTfffProcessor::planBodyLayer(BodyLayer& layer, const LayerStart& start, SupportSpans& spans)
{
    const int layerNr = layer.layerNr;
    layer.start = start;
    engine::GCodePathConfig* c = layer.configs;
    c[1].spiralize = start.spiralize;
    const int width = layerNr == 0 ? config.layer0extrusionWidth : config.extrusionWidth;
    const int n = config.initialSpeedupLayers;
    auto speed = [&](int base) { return layerSpeed(base, layerNr, n, config.initialLayerSpeed); };
    c[0].setData(speed(config.printSpeed), width, "SKIRT");
    c[1].setData(speed(config.inset0Speed), width, "WALL-OUTER");
    c[2].setData(speed(config.insetXSpeed), width, "WALL-INNER");
    c[3].setData(speed(config.infillSpeed), width, "FILL");
    c[4].setData(speed(config.skinSpeed), width, "SKIN");
    c[5].setData(speed(config.printSpeed), width, "SUPPORT");

    layer.planner = std::make_unique<engine::GCodePlanner>(start.xy, start.extruder, config.moveSpeed,
                                                           config.retractionMinimalDistance);
    engine::GCodePlanner& planner = *layer.planner;
    std::copy(std::begin(config.seamWeights), std::end(config.seamWeights), std::begin(planner.seamWeights));
    planner.setDeferredCombing(true);

    LayerContext context;
    context.configs = {&c[0], &c[1], &c[2], &c[3], &c[4], &c[5]};
    context.headXY = start.xy;
    // What resetStartPosition leaves: the layer's own writing resets it first.
    context.partsFrom = engine::GCodeExport::unsetStartPosition();
    context.spans = &spans;

    const bool supportFirst = storage->support.generated && config.supportExtruder > 0 &&
                              config.supportExtruder == planner.getExtruder();
    if (supportFirst)
        planSupport(context, planner, layerNr);
    const int modelCount = int(storage->volumes.size());
    for (int i = 0; i < modelCount; ++i)
        planVolumeLayer(context, planner, i, layerNr);
    if (!supportFirst)
        planSupport(context, planner, layerNr);
    std::copy(std::begin(context.clocks), std::end(context.clocks), std::begin(layer.supportClocks));
    // A small layer's delay moves the head aside: where the next layer starts
    // then waits for the detours, which decide the layer's time.
    if (config.coolHeadLift > 0)
        finishBodyLayer(layer);
}

void ZOLTfffProcessor::finishBodyLayer(BodyLayer& layer)
{
    if (layer.finished)
        return;
    layer.planner->resolveCombing();
    layer.planner->forceMinimalLayerTime(config.minimalLayerTime, config.minimalFeedrate);
    layer.finished = true;
}

ZOLTfffProcessor::LayerStart ZOLTfffProcessor::layerEnd(const BodyLayer& layer) const
{
    const engine::GCodePlanner& planner = *layer.planner;
    LayerStart end = layer.start;
    end.spiralize = layer.configs[1].spiralize;
    // The writer ends where the last planned move ends, on that move's
    // extruder; a small layer's delay moves the head aside.
    end.xy = planner.lastPosition;
    if (!planner.getPaths().empty())
        end.extruder = planner.getPaths().back().extruder;
    if (config.coolHeadLift > 0 && planner.getSmallLayerDelay() > 0)
        end.xy = end.xy + ClipperLib::IntPoint(20000, 0);
    return end;
}

const ZOLTfffProcessor::LayerStart* ZOLTfffProcessor::repeatedStart(const std::vector<LayerStart>& starts, int layer)
{
    constexpr int kLongestCycle = 8;
    constexpr int kLooked = 48;
    const int known = int(starts.size());
    int bestCycle = 0, bestSeen = 0;
    for (int cycle = 1; cycle <= kLongestCycle; ++cycle) {
        int seen = 0, looked = 0;
        for (int n = std::max(cycle, known - kLooked); n < known; ++n, ++looked)
            seen += starts[size_t(n)] == starts[size_t(n - cycle)] ? 1 : 0;
        // Most of a few whole cycles must repeat.
        if (looked >= 2 * cycle && 4 * seen >= 3 * looked && seen > bestSeen) {
            bestSeen = seen;
            bestCycle = cycle;
        }
    }
    if (bestCycle == 0)
        return nullptr;
    int n = layer;
    while (n >= known)
        n -= bestCycle;
    return &starts[size_t(n)];
}

void ZOLTfffProcessor::planLayersAhead(std::vector<std::unique_ptr<BodyLayer>>& layers, int first, int count,
                                       const std::vector<LayerStart>& starts, int threads)
{
    // Runs of layers, one per thread, each planned in order from a guessed
    // start. Where the starts repeat in a cycle, a run starts from the
    // cycle's start; otherwise it plans one layer before its own from where
    // the window starts, as where a layer ends often hardly depends on
    // where it started.
    constexpr int kLeadIn = 1;
    const int runs = std::min(threads, count);
#pragma omp parallel for num_threads(runs) schedule(static, 1) if (runs > 1)
    for (int r = 0; r < runs; ++r) {
        const int from = int(int64_t(count) * r / runs);
        const int to = int(int64_t(count) * (r + 1) / runs);
        const LayerStart* repeated = r == 0 ? nullptr : repeatedStart(starts, first + from);
        int k = r == 0 || repeated ? from : from - kLeadIn; // from >= 1 past the first run
        SupportSpans spans;
        LayerStart start = repeated ? *repeated : starts.back();
        for (; k < to; ++k) {
            auto layer = std::make_unique<BodyLayer>();
            layer->layerNr = first + k;
            planBodyLayer(*layer, start, spans);
            start = layerEnd(*layer);
            finishBodyLayer(*layer);
            if (k >= from)
                layers[size_t(k)] = std::move(layer);
        }
    }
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
    double linesSeconds = 0, aheadSeconds = 0, planSeconds = 0, takeSeconds = 0;
    double orderSeconds = 0;
    std::vector<LayerStart> realStarts; // of every layer ordered so far
    int replanned = 0, mispredicted = 0;

    // Patterns 4 and 5 rebuild every model's lattice on each writing.
    if (config.infillPattern > 3) {
        std::vector<zoltVolume*> models;
        for (zoltVolume& model : storage->volumes)
            models.push_back(&model);
        setUpVoxelInfills(voxelInfills, models, config);
    }

    // Where a layer starts depends on where the one below ended. Layers are
    // planned ahead on all threads from guessed starts, then carried through
    // the exporter without text in layer order, which gives each layer its
    // real start and its E, retraction and fan state; a layer planned from
    // another start than the real one is planned again there. Its text,
    // layer view record and print time are made on another thread from that
    // state, and taken into the file in layer order.
    const int threads = std::max(1, omp_get_max_threads());
    // The voxel lattices keep a cut between calls: their layers are planned in order.
    const bool ahead = threads > 1 && config.infillPattern != 4 && config.infillPattern != 5;
    // Layers planned and held at once.
    const int window = std::getenv("WINDOW") ? std::atoi(std::getenv("WINDOW")) : (ahead ? std::max(32, 8 * threads) : 32);
    bool spiralize = inset0Config.spiralize;
    engine::GCodePathConfig lastConfigs[6] = {skirtConfig, inset0Config, insetXConfig,
                                              infillConfig, skinConfig, supportConfig};
    bool cancelled = false;
    for (int first = 0; first < layerCount && !cancelled; first += window) {
        const int count = std::min(window, layerCount - first);
        double t = omp_get_wtime();
        preparePartLines(first, count);
        linesSeconds += omp_get_wtime() - t;

        std::vector<std::unique_ptr<BodyLayer>> layers(static_cast<size_t>(count));
        t = omp_get_wtime();
        realStarts.push_back({gcode.getPositionXY(), gcode.getExtruderNr(), spiralize});
        if (ahead)
            planLayersAhead(layers, first, count, realStarts, threads);
        realStarts.pop_back();
        aheadSeconds += omp_get_wtime() - t;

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
                for (int i = 0; i < 5; ++i)
                    supportClocks[i] += layer.supportClocks[i];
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

        // The calling thread orders, carries and takes (the window's
        // layer-view and progress calls are made from it); the others find
        // the detours and write.
        const int writers = std::min(threads, ahead ? threads : 3);
#pragma omp parallel num_threads(writers) if (writers > 1)
#pragma omp master
        {
            // Each layer from where the one below ends: planned again where
            // the guess it was planned from was not that.
            LayerStart start{gcode.getPositionXY(), gcode.getExtruderNr(), spiralize};
            const double orderFrom = omp_get_wtime();
            for (int k = 0; k < count; ++k) {
                realStarts.push_back(start);
                std::unique_ptr<BodyLayer>& layer = layers[size_t(k)];
                if (!layer || !(layer->start == start)) {
                    if (layer && std::getenv("BODY_STATS2"))
                        std::fprintf(stderr, "L%d guessed %lld,%lld real %lld,%lld\n", first + k,
                                     (long long)layer->start.xy.X, (long long)layer->start.xy.Y,
                                     (long long)start.xy.X, (long long)start.xy.Y);
                    layer = std::make_unique<BodyLayer>();
                    layer->layerNr = first + k;
                    planBodyLayer(*layer, start, supportSpans);
                    ++replanned;
                    start = layerEnd(*layer);
                    BodyLayer* planned = layer.get();
#pragma omp task firstprivate(planned)
                    finishBodyLayer(*planned);
                } else {
                    start = layerEnd(*layer);
                }
            }
            orderSeconds += omp_get_wtime() - orderFrom;
#pragma omp taskwait
            for (int k = 0; k < count && !cancelled; ++k) {
                const double planFrom = omp_get_wtime();
                BodyLayer* layer = layers[size_t(k)].get();
                // Where the exporter really stands; the layer's end as
                // foreseen above should always match it.
                const LayerStart real{gcode.getPositionXY(), gcode.getExtruderNr(), spiralize};
                if (!(layer->start == real)) {
                    layers[size_t(k)] = std::make_unique<BodyLayer>();
                    layer = layers[size_t(k)].get();
                    layer->layerNr = first + k;
                    planBodyLayer(*layer, real, supportSpans);
                    finishBodyLayer(*layer);
                    ++mispredicted;
                }
                spiralize = layer->configs[1].spiralize;
                layer->fan = layerFanSpeed(layer->planner->getExtrudeSpeedFactor(), layer->layerNr, model, adhesion);
                layer->writer = std::make_unique<engine::GCodeExport>();
                layer->writer->startLayerCopy(gcode);
                gcode.setStatePass(true);
                writeBodyLayer(gcode, *layer);
                gcode.setStatePass(false);
                planSeconds += omp_get_wtime() - planFrom;
                if (writers == 1) {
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
                while (k + 1 - taken > 4 * writers && !cancelled) {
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
    if (std::getenv("BODY_STATS"))
        std::fprintf(stderr, "ahead %.3f order %.3f carry %.3f take %.3f replanned %d of %d mispredicted %d\n",
                     aheadSeconds, orderSeconds, planSeconds, takeSeconds, replanned, layerCount, mispredicted);
    gcode.tellFileSize();
    if (sink)
        sink->end();
    return true;
}
