#pragma once
// Voxel infill (patterns 4 and 5): a lattice of cubes standing on one corner,
// whose faces along the model surface become walls; every layer prints the
// cut of those walls at its height.
#include "engine/Geometry.h"
#include "engine/Polygons.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class zoltVolume;
class ConfigSettings;

class InfillVoxel
{
public:
    // Cells a lattice may have: four int32 arrays and a flood-stack slot per
    // cell stay within about 1 GiB. A larger lattice is refused and the caller
    // prints line infill instead.
    static constexpr std::int64_t kMaxLatticeBytes = std::int64_t(1) << 30;
    static constexpr std::int64_t kBytesPerCell = 5 * sizeof(std::int32_t);
    static constexpr std::int64_t kMaxCells = kMaxLatticeBytes / kBytesPerCell;

    InfillVoxel();
    ~InfillVoxel();
    InfillVoxel(const InfillVoxel&) = delete;
    InfillVoxel& operator=(const InfillVoxel&) = delete;
    InfillVoxel(InfillVoxel&&) noexcept;
    InfillVoxel& operator=(InfillVoxel&&) noexcept;

    void clear();
    void setMesh(zoltVolume* model);
    void run(double cellSize);

    // Steps of run.
    void rotateMesh();
    bool makeVoxel(float cellSize);
    void updateVoxel();
    void checkOutside();
    void propagateOutside(int i, int j, int k);

    // Support planes.
    void findOverhang();
    void updateOverhang();
    void calcPlane(int& type, int& count, Point3 cell);
    void propagatePlaneXY(int i, int j, int k);
    void propagatePlaneYZ(int i, int j, int k);
    void propagatePlaneZX(int i, int j, int k);
    void propagatePlaneXY_real(int i, int j, int k);
    void propagatePlaneYZ_real(int i, int j, int k);
    void propagatePlaneZX_real(int i, int j, int k);
    bool step();

    // Infill lines.
    void generateInfill(const engine::Polygons& outline, engine::Polygons& result, int width,
                        int overlap, double z);
    void getLine(double z);
    FPoint3 getInterPoint(const FPoint3& p, const FPoint3& q, double z) const;
    void addLineSegment(const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b,
                        const engine::Polygons& outline, engine::Polygons& result) const;

    // Diagnostic dumps in the working folder; false when the file failed.
    bool saveDATA() const;
    bool saveVoxel() const;
    bool loadVoxel();

    FPoint3 getPosition(int i, int j, int k) const;
    FPoint3 getPosition_cell(int i, int j, int k) const;
    int getValue_cell(int i, int j, int k) const;

    // The walls exist, so generateInfill can cut them.
    bool hasLattice() const { return facesXY != nullptr; }
    // The last run refused a lattice over kMaxCells (or could not allocate
    // one); the layers should fall back to line infill.
    bool latticeRefused() const { return refused; }
    // Cell count the lattice of the stored model would have at this size, in
    // 64 bits; -1 when the model has no vertices or a count overflows.
    std::int64_t latticeCellCount(double cellSize) const;

    std::int64_t cellCount() const;
    std::int64_t cellIndex(int i, int j, int k) const
    {
        return (std::int64_t(i) * (nodesY - 1) + j) * (nodesZ - 1) + k;
    }

    int mode = 0;
    zoltVolume* mesh = nullptr;
    std::vector<FPoint3> rotatedVertices;
    std::unique_ptr<std::int32_t[]> cellState;
    int nodesX = 0, nodesY = 0, nodesZ = 0;
    float cellSize = 0.0f;
    FPoint3 origin{0.0, 0.0, 0.0};
    std::unique_ptr<std::int32_t[]> facesXY, facesYZ, facesZX;
    double rotation[3][3];
    double rotationInverse[3][3];
    std::vector<std::int32_t> outsideStack;
    std::vector<Point3> overhangs;
    // Per listed cell: its cheapest plane count when last counted (walls
    // only grow, so counts only fall), or INT_MAX when not counted yet.
    std::vector<int> overhangBounds;
    std::unique_ptr<std::uint8_t[]> visitedXY, visitedYZ, visitedZX;
    int planeCountXY = 0, planeCountYZ = 0, planeCountZX = 0;
    std::vector<ClipperLib::IntPoint> segments;

private:
    bool isWall(std::int32_t v) const { return v == mode; }
    bool enterable(std::int32_t v) const { return (v == 0 || v == 2) && v != mode; }
    bool isOverhang(int i, int j, int k, bool checkOutside) const;
    void markCell(int i, int j, int k, bool upward);
    void floodPlane(int type, int i, int j, int k, bool turn);
    bool onPlaneBorder(int type, int i, int j, int k) const;
    void clearVisited();

    bool refused = false;
    // Faces a plane flood has still to spread from.
    std::vector<Point3> planeStack;
    // Map entries set since the maps were last clear, per plane type.
    std::vector<std::int64_t> visitedMarks[3];
    // While step() compares the listed cells nothing changes, and every
    // inner face of one flooded region reaches that same region: the count
    // of a flood is kept for the other listed entry faces it passes.
    bool memoActive = false;
    std::unordered_map<std::int64_t, int> planeMemo;  // entry key -> count, -1 not known yet
    std::vector<std::uint64_t> entryBits;               // keys in planeMemo, for a quick first test
    // getLine of the same height gives the same cut, so a layer of many parts
    // cuts the lattice once.
    bool segmentsValid = false;
    double segmentsZ = 0.0;
};

// Layer writer, before the first layer: for patterns 4 and 5 (infillPattern
// above 3) every record is replaced by a fresh one per model, in plate order,
// built at the cell size sparseInfillLineDistance / 1000 mm. Patterns above 5
// get fresh records without a lattice; patterns 0 to 3 leave the records as
// they are.
void setUpVoxelInfills(std::vector<InfillVoxel>& voxelInfills, const std::vector<zoltVolume*>& models,
                       const ConfigSettings& config);

// The line infill a part falls back to (engine::generateLineInfill's shape):
// outline, result, line width, line spacing, overlap percent, angle degrees.
using LineInfillFunction = void (*)(const engine::Polygons&, engine::Polygons&, int, int, int, double);

// Sparse infill of one part under patterns 4 and 5: the voxel lines at height
// z (mm), or line infill at spacing lineDistance and the layer's fill angle
// when the model's lattice was refused as too large.
void addVoxelInfill(InfillVoxel& voxel, const engine::Polygons& sparseOutline, engine::Polygons& result,
                    int width, int lineDistance, int overlap, double angle, double z,
                    LineInfillFunction lineInfill);
