// The last preparing stage: skirt and raft outlines and the bed test.
#include "slicer/ZOLTfffProcessor.h"

#include <cstdio>
#include <ctime>

#include "slicer/SkirtRaft.h"
#include "slicer/zoltDataStorage.h"

bool ZOLTfffProcessor::generatingSkirtRaft()
{
    if (storage == nullptr)
        return true;
    const clock_t start = clock();
    const bool raft = config.raftBaseThickness > 0 && config.raftInterfaceThickness > 0;
    if (raft) {
        // The loops run around the raft at the raft base's width.
        engine::generateSkirt(storage, config.raftMargin + config.raftBaseLinewidth, config.raftBaseLinewidth,
                              config.skirtLineCount, config.skirtMinLength, config.raftBaseThickness);
        engine::generateRaft(storage, config.raftMargin);
    } else {
        engine::generateSkirt(storage, config.skirtDistance, config.layer0extrusionWidth, config.skirtLineCount,
                              config.skirtMinLength, config.initialLayerThickness);
        // A raft outline left by an earlier run would otherwise fail this
        // run's bed test although nothing of it is printed.
        storage->raftOutline.clear();
    }

    ClipperLib::IntPoint bedMin(0, 0), bedMax(config.machineWidth, config.machineDepth);
    if (config.machineCenterIsZero != 0) {
        bedMin = ClipperLib::IntPoint((0 - config.machineWidth) / 2, (0 - config.machineDepth) / 2);
        bedMax = ClipperLib::IntPoint(config.machineWidth / 2, config.machineDepth / 2);
    }
    if (!engine::pointsInside(storage->skirt, bedMin, bedMax) ||
        !engine::pointsInside(storage->raftOutline, bedMin, bedMax))
        return false;

    std::printf("generatingSkirtRaft time : %lfsec\n", double(clock() - start) / 1000000.0);
    return true;
}
