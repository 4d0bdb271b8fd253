#pragma once
// What the analysis, lay-flat and orientation evaluation need of the main
// window and its viewer, so the same code runs headless in tests and
// benchmarks. The window implements it; tests fake it without OpenGL.
#include <QImage>
#include <QString>

class EngineSettings;
class ProgressSink;
class ZOLTfffProcessor;
class zoltDataStorage;

class AnalysisHost {
public:
    virtual ~AnalysisHost() = default;

    // The window's plate, profiles with their engine settings record, and processor.
    virtual zoltDataStorage& plate() = 0;
    virtual EngineSettings& engineSettings() = 0;
    virtual ZOLTfffProcessor* processor() = 0;

    // A modal cancellable progress display with this window title; null runs
    // without one.
    virtual ProgressSink* progressSink(const QString& title) = 0;

    // The viewer's selection, -1 for none.
    virtual int selectedVolumeIndex() const = 0;
    // Turns the selected model about a world axis through its position
    // (nothing for angle 0 or a zero axis), then drops it onto the plate.
    virtual void rotateSelected(double degree, double x, double y, double z) = 0;
    virtual void dropSelectedOnPlatform() = 0;
    virtual void repaintView() = 0;
    // The selected model alone, 250 x 250.
    virtual QImage thumbnailOfSelected() = 0;
    // Writes model index's display transform into its micrometre mesh, drops
    // the mesh onto the plate and sets the plate's bounds from it, as before
    // slicing.
    virtual void transferToMesh(int index) = 0;

    // Menus and tool buttons of the window.
    virtual void setAllMenuEnabled(bool enabled) = 0;

    // The viewer's OpenGL context, current while analysis buffers are made
    // or freed outside the viewer's own drawing; false when there is none.
    virtual bool makeViewCurrent() { return false; }
    virtual void doneViewCurrent() {}
};
