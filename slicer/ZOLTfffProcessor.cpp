#include "slicer/ZOLTfffProcessor.h"

#include <omp.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/RegionFailure.h"
#include "model/zoltVolume.h"
#include "slicer/Inset.h"
#include "slicer/LayerRepeats.h"
#include "slicer/ProcessorWindow.h"
#include "slicer/ProgressSink.h"
#include "slicer/Skin.h"
#include "slicer/SupportStorage.h"
#include "slicer/zoltDataStorage.h"
#include "slicer/zoltSlicer.h"

namespace {

double secondsSince(std::clock_t start) { return double(std::clock() - start) / CLOCKS_PER_SEC; }

} // namespace

ZOLTfffProcessor::ZOLTfffProcessor(QObject* parent) : QObject(parent) {}

ZOLTfffProcessor::~ZOLTfffProcessor() = default;

QString ZOLTfffProcessor::progressTitle() { return tr("Slicing.."); }

QString ZOLTfffProcessor::progressCancelText() { return tr("Cancel"); }

void ZOLTfffProcessor::setConfig(ConfigSettings* newConfig)
{
    if (!newConfig)
        return;
    settingsChanged = newConfig->supportEverywhere != config.supportEverywhere ||
                      newConfig->supportAngle != config.supportAngle;
    config = *newConfig;

    skirtConfig.setData(config.printSpeed, config.extrusionWidth, "SKIRT");
    inset0Config.setData(config.inset0Speed, config.extrusionWidth, "WALL-OUTER");
    insetXConfig.setData(config.insetXSpeed, config.extrusionWidth, "WALL-INNER");
    infillConfig.setData(config.infillSpeed, config.extrusionWidth, "FILL");
    // The layer planner renames it "SKIN" for every layer.
    skinConfig.setData(config.skinSpeed, config.extrusionWidth, "FILL");
    supportConfig.setData(config.printSpeed, config.extrusionWidth, "SUPPORT");

    applyExporterSettings();

    const bool centerIsZero = config.machineCenterIsZero != 0;
    if (centerIsZero != lastCenterIsZero) {
        lastCenterIsZero = centerIsZero;
        // The positioned coordinates move with the origin, so the grid must follow.
        if (storage)
            storage->supportChanged = true;
    }
}

void ZOLTfffProcessor::applyExporterSettings()
{
    gcode.setSwitchExtruderCode(config.preSwitchExtruderCode, config.postSwitchExtruderCode);
    gcode.setFlavor(config.gcodeFlavor);
    gcode.setRetractionSettings(config.retractionAmount, config.retractionSpeed, config.retractionAmountExtruderSwitch,
                                config.minimalExtrusionBeforeRetraction, config.retractionZHop,
                                config.retractionAmountPrime);
}

bool ZOLTfffProcessor::processing(bool supportOnly)
{
    if (!storage) {
        std::fprintf(stderr, "processing without a plate store\n");
        return false;
    }
    positioning();
    if (!supporting())
        return false;
    if (supportOnly)
        return true;

    overhangFound = storage->support.checkOverhang();
    storage->support.needSupport();
    std::printf(overhangFound ? "there is overhang\n" : "there isn't overhang\n");

    if (!slicing())
        return false;
    applyingRaftThickness();
    if (!generatingInsetFirstLayer())
        return false;
    if (!generatingInset(true))
        return false;
    if (!generatingSKinandSparse())
        return false;
    if (!generatingSkirtRaft()) {
        if (window)
            window->showWarning(tr("ProcessorMsgA"));
        return false;
    }
    return true;
}

void ZOLTfffProcessor::positioning()
{
    if (!storage)
        return;
    const std::clock_t start = std::clock();
    int64_t ox, oy, oz;
    if (config.autoCenter == 1) {
        // The plate's bounds before any offset: the window slices an unchanged
        // plate again without writing its meshes anew, so a model may still
        // carry the offset of the run before.
        Point3 lo = storage->modelMin;
        Point3 hi = storage->modelMax;
        bool first = true;
        for (const zoltVolume& model : storage->volumes) {
            const Point3 a(model.minPoint.x + model.positionedBy.x, model.minPoint.y + model.positionedBy.y,
                           model.minPoint.z + model.positionedBy.z);
            const Point3 b(model.maxPoint.x + model.positionedBy.x, model.maxPoint.y + model.positionedBy.y,
                           model.maxPoint.z + model.positionedBy.z);
            lo = first ? a : Point3(std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z));
            hi = first ? b : Point3(std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z));
            first = false;
        }
        ox = (int64_t(lo.x) + hi.x) / 2 - config.objectPosition.X;
        oy = (int64_t(lo.y) + hi.y) / 2 - config.objectPosition.Y;
        oz = int64_t(lo.z) + config.objectSink;
    } else {
        ox = config.objectPosition.X;
        oy = config.objectPosition.Y;
        oz = config.objectSink;
    }
    const Point3 offset{int32_t(ox), int32_t(oy), int32_t(oz)};
    positionOffset = FPoint3(offset.x / 1000.0, offset.y / 1000.0, offset.z / 1000.0);
    // Each model moves by what it lacks of the offset, so every run from the
    // same meshes puts them in the same place; corners and the plate's bounds
    // follow, as the edit plane and the slicer read them.
    bool moved = false;
    for (zoltVolume& model : storage->volumes) {
        const Point3 step = offset - model.positionedBy;
        if (step == Point3(0, 0, 0))
            continue;
        for (VolumeVertex& vertex : model.vertices)
            vertex.point -= step;
        model.minPoint -= step;
        model.maxPoint -= step;
        model.positionedBy = offset;
        moved = true;
    }
    if (moved) {
        storage->max();
        storage->min();
        storage->modelSize = storage->modelMax - storage->modelMin;
    }
    std::printf("positioning time : %lfsec\n", secondsSince(start));
}

bool ZOLTfffProcessor::supporting()
{
    if (!storage || (!storage->supportChanged && !settingsChanged))
        return true;
    const std::clock_t start = std::clock();
    storage->updateDataChange();
    if (!generateSupportGrid(storage->support, storage, config.supportAngle, config.supportEverywhere != 0,
                             config.supportXYDistance, config.supportZDistance, stopLook(kSupportStage))) {
        // Kept owed: a build asked for by the settings alone would otherwise
        // be skipped next time, the settings then matching, and the plate
        // sliced without a grid.
        storage->supportChanged = true;
        std::printf("supporting time : %lfsec\n", secondsSince(start));
        return false;
    }
    storage->supportChanged = false;
    supportEditor.setZ(&storage->support, storage->modelMax.z / 3);
    std::printf("supporting time : %lfsec\n", secondsSince(start));
    return true;
}

void ZOLTfffProcessor::reportStep(int value)
{
    emit updateProgressValue(value);
    if (window)
        window->stepReached(value, [this] { return stopRequested(); });
}

bool ZOLTfffProcessor::forEachLayer(const QString& label, const char* stage, int first,
                                    const std::function<void(int)>& work, bool begun)
{
    const engine::Stop stop = stopLook(stage);
    ProgressSink* sink = window ? window->progressSink() : nullptr;
    QMetaObject::Connection link;
    if (sink) {
        if (!begun)
            sink->begin(label, layerCount);
        sink->setValue(0);
        // Direct: the sink belongs to the thread that runs the stages, wherever
        // this object lives.
        link = connect(this, &ZOLTfffProcessor::updateProgressValue, this, [sink](int value) { sink->setValue(value); },
                       Qt::DirectConnection);
    }

    // Threads claim layers in order, each the next one free, so no thread
    // waits at the end of a batch for the slowest layer of it. Only layers the
    // calling thread has polled for cancel may be claimed; it polls, in order,
    // up to a window ahead of the claims. With one thread the window is one
    // layer: poll, work, poll, exactly the serial order.
    const int threads = std::max(1, omp_get_max_threads());
    const int ahead = threads == 1 ? 1 : threads * 4;
    std::atomic<int> next(first);     // the next layer to claim
    std::atomic<int> released(first); // layers below it are polled
    std::atomic<bool> closed(false);  // no layer will be released any more
    std::mutex lock;
    std::condition_variable wake;
    int polled = first; // calling thread only
    bool canceled = false;

    auto poll = [&] {
        const int limit = std::min(layerCount, next.load() + ahead);
        if (closed.load(std::memory_order_relaxed) || polled >= limit)
            return;
        while (polled < limit && !canceled) {
            const bool cancelled = sink && sink->wasCanceled();
            if (stop.requested("layer") || cancelled) {
                std::printf("canceled while generating polygons!\n");
                canceled = true;
            }
            if (polled % 5 == 0)
                reportStep(polled);
            ++polled;
        }
        {
            std::lock_guard<std::mutex> hold(lock);
            released.store(polled);
            if (canceled || polled >= layerCount)
                closed.store(true);
        }
        wake.notify_all();
    };
    if (first >= layerCount)
        closed.store(true);

    engine::RegionFailure failure(&m_stop);
#pragma omp parallel num_threads(threads)
    {
        const bool caller = omp_get_thread_num() == 0;
        for (;;) {
            if (caller) {
                failure.guard(poll);
                // After a failure nothing more is polled: no layer is released
                // any more, and the team ends once the released ones are skipped.
                if (failure.failed() && !closed.load()) {
                    {
                        std::lock_guard<std::mutex> hold(lock);
                        closed.store(true);
                    }
                    wake.notify_all();
                }
            }
            int L = next.load();
            if (L < released.load()) {
                // Layers released before a stop was seen are skipped once it is.
                if (next.compare_exchange_weak(L, L + 1) && !m_stop.load(std::memory_order_relaxed)) {
                    stop.began("layer");
                    failure.guard([&] { work(L); });
                }
                continue;
            }
            if (caller) {
                // Nothing left to claim and nothing more to poll.
                if (closed.load())
                    break;
                continue;
            }
            std::unique_lock<std::mutex> hold(lock);
            // The calling thread releases more after each layer it works.
            wake.wait_for(hold, std::chrono::milliseconds(20),
                          [&] { return closed.load() || next.load() < released.load(); });
            if (closed.load() && next.load() >= released.load())
                break;
        }
    }

    // A stop that came after the last layer was polled still cut the work
    // in hand short.
    if (m_stop.load())
        canceled = true;
    if (sink) {
        sink->setValue(layerCount);
        disconnect(link);
        sink->end();
    }
    failure.rethrow();
    return !canceled;
}

bool ZOLTfffProcessor::forEachModelLayer(const QString& label, const char* stage, int first, const Repeats& repeats,
                                         const std::function<void(size_t, int)>& work,
                                         const std::function<void(size_t, int, int)>& take)
{
    std::vector<std::unique_ptr<std::atomic<bool>[]>> done;
    for (const std::vector<int>& model : repeats)
        done.emplace_back(new std::atomic<bool>[model.size()]());
    struct Take {
        size_t model;
        int layer, from;
    };
    std::mutex lock;
    std::vector<Take> later; // takes whose source was still being worked
    const bool finished = forEachLayer(label, stage, first, [&](int L) {
        for (size_t m = 0; m < repeats.size(); ++m) {
            if (int(repeats[m].size()) <= L)
                continue;
            const int R = repeats[m][size_t(L)];
            if (R == L) {
                work(m, L);
                done[m][size_t(L)].store(true, std::memory_order_release);
            } else if (done[m][size_t(R)].load(std::memory_order_acquire)) {
                take(m, L, R);
            } else {
                std::lock_guard<std::mutex> hold(lock);
                later.push_back(Take{m, L, R});
            }
        }
    });
    // Every source is done now: it was claimed before its copies. A stopped
    // run is thrown away, copies and all.
    const int n = m_stop.load() ? 0 : int(later.size());
    engine::RegionFailure failure(&m_stop);
#pragma omp parallel for schedule(dynamic, 1) if (n > 1)
    for (int k = 0; k < n; ++k)
        failure.guard([&] { take(later[size_t(k)].model, later[size_t(k)].layer, later[size_t(k)].from); });
    failure.rethrow();
    return finished;
}

bool ZOLTfffProcessor::slicing()
{
    const std::clock_t start = std::clock();
    layerCount = 0;
    if (config.layerThickness < 1) {
        std::fprintf(stderr, "layer thickness %d cannot be sliced\n", config.layerThickness);
        std::printf("slicing time : %lfsec\n", secondsSince(start));
        return false;
    }
    const int fix = config.fixHorrible;
    // Loop building reports no layers but may run long on a broken mesh: the
    // stage's dialog is up, and Cancel reaches it, from the start.
    const QString label = tr("Generating polygons..");
    ProgressSink* sink = window ? window->progressSink() : nullptr;
    if (sink) {
        int expected = 0;
        for (const zoltVolume& model : storage->volumes)
            expected = std::max(expected, zoltSlicer::layerCountOf(model, config.initialLayerThickness - config.layerThickness / 2,
                                                                   config.layerThickness));
        sink->begin(label, expected);
    }
    std::vector<zoltVolume*> models;
    // Each model's loops, while this stage makes its parts of them.
    std::vector<zoltSlicer> slicers;
    slicers.reserve(storage->volumes.size());
    const engine::Stop loops = stopLook(kLoopsStage);
    for (zoltVolume& model : storage->volumes) {
        if (loops.requested("model"))
            break;
        slicers.emplace_back();
        zoltSlicer& slicer = slicers.back();
        slicer.setVolume(&model);
        slicer.run(config.initialLayerThickness - config.layerThickness / 2, config.layerThickness,
                   (fix & 0x10) != 0, (fix & 0x04) != 0, fix & 0x0B, true, loops);
        model.layers.clear();
        model.layers.resize(slicer.layers.size());
        layerCount = std::max(layerCount, int(slicer.layers.size()));
        models.push_back(&model);
    }
    storage->layerCount = layerCount;
    if (m_stop.load()) {
        if (sink)
            sink->end();
        std::printf("slicing time : %lfsec\n", secondsSince(start));
        return false;
    }

    const bool done = forEachLayer(label, kPartsStage, 0, [&](int L) {
        for (size_t m = 0; m < models.size(); ++m) {
            std::vector<SlicerLayer>& cuts = slicers[m].layers;
            if (int(cuts.size()) <= L)
                continue;
            SlicerLayer& cut = cuts[L];
            SliceLayer& layer = models[m]->layers[L];
            layer.sliceZ = cut.z;
            layer.printZ = cut.z;
            zoltSlicer::createLayerWithParts(layer, &cut, fix & 0x0B);
        }
        // The loops are not needed once the parts exist; free them now so a
        // run never holds the loops and the parts of every layer at once.
        for (zoltSlicer& slicer : slicers) {
            if (int(slicer.layers.size()) <= L)
                continue;
            slicer.layers[L].polygons = engine::Polygons();
            slicer.layers[L].openPolylines = engine::Polygons();
        }
    }, true);
    std::printf("slicing time : %lfsec\n", secondsSince(start));
    return done;
}

void ZOLTfffProcessor::applyingRaftThickness()
{
    const std::clock_t start = std::clock();
    const int32_t raft = config.raftBaseThickness + config.raftInterfaceThickness +
                         config.raftSurfaceThickness * config.raftSurfaceLayers;
    for (zoltVolume& model : storage->volumes) {
        for (size_t L = 0; L < model.layers.size(); ++L) {
            SliceLayer& layer = model.layers[L];
            layer.printZ = layer.sliceZ + raft + (L == 0 ? config.raftAirGapLayer0 : config.raftAirGap);
        }
    }
    std::printf("applyingRaftThickness time : %lfsec\n", secondsSince(start));
}

bool ZOLTfffProcessor::generatingInsetFirstLayer()
{
    const std::clock_t start = std::clock();
    // One layer, but of every model: a plate of many islands makes it long.
    const engine::Stop stop = stopLook(kFirstWallsStage);
    for (zoltVolume& model : storage->volumes) {
        if (!model.layers.empty())
            engine::generateInsets(&model.layers[0], config.layer0extrusionWidth, config.insetCount, false, stop);
    }
    std::printf("generatingInsetFirstLayer time : %lfsec\n", secondsSince(start));
    return !m_stop.load();
}

bool ZOLTfffProcessor::generatingInset(bool thinCheck)
{
    const std::clock_t start = std::clock();
    thinPartFound = false;
    std::vector<zoltVolume*> models;
    for (zoltVolume& model : storage->volumes)
        models.push_back(&model);
    const int width = config.extrusionWidth;
    const int32_t thinGrowth = int32_t(1.5 * width);
    std::atomic<bool> thinFound(false);
    auto wallCount = [&](int L) {
        if (config.spiralizeMode != 0 && L < config.downSkinCount && L % 2 == 1)
            return config.insetCount + 5;
        return config.insetCount;
    };

    // Walls are a function of the outlines and the wall count alone. A
    // repeated layer copies its walls and needs no thin test of its own.
    // Hashing a large plate's outlines takes long: a stop ends it, and the
    // repeats of a stopped run are never used.
    Repeats repeats;
    engine::SharedStop hashing(stopLook(kWallsStage));
    for (const zoltVolume* model : models) {
        const std::vector<SliceLayer>& layers = model->layers;
        repeats.push_back(layerrepeats::firstOfEach(
            int(layers.size()),
            [&](int L) {
                if (hashing.seen("repeats"))
                    return uint64_t(L);
                hashing.began("hash");
                return layerrepeats::mix(layerrepeats::outlinesHash(layers[size_t(L)]), uint64_t(wallCount(L)));
            },
            [&](int a, int b) {
                return !hashing.ended() && a > 0 && b > 0 && wallCount(a) == wallCount(b) &&
                       layerrepeats::sameOutlines(layers[size_t(a)], layers[size_t(b)]);
            }));
    }

    engine::RegionFailure taskFailure(&m_stop);
    // The thin test of a worked layer's parts is a task of its own, which a
    // thread with no layer left takes, so a heavy layer's walls and its test
    // need not follow each other on one thread. All tasks end with the layers.
    const engine::Stop stop = stopLook(kWallsStage);
    // Tests still waiting when a stop comes are dropped: all run before the
    // stage returns, and a stopped run is thrown away.
    engine::SharedStop thinStop(stop);
    auto work = [&](size_t m, int L) {
        SliceLayer& layer = models[m]->layers[size_t(L)];
        engine::generateInsets(&layer, width, wallCount(L), config.simpleMode != 0, stop);
        if (!thinCheck)
            return;
        for (const SliceLayerPart& part : layer.parts) {
            // A part kept without walls has no wall to measure.
            if (part.insets.empty())
                continue;
            const SliceLayerPart* tested = &part;
            std::atomic<bool>* found = &thinFound;
            engine::RegionFailure* failed = &taskFailure;
            engine::SharedStop* stopped = &thinStop;
#pragma omp task firstprivate(tested, found, thinGrowth, failed, stopped)
            failed->guard([&] {
                if (stopped->seen("thin test"))
                    return;
                stopped->began("thin test");
                if (!found->load() &&
                    tested->outline.difference(tested->insets[0].offset(thinGrowth, ClipperLib::jtMiter)).size() > 0)
                    *found = true;
            });
        }
    };
    auto take = [&](size_t m, int L, int R) {
        std::vector<SliceLayer>& layers = models[m]->layers;
        layers[size_t(L)].parts = layers[size_t(R)].parts;
    };
    const bool done = forEachModelLayer(tr("Generating Inset.."), kWallsStage, 1, repeats, work, take);
    taskFailure.rethrow();
    thinPartFound = thinFound.load();
    std::printf("generatingInset time : %lfsec\n", secondsSince(start));
    return done;
}

bool ZOLTfffProcessor::generatingSKinandSparse()
{
    const std::clock_t start = std::clock();
    std::vector<zoltVolume*> models;
    for (zoltVolume& model : storage->volumes)
        models.push_back(&model);

    // Spiralized layers above the bottom skin stay hollow.
    auto hollow = [&](int L) { return config.spiralizeMode != 0 && L >= config.downSkinCount; };
    const int down = config.downSkinCount, up = config.upSkinCount;

    // A layer's skin and sparse areas are a function of its own walls, those
    // of the layers down and up the skin counts, and the outlines of the
    // layer below. Layers equal in all of these share one result.
    // As for the walls, a stop ends the hashing.
    Repeats repeats;
    engine::SharedStop hashing(stopLook(kSkinStage));
    for (const zoltVolume* model : models) {
        const std::vector<SliceLayer>& layers = model->layers;
        const int count = int(layers.size());
        const std::vector<int> walls = layerrepeats::firstOfEach(
            count,
            [&](int L) {
                if (hashing.seen("repeats"))
                    return uint64_t(L);
                hashing.began("hash");
                uint64_t h = layerrepeats::outlinesHash(layers[size_t(L)]);
                for (const SliceLayerPart& part : layers[size_t(L)].parts)
                    h = layerrepeats::mix(h, part.insets.size());
                return h;
            },
            [&](int a, int b) {
                const SliceLayer& la = layers[size_t(a)];
                const SliceLayer& lb = layers[size_t(b)];
                if (hashing.ended() || !layerrepeats::sameOutlines(la, lb))
                    return false;
                for (size_t k = 0; k < la.parts.size(); ++k) {
                    const std::vector<engine::Polygons>& ia = la.parts[k].insets;
                    const std::vector<engine::Polygons>& ib = lb.parts[k].insets;
                    if (ia.size() != ib.size())
                        return false;
                    for (size_t i = 0; i < ia.size(); ++i) {
                        if (ia[i].paths() != ib[i].paths())
                            return false;
                    }
                }
                return true;
            });
        auto wallsAt = [&](int L) { return L < 0 || L >= count ? -1 : walls[size_t(L)]; };
        auto key = [&](int L) {
            return std::array<int, 6>{wallsAt(L),     wallsAt(L - down), wallsAt(L + up),
                                      wallsAt(L - 1), L == 0,           int(hollow(L))};
        };
        repeats.push_back(layerrepeats::firstOfEach(
            count,
            [&](int L) {
                uint64_t h = 0;
                for (int v : key(L))
                    h = layerrepeats::mix(h, uint64_t(int64_t(v)));
                return h;
            },
            [&](int a, int b) { return key(a) == key(b); }));
    }

    // Hollow layers stay as they are, worked or taken.
    const engine::Stop stop = stopLook(kSkinStage);
    auto work = [&](size_t m, int L) {
        if (hollow(L))
            return;
        const int width = L == 0 ? config.layer0extrusionWidth : config.extrusionWidth;
        engine::generateSkinsAndSparse(L, models[m]->layers, width, down, up, config.infillOverlap, stop);
    };
    auto take = [&](size_t m, int L, int R) {
        if (hollow(L))
            return;
        std::vector<SliceLayerPart>& to = models[m]->layers[size_t(L)].parts;
        const std::vector<SliceLayerPart>& from = models[m]->layers[size_t(R)].parts;
        for (size_t k = 0; k < to.size(); ++k) {
            to[k].skinOutline = from[k].skinOutline;
            to[k].skinParts = from[k].skinParts;
            to[k].bridgeAngles = from[k].bridgeAngles;
            to[k].sparseOutline = from[k].sparseOutline;
        }
    };
    const bool done = forEachModelLayer(tr("Generating Skin.."), kSkinStage, 0, repeats, work, take);
    std::printf("generatingSKinandSparse time : %lfsec\n", secondsSince(start));
    return done;
}

void ZOLTfffProcessor::deleteVolume(int i)
{
    if (!storage || i < 0 || i >= int(storage->volumes.size()))
        return;
    storage->deleteVolume(i);
    gcode.clear();
    if (window)
        window->clearLayerPaths();
    storage->updateDataChange();
}

void ZOLTfffProcessor::deleteVolumeAll()
{
    if (!storage)
        return;
    storage->deleteVolumeAll();
    gcode.clear();
    if (window)
        window->clearLayerPaths();
}
