#pragma once
// A slicing job over a shipped printer's plate, writing into a test folder.
#include "job/SlicingRun.h"
#include "harness/slicer/ShippedPlate.h"

#include <QTemporaryDir>

namespace platejob {

// Points `job` at the plate's profile, machine, settings and processor; the
// body and the final file go into `dir`.
inline void aimAt(SlicingJob& job, fixtures::ShippedPlate& plate, const QTemporaryDir& dir, const char* modelPath)
{
    job.profile = &plate.profile;
    job.machine = &plate.machine;
    job.settings = &plate.config;
    job.processor = &plate.processor;
    job.plate = &plate.plate;
    job.printerModel = "KV520";
    job.currentFilePath = modelPath;
    job.bodyPath = dir.filePath("job.tempGcod2");
    job.finalPath = dir.filePath("job.tempGcod");
}

} // namespace platejob
