// Welding, face linking and the post-load checks of ModelIO.
#include "model/FaceLinker.h"
#include "model/ModelIO.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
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
    const std::vector<VolumeVertex>& v = model->vertices;
    const std::vector<VolumeFace>& faces = model->faces;
    const int64_t count = int64_t(faces.size());
    // The terms in parallel, summed in face order: the same total to the last bit.
    std::vector<double> terms(faces.size());
#pragma omp parallel for schedule(static) if (count > 65536)
    for (int64_t i = 0; i < count; ++i) {
        const VolumeFace& f = faces[size_t(i)];
        const FPoint3& A = v[f.vertexIndex[0]].pointMM;
        const FPoint3& B = v[f.vertexIndex[1]].pointMM;
        const FPoint3& C = v[f.vertexIndex[2]].pointMM;
        const double a = std::sqrt((B.x - A.x) * (B.x - A.x) + (B.y - A.y) * (B.y - A.y));
        const double b = std::sqrt((C.x - B.x) * (C.x - B.x) + (C.y - B.y) * (C.y - B.y));
        const double c = std::sqrt((A.x - C.x) * (A.x - C.x) + (A.y - C.y) * (A.y - C.y));
        const double s = (a + b + c) / 2;
        const double q = (s - a) * (s - b) * (s - c) * s;
        // Adding -0.0 leaves any sum as it was, as skipping the face did.
        if (q < 0) {
            terms[size_t(i)] = -0.0;
            continue;
        }
        const double term = std::sqrt(q) * (A.z + B.z + C.z) / 3.0;
        const double crossZ = (B.x - A.x) * (C.y - A.y) - (B.y - A.y) * (C.x - A.x);
        terms[size_t(i)] = crossZ > 0 ? term : -term;
    }
    double volume = 0.0;
    for (const double term : terms)
        volume += term;
    return volume;
}

void ModelIO::flipFaceNormal(zoltVolume* model)
{
    for (VolumeFace& f : model->faces) {
        std::swap(f.vertexIndex[1], f.vertexIndex[2]);
        std::swap(f.neighborFace[0], f.neighborFace[2]);
    }
}
