// Welding, face linking and the post-load checks of ModelIO.
#include "engine/RegionFailure.h"
#include "model/FaceLinker.h"
#include "model/HugePages.h"
#include "model/ModelIO.h"
#include "model/RefusalWords.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <memory>
#include <omp.h>
#include <utility>

namespace {
// 0.00003 mm, squared: two corners closer than this are one vertex.
constexpr double kWeldDistanceSquared = 0.00003 * 0.00003;

bool weldsWith(double qx, double qy, double qz, const FPoint3& p)
{
    const double dx = qx - p.x, dy = qy - p.y, dz = qz - p.z;
    return dx * dx + dy * dy + dz * dz <= kWeldDistanceSquared;
}

// A face whose corners welded into one another has no area.
bool collapsed(int a, int b, int c) { return a == b || b == c || a == c; }

// A new vertex comes from the default constructor, its face list with room
// for 8 - except on the batch path (listsLater), which sizes every list once
// in finishIndexed, in parallel, instead of allocating per vertex on the
// reading thread.
int weldDecoded(const ModelIO::DecodedCorner& c, zoltVolume* model, VertexHash& hash, bool listsLater = false)
{
    const FPoint3& p = c.mm;
    std::vector<VolumeVertex>& vertices = model->vertices;
    const uint32_t found = hash.find(c.cell, [&](uint32_t idx) {
        const FPoint3& q = vertices[idx].pointMM;
        return weldsWith(q.x, q.y, q.z, p);
    });
    if (found != VertexHash::kNone)
        return static_cast<int>(found);
    const uint32_t idx = static_cast<uint32_t>(vertices.size());
    hash.insert(c.cell, idx);
    if (listsLater) {
        vertices.emplace_back(c.mm, c.um);
    } else {
        vertices.emplace_back();
        vertices.back().pointMM = p;
        vertices.back().point = c.um;
    }
    return static_cast<int>(idx);
}

// Only corners of one cell can weld, so corners are grouped by a hash of
// their cell and each group is welded on its own.
constexpr int kGroupBits = 10;
constexpr size_t kGroups = size_t(1) << kGroupBits;

uint32_t groupOf(const VertexHash::Cell& c)
{
    uint64_t h = uint64_t(uint32_t(c.x)) * 0xD6E8FEB86659FD93ull;
    h ^= uint64_t(uint32_t(c.y)) * 0xA0761D6478BD642Full;
    h ^= uint64_t(uint32_t(c.z)) * 0xE7037ED1A0B428DBull;
    h ^= h >> 32;
    return uint32_t((h * 0x9E3779B97F4A7C15ull) >> (64 - kGroupBits));
}

// The cells of one group, filed as VertexHash files them: within a cell, the
// earliest filed first. The room is kept from group to group.
class GroupCells {
public:
    void restart(size_t indices)
    {
        size_t room = 16;
        while (room < indices * 2)
            room *= 2;
        if (m_slots.size() < room)
            m_slots.resize(room);
        std::fill_n(m_slots.begin(), room, Slot {VertexHash::Cell {0, 0, 0}, VertexHash::kNone, 0, 0, 0});
        m_mask = room - 1;
    }
    // The first filed index of cell whose point lies within the weld
    // distance of p, as the serial weld compares them.
    uint32_t find(const VertexHash::Cell& cell, const FPoint3& p) const
    {
        for (size_t s = slotOf(cell); m_slots[s].index != VertexHash::kNone; s = (s + 1) & m_mask) {
            const Slot& slot = m_slots[s];
            if (!(slot.cell == cell))
                continue;
            if (weldsWith(double(slot.x), double(slot.y), double(slot.z), p))
                return slot.index;
        }
        return VertexHash::kNone;
    }
    void insert(const VertexHash::Cell& cell, const float* point, uint32_t index)
    {
        size_t s = slotOf(cell);
        while (m_slots[s].index != VertexHash::kNone)
            s = (s + 1) & m_mask;
        m_slots[s] = Slot {cell, index, point[0], point[1], point[2]};
    }

private:
    struct Slot {
        VertexHash::Cell cell;
        uint32_t index;
        float x, y, z;
    };
    size_t slotOf(const VertexHash::Cell& c) const
    {
        uint64_t h = uint64_t(uint32_t(c.x)) * 0x9E3779B97F4A7C15ull;
        h ^= uint64_t(uint32_t(c.y)) * 0xC2B2AE3D27D4EB4Full;
        h ^= uint64_t(uint32_t(c.z)) * 0x165667B19E3779F9ull;
        h ^= h >> 29;
        return size_t(h) & m_mask;
    }
    std::vector<Slot> m_slots;
    size_t m_mask = 0;
};

int weldMM(const FPoint3& p, zoltVolume* model, VertexHash& hash)
{
    return weldDecoded(ModelIO::decodeCorner(p), model, hash);
}

// Corners welded into one make no face. With listsLater the corners' face
// lists are left to finishIndexed.
void appendFace(zoltVolume* model, int a, int b, int c, bool listsLater = false)
{
    if (collapsed(a, b, c))
        return;
    const int32_t f = static_cast<int32_t>(model->faces.size());
    model->faces.emplace_back();
    VolumeFace& face = model->faces.back();
    face.vertexIndex[0] = a;
    face.vertexIndex[1] = b;
    face.vertexIndex[2] = c;
    if (listsLater)
        return;
    model->vertices[a].connectedFaces.push_back(f);
    model->vertices[b].connectedFaces.push_back(f);
    model->vertices[c].connectedFaces.push_back(f);
}

// Links faces in blocks, in parallel within a block (each face writes only
// its own neighbours); between blocks the zero-angle lines go out in face
// order and afterBlock(end) may stop the run by answering false.
template <class AfterBlock>
bool linkFaces(zoltVolume* model, int& linesLeft, int64_t& zeroAngles, AfterBlock&& afterBlock)
{
    // Vertices with long face lists are grouped by edge when a block first
    // meets them; its faces there are linked again once that is done.
    facelink::FaceLinker linker(*model);
    const size_t count = model->faces.size();
    // Each block is a parallel region whose threads wake from sleep: a few
    // large blocks keep that cost small, and Cancel is still seen every few
    // milliseconds.
    constexpr size_t kBlock = 131072;
    // Faces with pairs at angle 0, rare outside broken meshes: (face, count).
    std::vector<std::pair<int32_t, int64_t>> zeroFaces;
    for (size_t begin = 0; begin < count; begin += kBlock) {
        const int64_t end = int64_t(std::min(count, begin + kBlock));
        std::vector<int32_t> waiting;
        std::vector<int32_t> missing;
        zeroFaces.clear();
        engine::RegionFailure failure;
#pragma omp parallel if (end - int64_t(begin) > 1024)
        {
            std::vector<int32_t> myWaiting;
            std::vector<int32_t> myMissing;
            std::vector<std::pair<int32_t, int64_t>> myZeros;
#pragma omp for schedule(static)
            for (int64_t i = int64_t(begin); i < end; ++i) failure.guard([&] {
                int64_t z = 0;
                if (!linker.link(*model, size_t(i), z, myMissing))
                    myWaiting.push_back(int32_t(i));
                else if (z != 0)
                    myZeros.emplace_back(int32_t(i), z);
            });
            if (!myWaiting.empty() || !myZeros.empty()) {
#pragma omp critical
                failure.guard([&] {
                    waiting.insert(waiting.end(), myWaiting.begin(), myWaiting.end());
                    missing.insert(missing.end(), myMissing.begin(), myMissing.end());
                    zeroFaces.insert(zeroFaces.end(), myZeros.begin(), myZeros.end());
                });
            }
        }
        failure.rethrow();
        if (!waiting.empty()) {
            linker.addCrowded(std::move(missing));
            const int64_t n = int64_t(waiting.size());
            std::vector<int64_t> zeros(waiting.size(), 0);
#pragma omp parallel for schedule(static) if (n > 1024)
            for (int64_t j = 0; j < n; ++j) failure.guard([&] {
                std::vector<int32_t> none;
                linker.link(*model, size_t(waiting[size_t(j)]), zeros[size_t(j)], none);
            });
            failure.rethrow();
            for (size_t j = 0; j < waiting.size(); ++j)
                if (zeros[j] != 0)
                    zeroFaces.emplace_back(waiting[j], zeros[j]);
        }
        // The lines go out in face order, whichever thread met them.
        std::sort(zeroFaces.begin(), zeroFaces.end());
        for (const auto& [face, z] : zeroFaces) {
            zeroAngles += z;
            if (linesLeft > 0)
                linker.report(face, linesLeft);
        }
        if (!afterBlock(size_t(end)))
            return false;
    }
    return true;
}
} // namespace

int ModelIO::findIndexOfVertex(const FPoint3& p)
{
    return weldMM(p, currentVolume, vertexHash);
}

int ModelIO::findIndexOfVertex(const FPoint3& p, zoltVolume* model, VertexHash& hash)
{
    return weldMM(p, model, hash);
}

int ModelIO::findIndexOfVertex(const Point3& p)
{
    const VertexHash::Cell cell = cellOf(p);
    std::vector<VolumeVertex>& vertices = currentVolume->vertices;
    const uint32_t found = vertexHash.find(cell, [&](uint32_t idx) {
        const Point3& q = vertices[idx].point;
        const int64_t dx = int64_t(q.x) - p.x, dy = int64_t(q.y) - p.y, dz = int64_t(q.z) - p.z;
        if (dx < -30 || dx > 30 || dy < -30 || dy > 30 || dz < -30 || dz > 30)
            return false;
        return dx * dx + dy * dy + dz * dz <= 900;
    });
    if (found != VertexHash::kNone)
        return static_cast<int>(found);
    const uint32_t idx = static_cast<uint32_t>(vertices.size());
    vertexHash.insert(cell, idx);
    vertices.emplace_back();
    VolumeVertex& v = vertices.back();
    v.point = p;
    v.pointMM = FPoint3(p.x / 1000.0, p.y / 1000.0, p.z / 1000.0);
    return static_cast<int>(idx);
}

void ModelIO::addFace(const FPoint3& p0, const FPoint3& p1, const FPoint3& p2)
{
    addFace(p0, p1, p2, currentVolume, vertexHash);
}

void ModelIO::addFace(const FPoint3& p0, const FPoint3& p1, const FPoint3& p2, zoltVolume* model, VertexHash& hash)
{
    const int a = weldMM(p0, model, hash);
    const int b = weldMM(p1, model, hash);
    const int c = weldMM(p2, model, hash);
    appendFace(model, a, b, c);
}

bool ModelIO::weldBatch(const std::vector<DecodedCorner>& corners, size_t faceCount)
{
    // Far enough ahead that a hash slot arrives before its weld needs it.
    constexpr size_t kPrefetchAhead = 16;
    zoltVolume* model = currentVolume;
    for (size_t r = 0; r < faceCount; ++r) {
        if (r + kPrefetchAhead < faceCount)
            for (int k = 0; k < 3; ++k)
                vertexHash.prefetch(corners[(r + kPrefetchAhead) * 3 + k].cell);
        const DecodedCorner* c = &corners[r * 3];
        const int a = weldDecoded(c[0], model, vertexHash, true);
        const int b = weldDecoded(c[1], model, vertexHash, true);
        const int d = weldDecoded(c[2], model, vertexHash, true);
        appendFace(model, a, b, d, true);
    }
    return !stopAsked();
}

bool ModelIO::weldFloatCorners(const float* points, int64_t corners)
{
    const int64_t faceCount = corners / 3;
    constexpr int64_t kPrefetchAhead = 16;
    auto pointOf = [points](int64_t c) {
        const float* p = points + 3 * c;
        return FPoint3(double(p[0]), double(p[1]), double(p[2]));
    };
    auto groupAt = [&](int64_t c) { return groupOf(cellOf(micrometrePoint(pointOf(c)))); };
    // Fresh pages cost more than the work done in them, so the face table,
    // needed anyway, holds the scratch: for corner c, vertexIndex (slot c)
    // first takes its first corner, then its vertex; neighborFace (slot c)
    // first takes the c-th corner in group order, then whether corner c
    // starts a vertex. Linking sets the neighbours afresh.
    zoltVolume* model = currentVolume;
    std::vector<VolumeFace>& faces = model->faces;
    reserveHuge(faces, size_t(faceCount), true);
    faces.resize(size_t(faceCount));
    VolumeFace* table = faces.data();
    auto firstOf = [table](int64_t c) -> int32_t& { return table[c / 3].vertexIndex[c % 3]; };
    auto sortedAt = [table](int64_t i) -> int32_t& { return table[i / 3].neighborFace[i % 3]; };

    const int teamSize = omp_get_max_threads();
    std::vector<std::vector<size_t>> counts(size_t(teamSize), std::vector<size_t>(kGroups, 0));
    std::vector<size_t> groupStart(kGroups + 1, 0);
    std::vector<int64_t> before(size_t(teamSize) + 1, 0);
    // Each thread works on a share of whole faces; the shares follow file order.
    auto share = [faceCount](int64_t& from, int64_t& to) {
        const int64_t threads = omp_get_num_threads(), t = omp_get_thread_num();
        from = faceCount * t / threads * 3;
        to = faceCount * (t + 1) / threads * 3;
    };
    int64_t vertexCount = 0;
    // Only the cell tables allocate; once one failed, every later step is
    // skipped alike on all threads (the failure is seen past the loop's
    // barrier), so none reads a corner that was never filed.
    engine::RegionFailure failure;
    // A big model's weld takes a while: Cancel is seen between groups.
    engine::SharedStop stop(engine::Stop(cancelRequested.flag(), stopWatcher, "weld"));
#pragma omp parallel num_threads(teamSize)
    {
        int64_t from, to;
        share(from, to);
        std::vector<size_t>& mine = counts[size_t(omp_get_thread_num())];

        // Corners sorted by group, stably: a counting sort whose shares lay
        // their counts out in file order.
        for (int64_t c = from; c < to; ++c)
            ++mine[groupAt(c)];
#pragma omp barrier
#pragma omp single
        {
            size_t at = 0;
            for (size_t g = 0; g < kGroups; ++g) {
                groupStart[g] = at;
                for (int t = 0; t < omp_get_num_threads(); ++t) {
                    const size_t n = counts[size_t(t)][g];
                    counts[size_t(t)][g] = at;
                    at += n;
                }
            }
            groupStart[kGroups] = at;
        }
        for (int64_t c = from; c < to; ++c)
            sortedAt(int64_t(mine[groupAt(c)]++)) = int32_t(c);
#pragma omp barrier

        // Each corner's first corner: of its group's corners, in file order,
        // the earliest that started a vertex and lies close enough in the
        // same cell, as the vertex hash finds it; itself when none does.
        GroupCells cells;
#pragma omp for schedule(dynamic, 4)
        for (int64_t g = 0; g < int64_t(kGroups); ++g) failure.guard([&] {
            if (stop.seen("group"))
                return;
            stop.began("group");
            const int64_t begin = int64_t(groupStart[size_t(g)]), end = int64_t(groupStart[size_t(g) + 1]);
            if (begin == end)
                return;
            cells.restart(size_t(end - begin));
            for (int64_t i = begin; i < end; ++i) {
                // The points come from all over the file: load ahead.
                if (i + kPrefetchAhead < end)
                    __builtin_prefetch(points + 3 * int64_t(sortedAt(i + kPrefetchAhead)));
                const int32_t c = sortedAt(i);
                const FPoint3 p = pointOf(c);
                const VertexHash::Cell cell = cellOf(micrometrePoint(p));
                const uint32_t found = cells.find(cell, p);
                if (found == VertexHash::kNone) {
                    cells.insert(cell, points + 3 * int64_t(c), uint32_t(c));
                    firstOf(c) = c;
                } else {
                    firstOf(c) = int32_t(found);
                }
            }
        });

        // Vertices are numbered in the order their first corners come, as
        // one thread filing corner after corner numbers them.
        int64_t starts = 0;
        for (int64_t c = from; c < to; ++c) {
            const bool starter = firstOf(c) == int32_t(c);
            sortedAt(c) = starter ? 1 : 0;
            starts += starter ? 1 : 0;
        }
        before[size_t(omp_get_thread_num()) + 1] = starts;
#pragma omp barrier
#pragma omp single
        {
            for (int t = 1; t <= omp_get_num_threads(); ++t)
                before[size_t(t)] += before[size_t(t) - 1];
            vertexCount = before[size_t(omp_get_num_threads())];
        }
        int32_t rank = int32_t(before[size_t(omp_get_thread_num())]);
        for (int64_t c = from; c < to; ++c)
            if (sortedAt(c))
                firstOf(c) = rank++;
#pragma omp barrier
        // A starting corner's slot holds its vertex now and is only read.
        // Groups a stop left out hold no first corners.
        if (!failure.failed() && !stop.ended())
            for (int64_t c = from; c < to; ++c)
                if (!sortedAt(c))
                    firstOf(c) = firstOf(firstOf(c));
    }
    failure.rethrow();
    if (stopAsked())
        return false;

    std::vector<VolumeVertex>& vertices = model->vertices;
    reserveHuge(vertices, size_t(vertexCount), true);
    vertices.resize(size_t(vertexCount), VolumeVertex(FPoint3(0.0, 0.0, 0.0), Point3(0, 0, 0)));
    int64_t welded = 0;
#pragma omp parallel num_threads(teamSize) reduction(+ : welded)
    {
        int64_t from, to;
        share(from, to);
        for (int64_t c = from; c < to; ++c)
            if (sortedAt(c)) {
                VolumeVertex& v = vertices[size_t(firstOf(c))];
                v.pointMM = pointOf(c);
                v.point = micrometrePoint(v.pointMM);
            }
        for (int64_t f = from / 3; f < to / 3; ++f) {
            VolumeFace& face = table[f];
            std::fill(face.neighborFace, face.neighborFace + 3, 0);
            const int32_t* v = face.vertexIndex;
            if (collapsed(v[0], v[1], v[2]))
                ++welded;
        }
    }
    // Faces whose corners welded into one another are left out, the rest
    // keep file order; rare outside broken meshes.
    if (welded != 0)
        faces.erase(std::remove_if(faces.begin(), faces.end(),
                                   [](const VolumeFace& face) {
                                       const int32_t* v = face.vertexIndex;
                                       return collapsed(v[0], v[1], v[2]);
                                   }),
                    faces.end());
    return !stopAsked();
}

void ModelIO::addFace(const Point3& p0, const Point3& p1, const Point3& p2)
{
    const int a = findIndexOfVertex(p0);
    const int b = findIndexOfVertex(p1);
    const int c = findIndexOfVertex(p2);
    appendFace(currentVolume, a, b, c);
}

bool ModelIO::finish()
{
    if (stopAsked())
        return false;
    emit fileLoadingState(QCoreApplication::translate("QObject", "Post Processing.."));
    if (stopAsked())
        return false;
    emitProgressAtLeast(readingEnd);
    vertexHash.clear();

    zoltVolume* model = currentVolume;
    if (!model) {
        setFailure(modelwords::readerSaid(QT_TRANSLATE_NOOP("ModelReader", "no model to build")), true);
        return false;
    }
    const size_t count = model->faces.size();
    const double step = count ? double(progressMaximum - readingEnd) / double(count) : 0.0;
    progressValue = readingEnd;
    if (progressShown < readingEnd)
        progressShown = readingEnd;
    const bool linked = linkFaces(model, m_zeroAngleLinesLeft, m_zeroAngleCount, [&](size_t end) {
        progressValue = readingEnd + static_cast<int>(double(end - 1) * step);
        if (progressValue > progressShown) {
            progressShown = progressValue;
            emit fileCurrentLocate(progressValue);
        }
        if (stopAsked())
            return false;
        return true;
    });
    if (!m_loading)
        reportZeroAngles();
    if (!linked)
        return false;
    emitProgressAtLeast(progressMaximum);
    if (model->vertices.empty() || model->faces.empty()) {
        setFailure(modelwords::readerSaid(QT_TRANSLATE_NOOP("ModelReader", "no triangle found")), false);
        return false;
    }
    return true;
}

int ModelIO::getFaceIdxWithPoints(int idx0, int idx1, int notFaceIdx)
{
    return getFaceIdxWithPoints(idx0, idx1, notFaceIdx, currentVolume);
}

int ModelIO::getFaceIdxWithPoints(int idx0, int idx1, int notFaceIdx, zoltVolume* model)
{
    int linesLeft = ModelIO::kZeroAngleLines;
    facelink::ZeroAngles zeros;
    zeros.linesLeft = &linesLeft;
    const int found = facelink::acrossEdge(*model, idx0, idx1, notFaceIdx, zeros);
    facelink::printZeroAngleCount(zeros.count, ModelIO::kZeroAngleLines - linesLeft);
    return found;
}

void ModelIO::updateFaceTouching(zoltVolume* model)
{
    int linesLeft = ModelIO::kZeroAngleLines;
    int64_t zeroAngles = 0;
    linkFaces(model, linesLeft, zeroAngles, [](size_t) { return true; });
    facelink::printZeroAngleCount(zeroAngles, ModelIO::kZeroAngleLines - linesLeft);
}

void ModelIO::reportZeroAngles()
{
    facelink::printZeroAngleCount(m_zeroAngleCount, ModelIO::kZeroAngleLines - m_zeroAngleLinesLeft);
    m_zeroAngleCount = 0;
    m_zeroAngleLinesLeft = ModelIO::kZeroAngleLines;
}

bool ModelIO::hasHole(zoltVolume* model)
{
    for (const VolumeFace& f : model->faces)
        if (f.neighborFace[0] == -1 || f.neighborFace[1] == -1 || f.neighborFace[2] == -1)
            return true;
    return false;
}

double ModelIO::calcVolume(zoltVolume* model)
{
    const std::vector<VolumeVertex>& v = model->vertices;
    const std::vector<VolumeFace>& faces = model->faces;
    const int64_t count = int64_t(faces.size());
    // The terms in parallel, summed in face order: the same total to the last
    // bit. Block by block, so the terms stay in cache and need no fresh pages.
    constexpr int64_t kBlock = 65536;
    std::vector<double> terms(size_t(std::min(count, kBlock)));
    double volume = 0.0;
    for (int64_t begin = 0; begin < count; begin += kBlock) {
        const int64_t end = std::min(count, begin + kBlock);
#pragma omp parallel for schedule(static) if (count > 65536)
        for (int64_t i = begin; i < end; ++i) {
            const VolumeFace& f = faces[size_t(i)];
            const FPoint3& A = v[f.vertexIndex[0]].pointMM;
            const FPoint3& B = v[f.vertexIndex[1]].pointMM;
            const FPoint3& C = v[f.vertexIndex[2]].pointMM;
            const double a = std::sqrt((B.x - A.x) * (B.x - A.x) + (B.y - A.y) * (B.y - A.y));
            const double b = std::sqrt((C.x - B.x) * (C.x - B.x) + (C.y - B.y) * (C.y - B.y));
            const double c = std::sqrt((A.x - C.x) * (A.x - C.x) + (A.y - C.y) * (A.y - C.y));
            const double s = (a + b + c) / 2;
            const double q = (s - a) * (s - b) * (s - c) * s;
            double& term = terms[size_t(i - begin)];
            // Adding -0.0 leaves any sum as it was, as skipping the face did.
            if (q < 0) {
                term = -0.0;
                continue;
            }
            const double size = std::sqrt(q) * (A.z + B.z + C.z) / 3.0;
            const double crossZ = (B.x - A.x) * (C.y - A.y) - (B.y - A.y) * (C.x - A.x);
            term = crossZ > 0 ? size : -size;
        }
        for (int64_t i = begin; i < end; ++i)
            volume += terms[size_t(i - begin)];
    }
    return volume;
}

void ModelIO::flipFaceNormal(zoltVolume* model)
{
    for (VolumeFace& f : model->faces) {
        std::swap(f.vertexIndex[1], f.vertexIndex[2]);
        std::swap(f.neighborFace[0], f.neighborFace[2]);
    }
}
