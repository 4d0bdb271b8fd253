#pragma once
// What the analysis, lay-flat and orientation evaluation need of the window
// to cut a model: its plate, profiles with their engine settings record,
// processor, the transfer that places the mesh as slicing does, and a
// progress display. The window implements it; tests fake it without OpenGL.
#include <QString>

class EngineSettings;
class ProgressSink;
class ZOLTfffProcessor;
class zoltDataStorage;

class AnalysisHost {
public:
    virtual ~AnalysisHost() = default;

    virtual zoltDataStorage& plate() = 0;
    virtual EngineSettings& engineSettings() = 0;
    virtual ZOLTfffProcessor& processor() = 0;

    // A modal cancellable progress display with this window title; null runs
    // without one.
    virtual ProgressSink* progressSink(const QString& title) = 0;

    // Writes model index's display transform into its micrometre mesh, drops
    // the mesh onto the plate and sets the plate's bounds from it, as before
    // slicing.
    virtual void transferToMesh(int index) = 0;
};
