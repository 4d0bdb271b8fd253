#include "slicer/SupportStorage.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <omp.h>

#include "engine/RegionFailure.h"
#include "model/HugePages.h"
#include "model/zoltVolume.h"
#include "slicer/FileByRuns.h"
#include "slicer/zoltDataStorage.h"

namespace {

constexpr int64_t kCell = 400;
// A grid this large (about 3.2 m square) means the bounds are garbage; a
// plate that size cannot be printed anyway.
constexpr int64_t kMaxCells = int64_t(1) << 26;

struct CellPoint {
    int64_t c, r, z;
};

// Appends the crossings of one face to the cells it covers. Cells outside the
// arrays are skipped, so a vertex beyond the bounds can never write past them.
void rasteriseFace(SupportStorage& s, const ClipperLib::IntPoint& origin, const Point3& p0, const Point3& p1,
                   const Point3& p2, int64_t colFrom, int64_t colTo)
{
    const double ux = double(p1.x) - p0.x, uy = double(p1.y) - p0.y, uz = double(p1.z) - p0.z;
    const double vx = double(p2.x) - p0.x, vy = double(p2.y) - p0.y, vz = double(p2.z) - p0.z;
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const double normalZ = nz / std::sqrt(nx * nx + ny * ny + nz * nz);

    auto toCell = [&](const Point3& p) {
        return CellPoint{(int64_t(p.x) - origin.X) / kCell, (int64_t(p.y) - origin.Y) / kCell, int64_t(p.z)};
    };
    CellPoint a = toCell(p0), b = toCell(p1), c = toCell(p2);
    if (a.c > b.c)
        std::swap(a, b);
    if (b.c > c.c)
        std::swap(b, c);
    if (a.c > b.c)
        std::swap(a, b);

    const int64_t width = s.gridWidth, height = s.gridHeight;
    // One column span: from `from` to `to` along one edge, a to c along the other.
    auto span = [&](const CellPoint& from, const CellPoint& to) {
        const int64_t first = std::max<int64_t>(from.c, colFrom);
        const int64_t last = std::min<int64_t>(to.c, colTo);
        for (int64_t col = first; col < last; ++col) {
            int64_t ya = from.r + (to.r - from.r) * (col - from.c) / (to.c - from.c);
            int64_t za = from.z + (to.z - from.z) * (col - from.c) / (to.c - from.c);
            int64_t yb = a.r + (c.r - a.r) * (col - a.c) / (c.c - a.c);
            int64_t zb = a.z + (c.z - a.z) * (col - a.c) / (c.c - a.c);
            if (ya > yb) {
                std::swap(ya, yb);
                std::swap(za, zb);
            }
            const int64_t rowFirst = std::max<int64_t>(ya, 0);
            const int64_t rowLast = std::min<int64_t>(yb, height);
            for (int64_t row = rowFirst; row < rowLast; ++row) {
                SupportPoint sp;
                sp.z = int32_t(za + (zb - za) * (row - ya) / (yb - ya));
                sp.normalZ = normalZ;
                sp.flag = false;
                s.grid[size_t(col + row * width)].push_back(sp);
            }
        }
    };
    span(a, b);
    span(b, c);
}

int64_t cellColumn(const ClipperLib::IntPoint& origin, const Point3& p) { return (int64_t(p.x) - origin.X) / kCell; }

// Cells get their crossings in model and face order. Threads own bands of
// columns and each walks, in that order, the faces reaching its band, so every
// cell's list is the one a single pass builds.
// Faces rasterised between two looks at the stop on one thread.
constexpr uint32_t kFacesPerLook = 4096;

// False when stopped, the cells half filled.
bool rasteriseModels(SupportStorage& s, const ClipperLib::IntPoint& origin,
                     const std::vector<const zoltVolume*>& models, const engine::Stop& stop)
{
    const int64_t width = s.gridWidth;
    const int64_t bandWidth = 8;
    const int64_t bands = (width + bandWidth - 1) / bandWidth;
    struct Face {
        uint32_t model, face;
    };
    // Columns from the lowest corner's up to, not with, the highest corner's.
    auto columns = [&](const zoltVolume& model, const VolumeFace& face, int64_t& lo, int64_t& hi) {
        const int32_t* v = face.vertexIndex;
        const int64_t count = int64_t(model.vertices.size());
        if (v[0] < 0 || v[1] < 0 || v[2] < 0 || v[0] >= count || v[1] >= count || v[2] >= count)
            return false;
        const int64_t c0 = cellColumn(origin, model.vertices[v[0]].point);
        const int64_t c1 = cellColumn(origin, model.vertices[v[1]].point);
        const int64_t c2 = cellColumn(origin, model.vertices[v[2]].point);
        lo = std::max<int64_t>(std::min({c0, c1, c2}), 0);
        hi = std::min<int64_t>(std::max({c0, c1, c2}), width);
        return lo < hi;
    };
    if (omp_get_max_threads() == 1) {
        // One thread needs no bands, nor their lists.
        for (const zoltVolume* model : models) {
            uint32_t f = 0;
            for (const VolumeFace& face : model->faces) {
                if (f++ % kFacesPerLook == 0) {
                    if (stop.requested("faces"))
                        return false;
                    stop.began("faces");
                }
                int64_t lo = 0, hi = 0;
                if (!columns(*model, face, lo, hi))
                    continue;
                const int32_t* v = face.vertexIndex;
                rasteriseFace(s, origin, model->vertices[v[0]].point, model->vertices[v[1]].point,
                              model->vertices[v[2]].point, 0, width);
            }
        }
        return true;
    }
    // The faces of each band in order, counted and placed by runs of faces
    // on all threads.
    struct Run {
        uint32_t model, from, to;
    };
    std::vector<Run> runs;
    const uint32_t runLength = 8192;
    for (uint32_t m = 0; m < models.size(); ++m) {
        const uint32_t count = uint32_t(models[m]->faces.size());
        for (uint32_t f = 0; f < count; f += runLength)
            runs.push_back(Run{m, f, std::min(count, f + runLength)});
    }
    // Runs are walked twice, counted then placed. A run is walked whole or
    // not at all, and once a stop is seen none is: so a run placed was
    // counted whole, and no list outgrows its room.
    engine::SharedStop stopped(stop);
    auto walk = [&](int64_t r, const auto& emit) {
        if (stopped.seen("filing"))
            return;
        stopped.began("run");
        const Run& run = runs[size_t(r)];
        const zoltVolume& model = *models[run.model];
        for (uint32_t f = run.from; f < run.to; ++f) {
            int64_t lo = 0, hi = 0;
            if (!columns(model, model.faces[f], lo, hi))
                continue;
            for (int64_t b = lo / bandWidth; b <= (hi - 1) / bandWidth; ++b)
                emit(b, Face{run.model, f});
        }
    };
    std::vector<int64_t> firstOfBand;
    // Every entry is placed, so the list is left unset until then: zeroing
    // it first held one thread between the passes, with no look.
    std::unique_ptr<Face[]> faces;
    fileByRuns(int64_t(runs.size()), bands, walk, firstOfBand, [&faces](int64_t total) {
        faces.reset(new Face[size_t(total)]);
        return faces.get();
    });
    if (stopped.ended())
        return false;
    engine::RegionFailure failure;
#pragma omp parallel for schedule(dynamic, 1)
    for (int64_t b = 0; b < bands; ++b) failure.guard([&] {
        const int64_t colFrom = b * bandWidth, colTo = std::min(width, colFrom + bandWidth);
        for (int64_t k = firstOfBand[size_t(b)]; k < firstOfBand[size_t(b) + 1]; ++k) {
            if ((k - firstOfBand[size_t(b)]) % kFacesPerLook == 0) {
                if (stopped.seen("band"))
                    return;
                stopped.began("band faces");
            }
            const zoltVolume& model = *models[faces[size_t(k)].model];
            const int32_t* v = model.faces[faces[size_t(k)].face].vertexIndex;
            rasteriseFace(s, origin, model.vertices[v[0]].point, model.vertices[v[1]].point,
                          model.vertices[v[2]].point, colFrom, colTo);
        }
    });
    failure.rethrow();
    return !stopped.ended();
}

// Empty cells, written whole at once: their pages are asked for in one go.
template <class Cell>
std::vector<Cell> emptyCells(size_t count)
{
    std::vector<Cell> cells;
    cells.reserve(count);
    populatePagesAtOnce(cells.data(), count * sizeof(Cell));
    cells.resize(count);
    return cells;
}

// Sizes the cell arrays; false (and no cells) when the size is absurd.
bool allocateCells(SupportStorage& s, int64_t width, int64_t height)
{
    if (width < 1 || height < 1 || width > kMaxCells || height > kMaxCells || width * height > kMaxCells) {
        std::fprintf(stderr, "support grid of %lld x %lld cells refused\n", (long long)width, (long long)height);
        s.gridWidth = 0;
        s.gridHeight = 0;
        return false;
    }
    s.gridWidth = int32_t(width);
    s.gridHeight = int32_t(height);
    // Built empty rather than copied from an empty one: a copied bit vector
    // allocates even when empty, once per cell.
    const size_t cells = size_t(width * height);
    s.grid = emptyCells<std::vector<SupportPoint>>(cells);
    s.enabled = emptyCells<std::vector<bool>>(cells);
    return true;
}

// Sorts every cell upward and sets the automatic enabled bits. The plate
// build enables "everywhere" bits for any angle and "touching" bits only for
// a positive one; the one-model build needs an angle of 0 or more for both.
// False when stopped, some cells left as they were.
bool sortAndEnable(SupportStorage& s, bool plateRules, const engine::Stop& stop = {})
{
    const double sinA = supportSin(s.angle);
    const int width = s.gridWidth, height = s.gridHeight;
    engine::SharedStop stopped(stop);
    // Cells are independent, so the order of work cannot change the result.
    engine::RegionFailure failure;
#pragma omp parallel for schedule(dynamic, 16)
    for (int x = 0; x < width; ++x) failure.guard([&] {
        if (stopped.seen("column"))
            return;
        stopped.began("column");
        for (int y = 0; y < height; ++y) {
            const size_t i = size_t(x) + size_t(y) * size_t(width);
            std::vector<SupportPoint>& points = s.grid[i];
            if (points.size() > 1)
                std::qsort(points.data(), points.size(), sizeof(SupportPoint), cmp_SupportPoint);
            std::vector<bool>& bits = s.enabled[i];
            bits.assign(points.size(), false);
            if (!plateRules && s.angle < 0)
                continue;
            if (s.everywhere) {
                for (size_t j = 0; j < points.size(); ++j)
                    bits[j] = facesDownBeyond(points[j].normalZ, sinA);
            } else if ((!plateRules || s.angle > 0) && !points.empty()) {
                bits[0] = facesDownBeyond(points[0].normalZ, sinA);
            }
        }
    });
    failure.rethrow();
    return !stopped.ended();
}

} // namespace

int cmp_SupportPoint(const void* a, const void* b)
{
    const int32_t za = static_cast<const SupportPoint*>(a)->z;
    const int32_t zb = static_cast<const SupportPoint*>(b)->z;
    // The sign of za - zb without its overflow.
    return (za > zb) - (za < zb);
}

double supportSin(int angle) { return std::sin(angle / 180.0 * 3.141592653589793); }

bool facesDownBeyond(double normalZ, double sinAngle) { return -normalZ > sinAngle; }

namespace {

// True when found(i, j) holds for crossing j of some cell i. Any cell will do,
// so rows are searched on all threads and all stop at the first found.
template <typename Found>
bool anyCrossing(const SupportStorage& s, Found found)
{
    if (s.grid.size() != s.enabled.size() ||
        size_t(std::max(s.gridWidth, 0)) * size_t(std::max(s.gridHeight, 0)) > s.grid.size())
        return false;
    std::atomic<bool> seen(false);
#pragma omp parallel for schedule(dynamic, 16)
    for (int y = 0; y < s.gridHeight; ++y) {
        for (int x = 0; x < s.gridWidth && !seen.load(std::memory_order_relaxed); ++x) {
            const size_t i = size_t(s.cellIndex(x, y));
            for (size_t j = 0; j < s.grid[i].size(); ++j) {
                if (found(i, j)) {
                    seen = true;
                    break;
                }
            }
        }
    }
    return seen.load();
}

} // namespace

void SupportStorage::needSupport()
{
    supportNeeded = anyCrossing(*this, [&](size_t i, size_t j) {
        return j < enabled[i].size() && enabled[i][j] && grid[i][j].z != 0;
    });
}

bool SupportStorage::checkOverhang() const
{
    const double sinA = supportSin(angle);
    return anyCrossing(*this, [&](size_t i, size_t j) {
        const SupportPoint& p = grid[i][j];
        const bool on = j < enabled[i].size() && enabled[i][j];
        return facesDownBeyond(p.normalZ, sinA) && !on && p.z > 0;
    });
}

void SupportStorage::clear()
{
    generated = false;
    supportNeeded = true;
    std::vector<std::vector<SupportPoint>>().swap(grid);
    std::vector<std::vector<bool>>().swap(enabled);
}

// Common start of both builds: empty cells and the settings of this build.
static void startBuild(SupportStorage& storage, const ClipperLib::IntPoint& origin, int angle, bool everywhere,
                int xyDistance, int zDistance)
{
    storage.clear();
    storage.generated = true;
    storage.gridScale = int32_t(kCell);
    storage.gridOffset = origin;
    storage.angle = angle;
    storage.everywhere = everywhere;
    storage.xyDistance = xyDistance;
    storage.zDistance = zDistance;
}

// What a stopped build leaves: no grid, nor the boxes and occupancy of one.
static bool stopBuild(SupportStorage& storage)
{
    storage.clear();
    storage.gridWidth = 0;
    storage.gridHeight = 0;
    storage.modelBoxes.clear();
    storage.occupied.clear();
    return false;
}

bool generateSupportGrid(SupportStorage& storage, zoltDataStorage* plate, int angle, bool everywhere, int xyDistance,
                         int zDistance, const engine::Stop& stop)
{
    const Point3 lo = plate->modelMin;
    const Point3 hi = plate->modelMax;
    const ClipperLib::IntPoint origin(int64_t(lo.x) - kCell, int64_t(lo.y) - kCell);
    startBuild(storage, origin, angle, everywhere, xyDistance, zDistance);
    storage.modelBoxes.clear();
    const bool cells = allocateCells(storage, (int64_t(hi.x) + kCell - origin.X) / kCell + 1,
                                     (int64_t(hi.y) + kCell - origin.Y) / kCell + 1);

    for (zoltVolume& model : plate->volumes) {
        const Point3 mn = model.minPoint;
        const Point3 mx = model.maxPoint;
        const int64_t ax = (int64_t(mn.x) - kCell - origin.X) / kCell;
        const int64_t ay = (int64_t(mn.y) - kCell - origin.Y) / kCell;
        const int64_t bx = (int64_t(mx.x) + kCell - origin.X) / kCell;
        const int64_t by = (int64_t(mx.y) + kCell - origin.Y) / kCell;
        engine::Polygons box;
        ClipperLib::Path& path = box.paths().emplace_back();
        path = {ClipperLib::IntPoint(ax, ay), ClipperLib::IntPoint(bx, ay), ClipperLib::IntPoint(bx, by),
                ClipperLib::IntPoint(ax, by)};
        storage.modelBoxes = storage.modelBoxes.unionWith(box);
    }
    if (cells) {
        std::vector<const zoltVolume*> models;
        for (const zoltVolume& model : plate->volumes)
            models.push_back(&model);
        if (!rasteriseModels(storage, origin, models, stop))
            return stopBuild(storage);
    }

    if (!sortAndEnable(storage, true, stop))
        return stopBuild(storage);
    // Worked out by rows on all threads into bytes: bits of one word must not
    // be written by two threads.
    std::vector<char> occupied(size_t(storage.gridWidth) * size_t(storage.gridHeight), 0);
    engine::SharedStop stopped(stop);
#pragma omp parallel for schedule(dynamic, 16)
    for (int y = 0; y < storage.gridHeight; ++y) {
        if (stopped.seen("row"))
            continue;
        stopped.began("row");
        for (int x = 0; x < storage.gridWidth; ++x) {
            const size_t i = size_t(storage.cellIndex(x, y));
            bool on = !storage.grid[i].empty();
            for (uint32_t n = 0; !on && n < storage.modelBoxes.size(); ++n)
                on = storage.modelBoxes[n].inside(ClipperLib::IntPoint(x, y), false);
            occupied[i] = on ? 1 : 0;
        }
    }
    if (stopped.ended())
        return stopBuild(storage);
    storage.occupied.assign(occupied.begin(), occupied.end());
    storage.gridOffset.X += storage.gridScale / 2;
    storage.gridOffset.Y += storage.gridScale / 2;
    return true;
}

void generateSupportGrid(SupportStorage& storage, zoltVolume* model, int angle, bool everywhere, int xyDistance,
                         int zDistance)
{
    const Point3 lo = model->minPoint;
    const Point3 hi = model->maxPoint;
    const ClipperLib::IntPoint origin(lo.x, lo.y);
    startBuild(storage, origin, angle, everywhere, xyDistance, zDistance);
    if (allocateCells(storage, (int64_t(hi.x) - lo.x) / kCell + 1, (int64_t(hi.y) - lo.y) / kCell + 1))
        rasteriseModels(storage, origin, {model}, {});
    sortAndEnable(storage, false);
    storage.gridOffset.X += storage.gridScale / 2;
    storage.gridOffset.Y += storage.gridScale / 2;
}
