#pragma once
// The slicing driver: keeps its own copy of the engine settings, the G-code
// exporter and the six path configurations, and runs the preparing stages
// over the plate store in a fixed order.
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <vector>

#include "engine/ConfigSettings.h"
#include "engine/Geometry.h"
#include "engine/GCodeExport.h"
#include "engine/GCodePlanner.h"
#include "engine/StopLook.h"
#include "slicer/InfillVoxel.h"
#include "slicer/SupportEditor.h"
#include "slicer/SupportPolyGenerator.h"

class zoltDataStorage;
class ProcessorWindow;
class SliceLayerPart;

class ZOLTfffProcessor : public QObject {
    Q_OBJECT
public:
    explicit ZOLTfffProcessor(QObject* parent = nullptr);
    ~ZOLTfffProcessor() override;

    zoltDataStorage* storage = nullptr; // the plate, not owned
    int layerCount = 0;
    std::vector<InfillVoxel> voxelInfills; // one per model, set up by the layer writer
    // The layer writer makes the parts' fill and skin lines apart, ahead of
    // the planning, and once per layer; off, they are made as each part is
    // planned. The body is the same either way.
    bool linesAhead = true;
    ConfigSettings config;
    bool lastCenterIsZero = false;
    engine::GCodeExport gcode;
    engine::GCodePathConfig skirtConfig;
    engine::GCodePathConfig inset0Config;
    engine::GCodePathConfig insetXConfig;
    engine::GCodePathConfig infillConfig;
    engine::GCodePathConfig skinConfig;
    engine::GCodePathConfig supportConfig;
    SupportEditor supportEditor;
    FPoint3 positionOffset;
    bool settingsChanged = true;
    bool thinPartFound = false;
    bool overhangFound = false;
    bool raftPathShort = false;
    ProcessorWindow* window = nullptr; // not owned
    // Sees every look of the stages at the stop flag; tests set it, to stop a
    // stage at a chosen look. Not owned.
    engine::StopWatcher* stopWatcher = nullptr;
    // The stages as the watcher names them.
    static constexpr const char* kSupportStage = "support";
    static constexpr const char* kLoopsStage = "loop building";
    static constexpr const char* kPartsStage = "parts";
    static constexpr const char* kFirstWallsStage = "first layer walls";
    static constexpr const char* kWallsStage = "walls";
    static constexpr const char* kSkinStage = "skin";
    static constexpr const char* kGCodeStage = "G-code";
    double supportClocks[5] = {0, 0, 0, 0, 0};

    void setConfig(ConfigSettings* newConfig);
    // The exporter's flavour, retraction and switch codes from config. The
    // exporter's clear() resets them, so a job re-applies them after clearing.
    void applyExporterSettings();
    bool processing(bool supportOnly);
    // Safe from any thread: the running stage stops at its next look at the
    // flag (between faces of the support grid, inside loop building, between
    // parts and layers) and returns false as a cancelled stage does.
    void requestStop() { m_stop.store(true, std::memory_order_relaxed); }
    // A run begins: a stop asked for an earlier one is forgotten. Called
    // where the run starts, before anything looks at the flag: a stop asked
    // at any moment after it ends this run.
    void beginRun() { m_stop.store(false); }
    // A stop was asked since the run began: what a caller that passes one on
    // can wait for.
    bool stopRequested() const { return m_stop.load(std::memory_order_relaxed); }
    // Reads a G-code file into the layer view and the window's print summary.
    bool loadPathfromGCode(const char* path);
    void positioning();
    // False when stopped: the plate is left without a grid, and builds it
    // again on the next run.
    bool supporting();
    bool slicing();
    void applyingRaftThickness();
    bool generatingInsetFirstLayer();
    bool generatingInset(bool thinCheck);
    bool generatingSKinandSparse();
    bool generatingSkirtRaft();
    void deleteVolume(int i);
    void deleteVolumeAll();
    // Plan one layer's paths into its planner; the layer writer writes them.
    void addVolumeLayerToGCode(engine::GCodePlanner& gcodeLayer, int volumeIdx, int layerNr);
    void addWipeTower(engine::GCodePlanner& gcodeLayer, int layerNr, int prevExtruder);
    void addSupportToGCode(engine::GCodePlanner& gcodeLayer, int layerNr);
    // The G-code body into the exporter's open output: preamble and raft,
    // then every layer, each handed to the layer view. False when cancelled
    // (the output is closed then).
    bool writeGCode(zoltDataStorage& plate);
    // The threads the body writer uses on a plate of this many layers, of
    // those available: all of them unless its layers are large.
    static int bodyThreads(const std::list<zoltVolume>& volumes, int layers, int available);
    void writeRaftGCode(zoltDataStorage& plate);

    // Texts of the stages' progress display, translated here so every
    // display shows the same words.
    static QString progressTitle();
    static QString progressCancelText();

signals:
    void updateProgressValue(int value);

private:
    std::atomic<bool> m_stop{false};
    engine::Stop stopLook(const char* stage) const { return engine::Stop(&m_stop, stopWatcher, stage); }
    // A stage's step: to the display, then to the window, which may hold it.
    void reportStep(int value);

    // Runs work(L) for L = first .. layerCount - 1 under the progress display
    // with the cancel rule: the layer in hand when cancel is seen is still
    // done, later ones are skipped. Layers may be worked in parallel; cancel
    // and progress stay in the calling thread. False when cancelled. Tasks
    // that work() starts (OpenMP) are all done when it returns.
    // With begun, the stage's display was begun already.
    // stage names the looks at the stop, one before each layer.
    bool forEachLayer(const QString& label, const char* stage, int first, const std::function<void(int)>& work,
                      bool begun = false);
    // Per model, per layer: the first layer of that model with the same
    // stage result (itself when none before it).
    using Repeats = std::vector<std::vector<int>>;
    // forEachLayer over each model's layers (as many as its repeats list):
    // work(model, L) for the first of its kind, otherwise take(model, L, R)
    // of the earlier result R once that is done.
    bool forEachModelLayer(const QString& label, const char* stage, int first, const Repeats& repeats,
                           const std::function<void(size_t, int)>& work,
                           const std::function<void(size_t, int, int)>& take);
    // Sparse fill and skin lines of one part. Their making depends on nothing
    // the planner changes, so they are made apart, once however often the
    // layer is planned.
    struct PartLines {
        engine::Polygons fill;
        engine::Polygons skin;
    };
    using LayerLines = std::vector<std::vector<PartLines>>; // [model][part]
    // False for the voxel patterns, whose lattice keeps a cut between calls.
    bool partLinesAhead() const;
    engine::Polygons partFillLines(const SliceLayerPart& part, int volumeIdx, int layerNr);
    engine::Polygons partSkinLines(const SliceLayerPart& part, int layerNr) const;
    // What planning one layer reads besides the plate and the settings. The
    // layer writer keeps several layers in hand, each with its own path
    // configurations: the planned runs point at them until written.
    struct LayerConfigs {
        engine::GCodePathConfig* skirt;
        engine::GCodePathConfig* inset0;
        engine::GCodePathConfig* insetX;
        engine::GCodePathConfig* infill;
        engine::GCodePathConfig* skin;
        engine::GCodePathConfig* support;
    };
    struct LayerContext {
        LayerConfigs configs{};
        ClipperLib::IntPoint headXY;    // where the writer stands as the layer starts
        ClipperLib::IntPoint partsFrom; // the writer's start position, just reset for the layer
        SupportSpans* spans = nullptr;
        LayerLines* lines = nullptr; // the layer's lines made apart; null: made as each part is planned
        double clocks[5] = {0, 0, 0, 0, 0};
    };
    // The members: configurations, the exporter's position and the writer's sweep.
    LayerContext memberContext();
    void planVolumeLayer(LayerContext& c, engine::GCodePlanner& gcodeLayer, int volumeIdx, int layerNr);
    void planWipeTower(LayerContext& c, engine::GCodePlanner& gcodeLayer, int layerNr, int prevExtruder);
    void planSupport(LayerContext& c, engine::GCodePlanner& gcodeLayer, int layerNr);
    void planOozeShield(LayerContext& c, engine::GCodePlanner& gcodeLayer, int layerNr);

    // What planning a layer reads of the layers before it: where the head
    // stands, on which extruder, and the outer wall's spiralize flag.
    struct LayerStart {
        ClipperLib::IntPoint xy;
        int extruder = 0;
        bool spiralize = false;
        bool operator==(const LayerStart& o) const
        {
            return xy == o.xy && extruder == o.extruder && spiralize == o.spiralize;
        }
    };
    // One layer of the body on its way: planned from a start (ahead of time
    // on any thread, or in layer order), carried through the exporter without
    // text, written apart on any thread, then taken into the file in layer order.
    struct BodyLayer {
        int layerNr = 0;
        LayerStart start; // what it was planned from
        engine::GCodePathConfig configs[6]; // skirt, outer wall, inner wall, fill, skin, support
        std::unique_ptr<engine::GCodePlanner> planner;
        double fan = 0;
        double supportClocks[5] = {0, 0, 0, 0, 0};
        std::atomic<bool> finished{false}; // detours found and the minimal layer time applied
        std::unique_ptr<engine::GCodeExport> writer; // the layer's own text
        std::atomic<bool> written{false};
        bool stopped = false; // a stop cut its planning short: only a stopped run sees it
        // The threads whose memory the planner and the writer hold.
        int plannedOn = 0;
        int writtenOn = 0;
    };
    // Plans the layer from the given start, with the layer's lines when they
    // are made apart (null: made as planned). Reads only the plate and the
    // settings, so layers may be planned at once on several threads, each
    // with its own support sweep. A stop ends it between models.
    std::unique_ptr<BodyLayer> planBodyLayer(int layerNr, const LayerStart& start, SupportSpans& spans,
                                             LayerLines* lines);
    // Makes the fill and skin lines of every model's parts on one layer.
    void makeLayerLines(int layerNr, LayerLines& lines);
    // Finds the planned travels' detours and slows the layer to its minimal time.
    void finishBodyLayer(BodyLayer& layer);
    // Where carrying the layer through the exporter leaves it: the guess the
    // next layer is planned ahead from.
    LayerStart layerEnd(const BodyLayer& layer) const;
    // The start of a layer above the known ones (starts holds the real start
    // of every layer below it) as the starts so far repeat:
    // many plates settle into a short cycle of where their layers end (the
    // fill directions alternate). Null when no cycle shows in the last layers.
    static const LayerStart* repeatedStart(const std::vector<LayerStart>& starts, int layer);
    // The layer's exporter calls, in the order the file has them.
    void writeBodyLayer(engine::GCodeExport& writer, BodyLayer& layer);
    // Pieces of the body writer.
    void writeStartLine();
    // Hands the exporter's layer records to the window; what the window
    // leaves of them is swapped into spent, so spent's owner frees it.
    void handLayerToView(engine::LayerPathG& spent);
    void handLayerToView();
    // The window's printer model and adhesion are read once, before the layers.
    double layerFanSpeed(int extrudeSpeedFactor, int layerNr, const QString& model, int adhesion) const;
    int layerHeight(int layerNr) const;
    // The support grid's height ranges, swept layer by layer while writing.
    SupportSpans supportSpans;

};
