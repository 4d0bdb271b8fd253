#pragma once
// The moves of one layer, collected before anything is written: runs of one
// path configuration, travels combed inside the current boundary or marked
// for retraction, loops and lines entered where the path order optimizer
// says, and a slow-down when the layer would print faster than allowed.
#include <cstdint>
#include <memory>
#include <vector>

#include "clipper.hpp"
#include "engine/Comb.h"
#include "engine/GCodeExport.h"
#include "engine/Geometry.h"
#include "engine/Polygons.h"

namespace engine {

// How one kind of path is printed. The name is not copied: it names the
// ";TYPE:" comment and the path type, and must outlive every run using it.
class GCodePathConfig {
public:
    int speed = 0;     // mm/s
    int lineWidth = 0; // micrometres; 0 marks a path that does not extrude
    const char* name = nullptr;
    bool spiralize = false;

    GCodePathConfig() = default;
    GCodePathConfig(int speed, int lineWidth, const char* name) : speed(speed), lineWidth(lineWidth), name(name) {}

    void setData(int newSpeed, int newLineWidth, const char* newName)
    {
        speed = newSpeed;
        lineWidth = newLineWidth;
        name = newName;
    }
};

// One run of moves with one configuration.
class GCodePath {
public:
    GCodePathConfig* config = nullptr; // also the identity by which a run is continued
    bool retract = false;
    int extruder = 0;
    std::vector<ClipperLib::IntPoint> points;
    bool done = false; // closed: no point is appended any more
};

class GCodePlanner {
public:
    int32_t seamWeights[3] = {0, 0, 0};
    ClipperLib::IntPoint previousPosition;
    ClipperLib::IntPoint lastPosition;
    bool combAndRetract = false;

    GCodePlanner(GCodeExport& gcode, int travelSpeed, int retractionMinimalDistance);
    // A planner for a layer whose head starts at start on extruder; it has no
    // writer until useWriter gives it one.
    GCodePlanner(ClipperLib::IntPoint start, int extruder, int travelSpeed, int retractionMinimalDistance);
    ~GCodePlanner();
    GCodePlanner(const GCodePlanner&) = delete;
    GCodePlanner& operator=(const GCodePlanner&) = delete;

    GCodePath* getLatestPathWithConfig(GCodePathConfig* config);
    void forceNewPathStart();
    void addTravel(ClipperLib::IntPoint p);
    void addExtrusionMove(ClipperLib::IntPoint p, GCodePathConfig* config);
    void moveInsideCombBoundary(int distance);
    void addPolygon(PolygonRef polygon, int startIndex, GCodePathConfig* config);
    void addPolygonsByOptimizer(Polygons& polygons, GCodePathConfig* config);

    void addPolygonWithPreretraction(PolygonRef polygon, int startIndex, GCodePathConfig* config,
                                     GCodePathConfig* preretractConfig, int preretractLength);
    void addPolygonWithOverMove(PolygonRef polygon, int startIndex, GCodePathConfig* overmoveConfig,
                                int overmoveLength);
    void addPolygonWithPreretractionAndOvermoving(PolygonRef polygon, int startIndex, GCodePathConfig* config,
                                                  GCodePathConfig* preretractConfig,
                                                  GCodePathConfig* overmoveConfig, int preretractLength,
                                                  int overmoveLength);
    void addPolygonsByOptimizerWithPreretractionAndOvermoving(Polygons& polygons, GCodePathConfig* config,
                                                              GCodePathConfig* preretractConfig,
                                                              GCodePathConfig* overmoveConfig,
                                                              int preretractLength, int overmoveLength);

    void forceMinimalLayerTime(double minTime, int minimalFeedrate);

    void writeGCode(bool liftHead, int layerThickness, bool firstMoveZeroExtrusion = false);
    // Writes the same and returns the XY length in mm of the plain extruding moves.
    double writeGcode_extrusionPathLength(bool liftHead, int layerThickness, bool firstMoveZeroExtrusion = false);

    // Where the layer is written: the planned runs stay as they are.
    void useWriter(GCodeExport& writer) { gcode = &writer; }

    int getExtrudeSpeedFactor() const { return extrudeSpeedFactor; }
    void setExtrudeSpeedFactor(int v) { extrudeSpeedFactor = v >= 1 ? v : 1; }
    int getExtruder() const { return currentExtruder; }
    bool setExtruder(int e);
    void setAlwaysRetract(bool on) { alwaysRetract = on; }
    void forceRetract() { forceRetraction = true; }
    // The boundary is referenced, not copied; null drops combing.
    void setCombBoundary(const Polygons* boundary);
    // For a boundary that does not outlive the call: the planner keeps a
    // copy for as long as it lives, as deferred travels may need it.
    void setCombBoundaryCopy(const Polygons& boundary);
    // With deferring on, a travel through a comb boundary is only noted; its
    // detour and whether a travel without one retracts are found by
    // resolveCombing, which must run before the paths are read. Where the
    // head goes next never depends on the detour, so the order of a layer
    // can be decided first and the detours found on another thread.
    void setDeferredCombing(bool on) { deferCombing = on; }
    void resolveCombing();

    const std::vector<GCodePath>& getPaths() const { return paths; }
    const GCodePathConfig& getTravelConfig() const { return travelConfig; }
    double getSmallLayerDelay() const { return smallLayerDelay; }
    bool hasCombBoundary() const { return comb != nullptr; }

private:
    double writeLayer(bool liftHead, int layerThickness, bool firstMoveZeroExtrusion, bool measure);
    bool longEnoughToRetract(const ClipperLib::IntPoint& p) const;

    GCodeExport* gcode;
    ClipperLib::IntPoint startPosition; // the writer's, when the planner was made
    std::vector<GCodePath> paths;
    std::unique_ptr<Comb> comb;
    // Deferred travels, and the boundaries they need until resolved.
    struct DeferredTravel {
        size_t path;
        size_t at; // where the detour goes among the path's points
        ClipperLib::IntPoint from, to;
        Comb* comb;
        bool retractWithoutRoute;
    };
    bool deferCombing = false;
    std::vector<DeferredTravel> deferred;
    std::vector<std::unique_ptr<Comb>> heldCombs;
    std::vector<std::unique_ptr<Polygons>> heldBoundaries;
    std::vector<ClipperLib::IntPoint> combRoute; // a travel's detour, kept for its capacity
    GCodePathConfig travelConfig;
    int extrudeSpeedFactor = 100;
    int travelSpeedFactor = 100;
    int currentExtruder;
    int retractionMinimalDistance;
    bool forceRetraction = false;
    bool alwaysRetract = false;
    double smallLayerDelay = 0.0;
};

} // namespace engine
