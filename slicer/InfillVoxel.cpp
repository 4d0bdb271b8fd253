/*
 * Builds a lattice of cubes standing on their corners around a model and sorts its cells into
 * outside, surface and interior for the voxel infill patterns. The vertices are turned into the
 * lattice's frame, the cells that triangles pass through are marked, and a flood from one corner
 * claims the outside, so untouched cells enclosed by marks are the interior. Those states are then
 * copied onto the cell faces, which outlive them: the cell states are released at the end of a
 * run. The order is fixed, since the box needs the turned vertices, the flood needs the marks as
 * walls and the faces need the flood's result. Two free functions prepare one object per model
 * and, for each outline, choose between the lattice and plain lines.
 */
#include "slicer/InfillVoxel.h"

#include "engine/ConfigSettings.h"
#include "engine/TextFormat.h"
#include "model/zoltVolume.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <new>

namespace {

double secondsSince(std::clock_t start)
{
    return double(std::clock() - start) / 1000000.0;
}

void printTime(const char* what, std::clock_t start)
{
    std::fputs(engine::strprintf("(InfillVoxel Class) %s : %lfsec\n", what, secondsSince(start)).c_str(),
               stdout);
}

FPoint3 turn(const double m[3][3], const FPoint3& p)
{
    return FPoint3(m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z,
                   m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z,
                   m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z);
}

// Node count along one axis, or -1 when it does not fit an int.
std::int64_t nodeCount(double low, double high, double c)
{
    // Rounded up: a 12 mm extent at 0.5 mm cells gives 24 nodes and so 23 cells.
    const double n = std::ceil((high - low) / c);
    // Written as a negated comparison so that NaN is refused as well.
    if (!(n >= 0.0) || n > double(std::numeric_limits<std::int32_t>::max()))
        return -1;
    return std::int64_t(n);
}

// Gives null instead of throwing when memory runs out. The elements are uninitialised, so
// makeVoxel fills each array before use.
template <typename T>
std::unique_ptr<T[]> tryAllocate(std::int64_t count)
{
    return std::unique_ptr<T[]>(new (std::nothrow) T[std::size_t(count)]);
}

} // namespace

// The rotation takes the model's Z axis to (1, 1, 1) / sqrt(3), the body diagonal of a lattice
// cube, which is why the cubes stand on a corner in print space.
InfillVoxel::InfillVoxel()
{
    const double s6 = std::sqrt(6.0), s3 = std::sqrt(3.0), s2 = std::sqrt(2.0);
    const double r[3][3] = {{s6 / 3.0, 0.0, s3 / 3.0},
                            {-s6 / 6.0, s2 / 2.0, s3 / 3.0},
                            {-s6 / 6.0, -s2 / 2.0, s3 / 3.0}};
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
            rotation[a][b] = r[a][b];
            // The rows are orthonormal, so the transpose is the inverse.
            rotationInverse[b][a] = r[a][b];
        }
}

InfillVoxel::~InfillVoxel()
{
    clear();
}

InfillVoxel::InfillVoxel(InfillVoxel&&) noexcept = default;
InfillVoxel& InfillVoxel::operator=(InfillVoxel&&) noexcept = default;

// Frees the lattice and its memo data but keeps the node counts, the refused flag, the mesh and
// the turned vertices. Whoever needs an empty lattice must reset the counts too, as makeVoxel
// does.
void InfillVoxel::clear()
{
    cellState.reset();
    facesXY.reset();
    facesYZ.reset();
    facesZX.reset();
    visitedXY.reset();
    visitedYZ.reset();
    visitedZX.reset();
    for (auto& marks : visitedMarks)
        marks.clear();
    planeMemo.clear();
    entryBits.clear();
    entryBits.shrink_to_fit();
    memoActive = false;
    segmentsValid = false;
}

// Keeps the pointer without copying the model, so the model must stay alive and unchanged until
// run has finished. Null is allowed: rotateMesh then yields no vertices and makeVoxel returns
// false.
void InfillVoxel::setMesh(zoltVolume* model)
{
    mesh = model;
}

// Cells lie between nodes, so each axis has one fewer; an axis with fewer than two nodes holds
// none.
std::int64_t InfillVoxel::cellCount() const
{
    if (nodesX < 2 || nodesY < 2 || nodesZ < 2)
        return 0;
    return std::int64_t(nodesX - 1) * (nodesY - 1) * (nodesZ - 1);
}

// Cell size in millimetres. Zero, negative and NaN sizes return before anything is touched, so an
// earlier lattice stays as it was.
void InfillVoxel::run(double size)
{
    if (!(size > 0.0))
        return;
    const std::clock_t total = std::clock();
    rotateMesh();
    if (!makeVoxel(float(size)))
        return;

    std::clock_t start = std::clock();
    updateVoxel();
    printTime("Time of boundary unit block detection", start);

    start = std::clock();
    checkOutside();
    printTime("Time of outside propagation", start);

    findOverhang();
    while (step()) {
    }

    saveDATA();
    // From here on getValue_cell answers 2 for every cell; later code has to rely on the face
    // data.
    cellState.reset();
    printTime("Total time of infill generation", total);
}

// Turned copies keep the index of their source vertex, so a face's vertexIndex works on both
// lists.
void InfillVoxel::rotateMesh()
{
    rotatedVertices.clear();
    if (!mesh)
        return;
    rotatedVertices.resize(mesh->vertices.size());
    for (std::size_t i = 0; i < mesh->vertices.size(); ++i)
        rotatedVertices[i] = turn(rotation, FPoint3(mesh->vertices[i].point));
}

// Predicts the size of a lattice without allocating it, with the same two-cell padding as
// makeVoxel. Returns -1 without vertices, for a size that is not positive, or when an axis has no
// usable node count; a total beyond int32 comes back as the int64 maximum.
std::int64_t InfillVoxel::latticeCellCount(double size) const
{
    if (rotatedVertices.empty() || !(size > 0.0))
        return -1;
    FPoint3 low = rotatedVertices[0], high = rotatedVertices[0];
    for (const FPoint3& v : rotatedVertices)
        for (int a = 0; a < 3; ++a) {
            high[a] = std::max(high[a], v[a]);
            low[a] = std::min(low[a], v[a]);
        }
    std::int64_t cells = 1;
    for (int a = 0; a < 3; ++a) {
        const std::int64_t n = nodeCount(low[a] - 2.0 * size, high[a] + 2.0 * size, size);
        if (n < 2)
            return -1;
        cells *= n - 1;
        // Checked after each axis: two factors below 2^31 still fit 64 bits, a third might not.
        if (cells > std::numeric_limits<std::int32_t>::max())
            return std::numeric_limits<std::int64_t>::max();
    }
    return cells;
}

// False with refused unset means there is nothing to fill; false with refused set means the
// lattice was too large or memory ran out, and addVoxelInfill can fall back to lines.
bool InfillVoxel::makeVoxel(float c)
{
    clear();
    refused = false;
    nodesX = nodesY = nodesZ = 0;
    cellSize = c;
    // A model without vertices has nothing to fill.
    if (rotatedVertices.empty() || !(c > 0.0f))
        return false;

    FPoint3 low = rotatedVertices[0], high = rotatedVertices[0];
    for (std::size_t n = 1; n < rotatedVertices.size(); ++n)
        for (int a = 0; a < 3; ++a) {
            if (rotatedVertices[n][a] > high[a])
                high[a] = rotatedVertices[n][a];
            if (rotatedVertices[n][a] < low[a])
                low[a] = rotatedVertices[n][a];
        }
    const double cd = c;
    for (int a = 0; a < 3; ++a) {
        // Two spare cells on each side put the model's lowest coordinate at 2 in lattice units,
        // which keeps the flood's start cell (1, 1, 1) clear of it.
        high[a] += 2.0 * cd;
        low[a] -= 2.0 * cd;
    }
    origin = low;

    // Counted in 64 bits: a large model at a fine cell size overflows 32 bits.
    std::int64_t counts[3];
    std::int64_t cells = 1;
    bool tooLarge = false;
    for (int a = 0; a < 3; ++a) {
        counts[a] = nodeCount(low[a], high[a], cd);
        if (counts[a] < 2) {
            tooLarge = true;
            break;
        }
        cells *= counts[a] - 1;
        if (cells > kMaxCells) {
            tooLarge = true;
            break;
        }
    }
    if (!tooLarge) {
        nodesX = int(counts[0]);
        nodesY = int(counts[1]);
        nodesZ = int(counts[2]);
        cellState = tryAllocate<std::int32_t>(cells);
        facesXY = tryAllocate<std::int32_t>(cells);
        facesYZ = tryAllocate<std::int32_t>(cells);
        facesZX = tryAllocate<std::int32_t>(cells);
        visitedXY = tryAllocate<std::uint8_t>(std::int64_t(nodesX - 1) * (nodesY - 1));
        visitedYZ = tryAllocate<std::uint8_t>(std::int64_t(nodesY - 1) * (nodesZ - 1));
        visitedZX = tryAllocate<std::uint8_t>(std::int64_t(nodesZ - 1) * (nodesX - 1));
        if (!cellState || !facesXY || !facesYZ || !facesZX || !visitedXY || !visitedYZ || !visitedZX)
            tooLarge = true;
    }
    if (tooLarge) {
        // Also frees the arrays that were allocated before another one failed.
        clear();
        nodesX = nodesY = nodesZ = 0;
        refused = true;
        std::fputs(engine::strprintf("(InfillVoxel Class) Voxel lattice of cell size %lf mm is too large "
                                     "for this model; using line infill instead\n",
                                     double(c))
                       .c_str(),
                   stderr);
        return false;
    }
    // Cell states: 2 is untouched, 0 is crossed by a triangle, 1 is crossed by an upward one, and
    // -1 will be outside. Faces start at -1, meaning no cell has claimed them.
    std::fill_n(cellState.get(), cells, 2);
    std::fill_n(facesXY.get(), cells, -1);
    std::fill_n(facesYZ.get(), cells, -1);
    std::fill_n(facesZX.get(), cells, -1);
    std::fill_n(visitedXY.get(), std::int64_t(nodesX - 1) * (nodesY - 1), 0);
    std::fill_n(visitedYZ.get(), std::int64_t(nodesY - 1) * (nodesZ - 1), 0);
    std::fill_n(visitedZX.get(), std::int64_t(nodesZ - 1) * (nodesX - 1), 0);
    return true;
}

// An upward mark wins over a plain one whichever comes first, so the result does not depend on the
// order of the faces.
void InfillVoxel::markCell(int i, int j, int k, bool upward)
{
    // Rounding at the lattice's far end must never write past it.
    if (i < 0 || j < 0 || k < 0 || i > nodesX - 2 || j > nodesY - 2 || k > nodesZ - 2)
        return;
    std::int32_t& s = cellState[cellIndex(i, j, k)];
    if (upward)
        s = 1;
    else if (s != 1)
        s = 0;
}

void InfillVoxel::updateVoxel()
{
    if (!cellState || !mesh)
        return;
    const double c = cellSize;
    // Upward means a normal less than 45 degrees from vertical: a unit normal with z = 0.8 passes
    // the limit of about 0.707, one with z = 0.6 does not.
    const double upLimit = std::sin(M_PI / 4.0);
    for (const auto& face : mesh->faces) {
        const int vi[3] = {face.vertexIndex[0], face.vertexIndex[1], face.vertexIndex[2]};
        const int vertexCount = int(rotatedVertices.size());
        if (vi[0] < 0 || vi[1] < 0 || vi[2] < 0 || vi[0] >= vertexCount || vi[1] >= vertexCount ||
            vi[2] >= vertexCount)
            continue;
        // The normal comes from the unturned points, because only there is Z the print's up
        // direction.
        const FPoint3 p0(mesh->vertices[vi[0]].point), p1(mesh->vertices[vi[1]].point),
            p2(mesh->vertices[vi[2]].point);
        const FPoint3 n = FPoint3::cross(p1 - p0, p2 - p0);
        const double len = n.length();
        // A triangle without area has no normal, so it never faces upward.
        const bool upward = mode == 1 && len > 0.0 && n.z / len > upLimit;

        // In lattice units whole numbers are grid planes, and truncating a coordinate gives its
        // cell index.
        FPoint3 q[3];
        for (int v = 0; v < 3; ++v)
            q[v] = (rotatedVertices[vi[v]] - origin) / c;

        for (int v = 0; v < 3; ++v)
            markCell(int(q[v].x), int(q[v].y), int(q[v].z), upward);

        for (int e = 0; e < 3; ++e) {
            const FPoint3& e0 = q[e];
            const FPoint3& e1 = q[(e + 1) % 3];
            for (int a = 0; a < 3; ++a) {
                if (int(e0[a]) == int(e1[a]))
                    continue;
                const FPoint3& A = e0[a] < e1[a] ? e0 : e1;
                const FPoint3& B = e0[a] < e1[a] ? e1 : e0;
                const int b = (a + 1) % 3, d = (a + 2) % 3;
                // Each grid plane t the edge crosses marks the cell on either side of it. With
                // A[a] = 2.3, B[a] = 4.6 and the b coordinate running from 5.0 to 7.3, plane 3 is
                // met at b = 5.7 and marks cells 2 and 3 in row 5; plane 4 is met at 6.7 and marks
                // cells 3 and 4 in row 6.
                for (int t = int(std::ceil(A[a])); t < B[a]; ++t) {
                    const double f = (t - A[a]) / (B[a] - A[a]);
                    const int cb = int(A[b] + f * (B[b] - A[b]));
                    const int cd = int(A[d] + f * (B[d] - A[d]));
                    int cell[3];
                    cell[b] = cb;
                    cell[d] = cd;
                    cell[a] = t - 1;
                    markCell(cell[0], cell[1], cell[2], upward);
                    cell[a] = t;
                    markCell(cell[0], cell[1], cell[2], upward);
                }
            }
        }

        // Counts the axes along which the corners fall in different cell layers. Below two, the
        // triangle stays within a single row of cells, and the corner and edge marks already cover
        // it.
        int spread = 0;
        for (int a = 0; a < 3; ++a) {
            const double f0 = std::floor(q[0][a]), f1 = std::floor(q[1][a]), f2 = std::floor(q[2][a]);
            if (std::max({f0, f1, f2}) != std::min({f0, f1, f2}))
                ++spread;
        }
        // Upward triangles get their inner cells marked too (as top cells):
        // left unmarked, a large flat top leaves holes that let the outside
        // flood run into the model.
        if (spread < 2)
            continue;

        const FPoint3 nl = FPoint3::cross(rotatedVertices[vi[1]] - rotatedVertices[vi[0]],
                                          rotatedVertices[vi[2]] - rotatedVertices[vi[0]])
                               .normalized();
        // Projecting along the normal's largest component keeps the projected triangle as wide as
        // possible and gives one depth per grid point. A normal of (0.2, -0.9, 0.4) gives dom = 1,
        // au = 2 and av = 0.
        int dom = 0;
        for (int a = 1; a < 3; ++a)
            if (std::fabs(nl[a]) > std::fabs(nl[dom]))
                dom = a;
        const int au = (dom + 1) % 3, av = (dom + 2) % 3;
        double u[3], v[3], w[3];
        for (int p = 0; p < 3; ++p) {
            u[p] = q[p][au];
            v[p] = q[p][av];
            w[p] = q[p][dom];
        }
        auto order = [&](int x, int y) {
            if (u[x] > u[y]) {
                std::swap(u[x], u[y]);
                std::swap(v[x], v[y]);
                std::swap(w[x], w[y]);
            }
        };
        // Three compare-and-swap steps sort the corners by u, with v and w moving along.
        // Afterwards the edge from 0 to 2 spans the whole u range.
        order(0, 1);
        order(1, 2);
        order(0, 1);

        // Visits the whole-numbered (X, Y) points inside the projected triangle. On each line X,
        // fa follows the short edge s0 to s1 and fb the long edge 0 to 2, giving the two ends in v
        // and their depths. The divisions are never by zero, as an empty range in u or v runs no
        // iteration.
        auto scan = [&](int s0, int s1, double uFrom, double uTo) {
            for (int X = int(std::ceil(uFrom)); X < uTo; ++X) {
                const double fa = (X - u[s0]) / (u[s1] - u[s0]);
                const double fb = (X - u[0]) / (u[2] - u[0]);
                double va = v[s0] + fa * (v[s1] - v[s0]), wa = w[s0] + fa * (w[s1] - w[s0]);
                double vb = v[0] + fb * (v[2] - v[0]), wb = w[0] + fb * (w[2] - w[0]);
                if (va > vb) {
                    std::swap(va, vb);
                    std::swap(wa, wb);
                }
                for (int Y = int(std::ceil(va)); Y < vb; ++Y) {
                    // Depth of the triangle at this grid point. Four cells meet there in the
                    // projection, and all four are marked at that depth.
                    const int W = int(wa + (wb - wa) * (Y - va) / (vb - va));
                    const int cu[4] = {X - 1, X, X - 1, X};
                    const int cv[4] = {Y - 1, Y - 1, Y, Y};
                    for (int m = 0; m < 4; ++m) {
                        int cell[3];
                        cell[au] = cu[m];
                        cell[av] = cv[m];
                        cell[dom] = W;
                        markCell(cell[0], cell[1], cell[2], upward);
                    }
                }
            }
        };
        // The upper bound is exclusive, so a middle corner on a whole number is scanned once, by
        // the second call. With u = 2.2, 3.5 and 5.1 the first call takes X = 3 and the second X =
        // 4 and 5.
        scan(0, 1, u[0], u[1]);
        scan(1, 2, u[1], u[2]);
    }
}

// Marked cells (0 or 1) and claimed ones (-1) are below 2 and stop the flood, as do the index
// limits, so neighbours may be passed in unchecked.
void InfillVoxel::propagateOutside(int i, int j, int k)
{
    if (i <= 0 || j <= 0 || k <= 0 || i >= nodesX - 1 || j >= nodesY - 1 || k >= nodesZ - 1)
        return;
    std::int32_t& s = cellState[cellIndex(i, j, k)];
    if (s < 2)
        return;
    // Claimed when pushed, so each cell sits on the stack at most once.
    s = -1;
    outsideStack.push_back(std::int32_t(cellIndex(i, j, k)));
}

// Floods with an explicit stack, since recursion could go as deep as there are cells, then tags
// the faces of all cells that are not outside.
void InfillVoxel::checkOutside()
{
    if (!cellState)
        return;
    outsideStack.clear();
    propagateOutside(1, 1, 1);
    const std::int64_t plane = std::int64_t(nodesY - 1) * (nodesZ - 1);
    while (!outsideStack.empty()) {
        const std::int64_t index = outsideStack.back();
        outsideStack.pop_back();
        // Undoes cellIndex, in which k runs fastest. With nodesY = 5 and nodesZ = 6 a plane holds
        // 20 cells, so index 47 is i = 2, j = 1, k = 2.
        const int i = int(index / plane);
        const int j = int((index - i * plane) / (nodesZ - 1));
        const int k = int(index % (nodesZ - 1));
        propagateOutside(i + 1, j, k);
        propagateOutside(i - 1, j, k);
        propagateOutside(i, j + 1, k);
        propagateOutside(i, j - 1, k);
        propagateOutside(i, j, k + 1);
        propagateOutside(i, j, k - 1);
    }
    outsideStack.clear();
    outsideStack.shrink_to_fit();

    // Neighbouring cells share a face and the last write wins, so the order sets the priority:
    // surface over interior, upward over both. A face between an interior cell and an upward one
    // ends as 1. Outside cells write nothing, so a face between two of them stays -1.
    const int stateOrder[3] = {2, 0, 1};
    // State 1 is set only in mode 1, so other modes can skip its pass.
    const int passes = mode == 1 ? 3 : 2;
    for (int pass = 0; pass < passes; ++pass) {
        const std::int32_t wanted = stateOrder[pass];
        // Stops one cell short on each axis because the far faces are stored at index + 1.
        for (int i = 0; i <= nodesX - 3; ++i)
            for (int j = 0; j <= nodesY - 3; ++j)
                for (int k = 0; k <= nodesZ - 3; ++k) {
                    const std::int64_t idx = cellIndex(i, j, k);
                    if (cellState[idx] != wanted)
                        continue;
                    facesXY[idx] = wanted;
                    facesYZ[idx] = wanted;
                    facesZX[idx] = wanted;
                    facesXY[idx + 1] = wanted;
                    facesYZ[cellIndex(i + 1, j, k)] = wanted;
                    facesZX[cellIndex(i, j + 1, k)] = wanted;
                }
    }
}

// Corner position of a node, turned back into the model's own frame.
FPoint3 InfillVoxel::getPosition(int i, int j, int k) const
{
    const double c = cellSize;
    return turn(rotationInverse, FPoint3(origin.x + i * c, origin.y + j * c, origin.z + k * c));
}

// Like getPosition but for the cell's centre: in the lattice frame, with origin.x = -4 and 0.5 mm
// cells, node 3 is at -2.5 and the centre of cell 3 at -2.25.
FPoint3 InfillVoxel::getPosition_cell(int i, int j, int k) const
{
    const double c = cellSize;
    return turn(rotationInverse,
                FPoint3(origin.x + (i + 0.5) * c, origin.y + (j + 0.5) * c, origin.z + (k + 0.5) * c));
}

int InfillVoxel::getValue_cell(int i, int j, int k) const
{
    // After run the states are gone; nothing is marked any more.
    if (!cellState)
        return 2;
    return cellState[cellIndex(i, j, k)];
}

// Leaves voxelInfills untouched for patterns up to 3. Otherwise it is rebuilt with one entry per
// model at the same index, including models that get no lattice.
void setUpVoxelInfills(std::vector<InfillVoxel>& voxelInfills, const std::vector<zoltVolume*>& models,
                       const ConfigSettings& config)
{
    if (config.infillPattern <= 3)
        return;
    voxelInfills.clear();
    voxelInfills.resize(models.size());
    for (std::size_t i = 0; i < models.size(); ++i) {
        InfillVoxel& voxel = voxelInfills[i];
        // Pattern 4 becomes mode 0 and pattern 5 mode 1, the mode that tells upward surfaces
        // apart.
        voxel.mode = config.infillPattern - 4;
        voxel.setMesh(models[i]);
        // Only patterns 4 and 5 cut the lattice; a higher pattern prints no
        // infill, so its lattice (in a mode of no meaning) is not built.
        if (config.infillPattern > 5)
            continue;
        // Millimetres with the fraction kept: 400 um lines must not become 0 mm.
        voxel.run(config.sparseInfillLineDistance / 1000.0);
    }
}

// Appends infill for one outline at height z. The line distance and angle matter only for the
// fallback, which needs a refused lattice, a function and a positive distance. If there is neither
// a lattice nor a refusal, as for a model without vertices, nothing is added.
void addVoxelInfill(InfillVoxel& voxel, const engine::Polygons& sparseOutline, engine::Polygons& result,
                    int width, int lineDistance, int overlap, double angle, double z,
                    LineInfillFunction lineInfill)
{
    if (voxel.hasLattice())
        voxel.generateInfill(sparseOutline, result, width, overlap, z);
    else if (voxel.latticeRefused() && lineInfill && lineDistance > 0)
        lineInfill(sparseOutline, result, width, lineDistance, overlap, angle);
}
