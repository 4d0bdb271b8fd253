#include "job/SlicingRun.h"

#include "engine/ConfigSettings.h"
#include "job/GCodeFile.h"
#include "job/ThumbnailGate.h"
#include "profiles/EngineSettings.h"
#include "slicer/ZOLTfffProcessor.h"
#include "slicer/zoltDataStorage.h"

#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <new>
#include <stdexcept>

void convertSlicingSettings(const SlicingJob& job)
{
    EngineSettings::convert(*job.profile, *job.machine, *job.settings);
    ProfileToConfig().GenerateStartEndCode(job.profile, job.machine, job.settings);
}

namespace {
// Far beyond any drawing of the plate: only a stuck window reaches it.
constexpr int kThumbnailDeadlineMs = 30000;
} // namespace

namespace {
SlicingResult runChecked(const SlicingJob& job, SlicingTimes& t, QString* error);

// Whatever the stages left half built is dropped with the results; the
// models themselves stay.
SlicingResult outOfMemory(const SlicingJob& job, QString* error)
{
    std::fprintf(stderr, "slicing: not enough memory\n");
    if (error)
        *error = QStringLiteral("not enough memory");
    if (job.processor)
        job.processor->gcode.close();
    // The final file is only ever replaced whole: what stands there stays.
    QFile::remove(job.bodyPath);
    if (job.plate)
        job.plate->dropResults();
    return SlicingResult::OutOfMemory;
}
} // namespace

SlicingResult runSlicing(const SlicingJob& job, SlicingTimes* times, QString* error)
{
    if (!job.profile || !job.machine || !job.settings)
        return runConvertedSlicing(job, times, error);
    QElapsedTimer clock;
    clock.start();
    try {
        convertSlicingSettings(job);
    } catch (const std::bad_alloc&) {
        return outOfMemory(job, error);
    }
    const double convert = clock.nsecsElapsed() * 1e-9;
    const SlicingResult result = runConvertedSlicing(job, times, error);
    if (times)
        times->convert = convert;
    return result;
}


SlicingResult runConvertedSlicing(const SlicingJob& job, SlicingTimes* times, QString* error)
{
    SlicingTimes local;
    SlicingTimes& t = times ? *times : local;
    try {
        return runChecked(job, t, error);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
        // A size past what can be allocated at all.
    }
    return outOfMemory(job, error);
}

namespace {

SlicingResult runChecked(const SlicingJob& job, SlicingTimes& t, QString* error)
{
    auto fail = [error](const QString& why) {
        std::fprintf(stderr, "slicing: %s\n", why.toLocal8Bit().constData());
        if (error)
            *error = why;
        return SlicingResult::Failed;
    };
    if (!job.profile || !job.machine || !job.settings || !job.processor || !job.plate)
        return fail(QStringLiteral("incomplete slicing job"));

    ZOLTfffProcessor& processor = *job.processor;
    zoltDataStorage& plate = *job.plate;
    QElapsedTimer clock;
    processor.beginRun();

    auto stopped = [&job] { return job.stop && job.stop->load(std::memory_order_acquire); };
    clock.start();
    if (job.prepare)
        job.prepare(stopped);
    if (stopped()) {
        plate.dropResults();
        return SlicingResult::Stopped;
    }
    processor.setConfig(job.settings);
    const bool processed = processor.processing(false);
    t.process = clock.nsecsElapsed() * 1e-9;
    // The final file is only ever replaced whole by the assembly: a run that
    // ends early leaves what stands at its path (the user's own file, for the
    // benchmark) as it was.
    if (!processed) {
        plate.dropResults();
        return SlicingResult::Stopped;
    }
    if (stopped())
        return SlicingResult::Cancelled;

    clock.restart();
    // clear() puts the flavour and retraction back to their defaults: the
    // user's flavour must survive into the body.
    processor.gcode.clear();
    processor.applyExporterSettings();
    if (!processor.gcode.setFilename(QFile::encodeName(job.bodyPath).constData()))
        return fail(QStringLiteral("cannot create the body file %1").arg(job.bodyPath));
    if (!processor.writeGCode(plate)) {
        processor.gcode.close();
        QFile::remove(job.bodyPath);
        return SlicingResult::Cancelled;
    }
    const bool bodyWritten = processor.gcode.finalize();
    t.write = clock.nsecsElapsed() * 1e-9;
    if (!bodyWritten) {
        QFile::remove(job.bodyPath);
        return fail(QStringLiteral("cannot write the body file %1").arg(job.bodyPath));
    }
    if (stopped()) {
        QFile::remove(job.bodyPath);
        return SlicingResult::Cancelled;
    }

    clock.restart();
    if (job.thumbnail) {
        // Drawn meanwhile on a thread of its own; a picture that never comes
        // leaves the header without one, as a failed drawing always has.
        const ThumbnailGate::Wait waited = job.thumbnail->wait(kThumbnailDeadlineMs);
        if (waited == ThumbnailGate::Wait::Cancelled) {
            QFile::remove(job.bodyPath);
            return SlicingResult::Cancelled;
        }
        const QString picture = waited == ThumbnailGate::Wait::Ready ? job.thumbnailPath : QString();
        processor.config.imageText = ProfileToConfig().GenerateImageText(picture.toUtf8().constData()) + "\n";
        job.settings->imageText = processor.config.imageText;
    }
    GCodeFileInputs inputs;
    inputs.takeProfile(*job.profile, processor.config);
    inputs.currentFilePath = job.currentFilePath;
    inputs.printerModel = job.printerModel;
    inputs.totalPrintTime = processor.gcode.getTotalPrintTime();
    inputs.filamentUsed = processor.gcode.getTotalFilamentUsed(0);
    inputs.plateSize = plate.modelSize;
    QString why;
    const bool assembled =
        assembleGCodeFile(inputs, job.bodyPath, job.finalPlace.isOpen() ? job.finalPlace : FilePlace(job.finalPath),
                          &why, job.stop);
    QFile::remove(job.bodyPath);
    t.assemble = clock.nsecsElapsed() * 1e-9;
    if (!assembled && stopped())
        return SlicingResult::Cancelled;
    if (!assembled)
        return fail(why);
    return SlicingResult::Done;
}

} // namespace
