#pragma once
// What the processor needs of the main window and its viewer, so the same
// pipeline runs headless in tests and benchmarks.
#include <QString>
#include <functional>

namespace engine {
class GCodeExport;
}
class ProgressSink;

class ProcessorWindow {
public:
    virtual ~ProcessorWindow() = default;

    // The progress display of the cancellable stages; null runs without one.
    virtual ProgressSink* progressSink() = 0;
    // A modal warning with OK only; text is a translated message id such as "ProcessorMsgA".
    virtual void showWarning(const QString& text) = 0;

    // The layer view's paths: append one layer from the exporter's current
    // path store (the caller empties it), or drop every layer.
    virtual void updateLayerPaths(engine::GCodeExport& gcode) = 0;
    virtual void clearLayerPaths() = 0;

    // Window values the processor reads.
    virtual QString printerModelCode() const = 0;
    virtual int platformAdhesion() const = 0; // 0 none, 1 brim, 2 raft

    // Values of a G-code file read back for viewing.
    virtual void setGcodeModel(const QString& model) = 0;
    virtual void setGcodeMaterial(int material) = 0;
    virtual void setGcodePrintTime(double seconds) = 0;
    virtual void setGcodeFilament(double millimetres) = 0;
    virtual void setGcodeMass(double grams) = 0;
    virtual void setPrintString() = 0;

    // Each step a stage reports, on the thread that runs the stages, once the
    // display has it; the stage goes on when this returns. `stopped` answers
    // true once a stop was asked. The window has its stages held here in tests.
    virtual void stepReached(int /*step*/, const std::function<bool()>& /*stopped*/) {}
};
