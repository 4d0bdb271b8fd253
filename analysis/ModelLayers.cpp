/*
 * Places one model of the plate and cuts it into layers with parts. Callers place first, because
 * that step writes the mesh the cut then reads.
 */
#include "analysis/ModelLayers.h"

#include "analysis/AnalysisHost.h"
#include "engine/ConfigSettings.h"
#include "engine/RegionFailure.h"
#include "model/zoltVolume.h"
#include "profiles/EngineSettings.h"
#include "slicer/zoltDataStorage.h"
#include "slicer/zoltSlicer.h"

bool placeModelForCutting(AnalysisHost& host, zoltVolume& model)
{
    zoltDataStorage& plate = host.plate();
    int index = 0;
    for (const zoltVolume& m : plate.volumes) {
        // Compared by address, so a copy of a plate model is not found and the result is false.
        if (&m == &model)
            break;
        ++index;
    }
    if (index == int(plate.volumes.size()))
        return false;
    host.transferToMesh(index);
    plate.modelMin = model.min();
    plate.modelMax = model.max();
    plate.modelSize = plate.modelMax - plate.modelMin;
    return true;
}

void cutModelIntoLayers(AnalysisHost& host, zoltVolume& model)
{
    const ConfigSettings* config = &host.engineSettings().record();
    const int fix = config->fixHorrible;
    const int unionMode = (fix & (0x1 | 0x2 | 0x8)) ? 1 : 0;
    zoltSlicer slicer;
    slicer.setVolume(&model);
    slicer.run(config->initialLayerThickness - config->layerThickness / 2, config->layerThickness,
               (fix & 0x10) != 0, (fix & 0x4) != 0, unionMode, false);
    model.layers.clear();
    model.layers.resize(slicer.layers.size());
    const int count = int(model.layers.size());
    engine::RegionFailure failure;
#pragma omp parallel for schedule(dynamic, 1) if (count > 1)
    // Each pass writes only its own layer, already allocated above. An exception must not leave an
    // OpenMP loop, so guard holds it and rethrow raises it once the loop has ended.
    for (int i = 0; i < count; ++i) failure.guard([&] {
        SliceLayer& layer = model.layers[size_t(i)];
        SlicerLayer& cut = slicer.layers[size_t(i)];
        layer.sliceZ = cut.z;
        layer.printZ = cut.z;
        zoltSlicer::createLayerWithParts(layer, &cut, unionMode);
    });
    failure.rethrow();
}
