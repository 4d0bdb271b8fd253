// Welding, face linking and the post-load checks of ModelIO.
#include "model/FaceLinker.h"
#include "model/HugePages.h"
#include "model/ModelIO.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <omp.h>
#include <stdexcept>
#include <utility>

namespace {
// 0.00003 mm, squared: two corners closer than this are one vertex.
constexpr double kWeldDistanceSquared = 0.00003 * 0.00003;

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
        const double dx = q.x - p.x, dy = q.y - p.y, dz = q.z - p.z;
        return dx * dx + dy * dy + dz * dz <= kWeldDistanceSquared;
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

// Corner k (0..2) of face f in a table of little-endian float triples.
FPoint3 floatCorner(const unsigned char* records, size_t stride, size_t corner)
{
    const unsigned char* b = records + (corner / 3) * stride + (corner % 3) * 12;
    double v[3];
    for (int a = 0; a < 3; ++a, b += 4) {
        const uint32_t bits = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        v[a] = double(f);
    }
    return FPoint3(v[0], v[1], v[2]);
}

// Corners are grouped by cell into this many buckets, welded bucket by
// bucket on all threads: only corners of one cell can weld.
constexpr int kBucketBits = 12;

uint16_t bucketOf(const VertexHash::Cell& c)
{
    uint64_t h = uint64_t(uint32_t(c.x)) * 0x9E3779B97F4A7C15ull;
    h ^= uint64_t(uint32_t(c.y)) * 0xC2B2AE3D27D4EB4Full;
    h ^= uint64_t(uint32_t(c.z)) * 0x165667B19E3779F9ull;
    h ^= h >> 31;
    return uint16_t(h >> (64 - kBucketBits));
}

// Visits the items of [0, n) that keep(i) holds with their rank among them,
// on all threads, each over a fixed share; sized(total) runs once in
// between. The ranks do not depend on the number of threads.
template <class Keep, class Sized, class Visit>
void rankKept(int64_t n, Keep&& keep, Sized&& sized, Visit&& visit)
{
    std::vector<int64_t> before;
#pragma omp parallel if (n > 65536)
    {
        const int64_t threads = omp_get_num_threads(), t = omp_get_thread_num();
        const int64_t from = n * t / threads, to = n * (t + 1) / threads;
#pragma omp single
        before.assign(size_t(threads) + 1, 0);
        int64_t kept = 0;
        for (int64_t i = from; i < to; ++i)
            kept += keep(i) ? 1 : 0;
        before[size_t(t) + 1] = kept;
#pragma omp barrier
#pragma omp single
        {
            for (size_t k = 1; k < before.size(); ++k)
                before[k] += before[k - 1];
            sized(before.back());
        }
        int64_t rank = before[size_t(t)];
        for (int64_t i = from; i < to; ++i)
            if (keep(i))
                visit(i, rank++);
    }
}

int weldMM(const FPoint3& p, zoltVolume* model, VertexHash& hash)
{
    return weldDecoded(ModelIO::decodeCorner(p), model, hash);
}

// Corners welded into one make no face. With listsLater the corners' face
// lists are left to finishIndexed.
void appendFace(zoltVolume* model, int a, int b, int c, bool listsLater = false)
{
    if (a == b || b == c || a == c)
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
#pragma omp parallel if (end - int64_t(begin) > 1024)
        {
            std::vector<int32_t> myWaiting;
            std::vector<int32_t> myMissing;
            std::vector<std::pair<int32_t, int64_t>> myZeros;
#pragma omp for schedule(static)
            for (int64_t i = int64_t(begin); i < end; ++i) {
                int64_t z = 0;
                if (!linker.link(*model, size_t(i), z, myMissing))
                    myWaiting.push_back(int32_t(i));
                else if (z != 0)
                    myZeros.emplace_back(int32_t(i), z);
            }
            if (!myWaiting.empty() || !myZeros.empty()) {
#pragma omp critical
                {
                    waiting.insert(waiting.end(), myWaiting.begin(), myWaiting.end());
                    missing.insert(missing.end(), myMissing.begin(), myMissing.end());
                    zeroFaces.insert(zeroFaces.end(), myZeros.begin(), myZeros.end());
                }
            }
        }
        if (!waiting.empty()) {
            linker.addCrowded(std::move(missing));
            const int64_t n = int64_t(waiting.size());
            std::vector<int64_t> zeros(waiting.size(), 0);
#pragma omp parallel for schedule(static) if (n > 1024)
            for (int64_t j = 0; j < n; ++j) {
                std::vector<int32_t> none;
                linker.link(*model, size_t(waiting[size_t(j)]), zeros[size_t(j)], none);
            }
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
    if (cancelRequested) {
        setFailure("loading cancelled", true);
        return false;
    }
    return true;
}

bool ModelIO::weldFloatFaces(const unsigned char* records, size_t faceCount, size_t stride)
{
    const int64_t corners = int64_t(faceCount) * 3;
    if (corners >= int64_t(VertexHash::kNone))
        throw std::length_error("too many corners");
    constexpr size_t kBuckets = size_t(1) << kBucketBits;

    // Corners in bucket order, each bucket in corner order: a counting sort
    // over fixed shares, so the order does not depend on the threads.
    std::vector<uint16_t> bucket;
    reserveHuge(bucket, size_t(corners), true);
    bucket.resize(size_t(corners));
    std::vector<uint32_t> order;
    reserveHuge(order, size_t(corners), true);
    order.resize(size_t(corners));
    std::vector<size_t> bucketStart(kBuckets + 1, 0);
    int64_t firstBad = corners;
    {
        std::vector<std::vector<size_t>> counts;
#pragma omp parallel if (corners > 65536)
        {
            const int64_t threads = omp_get_num_threads(), t = omp_get_thread_num();
            const int64_t from = corners * t / threads, to = corners * (t + 1) / threads;
#pragma omp single
            counts.assign(size_t(threads), std::vector<size_t>(kBuckets, 0));
            std::vector<size_t>& mine = counts[size_t(t)];
            int64_t bad = corners;
            for (int64_t c = from; c < to; ++c) {
                const FPoint3 p = floatCorner(records, stride, size_t(c));
                if (!micrometresFit(p)) {
                    bad = std::min(bad, c);
                    bucket[size_t(c)] = 0;
                } else {
                    bucket[size_t(c)] = bucketOf(cellOf(micrometrePoint(p)));
                }
                ++mine[bucket[size_t(c)]];
            }
#pragma omp critical
            firstBad = std::min(firstBad, bad);
#pragma omp barrier
#pragma omp single
            {
                size_t at = 0;
                for (size_t b = 0; b < kBuckets; ++b) {
                    bucketStart[b] = at;
                    for (std::vector<size_t>& share : counts) {
                        const size_t n = share[b];
                        share[b] = at;
                        at += n;
                    }
                }
                bucketStart[kBuckets] = at;
            }
            if (firstBad == corners)
                for (int64_t c = from; c < to; ++c)
                    order[mine[bucket[size_t(c)]]++] = uint32_t(c);
        }
    }
    std::vector<uint16_t>().swap(bucket);
    if (firstBad < corners) {
        const std::string where = "triangle " + std::to_string(firstBad / 3 + 1);
        acceptPoint(floatCorner(records, stride, size_t(firstBad)), where.c_str());
        return false;
    }

    // Each corner's first corner of the same cell close enough to weld, as
    // the vertex hash files them: in corner order, the earliest match wins.
    std::vector<uint32_t> first;
    reserveHuge(first, size_t(corners), true);
    first.resize(size_t(corners));
#pragma omp parallel if (corners > 65536)
    {
        VertexHash cells;
        std::vector<FPoint3> points;
#pragma omp for schedule(dynamic, 16)
        for (int64_t b = 0; b < int64_t(kBuckets); ++b) {
            const size_t begin = bucketStart[size_t(b)], end = bucketStart[size_t(b) + 1];
            if (begin == end)
                continue;
            cells.clear();
            cells.reserve(end - begin);
            points.resize(end - begin);
            for (size_t i = begin; i < end; ++i) {
                const uint32_t c = order[i];
                const FPoint3 p = floatCorner(records, stride, c);
                points[i - begin] = p;
                const VertexHash::Cell cell = cellOf(micrometrePoint(p));
                const uint32_t found = cells.find(cell, [&](uint32_t slot) {
                    const FPoint3& q = points[slot];
                    const double dx = q.x - p.x, dy = q.y - p.y, dz = q.z - p.z;
                    return dx * dx + dy * dy + dz * dz <= kWeldDistanceSquared;
                });
                if (found == VertexHash::kNone) {
                    cells.insert(cell, uint32_t(i - begin));
                    first[c] = c;
                } else {
                    first[c] = order[begin + found];
                }
            }
        }
    }
    if (cancelRequested) {
        setFailure("loading cancelled", true);
        return false;
    }

    // Vertices in the order their first corners come; `order` now holds each
    // first corner's vertex index.
    zoltVolume* model = currentVolume;
    std::vector<VolumeVertex>& vertices = model->vertices;
    int64_t vertexCount = 0;
    rankKept(
        corners, [&](int64_t c) { return first[size_t(c)] == uint32_t(c); },
        [&](int64_t total) { vertexCount = total; },
        [&](int64_t c, int64_t rank) { order[size_t(c)] = uint32_t(rank); });
    reserveHuge(vertices, size_t(vertexCount), true);
    for (int64_t c = 0; c < corners; ++c)
        if (first[size_t(c)] == uint32_t(c)) {
            const FPoint3 p = floatCorner(records, stride, size_t(c));
            vertices.emplace_back(p, micrometrePoint(p));
        }

    // Faces in file order, less those whose corners welded into one another.
    auto vertexOf = [&](int64_t c) { return int32_t(order[first[size_t(c)]]); };
    auto kept = [&](int64_t f) {
        const int32_t a = vertexOf(3 * f), b = vertexOf(3 * f + 1), c = vertexOf(3 * f + 2);
        return a != b && b != c && a != c;
    };
    std::vector<VolumeFace>& faces = model->faces;
    reserveHuge(faces, faceCount, true);
    rankKept(
        int64_t(faceCount), kept, [&](int64_t total) { faces.resize(size_t(total)); },
        [&](int64_t f, int64_t rank) {
            VolumeFace& face = faces[size_t(rank)];
            for (int k = 0; k < 3; ++k)
                face.vertexIndex[k] = vertexOf(3 * f + k);
        });
    if (cancelRequested) {
        setFailure("loading cancelled", true);
        return false;
    }
    return true;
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
    cancelRequested = false;
    emit fileLoadingState(QCoreApplication::translate("QObject", "Post Processing.."));
    emitProgressAtLeast(readingEnd);
    vertexHash.clear();

    zoltVolume* model = currentVolume;
    if (!model) {
        setFailure("no model to build", true);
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
        if (cancelRequested) {
            setFailure("loading cancelled", true);
            return false;
        }
        return true;
    });
    if (!m_loading)
        reportZeroAngles();
    if (!linked)
        return false;
    emitProgressAtLeast(progressMaximum);
    if (model->vertices.empty() || model->faces.empty()) {
        setFailure("no triangle found", false);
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
    double volume = 0.0;
    const std::vector<VolumeVertex>& v = model->vertices;
    for (const VolumeFace& f : model->faces) {
        const FPoint3& A = v[f.vertexIndex[0]].pointMM;
        const FPoint3& B = v[f.vertexIndex[1]].pointMM;
        const FPoint3& C = v[f.vertexIndex[2]].pointMM;
        const double a = std::sqrt((B.x - A.x) * (B.x - A.x) + (B.y - A.y) * (B.y - A.y));
        const double b = std::sqrt((C.x - B.x) * (C.x - B.x) + (C.y - B.y) * (C.y - B.y));
        const double c = std::sqrt((A.x - C.x) * (A.x - C.x) + (A.y - C.y) * (A.y - C.y));
        const double s = (a + b + c) / 2;
        const double q = (s - a) * (s - b) * (s - c) * s;
        if (q < 0)
            continue;
        const double term = std::sqrt(q) * (A.z + B.z + C.z) / 3.0;
        const double crossZ = (B.x - A.x) * (C.y - A.y) - (B.y - A.y) * (C.x - A.x);
        volume += crossZ > 0 ? term : -term;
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
