#pragma once
// The plate's support grid: square cells of 400 micrometres; per cell every
// height where a vertical line through it crosses a model surface, sorted
// upward, each with an enabled bit that asks for support below it.
#include <cstdint>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Polygons.h"
#include "engine/StopLook.h"

class zoltDataStorage;
class zoltVolume;

// The double first: 16 bytes a crossing rather than 24, and a plate holds
// hundreds of thousands.
struct SupportPoint {
    SupportPoint() = default;
    SupportPoint(int32_t z, double normalZ, bool flag) : normalZ(normalZ), z(z), flag(flag) {}

    double normalZ = 0.0; // z of the face's unit normal; NaN for a face without area
    int32_t z = 0;        // micrometres, mesh coordinates
    bool flag = false;
};
static_assert(sizeof(SupportPoint) == 16, "a crossing packs into 16 bytes");

class SupportStorage {
public:
    SupportStorage() = default;

    bool generated = false;
    bool supportNeeded = true;
    int32_t angle = -1;
    bool everywhere = false;
    int32_t xyDistance = 0;
    int32_t zDistance = 0;
    ClipperLib::IntPoint gridOffset{0, 0}; // centre of cell (0, 0) after a build
    int32_t gridScale = 400;
    int32_t gridWidth = 0;
    int32_t gridHeight = 0;
    engine::Polygons modelBoxes;                 // cell coordinates
    std::vector<std::vector<SupportPoint>> grid; // cell x + y * gridWidth
    std::vector<std::vector<bool>> enabled;      // bit j belongs to crossing j
    std::vector<bool> occupied;

    // Recomputes supportNeeded: some enabled crossing lies above the plate.
    void needSupport();
    // Some crossing facing down beyond the angle above the plate is not enabled.
    bool checkOverhang() const;
    // Frees the cells; sizes, settings, boxes and occupancy stay.
    void clear();

    int cellIndex(int x, int y) const { return x + y * gridWidth; }
};

// C sort comparator of crossings by height.
int cmp_SupportPoint(const void* a, const void* b);

// -normalZ > sin(angle), strictly; NaN never passes.
bool facesDownBeyond(double normalZ, double sinAngle);
double supportSin(int angle);

// Rebuilds the grid of the whole plate from its models and bounds. A stop
// ends it early with no grid at all (false): a half-built one would pass for
// the plate's.
bool generateSupportGrid(SupportStorage& storage, zoltDataStorage* plate, int angle, bool everywhere, int xyDistance,
                         int zDistance, const engine::Stop& stop = {});
// The grid of one model alone (no boxes, no occupancy).
void generateSupportGrid(SupportStorage& storage, zoltVolume* model, int angle, bool everywhere, int xyDistance,
                         int zDistance);
