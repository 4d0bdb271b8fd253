// The G-code body of a sliced plate: preamble and raft, then every layer
// planned in its own planner, written, and handed to the layer view.
#include "slicer/ZOLTfffProcessor.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <omp.h>

#include "engine/GCodePlanner.h"
#include "engine/ParallelTeam.h"
#include "engine/RegionFailure.h"
#include "model/zoltVolume.h"
#include "slicer/InfillVoxel.h"
#include "slicer/ProcessorWindow.h"
#include "slicer/ProgressSink.h"
#include "slicer/zoltDataStorage.h"

namespace {

double secondsOf(std::clock_t ticks) { return double(ticks) / CLOCKS_PER_SEC; }

// About the moves a planned layer is written with: one a point and one more a path.
size_t plannedMoves(const engine::GCodePlanner& planner)
{
    size_t moves = 0;
    for (const engine::GCodePath& path : planner.getPaths())
        moves += path.points.size() + 1;
    return moves;
}

// Work the body writer hands to its threads. Each thread first frees what it
// took and is done with, so its memory is used again before more is taken:
// glibc gives a block freed on another thread back to its own arena under
// that arena's lock, which the owner's own allocations then wait on. Then,
// the most urgent first: writing the taken layers to the file; what the
// calling thread waits for; layers planned ahead. Jobs of one urgency run in
// the order given.
class BodyJobs {
public:
    enum Urgency { File, Awaited, PlanAhead, kUrgencies };

    // A job that throws is kept by failure and the rest are skipped.
    BodyJobs(int threads, engine::RegionFailure& failure)
        : own_(size_t(std::max(1, threads))), wake_(size_t(std::max(1, threads))), failure_(failure)
    {
    }

    void push(Urgency urgency, std::function<void()> job)
    {
        int woken = -1;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queues_[urgency].push_back(std::move(job));
            if (!sleeping_.empty()) {
                woken = sleeping_.back();
                sleeping_.pop_back();
            }
        }
        if (woken >= 0)
            wake_[size_t(woken)].notify_one();
    }
    // Frees on the given thread, before its other jobs.
    void freeOn(int thread, std::function<void()> job)
    {
        bool asleep = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            own_[size_t(thread)].push_back(std::move(job));
            asleep = stopSleeping(thread);
        }
        if (asleep)
            wake_[size_t(thread)].notify_one();
    }
    // Runs jobs on thread self until close() and none is left for it.
    void work(int self)
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                while (!closed_ && pending(self) == nullptr) {
                    sleeping_.push_back(self);
                    wake_[size_t(self)].wait(lock);
                    stopSleeping(self);
                }
                if (!take(self, job))
                    return;
            }
            failure_.guard(job);
        }
    }
    // Runs the most urgent job for thread self, if there is one; with
    // ownOnly, only one that no other thread may run.
    bool runOne(int self, bool ownOnly = false)
    {
        std::function<void()> job;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!take(self, job, ownOnly))
                return false;
        }
        failure_.guard(job);
        return true;
    }
    void close()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            closed_ = true;
            sleeping_.clear();
        }
        for (std::condition_variable& wake : wake_)
            wake.notify_all();
    }
    // Once the other threads have stopped: whatever is left, here.
    void runLeft()
    {
        for (size_t t = 0; t < own_.size(); ++t)
            while (runOne(int(t))) {
            }
    }

private:
    // Under the lock.
    std::deque<std::function<void()>>* pending(int self, bool ownOnly = false)
    {
        if (!own_[size_t(self)].empty())
            return &own_[size_t(self)];
        if (ownOnly)
            return nullptr;
        for (auto& queue : queues_)
            if (!queue.empty())
                return &queue;
        return nullptr;
    }
    bool take(int self, std::function<void()>& job, bool ownOnly = false)
    {
        std::deque<std::function<void()>>* queue = pending(self, ownOnly);
        if (!queue)
            return false;
        job = std::move(queue->front());
        queue->pop_front();
        return true;
    }
    bool stopSleeping(int thread)
    {
        const auto at = std::find(sleeping_.begin(), sleeping_.end(), thread);
        if (at == sleeping_.end())
            return false;
        sleeping_.erase(at);
        return true;
    }

    std::mutex mutex_;
    // One wake signal a thread, so a job for one thread wakes just that one.
    std::vector<std::deque<std::function<void()>>> own_;
    std::vector<std::condition_variable> wake_;
    std::vector<int> sleeping_;
    std::deque<std::function<void()>> queues_[kUrgencies];
    bool closed_ = false;
    engine::RegionFailure& failure_;
};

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

int ZOLTfffProcessor::bodyThreads(const std::list<zoltVolume>& volumes, int layers, int available)
{
    // Each thread keeps an allocator arena of its own, which holds what the
    // layers it planned and wrote needed at their largest, so the peak memory
    // grows with the threads times the layers' size. A layer's wall points
    // stand for its size: up to this many points times threads, plates of a
    // few thousand points a layer stayed within their memory, and plates of
    // small layers keep every core for the time. A plate of about a thousand
    // points a layer gets every core of eight.
    constexpr size_t kWallPointsAtOnce = 8000;
    constexpr int kFewest = 2;
    size_t points = 0;
    for (const zoltVolume& volume : volumes)
        for (const SliceLayer& layer : volume.layers)
            for (const SliceLayerPart& part : layer.parts)
                for (const engine::Polygons& wall : part.insets)
                    for (uint32_t i = 0; i < wall.size(); ++i)
                        points += wall[i].size();
    const int most = std::max(1, available);
    const size_t perLayer = points / size_t(std::max(1, layers));
    if (perLayer == 0)
        return most;
    const size_t fits = kWallPointsAtOnce / perLayer;
    return int(std::clamp<size_t>(fits, size_t(std::min(kFewest, most)), size_t(most)));
}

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

std::unique_ptr<ZOLTfffProcessor::BodyLayer> ZOLTfffProcessor::planBodyLayer(int layerNr, const LayerStart& start,
                                                                             SupportSpans& spans, LayerLines* lines)
{
    auto planned = std::make_unique<BodyLayer>();
    BodyLayer& layer = *planned;
    layer.layerNr = layerNr;
    layer.plannedOn = omp_get_thread_num();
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
    context.lines = lines;

    // A layer of a large plate takes long on one thread: looked at between models.
    const engine::Stop stop = stopLook(kGCodeStage);
    auto going = [&stop, &layer](const char* unit) {
        layer.stopped = layer.stopped || stop.requested("model");
        if (!layer.stopped)
            stop.began(unit);
        return !layer.stopped;
    };
    const bool supportFirst = storage->support.generated && config.supportExtruder > 0 &&
                              config.supportExtruder == planner.getExtruder();
    if (supportFirst && going("support"))
        planSupport(context, planner, layerNr);
    const int modelCount = int(storage->volumes.size());
    for (int i = 0; i < modelCount && going("model"); ++i)
        planVolumeLayer(context, planner, i, layerNr);
    if (!supportFirst && going("support"))
        planSupport(context, planner, layerNr);
    std::copy(std::begin(context.clocks), std::end(context.clocks), std::begin(layer.supportClocks));
    // A small layer's delay moves the head aside: where the next layer starts
    // then waits for the detours, which decide the layer's time.
    if (config.coolHeadLift > 0)
        finishBodyLayer(layer);
    return planned;
}

void ZOLTfffProcessor::finishBodyLayer(BodyLayer& layer)
{
    if (layer.finished.load(std::memory_order_relaxed))
        return;
    layer.planner->resolveCombing();
    // Writing needs no boundary; the layers in hand need not hold one each.
    layer.planner->setCombBoundary(nullptr);
    layer.planner->forceMinimalLayerTime(config.minimalLayerTime, config.minimalFeedrate);
    layer.finished.store(true, std::memory_order_release);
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
    // Layer steps go out as the other stages' do: one signal for every stage.
    struct Link {
        QMetaObject::Connection connection;
        ~Link() { QObject::disconnect(connection); }
    } link;
    if (sink) {
        sink->begin(tr("Generating GCode.."), layerCount);
        sink->setValue(0);
        link.connection = connect(this, &ZOLTfffProcessor::updateProgressValue, this,
                                  [sink](int value) { sink->setValue(value); }, Qt::DirectConnection);
    }
    const QString model = window ? window->printerModelCode() : QString();
    const int adhesion = window ? window->platformAdhesion() : 0;

    const std::clock_t start = std::clock();
    // Seconds on the calling thread: ordering the layers, carrying them, taking them.
    double orderSeconds = 0, carrySeconds = 0, takeSeconds = 0;

    // Patterns 4 and 5 rebuild every model's lattice on each writing.
    if (config.infillPattern > 3) {
        std::vector<zoltVolume*> models;
        for (zoltVolume& model : storage->volumes)
            models.push_back(&model);
        setUpVoxelInfills(voxelInfills, models, config);
    }

    // Where a layer starts depends on where the one below ended. Layers are
    // planned ahead by jobs from guessed starts; in layer order this thread
    // takes each one whose guess was its real start and plans the others
    // again, then carries them through the exporter without text, which
    // gives the next layer its E, retraction and fan state. Detours, the
    // minimal layer time, the lines and the text, layer view record and print
    // time of each layer are made by jobs, and the layers are taken into the
    // file in layer order. The file is the same for any number of threads.
    const int threads = bodyThreads(storage->volumes, layerCount, omp_get_max_threads());
    // The voxel lattices keep a cut between calls: their layers are planned in order.
    const bool ahead = threads > 1 && config.infillPattern != 4 && config.infillPattern != 5;
    // Layers in hand at once, from the oldest not yet in the file to the
    // newest planned ahead: they hold their moves and text.
    const int inHand = std::max(8, 3 * threads);
    // A plate of large layers holds fewer of them: about this many moves in
    // hand at most, judged by the latest layer ordered, and never fewer than 8 layers.
    constexpr size_t kMovesInHand = 400000;
    size_t latestMoves = 0; // calling thread only
    auto layersInHand = [&latestMoves, inHand] {
        if (latestMoves == 0)
            return inHand;
        return int(std::clamp<size_t>(kMovesInHand / latestMoves, 8, size_t(inHand)));
    };
    // Layers a task plans ahead in one go, each from where the one before ends.
    const int runLength = std::max(2, inHand / std::max(1, threads));
    // Layers planned below a run, where no cycle shows, only to find where
    // they end: the longer the lead-in, the likelier the run meets the real
    // start, at the cost of threads the other jobs need. Past two layers the
    // cost outgrew the gain on every plate measured.
    const int leadInLayers = std::clamp(threads / 2, 1, 2);

    // A layer planned ahead: not asked for, asked for, being planned, there
    // to take, or planned by the calling thread before its job came to it.
    enum { kNotAsked, kAsked, kPlanning, kReady, kPlannedHere };
    struct Ahead {
        std::atomic<int> state{0};
        std::unique_ptr<BodyLayer> layer;
    };
    std::vector<Ahead> aheadOf(static_cast<size_t>(std::max(layerCount, 0)));
    std::vector<std::unique_ptr<BodyLayer>> layers(aheadOf.size());
    std::atomic<bool> stop{false};
    const engine::Stop stopLayers = stopLook(kGCodeStage);
    // Every job counts here what it has done that the calling thread may wait
    // for; the calling thread waits for the count to move past what it saw
    // before it last looked, so no job's end goes unnoticed.
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    uint64_t doneCount = 0; // guarded by doneMutex
    auto signalDone = [&doneMutex, &doneSignal, &doneCount] {
        {
            const std::lock_guard<std::mutex> lock(doneMutex);
            ++doneCount;
        }
        doneSignal.notify_one();
    };
    auto doneSoFar = [&doneMutex, &doneCount] {
        const std::lock_guard<std::mutex> lock(doneMutex);
        return doneCount;
    };

    // Each layer's lines, made once by whoever needs them first; jobs make
    // them ahead of the planning.
    struct LinesOf {
        std::once_flag once;
        std::mutex guard;
        std::shared_ptr<LayerLines> lines; // null once dropped
        int madeOn = 0;
    };
    const bool linesApart = linesAhead && partLinesAhead();
    std::vector<LinesOf> linesOf(linesApart ? aheadOf.size() : 0);
    // A planner still planning the layer keeps them after they are dropped;
    // one planning it after that makes its own.
    auto linesFor = [this, &linesOf, linesApart](int k) -> std::shared_ptr<LayerLines> {
        if (!linesApart)
            return nullptr;
        LinesOf& of = linesOf[size_t(k)];
        std::call_once(of.once, [this, &of, k] {
            auto made = std::make_shared<LayerLines>();
            makeLayerLines(k, *made);
            const std::lock_guard<std::mutex> lock(of.guard);
            of.lines = std::move(made);
            of.madeOn = omp_get_thread_num();
        });
        const std::lock_guard<std::mutex> lock(of.guard);
        return of.lines;
    };
    auto dropLines = [&linesOf](int k) -> std::pair<std::shared_ptr<LayerLines>, int> {
        if (linesOf.empty())
            return {nullptr, 0};
        LinesOf& of = linesOf[size_t(k)];
        std::shared_ptr<LayerLines> dropped;
        const std::lock_guard<std::mutex> lock(of.guard);
        dropped.swap(of.lines);
        return {std::move(dropped), of.madeOn};
    };
    // Plans layers first .. to - 1 in order from start and keeps those from
    // from on; the layers below from only find where they end. Each
    // thread sweeps its own support spans up the layers it plans.
    std::vector<SupportSpans> threadSpans(static_cast<size_t>(threads));
    // Each thread writes its layers' text and estimate in room of its own.
    std::vector<engine::GCodeExport::LayerBuffers> layerBuffers(static_cast<size_t>(threads));
    auto runAhead = [this, &aheadOf, &stop, &signalDone, &threadSpans, &linesFor](int first, int from, int to,
                                                                                  LayerStart start) {
        SupportSpans& spans = threadSpans[size_t(omp_get_thread_num())];
        for (int k = first; k < to && !stop.load(std::memory_order_relaxed); ++k) {
            int asked = kAsked;
            if (k >= from && !aheadOf[size_t(k)].state.compare_exchange_strong(asked, kPlanning))
                break; // the calling thread went past
            std::unique_ptr<BodyLayer> layer = planBodyLayer(k, start, spans, linesFor(k).get());
            if (layer->stopped)
                break;
            start = layerEnd(*layer);
            if (k < from)
                continue;
            finishBodyLayer(*layer);
            Ahead& slot = aheadOf[size_t(k)];
            slot.layer = std::move(layer);
            slot.state.store(kReady, std::memory_order_release);
            signalDone();
        }
    };

    bool spiralize = inset0Config.spiralize;
    engine::GCodePathConfig lastConfigs[6] = {skirtConfig, inset0Config, insetXConfig,
                                              infillConfig, skinConfig, supportConfig};
    bool cancelled = false;
    std::vector<LayerStart> realStarts; // of every layer ordered so far

    // The calling thread orders, carries and takes the layers, in layer
    // order (the window's layer-view and progress calls are made from it);
    // the others plan ahead, find the detours, make the text and write the
    // file, and so does it when it would otherwise wait.
    engine::RegionFailure failure(&stop);
    BodyJobs jobs(threads, failure);
    // Drops what the given thread allocated, on that thread; the calling
    // thread's own at the top of its next round.
    auto freeOnOwner = [&jobs, threads](int owner, auto held) {
        const int self = omp_get_thread_num();
        if (held && threads > 1 && (owner != self || self == 0))
            jobs.freeOn(owner, [held]() mutable { held.reset(); });
    };
    // The taken layers' text goes to the file in layer order, by one job at a
    // time, off the calling thread; then each layer is freed.
    std::mutex fileMutex;
    std::deque<std::shared_ptr<BodyLayer>> toFile; // guarded by fileMutex
    bool fileJobRunning = false;                   // guarded by fileMutex
    auto writeToFile = [this, &fileMutex, &toFile, &fileJobRunning, &freeOnOwner] {
        for (;;) {
            std::shared_ptr<BodyLayer> next;
            {
                const std::lock_guard<std::mutex> lock(fileMutex);
                if (toFile.empty()) {
                    fileJobRunning = false;
                    return;
                }
                next = std::move(toFile.front());
                toFile.pop_front();
            }
            gcode.writeLayerCopyText(*next->writer);
            const int owner = next->writtenOn;
            freeOnOwner(owner, std::move(next));
        }
    };
    // The team stays whole: the threads past `threads` only wait for the end.
#pragma omp parallel num_threads(engine::wholeTeam(threads)) if (threads > 1)
    if (omp_get_thread_num() >= threads) {
    } else if (omp_get_thread_num() != 0) {
        jobs.work(omp_get_thread_num());
    } else {
        failure.guard([&] {
            int ordered = 0, carried = 0, taken = 0, askedUpTo = 0, linesAskedUpTo = 0;
            // Where the next layer to order starts.
            LayerStart start{gcode.getPositionXY(), gcode.getExtruderNr(), spiralize};
            while (taken < layerCount && !cancelled && !failure.failed()) {
                // Besides the look at each layer taken: a layer may be long in
                // coming, and this thread lends a hand meanwhile.
                if (stopLayers.requested("round")) {
                    cancelled = true;
                    break;
                }
                const uint64_t seen = doneSoFar();
                // What this thread planned is freed here before more is taken.
                while (jobs.runOne(0, true)) {
                }
                // Into the file and the layer view: the oldest layer once written.
                if (taken < carried && layers[size_t(taken)]->written.load(std::memory_order_acquire)) {
                    const double from = omp_get_wtime();
                    BodyLayer& layer = *layers[size_t(taken)];
                    if (threads == 1)
                        gcode.appendLayerCopy(*layer.writer);
                    else
                        gcode.takeLayerCopyApart(*layer.writer);
                    // What the view leaves of the records goes with the layer, freed apart.
                    handLayerToView(layer.writer->layerPaths);
                    std::copy(std::begin(layer.configs), std::end(layer.configs), std::begin(lastConfigs));
                    for (int i = 0; i < 5; ++i)
                        supportClocks[i] += layer.supportClocks[i];
                    const int layerNr = layer.layerNr;
                    if (threads > 1) {
                        bool start = false;
                        {
                            const std::lock_guard<std::mutex> lock(fileMutex);
                            toFile.emplace_back(layers[size_t(taken)].release());
                            start = !fileJobRunning;
                            fileJobRunning = true;
                        }
                        if (start)
                            jobs.push(BodyJobs::File, writeToFile);
                    } else {
                        layers[size_t(taken)].reset();
                    }
                    ++taken;
                    const bool asked = sink && sink->wasCanceled();
                    if (stopLayers.requested("layer") || asked)
                        cancelled = true;
                    else
                        reportStep(layerNr);
                    takeSeconds += omp_get_wtime() - from;
                    continue;
                }

                // Through the exporter without text, once its detours are found;
                // its text is then written apart.
                if (carried < ordered && layers[size_t(carried)]->finished.load(std::memory_order_acquire)) {
                    const double from = omp_get_wtime();
                    BodyLayer* layer = layers[size_t(carried)].get();
                    // Where the exporter really stands; the end foreseen when
                    // the layer below was ordered always matches it.
                    const LayerStart real{gcode.getPositionXY(), gcode.getExtruderNr(), spiralize};
                    if (!(layer->start == real)) {
                        layers[size_t(carried)] = planBodyLayer(carried, real, supportSpans, linesFor(carried).get());
                        layer = layers[size_t(carried)].get();
                        finishBodyLayer(*layer);
                    }
                    spiralize = layer->configs[1].spiralize;
                    layer->fan = layerFanSpeed(layer->planner->getExtrudeSpeedFactor(), layer->layerNr, model, adhesion);
                    layer->writer = std::make_unique<engine::GCodeExport>();
                    layer->writer->startLayerCopy(gcode);
                    gcode.setStatePass(true);
                    writeBodyLayer(gcode, *layer);
                    gcode.setStatePass(false);
                    ++carried;
                    carrySeconds += omp_get_wtime() - from;
                    auto writeApart = [this, layer, &stop, &signalDone, &dropLines, &freeOnOwner, &layerBuffers] {
                        // Never taken once the run has ended: a finished run took every layer.
                        if (stop.load(std::memory_order_relaxed))
                            return;
                        layer->writtenOn = omp_get_thread_num();
                        const size_t moves = plannedMoves(*layer->planner);
                        engine::GCodeExport::LayerBuffers& room = layerBuffers[size_t(omp_get_thread_num())];
                        layer->writer->borrowLayerBuffers(room, moves);
                        writeBodyLayer(*layer->writer, *layer);
                        layer->writer->returnLayerBuffers(room);
                        freeOnOwner(layer->plannedOn, std::shared_ptr<engine::GCodePlanner>(layer->planner.release()));
                        auto [lines, linesMadeOn] = dropLines(layer->layerNr);
                        freeOnOwner(linesMadeOn, std::move(lines));
                        layer->written.store(true, std::memory_order_release);
                        signalDone();
                    };
                    if (threads == 1)
                        writeApart();
                    else
                        jobs.push(BodyJobs::Awaited, writeApart);
                    continue;
                }

                // Lines of the layers in hand, made apart.
                const int holding = layersInHand();
                while (linesApart && threads > 1 && linesAskedUpTo < layerCount && linesAskedUpTo < taken + holding) {
                    const int k = linesAskedUpTo++;
                    jobs.push(BodyJobs::Awaited, [&linesFor, &stop, k] {
                        if (!stop.load(std::memory_order_relaxed))
                            linesFor(k);
                    });
                }
                // Ask for layers ahead, as far as the layers in hand allow.
                while (ahead && askedUpTo < layerCount && askedUpTo < taken + holding) {
                    const int from = std::max(askedUpTo, ordered);
                    const int to = std::min(layerCount, from + runLength);
                    // From the real start where the run begins at the next layer to
                    // order, or where a lead-in reaches down to it; else from a guess.
                    LayerStart guess = start;
                    int first = std::max(ordered, from - leadInLayers);
                    if (from > ordered) {
                        realStarts.push_back(start);
                        const LayerStart* repeated = repeatedStart(realStarts, from);
                        realStarts.pop_back();
                        if (repeated) {
                            guess = *repeated;
                            first = from;
                        }
                    }
                    for (int k = from; k < to; ++k)
                        aheadOf[size_t(k)].state.store(kAsked, std::memory_order_relaxed);
                    jobs.push(BodyJobs::PlanAhead, [runAhead, first, from, to, guess] { runAhead(first, from, to, guess); });
                    askedUpTo = to;
                }

                // The next layer in order, from where the one below ends: the
                // one planned ahead when it started there, else planned here.
                if (ordered < layerCount && ordered < taken + holding) {
                    Ahead& slot = aheadOf[size_t(ordered)];
                    int state = slot.state.load(std::memory_order_acquire);
                    // Nothing else to do and no job has started on it: the layer
                    // is planned here rather than waited for.
                    const bool idle = !(taken < carried) && !(carried < ordered);
                    if (state == kAsked && idle &&
                        slot.state.compare_exchange_strong(state, kPlannedHere, std::memory_order_acq_rel))
                        state = kPlannedHere;
                    if (state == kReady || state == kNotAsked || state == kPlannedHere) {
                        const double from = omp_get_wtime();
                        std::unique_ptr<BodyLayer> layer = state == kReady ? std::move(slot.layer) : nullptr;
                        if (!layer || !(layer->start == start)) {
                            if (layer) {
                                const int plannedOn = layer->plannedOn;
                                freeOnOwner(plannedOn, std::shared_ptr<BodyLayer>(layer.release()));
                            }
                            layer = planBodyLayer(ordered, start, supportSpans, linesFor(ordered).get());
                            if (!layer->finished.load(std::memory_order_relaxed) && threads > 1) {
                                BodyLayer* toFinish = layer.get();
                                auto finishApart = [this, toFinish, &stop, &signalDone] {
                                    if (!stop.load(std::memory_order_relaxed))
                                        finishBodyLayer(*toFinish);
                                    signalDone();
                                };
                                jobs.push(BodyJobs::Awaited, finishApart);
                            } else {
                                finishBodyLayer(*layer);
                            }
                        }
                        realStarts.push_back(start);
                        start = layerEnd(*layer);
                        latestMoves = plannedMoves(*layer->planner);
                        layers[size_t(ordered)] = std::move(layer);
                        ++ordered;
                        orderSeconds += omp_get_wtime() - from;
                        continue;
                    }
                }

                // Nothing to do here: lend a hand, else wait until a job is done.
                if (jobs.runOne(0))
                    continue;
                std::unique_lock<std::mutex> lock(doneMutex);
                doneSignal.wait_for(lock, std::chrono::milliseconds(20), [&] { return doneCount != seen; });
            }
        });
        stop.store(true, std::memory_order_relaxed);
        jobs.close();
    }
    jobs.runLeft();
    if (failure.failed()) {
        if (sink)
            sink->end();
        failure.rethrow();
    }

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
        // A stop asked without a window has no sink to end.
        if (sink)
            sink->end();
        return false;
    }

    std::printf("clock1 : %lf, clock2 : %lf, clock3 : %lf, clock4 : %lf, clock5 : %lf\n",
                secondsOf(std::clock() - start), orderSeconds, carrySeconds, takeSeconds, 0.0);
    std::printf("support --> clock1 : %lf, clock2 : %lf, clock3 : %lf, clock4 : %lf, clock5 : %lf\n",
                supportClocks[0], supportClocks[1], supportClocks[2], supportClocks[3], supportClocks[4]);
    gcode.tellFileSize();
    if (sink)
        sink->end();
    return true;
}
