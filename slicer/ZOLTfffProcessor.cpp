#include "slicer/ZOLTfffProcessor.h"

#include <omp.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <vector>

#include "model/zoltVolume.h"
#include "slicer/Inset.h"
#include "slicer/LayerRepeats.h"
#include "slicer/ProcessorWindow.h"
#include "slicer/ProgressSink.h"
#include "slicer/Skin.h"
#include "slicer/SupportStorage.h"
#include "slicer/zoltDataStorage.h"
#include "model/zoltSlicer.h"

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
    supporting();
    if (supportOnly)
        return true;

    overhangFound = storage->support.checkOverhang();
    storage->support.needSupport();
    std::printf(overhangFound ? "there is overhang\n" : "there isn't overhang\n");

    if (!slicing())
        return false;
    applyingRaftThickness();
    generatingInsetFirstLayer();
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
        const Point3 lo = storage->modelMin;
        const Point3 hi = storage->modelMax;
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
    if (offset != Point3(0, 0, 0)) {
        for (zoltVolume& model : storage->volumes) {
            for (VolumeVertex& vertex : model.vertices)
                vertex.point -= offset;
        }
    }
    std::printf("positioning time : %lfsec\n", secondsSince(start));
}

void ZOLTfffProcessor::supporting()
{
    if (!storage || (!storage->supportChanged && !settingsChanged))
        return;
    const std::clock_t start = std::clock();
    storage->updateDataChange();
    generateSupportGrid(storage->support, storage, config.supportAngle, config.supportEverywhere != 0,
                        config.supportXYDistance, config.supportZDistance);
    storage->supportChanged = false;
    supportEditor.setZ(&storage->support, storage->modelMax.z / 3);
    std::printf("supporting time : %lfsec\n", secondsSince(start));
}

bool ZOLTfffProcessor::forEachLayer(const QString& label, int first, const std::function<void(int, int)>& work,
                                    const std::function<void(int, int)>& late)
{
    ProgressSink* sink = window ? window->progressSink() : nullptr;
    QMetaObject::Connection link;
    if (sink) {
        sink->begin(label, layerCount);
        sink->setValue(0);
        link = connect(this, &ZOLTfffProcessor::updateProgressValue, this, [sink](int value) { sink->setValue(value); });
    }

    // A batch is polled for cancel in order before its layers are worked; with
    // one thread a batch is one layer, exactly the serial order.
    const int threads = std::max(1, omp_get_max_threads());
    const int batch = threads == 1 ? 1 : threads * 4;
    bool canceled = false;
    std::vector<int> todo;
    for (int L = first; L < layerCount && !canceled;) {
        todo.clear();
        const int stop = std::min(layerCount, L + batch);
        while (L < stop && !canceled) {
            if (sink && sink->wasCanceled()) {
                std::printf("canceled while generating polygons!\n");
                canceled = true;
            }
            if (L % 5 == 0)
                emit updateProgressValue(L);
            todo.push_back(L++);
        }
        const int n = int(todo.size());
        const int batchFirst = todo.front();
#pragma omp parallel for schedule(dynamic, 1) if (n > 1)
        for (int k = 0; k < n; ++k)
            work(todo[size_t(k)], batchFirst);
        if (!late)
            continue;
#pragma omp parallel for schedule(dynamic, 1) if (n > 1)
        for (int k = 0; k < n; ++k)
            late(todo[size_t(k)], batchFirst);
    }

    if (sink) {
        sink->setValue(layerCount);
        disconnect(link);
        sink->end();
    }
    return !canceled;
}

void ZOLTfffProcessor::doOrTake(const Repeats& repeats, size_t model, int L, int batchFirst, bool late,
                                const std::function<void(int)>& work, const std::function<void(int)>& take)
{
    const int R = repeats[model][size_t(L)];
    if (R == L) {
        if (!late)
            work(L);
    } else if ((R < batchFirst) != late) {
        take(R);
    }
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
    std::vector<zoltVolume*> models;
    for (zoltVolume& model : storage->volumes) {
        model.slicer.run(config.initialLayerThickness - config.layerThickness / 2, config.layerThickness,
                         (fix & 0x10) != 0, (fix & 0x04) != 0, fix & 0x0B, true);
        model.layers.clear();
        model.layers.resize(model.slicer.layers.size());
        layerCount = std::max(layerCount, int(model.slicer.layers.size()));
        models.push_back(&model);
    }
    storage->layerCount = layerCount;

    const bool done = forEachLayer(tr("Generating polygons.."), 0, [&](int L, int) {
        for (zoltVolume* model : models) {
            if (int(model->slicer.layers.size()) <= L)
                continue;
            SlicerLayer& cut = model->slicer.layers[L];
            SliceLayer& layer = model->layers[L];
            layer.sliceZ = cut.z;
            layer.printZ = cut.z;
            zoltSlicer::createLayerWithParts(layer, &cut, fix & 0x0B);
        }
        // The loops are not needed once the parts exist; free them now so a
        // run never holds the loops and the parts of every layer at once.
        for (zoltVolume* model : models) {
            if (int(model->slicer.layers.size()) <= L)
                continue;
            model->slicer.layers[L].polygons = engine::Polygons();
            model->slicer.layers[L].openPolylines = engine::Polygons();
        }
    });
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

void ZOLTfffProcessor::generatingInsetFirstLayer()
{
    const std::clock_t start = std::clock();
    for (zoltVolume& model : storage->volumes) {
        if (!model.layers.empty())
            engine::generateInsets(&model.layers[0], config.layer0extrusionWidth, config.insetCount, false);
    }
    std::printf("generatingInsetFirstLayer time : %lfsec\n", secondsSince(start));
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
    Repeats repeats;
    for (const zoltVolume* model : models) {
        const std::vector<SliceLayer>& layers = model->layers;
        repeats.push_back(layerrepeats::firstOfEach(
            int(layers.size()),
            [&](int L) {
                return layerrepeats::mix(layerrepeats::outlinesHash(layers[size_t(L)]), uint64_t(wallCount(L)));
            },
            [&](int a, int b) {
                return a > 0 && b > 0 && wallCount(a) == wallCount(b) &&
                       layerrepeats::sameOutlines(layers[size_t(a)], layers[size_t(b)]);
            }));
    }

    auto step = [&](int L, int batchFirst, bool late) {
        for (size_t m = 0; m < models.size(); ++m) {
            std::vector<SliceLayer>& layers = models[m]->layers;
            if (int(layers.size()) <= L)
                continue;
            SliceLayer& layer = layers[size_t(L)];
            doOrTake(
                repeats, m, L, batchFirst, late,
                [&](int) {
                    engine::generateInsets(&layer, width, wallCount(L), config.simpleMode != 0);
                    if (!thinCheck || thinFound.load())
                        return;
                    for (const SliceLayerPart& part : layer.parts) {
                        // A part kept without walls has no wall to measure.
                        if (part.insets.empty())
                            continue;
                        if (part.outline.difference(part.insets[0].offset(thinGrowth, ClipperLib::jtMiter)).size() >
                            0) {
                            thinFound = true;
                            return;
                        }
                    }
                },
                [&](int R) { layer.parts = layers[size_t(R)].parts; });
        }
    };
    const bool done = forEachLayer(
        tr("Generating Inset.."), 1, [&](int L, int batchFirst) { step(L, batchFirst, false); },
        [&](int L, int batchFirst) { step(L, batchFirst, true); });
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
    Repeats repeats;
    for (const zoltVolume* model : models) {
        const std::vector<SliceLayer>& layers = model->layers;
        const int count = int(layers.size());
        const std::vector<int> walls = layerrepeats::firstOfEach(
            count,
            [&](int L) {
                uint64_t h = layerrepeats::outlinesHash(layers[size_t(L)]);
                for (const SliceLayerPart& part : layers[size_t(L)].parts)
                    h = layerrepeats::mix(h, part.insets.size());
                return h;
            },
            [&](int a, int b) {
                const SliceLayer& la = layers[size_t(a)];
                const SliceLayer& lb = layers[size_t(b)];
                if (!layerrepeats::sameOutlines(la, lb))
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

    auto step = [&](int L, int batchFirst, bool late) {
        if (hollow(L))
            return;
        const int width = L == 0 ? config.layer0extrusionWidth : config.extrusionWidth;
        for (size_t m = 0; m < models.size(); ++m) {
            std::vector<SliceLayer>& layers = models[m]->layers;
            if (int(layers.size()) <= L)
                continue;
            doOrTake(
                repeats, m, L, batchFirst, late,
                [&](int) { engine::generateSkinsAndSparse(L, layers, width, down, up, config.infillOverlap); },
                [&](int R) {
                    std::vector<SliceLayerPart>& to = layers[size_t(L)].parts;
                    const std::vector<SliceLayerPart>& from = layers[size_t(R)].parts;
                    for (size_t k = 0; k < to.size(); ++k) {
                        to[k].skinOutline = from[k].skinOutline;
                        to[k].skinParts = from[k].skinParts;
                        to[k].bridgeAngles = from[k].bridgeAngles;
                        to[k].sparseOutline = from[k].sparseOutline;
                    }
                });
        }
    };
    const bool done = forEachLayer(
        tr("Generating Skin.."), 0, [&](int L, int batchFirst) { step(L, batchFirst, false); },
        [&](int L, int batchFirst) { step(L, batchFirst, true); });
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
