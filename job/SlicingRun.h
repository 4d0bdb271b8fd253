#pragma once
// One slicing run without the window: convert the profiles, run the processor's
// stages, write the body, assemble the final G-code file. The window's Slice
// and the slicing benchmark both go through here.
#include "profiles/FilePlace.h"

#include <QString>
#include <atomic>
#include <functional>

class ConfigSettings;
class ThumbnailGate;
class MachineProfile;
class SliceProfile;
class ZOLTfffProcessor;
class zoltDataStorage;

struct SlicingJob {
    SliceProfile* profile = nullptr;
    MachineProfile* machine = nullptr;
    ConfigSettings* settings = nullptr;   // the window's record, refreshed by the conversion
    ZOLTfffProcessor* processor = nullptr;
    zoltDataStorage* plate = nullptr;
    QString printerModel;                 // "KV410" ... "KV630"
    QString currentFilePath;              // feeds the file name lines
    QString bodyPath;                     // temporary body, removed at the end
    QString finalPath;                    // the finished job file, replaced only by a whole one
    // When opened, the final file goes here instead of finalPath: a place
    // fixed when the output was checked, not looked up again at the end.
    FilePlace finalPlace;
    // When set, the plate picture is drawn while the job runs: the final file
    // waits for it and takes its image lines from thumbnailPath then.
    ThumbnailGate* thumbnail = nullptr;
    QString thumbnailPath;
    // The caller's own steps before the stages, run where the job runs: on a
    // worker they do not hold the window's thread (meshes from the display,
    // the overlap test). `stopped` answers whether the run was stopped: a
    // long step looks at it and leaves nothing a later run would trust.
    std::function<void(const std::function<bool()>& stopped)> prepare;
    // Set from any thread to end the run: seen before the stages (a job
    // stopped there ends as one stopped in its first stage), between the
    // steps and while the final file is written, before it is put in place.
    // The stages themselves stop through the processor's requestStop().
    const std::atomic<bool>* stop = nullptr;
};

// Wall-clock seconds of each step, for the benchmark.
struct SlicingTimes {
    double convert = 0;
    double process = 0;
    double write = 0;
    double assemble = 0;
};

enum class SlicingResult {
    Done,
    Stopped,     // a stage was cancelled or the skirt/raft left the bed; the processor told the user
    Cancelled,   // G-code writing was cancelled
    Failed,      // a file could not be written; see error
    OutOfMemory, // an allocation failed; the plate's results are cleared as for Stopped
};

// The whole run: the conversion, then the rest.
SlicingResult runSlicing(const SlicingJob& job, SlicingTimes* times = nullptr, QString* error = nullptr);

// The two halves, for a window that converts its profiles on its own thread
// and runs the rest on a worker: the conversion writes the profiles.
void convertSlicingSettings(const SlicingJob& job);
SlicingResult runConvertedSlicing(const SlicingJob& job, SlicingTimes* times = nullptr, QString* error = nullptr);
