#pragma once
// The G-code writer: turns moves, retractions, extruder switches, fan
// settings, dwells and comments into G-code text in one of six flavours,
// records the current layer's moves for the layer view and keeps the
// filament and print-time totals.
#include "engine/Geometry.h"
#include "engine/TimeEstimate.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace engine {

// Flavours, as numbered by the gcodeFlavor setting.
enum GCodeFlavor {
    GCODE_FLAVOR_REPRAP = 0,
    GCODE_FLAVOR_FWGCODE = 1,
    GCODE_FLAVOR_MAKERBOT = 2,
    GCODE_FLAVOR_BFB = 3,
    GCODE_FLAVOR_MACH3 = 4,
    GCODE_FLAVOR_VOLUMATRIC = 5,
};

// Kind of a recorded run; the codes are shared with the layer view and the G-code reader.
enum PathType : signed char {
    PATH_TRAVEL = 0,
    PATH_SKIRT = 1,
    PATH_SKIN = 2,
    PATH_WALL_INNER = 3,
    PATH_WALL_OUTER = 4,
    PATH_FILL = 5,
    PATH_SUPPORT = 6,
    PATH_PRERETRACT0 = 7,
    PATH_OVERMOVE0 = 8,
    PATH_PRERETRACTX = 9,
    PATH_OVERMOVEX = 10,
};

// One run of consecutive moves of one type, in millimetres. Its first point is
// where the head stood before the run's first move.
struct PathG {
    std::vector<FPoint3> points;
    PathType type = PATH_TRAVEL;
};

// The moves of the current layer. Neighbouring runs never share a type.
struct LayerPathG {
    std::vector<PathG> paths;

    bool empty() const { return paths.empty(); }
    size_t size() const { return paths.size(); }
    void clear() { paths.clear(); }
    PathG& operator[](size_t i) { return paths[i]; }
    const PathG& operator[](size_t i) const { return paths[i]; }
    PathG& back() { return paths.back(); }
    const PathG& back() const { return paths.back(); }
    std::vector<PathG>::iterator begin() { return paths.begin(); }
    std::vector<PathG>::iterator end() { return paths.end(); }
    std::vector<PathG>::const_iterator begin() const { return paths.begin(); }
    std::vector<PathG>::const_iterator end() const { return paths.end(); }
};

// The size line tellFileSize prints for an output of this many bytes (empty at 1024 or less).
std::string fileSizeReport(int64_t bytes);

class GCodeExport {
public:
    static constexpr int MAX_EXTRUDERS = 16;

    GCodeExport();
    ~GCodeExport();
    GCodeExport(const GCodeExport&) = delete;
    GCodeExport& operator=(const GCodeExport&) = delete;

    // Resets position, totals, flavour (to 0), switch retraction (to 14.5 mm),
    // the path record and the estimator; an open output file is closed.
    void clear();
    // Opens the file ("w+") as the output. False when it cannot be opened: the
    // writer then has no output and finalize reports failure.
    bool setFilename(const char* filename);
    // Writes out what is buffered, closes the output file and returns to
    // standard output; harmless when no file is open. False on a write or close error.
    bool close();
    // Closes the output and prints the time and filament summary. False when
    // no file was open or anything failed to reach it. The arguments are not read.
    bool finalize(int maxObjectHeight = 0, int moveSpeed = 0, const char* endCode = nullptr);

    void setFlavor(int flavor);
    int getFlavor() const { return flavor; }
    // False (and a factor of 0) when the filament diameter cannot give a finite factor.
    bool setExtrusion(int layerThickness, int filamentDiameter, int filamentFlow);
    void setRetractionSettings(int retractionAmount, int retractionSpeed, int retractionAmountExtruderSwitch,
                               int minimalExtrusionBeforeRetraction, int zHop, int retractionAmountPrime);
    void setSwitchExtruderCode(const std::string& preSwitchExtruderCode, const std::string& postSwitchExtruderCode);
    void setExtruderOffset(int extruder, ClipperLib::IntPoint offset);
    void setZ(int z) { nextZ = z; }

    ClipperLib::IntPoint getPositionXY() const { return ClipperLib::IntPoint(position.x, position.y); }
    int getPositionZ() const { return position.z; }
    ClipperLib::IntPoint getStartPositionXY() const { return ClipperLib::IntPoint(startPosition.x, startPosition.y); }
    void resetStartPosition();
    // The start position resetStartPosition leaves, below every real point.
    static ClipperLib::IntPoint unsetStartPosition() { return ClipperLib::IntPoint(-2147483647 - 1, -2147483647 - 1); }
    int getExtruderNr() const { return extruderNr; }
    double getTotalFilamentUsed(int extruder) const;
    double getTotalPrintTime() const { return totalPrintTime; }
    void updateTotalPrintTime();

    bool isOpened() const { return output != nullptr; }
    // Bytes written to the current output so far.
    int64_t getFileSize() const { return bytesWritten + static_cast<int64_t>(buffer.size()); }
    void tellFileSize();
    // True once an open, write, flush or close of the output has failed since the last clear.
    bool hasFailed() const { return failed; }

    void writeComment(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void writeLine(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void writeCode(const char* text);
    void writeCode(const std::string& text);
    void writeDelay(double seconds);
    void writeMove(ClipperLib::IntPoint p, int speed, int lineWidth, bool zeroExtrusion = false);
    // The same move; returns its XY length in mm when it extrudes, else 0.
    double writeMove_extrusionPathLength(ClipperLib::IntPoint p, int speed, int lineWidth, bool zeroExtrusion = false);
    void writeRetraction(bool force = false);
    void switchExtruder(int newExtruder);
    void writeFanCommand(double speed);
    void resetExtrusionValue();
    void replaceTagInStart(const char* tag, const char* replacement);

    // Lets a benchmark measure the text output alone; on by default.
    void setTimeEstimation(bool on) { estimateTime = on; }

    // Layers written apart from the job's writer. A state pass runs the
    // writer without text, path record or time so that it only carries the
    // state (position, E, retraction, fan, totals of filament) from layer to
    // layer. A layer copy takes that state, keeps its text instead of writing
    // it, and lists the amounts it would have added to the print time; the
    // job's writer then takes the text and the amounts in layer order, which
    // gives the same bytes and sums as writing the layers one after another.
    void setStatePass(bool on);
    void startLayerCopy(const GCodeExport& from);
    void appendLayerCopy(GCodeExport& copy);
    // appendLayerCopy in two halves, so that the text can go to the file on
    // another thread: the copy's time and layer records, then its text. The
    // texts are written in layer order, and nothing else is written to this
    // exporter's file while any is outstanding.
    void takeLayerCopyApart(GCodeExport& copy);
    void writeLayerCopyText(GCodeExport& copy);
    // A thread's room for the layer copies it writes, kept from layer to
    // layer: a copy's text and time-estimate moves grow in it, not in blocks
    // of the copy's own that outgrow each other layer after layer.
    struct LayerBuffers {
        std::string text;
        std::vector<TimeEstimateCalculator::Block> moves;
    };
    // The copy writes in lent, with room for about this many moves.
    void borrowLayerBuffers(LayerBuffers& lent, size_t moves);
    // The room goes back to lent; the copy keeps its text in a block of the
    // text's own size and drops its estimate moves (its estimator state stays).
    void returnLayerBuffers(LayerBuffers& lent);
    // The layer view's runs get room at once: a layer of this many paths
    // starts as many runs at most, and the next path makes this many moves.
    void expectLayerPaths(size_t paths)
    {
        if (!statePass)
            layerPaths.paths.reserve(paths);
    }
    void expectPathMoves(size_t moves) { pathMoves = moves; }

    double supportFilamentUsed = 0.0;
    LayerPathG layerPaths;
    PathType currentPathType = PATH_TRAVEL;

private:
    double move(const ClipperLib::IntPoint& p, int speed, int lineWidth, bool zeroExtrusion);
    void planEstimate(double x, double y, double z, double e, int speed);
    void lineEnd();
    void appendFormatted(const char* format, va_list args);
    void flushBuffer();
    void writeOut(const std::string& text);
    void takeTimesAndRecords(GCodeExport& copy);
    void flushIfFull()
    {
        if (buffer.size() >= kFlushThreshold)
            flushBuffer();
    }
    static constexpr size_t kFlushThreshold = 1 << 16;
    void appendCoordinate(int64_t micrometres);
    void appendE(double value);
    void appendFeed(int speed);
    // A retraction, priming or switch retraction: E alone at the retraction speed.
    void writeFilamentMove(double e, bool plan);
    void writeZLine(int64_t z);
    // The firmware code or the filament move back by amount, then the z hop.
    void retractFilament(const char* firmwareCode, double amount, bool plan);

    FILE* output = nullptr;
    bool ownsOutput = false;
    bool failed = false;
    int64_t bytesWritten = 0;
    std::string buffer;
    size_t pathMoves = 0;

    double extrusionValue = 0.0;
    double extrusionFactor = 0.0;
    double retractionAmount = 0.0;
    double retractionAmountPrime = 0.0;
    int retractionZHop = 0;
    double retractionAmountExtruderSwitch = 14.5;
    double minimalExtrusionBeforeRetraction = 0.0;
    double lastRetractionExtrusion = -10000.0;
    Point3 position{0, 0, 0};
    Point3 startPosition{-2147483647 - 1, -2147483647 - 1, 0};
    ClipperLib::IntPoint extruderOffset[MAX_EXTRUDERS];
    char axisLetter[MAX_EXTRUDERS];
    int lastSpeed = 0;
    int retractionSpeed = 0;
    int nextZ = 0;
    bool retracted = false;
    int extruderNr = 0;
    int fanSpeed = -1;
    int flavor = 0;
    std::string preSwitchExtruderCode;
    std::string postSwitchExtruderCode;
    double filamentUsed[MAX_EXTRUDERS];
    double totalPrintTime = 0.0;
    bool estimateTime = true;
    TimeEstimateCalculator estimator;
    bool statePass = false;
    // The estimate's moves made in a state pass since the last print time
    // update (the small-layer lift comes after it and counts in the next
    // layer), replayed on the estimator as it was then when the pass ends.
    struct EstimateStep {
        TimeEstimateCalculator::Position at;
        int speed;
        bool plan; // false: the position was set
    };
    std::vector<EstimateStep> estimateSteps;
    TimeEstimateCalculator estimatorBase;
    void estimateStep(const TimeEstimateCalculator::Position& at, int speed, bool plan);
    bool layerCopy = false;
    std::vector<double> timeSteps;
    void addPrintTime(double seconds);
};

} // namespace engine
