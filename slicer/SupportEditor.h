#pragma once
// Hand editor of the support grid: at an edit height every cell has a state,
// and a round brush sets or clears the enabled bit of the lowest crossing each
// cell has at or above that height.
#include <cstdint>
#include <vector>

#include "engine/Geometry.h"

class SupportStorage;

class SupportEditor {
public:
    // Cell states at the edit height.
    enum CellType { CellNone = 0, CellOff = 1, CellOn = 2 };

    SupportEditor() = default;

    // Takes the grid and the edit height (micrometres) and recomputes every cell's state.
    void setZ(SupportStorage* grid, int height);
    int getZ() const { return z; }
    // State of cell (x, y) at the edit height; 0 outside the grid.
    int getType(int x, int y) const;
    // One cell's state computed from the grid.
    int checkSupportType(ClipperLib::IntPoint cell) const;
    void setRadius(int r) { radius = r; }
    int getRadius() const { return radius; }
    // The brush at plate position (x, y) in millimetres.
    void Enable(double x, double y);
    void Disable(double x, double y);
    // Bit changes only: callers call setZ afterwards to refresh the states.
    void deleteAllsupports();
    // The automatic choice for type 1 (touching the plate) or 2 (everywhere); any other type clears all.
    void resetAllsupports(int type);
    // Centre of inner cell (x, y) at the edit height, micrometres; (0, 0, 0) for other cells.
    Point3 getPoint(int x, int y) const;

private:
    // Index of the cell's lowest crossing at or above z, or -1.
    int targetCrossing(size_t cell) const;
    // Cell arrays present and sized for the grid's dimensions.
    bool gridUsable() const;
    void brush(double x, double y, bool on);

    SupportStorage* storage = nullptr;
    int z = 0;
    std::vector<int32_t> cellTypes; // entry y * gridWidth + x
    int radius = 0;
    int typesWidth = 0;
    int typesHeight = 0;
};
