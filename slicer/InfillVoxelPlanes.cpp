// Support planes of the voxel lattice: where walls would start in mid-air, one
// lattice plane is turned into wall below the corner until other walls or the
// model's outside stop it.
#include "slicer/InfillVoxel.h"

#include <algorithm>
#include <limits>

namespace {
// Values start at 1: type - 1 indexes visitedMarks, and type * cells + cellIndex is the memo key,
// so keys stay below 4 * cells.
enum PlaneType { kXY = 1, kYZ = 2, kZX = 3 };
}

// Finds a cell whose three lower faces are walls while none of those walls continues past the
// edges where they meet, so the corner has nothing below it. Indices must be at least 1, because
// the neighbours at i - 1, j - 1 and k - 1 are read. With checkOutside, a cell with a lower
// neighbour in state -1 is not listed.
bool InfillVoxel::isOverhang(int i, int j, int k, bool checkOutside) const
{
    if (checkOutside) {
        if (cellState[cellIndex(i - 1, j, k)] == -1 || cellState[cellIndex(i, j - 1, k)] == -1 ||
            cellState[cellIndex(i, j, k - 1)] == -1)
            return false;
    }
    const std::int64_t c = cellIndex(i, j, k);
    if (!isWall(facesXY[c]) || !isWall(facesYZ[c]) || !isWall(facesZX[c]))
        return false;
    return !isWall(facesXY[cellIndex(i, j - 1, k)]) && !isWall(facesXY[cellIndex(i - 1, j, k)]) &&
           !isWall(facesYZ[cellIndex(i, j, k - 1)]) && !isWall(facesYZ[cellIndex(i, j - 1, k)]) &&
           !isWall(facesZX[cellIndex(i - 1, j, k)]) && !isWall(facesZX[cellIndex(i, j, k - 1)]);
}

void InfillVoxel::findOverhang()
{
    overhangs.clear();
    overhangBounds.clear();
    if (!cellState || !facesXY)
        return;
    // Starting at 1 keeps the neighbour reads of isOverhang inside the lattice.
    for (int i = 1; i <= nodesX - 2; ++i)
        for (int j = 1; j <= nodesY - 2; ++j)
            for (int k = 1; k <= nodesZ - 2; ++k)
                if (isOverhang(i, j, k, true))
                    overhangs.push_back(Point3(i, j, k));
    overhangBounds.assign(overhangs.size(), std::numeric_limits<int>::max());
}

// Drops the cells that newly turned walls now support. Cells and bounds are compacted together and
// keep their order, because step() breaks ties by position. The outside test is not repeated,
// since the plane floods change faces and leave cellState alone.
void InfillVoxel::updateOverhang()
{
    // If the list was filled without its bounds, every cell counts as uncounted again.
    if (overhangBounds.size() != overhangs.size())
        overhangBounds.assign(overhangs.size(), std::numeric_limits<int>::max());
    std::size_t kept = 0;
    for (std::size_t n = 0; n < overhangs.size(); ++n) {
        const Point3 c = overhangs[n];
        if (isOverhang(c.x, c.y, c.z, false)) {
            overhangs[kept] = c;
            overhangBounds[kept] = overhangBounds[n];
            ++kept;
        }
    }
    overhangs.resize(kept);
    overhangBounds.resize(kept);
}

// Tests the two axes that run within the plane. With nodesX = 10 the cells run from 0 to 8, and i
// = 0 and i = 8 are border. Floods count or turn a border face but do not spread from it, so their
// neighbour indices never leave the lattice.
bool InfillVoxel::onPlaneBorder(int type, int i, int j, int k) const
{
    switch (type) {
    case kXY: return i < 1 || i > nodesX - 3 || j < 1 || j > nodesY - 3;
    case kYZ: return k < 1 || k > nodesZ - 3 || j < 1 || j > nodesY - 3;
    default: return k < 1 || k > nodesZ - 3 || i < 1 || i > nodesX - 3;
    }
}

// Clears only the entries the floods set, not whole maps per listed cell.
void InfillVoxel::clearVisited()
{
    std::uint8_t* maps[3] = {visitedXY.get(), visitedYZ.get(), visitedZX.get()};
    for (int t = 0; t < 3; ++t) {
        for (std::int64_t e : visitedMarks[t])
            maps[t][e] = 0;
        visitedMarks[t].clear();
    }
}

// One flood over a plane, on an explicit stack: a plane can hold millions of
// faces. Counting marks the visited maps; turning makes every reached face a
// wall, which also keeps it from being entered twice. Both reach the same
// faces as a depth-first walk and count them the same.
void InfillVoxel::floodPlane(int type, int i, int j, int k, bool turn)
{
    std::int32_t* faces = type == kXY ? facesXY.get() : type == kYZ ? facesYZ.get() : facesZX.get();
    std::uint8_t* visited = type == kXY ? visitedXY.get() : type == kYZ ? visitedYZ.get() : visitedZX.get();
    int& counter = type == kXY ? planeCountXY : type == kYZ ? planeCountYZ : planeCountZX;
    const std::int64_t cells = cellCount();

    // The map is two-dimensional: it leaves out the axis across the plane, since a flood never
    // changes it. Parallel planes therefore share entries, which is why calcPlane clears the marks
    // before each cell. For XY with nodesY = 5, face (2, 3) is entry 3 + 2 * 4 = 11.
    auto mapEntry = [&](int ci, int cj, int ck) -> std::int64_t {
        switch (type) {
        case kXY: return cj + std::int64_t(ci) * (nodesY - 1);
        case kYZ: return ck + std::int64_t(cj) * (nodesZ - 1);
        default: return ci + std::int64_t(ck) * (nodesX - 1);
        }
    };

    const std::int64_t entryKey = type * cells + cellIndex(i, j, k);
    // A count may be shared only if the start face could also be entered from its neighbours and
    // can spread. The flood enters its start without testing it, so a blocked or border start
    // could reach a different set of faces than the region around it.
    const bool share = !turn && memoActive && enterable(faces[cellIndex(i, j, k)]) && !onPlaneBorder(type, i, j, k);
    std::vector<std::int64_t> sharers;
    if (share)
        sharers.push_back(entryKey);

    // Faces are marked when pushed, not when popped, so no face is stacked or counted twice.
    auto enter = [&](int ci, int cj, int ck) {
        if (turn) {
            faces[cellIndex(ci, cj, ck)] = mode;
        } else {
            const std::int64_t e = mapEntry(ci, cj, ck);
            visited[e] = 1;
            visitedMarks[type - 1].push_back(e);
        }
        ++counter;
        planeStack.push_back(Point3(ci, cj, ck));
    };
    // A neighbour (ni, nj, nk) reached across the separating face sep.
    auto tryEnter = [&](int ni, int nj, int nk, std::int32_t sep) {
        if (!turn && visited[mapEntry(ni, nj, nk)] != 0)
            return;
        // sep is the face standing across the plane between the two neighbours; a wall there stops
        // the flood even if the next face is free.
        if (!enterable(faces[cellIndex(ni, nj, nk)]) || isWall(sep))
            return;
        enter(ni, nj, nk);
        if (!share)
            return;
        const std::int64_t key = type * cells + cellIndex(ni, nj, nk);
        // The bit test spares most faces the hash lookup. A negative memo value marks a listed
        // entry face still waiting for its count.
        if ((entryBits[std::size_t(key >> 6)] >> (key & 63) & 1u) && !onPlaneBorder(type, ni, nj, nk)) {
            auto it = planeMemo.find(key);
            if (it != planeMemo.end() && it->second < 0)
                sharers.push_back(key);
        }
    };

    const int before = counter;
    planeStack.clear();
    enter(i, j, k);
    while (!planeStack.empty()) {
        const Point3 f = planeStack.back();
        planeStack.pop_back();
        const int ci = f.x, cj = f.y, ck = f.z;
        if (onPlaneBorder(type, ci, cj, ck))
            continue;
        switch (type) {
        case kXY:
            // A cell's own YZ face is on its lower i side, so the step to ci - 1 crosses the face
            // stored at ci, and the step to ci + 1 crosses the one stored at ci + 1. The other
            // axes follow the same rule.
            tryEnter(ci - 1, cj, ck, facesYZ[cellIndex(ci, cj, ck)]);
            tryEnter(ci + 1, cj, ck, facesYZ[cellIndex(ci + 1, cj, ck)]);
            tryEnter(ci, cj - 1, ck, facesZX[cellIndex(ci, cj, ck)]);
            tryEnter(ci, cj + 1, ck, facesZX[cellIndex(ci, cj + 1, ck)]);
            break;
        case kYZ:
            tryEnter(ci, cj - 1, ck, facesZX[cellIndex(ci, cj, ck)]);
            tryEnter(ci, cj + 1, ck, facesZX[cellIndex(ci, cj + 1, ck)]);
            tryEnter(ci, cj, ck - 1, facesXY[cellIndex(ci, cj, ck)]);
            tryEnter(ci, cj, ck + 1, facesXY[cellIndex(ci, cj, ck + 1)]);
            break;
        default:
            tryEnter(ci, cj, ck - 1, facesXY[cellIndex(ci, cj, ck)]);
            tryEnter(ci, cj, ck + 1, facesXY[cellIndex(ci, cj, ck + 1)]);
            tryEnter(ci - 1, cj, ck, facesYZ[cellIndex(ci, cj, ck)]);
            tryEnter(ci + 1, cj, ck, facesYZ[cellIndex(ci + 1, cj, ck)]);
            break;
        }
    }
    // The count is final only once the stack is empty, so all sharers receive it together here.
    for (std::int64_t key : sharers)
        planeMemo[key] = counter - before;
}

void InfillVoxel::propagatePlaneXY(int i, int j, int k) { floodPlane(kXY, i, j, k, false); }
void InfillVoxel::propagatePlaneYZ(int i, int j, int k) { floodPlane(kYZ, i, j, k, false); }
void InfillVoxel::propagatePlaneZX(int i, int j, int k) { floodPlane(kZX, i, j, k, false); }
void InfillVoxel::propagatePlaneXY_real(int i, int j, int k) { floodPlane(kXY, i, j, k, true); }
void InfillVoxel::propagatePlaneYZ_real(int i, int j, int k) { floodPlane(kYZ, i, j, k, true); }
void InfillVoxel::propagatePlaneZX_real(int i, int j, int k) { floodPlane(kZX, i, j, k, true); }

// Floods the three planes through the cell's lowest corner, each from the face just past that
// corner, and returns the plane with the fewest faces. A count already in the memo replaces its
// flood.
void InfillVoxel::calcPlane(int& type, int& count, Point3 cell)
{
    clearVisited();
    planeCountXY = planeCountYZ = planeCountZX = 0;
    const std::int64_t cells = cellCount();
    auto known = [&](int t, int i, int j, int k, int& counter) {
        if (!memoActive)
            return false;
        auto it = planeMemo.find(t * cells + cellIndex(i, j, k));
        if (it == planeMemo.end() || it->second < 0)
            return false;
        counter = it->second;
        return true;
    };
    if (!known(kXY, cell.x - 1, cell.y, cell.z, planeCountXY))
        propagatePlaneXY(cell.x - 1, cell.y, cell.z);
    if (!known(kYZ, cell.x, cell.y - 1, cell.z, planeCountYZ))
        propagatePlaneYZ(cell.x, cell.y - 1, cell.z);
    if (!known(kZX, cell.x, cell.y, cell.z - 1, planeCountZX))
        propagatePlaneZX(cell.x, cell.y, cell.z - 1);
    // Ties go to the later type: counts 5, 5, 9 choose YZ, and 4, 6, 4 choose ZX.
    if (planeCountXY < planeCountYZ && planeCountXY < planeCountZX) {
        type = kXY;
        count = planeCountXY;
    } else if (planeCountYZ < planeCountZX) {
        type = kYZ;
        count = planeCountYZ;
    } else {
        type = kZX;
        count = planeCountZX;
    }
}

// Walls only ever grow, so a plane count found in an earlier step is an
// upper bound of the count now. The listed cells are recounted from the
// largest bound down, and only until no bound can beat the best exact count:
// the same cell and plane as counting every cell, at a fraction of the work.
bool InfillVoxel::step()
{
    // Each successful call turns at least the start face of one listed cell into wall. That cell
    // then fails isOverhang and leaves the list at the next call, so repeating until false comes
    // to an end.
    if (!facesXY)
        return false;
    updateOverhang();
    if (overhangs.empty())
        return false;
    const std::int64_t cells = cellCount();
    const std::size_t listed = overhangs.size();

    // Cells never counted yet share the floods of one region within the step.
    if (entryBits.size() != std::size_t((4 * cells + 63) >> 6))
        entryBits.assign(std::size_t((4 * cells + 63) >> 6), 0);
    auto addEntry = [&](std::int64_t key) {
        planeMemo.emplace(key, -1);
        entryBits[std::size_t(key >> 6)] |= std::uint64_t(1) << (key & 63);
    };
    for (std::size_t n = 0; n < listed; ++n) {
        if (overhangBounds[n] != std::numeric_limits<int>::max())
            continue;
        const Point3 c = overhangs[n];
        addEntry(kXY * cells + cellIndex(c.x - 1, c.y, c.z));
        addEntry(kYZ * cells + cellIndex(c.x, c.y - 1, c.z));
        addEntry(kZX * cells + cellIndex(c.x, c.y, c.z - 1));
    }
    memoActive = true;

    // Largest bound first, then the earlier cell.
    auto later = [&](std::size_t a, std::size_t b) {
        return overhangBounds[a] != overhangBounds[b] ? overhangBounds[a] < overhangBounds[b] : a > b;
    };
    std::vector<std::size_t> queue(listed);
    for (std::size_t n = 0; n < listed; ++n)
        queue[n] = n;
    std::make_heap(queue.begin(), queue.end(), later);
    int bestCount = 0, bestType = 0;
    std::size_t bestIndex = listed;
    while (!queue.empty()) {
        const std::size_t pick = queue.front();
        // With bounds 40, 30 and 12, recounts of 25 and 28 make 28 the best, and 12 ends the
        // search uncounted. An equal bound is still worth counting if its cell comes earlier in
        // the list.
        if (overhangBounds[pick] < bestCount || (overhangBounds[pick] == bestCount && pick > bestIndex))
            break;
        std::pop_heap(queue.begin(), queue.end(), later);
        queue.pop_back();
        int type = 0, count = 0;
        calcPlane(type, count, overhangs[pick]);
        // The exact count is kept as this cell's bound for later steps.
        overhangBounds[pick] = count;
        if (count > bestCount || (count == bestCount && pick < bestIndex)) {
            bestCount = count;
            bestType = type;
            bestIndex = pick;
        }
    }

    // The memo holds only while no wall changes, so it is emptied before the chosen plane is
    // turned. Clearing just the words its keys touch avoids a pass over the whole bit array.
    memoActive = false;
    for (const auto& entry : planeMemo)
        entryBits[std::size_t(entry.first >> 6)] = 0;
    planeMemo.clear();

    // A flood counts at least its start face, so the first pick always beats the initial 0 and
    // bestIndex names a listed cell.
    const Point3 best = overhangs[bestIndex];
    // New walls make the cut cached by getLine out of date.
    segmentsValid = false;
    planeCountXY = planeCountYZ = planeCountZX = 0;
    switch (bestType) {
    case kXY: propagatePlaneXY_real(best.x - 1, best.y, best.z); break;
    case kYZ: propagatePlaneYZ_real(best.x, best.y - 1, best.z); break;
    default: propagatePlaneZX_real(best.x, best.y, best.z - 1); break;
    }
    return true;
}
