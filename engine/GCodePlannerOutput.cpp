// Writing a planned layer through the G-code writer.
#include <cstring>

#include "engine/GCodePlanner.h"

namespace engine {

using ClipperLib::IntPoint;

namespace {
struct NamedType {
    const char* name;
    PathType type;
};
const NamedType kPathTypes[] = {
    {"travel", PATH_TRAVEL},           {"SKIRT", PATH_SKIRT},
    {"SKIN", PATH_SKIN},               {"WALL-INNER", PATH_WALL_INNER},
    {"WALL-OUTER", PATH_WALL_OUTER},   {"FILL", PATH_FILL},
    {"SUPPORT", PATH_SUPPORT},         {"PRERETRACT0", PATH_PRERETRACT0},
    {"OVERMOVE0", PATH_OVERMOVE0},     {"PRERETRACTX", PATH_PRERETRACTX},
    {"OVERMOVEX", PATH_OVERMOVEX},
};

// Any other name leaves the writer's path type as it was.
void setPathTypeByName(GCodeExport& gcode, const char* name)
{
    if (!name)
        return;
    for (const NamedType& entry : kPathTypes) {
        if (std::strcmp(entry.name, name) == 0) {
            gcode.currentPathType = entry.type;
            return;
        }
    }
}
} // namespace

void GCodePlanner::writeGCode(bool liftHead, int layerThickness, bool firstMoveZeroExtrusion)
{
    writeLayer(liftHead, layerThickness, firstMoveZeroExtrusion, false);
}

double GCodePlanner::writeGcode_extrusionPathLength(bool liftHead, int layerThickness, bool firstMoveZeroExtrusion)
{
    return writeLayer(liftHead, layerThickness, firstMoveZeroExtrusion, true);
}

// Shared body of both functions above. A path is tried as a merged chain of single points, then as
// the rising spiral, and otherwise written point by point. With measure set, that last loop adds
// up what its moves return; without it the result is 0.
double GCodePlanner::writeLayer(bool liftHead, int layerThickness, bool firstMoveZeroExtrusion, bool measure)
{
    GCodeExport& gcode = *this->gcode;
    double extrudedLength = 0.0;
    const GCodePathConfig* lastConfig = nullptr;
    int lastExtruder = gcode.getExtruderNr();
    gcode.layerPaths.clear();
    // The lift after the paths makes two runs more.
    gcode.expectLayerPaths(paths.size() + 2);

    // Only the last spiralized run of a layer rises.
    size_t risingRun = paths.size();
    for (size_t i = 0; i < paths.size(); ++i)
        if (paths[i].config->spiralize)
            risingRun = i;

    for (size_t i = 0; i < paths.size(); ++i) {
        const GCodePath& path = paths[i];
        const GCodePathConfig* config = path.config;
        if (i != 0)
            firstMoveZeroExtrusion = false;

        // A tool change takes the place of the path's own retraction, even when retract is set.
        if (path.extruder != lastExtruder) {
            lastExtruder = path.extruder;
            gcode.switchExtruder(path.extruder);
        } else if (path.retract) {
            gcode.writeRetraction(false);
        }
        const bool travel = !config->name || std::strcmp(config->name, "travel") == 0;
        // Travel leaves lastConfig alone, so wall, travel, wall with one config gives a single
        // TYPE line. Configs are compared by address, not by name.
        if (!travel && config != lastConfig) {
            gcode.writeComment("TYPE:%s", config->name);
            lastConfig = config;
        }
        setPathTypeByName(gcode, config->name);
        gcode.expectPathMoves(path.points.size());
        // Multiplied before dividing, then truncated: speed 55 at a factor of 90 gives 49. A zero
        // line width selects the travel factor.
        const int speed = config->speed * (config->lineWidth != 0 ? extrudeSpeedFactor : travelSpeedFactor) / 100;

        // Runs of single points close together (such as short gap fills) become averaged moves.
        const int mergeDistance = 2 * config->lineWidth;
        if (path.points.size() == 1 && config != &travelConfig &&
            isShorterThan(gcode.getPositionXY() - path.points[0], mergeDistance)) {
            IntPoint p = path.points[0];
            size_t n = i + 1;
            // Each step is measured from the previous point, so a chain may stretch far while its
            // steps stay within twice the first path's line width, 800 for a width of 400.
            while (n < paths.size() && paths[n].points.size() == 1 &&
                   isShorterThan(p - paths[n].points[0], mergeDistance)) {
                p = paths[n].points[0];
                ++n;
            }
            // A travel path ending the chain is left for the main loop.
            if (paths[n - 1].config == &travelConfig)
                --n;
            // n is one past the chain, so merging needs at least three paths; shorter chains fall
            // through to the code below.
            if (n > i + 2) {
                IntPoint q = gcode.getPositionXY();
                // Pairs are replaced by their midpoints. From i = 0 with n = 5 the pairs are 0-1
                // and 2-3, and the move after the loop goes to point 4; with n = 4 that move ends
                // at point 3, the second of the last pair.
                for (size_t x = i; x < n - 1; x += 2) {
                    const int64_t oldLen = pointLength(q - paths[x].points[0]);
                    const IntPoint mid = (paths[x].points[0] + paths[x + 1].points[0]) / 2;
                    const int64_t newLen = pointLength(gcode.getPositionXY() - mid);
                    // The width grows as the move shrinks: 400 wide over 300, now 200 long,
                    // becomes 600. A midpoint at the current position is skipped, as it would
                    // divide by zero.
                    if (newLen > 0)
                        gcode.writeMove(mid, speed, int(int64_t(config->lineWidth) * oldLen / newLen), false);
                    q = paths[x + 1].points[0];
                }
                gcode.writeMove(paths[n - 1].points[0], speed, config->lineWidth, false);
                i = n - 1;
                continue;
            }
        }

        if (config->spiralize && i == risingRun) {
            // Read once, before setZ changes it, because each height is this start plus a share of
            // the layer. With a thickness of 200 and 40 mm in all, the point 10 mm along gets z +
            // 50. Both passes count the way to the first point.
            const int z = gcode.getPositionZ();
            float total = 0;
            IntPoint from = gcode.getPositionXY();
            for (const IntPoint& p : path.points) {
                total = float(double(total) + pointLengthMM(p - from));
                from = p;
            }
            float length = 0;
            from = gcode.getPositionXY();
            for (const IntPoint& p : path.points) {
                length = float(double(length) + pointLengthMM(p - from));
                from = p;
                // A run that goes nowhere still ends one layer up, without dividing by zero.
                const int zNow = total > 0 ? int(z + layerThickness * length / total) : z + layerThickness;
                gcode.setZ(zNow);
                gcode.writeMove(p, speed, config->lineWidth, false);
            }
            continue;
        }

        size_t first = 0;
        // The flag can only still be set for path 0. Its first point is written with zero line
        // width, and the loop below then begins at the second.
        if (firstMoveZeroExtrusion && !path.points.empty()) {
            gcode.writeMove(path.points[0], speed, 0, true);
            first = 1;
        }
        for (size_t k = first; k < path.points.size(); ++k) {
            if (measure)
                extrudedLength += gcode.writeMove_extrusionPathLength(path.points[k], speed, config->lineWidth, false);
            else
                gcode.writeMove(path.points[k], speed, config->lineWidth, false);
        }
    }

    gcode.updateTotalPrintTime();
    gcode.expectPathMoves(2);
    if (liftHead && smallLayerDelay > 0) {
        gcode.writeComment("Small layer, adding delay of %f", smallLayerDelay);
        gcode.writeRetraction(true);
        // Up 3 mm at unchanged X and Y first, and only then 20 mm sideways, where the delay is
        // spent.
        gcode.setZ(gcode.getPositionZ() + 3000);
        gcode.writeMove(gcode.getPositionXY(), travelConfig.speed, 0, false);
        gcode.writeMove(gcode.getPositionXY() + IntPoint(20000, 0), travelConfig.speed, 0, false);
        gcode.writeDelay(smallLayerDelay);
    }
    return extrudedLength;
}

} // namespace engine
