#include "slicer/zoltSlicer.h"

#include "engine/PolygonOptimizer.h"
#include "engine/RegionFailure.h"
#include "model/zoltVolume.h"
#include "slicer/LoopBuilder.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "slicer/FileByRuns.h"

#ifdef _OPENMP
#include <omp.h>
#endif

using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

namespace {

// Cuts one triangle with the plane at height z; false when it only touches
// the plane or lies in it. The corner order keeps every cut running the same
// way round the solid, which the chaining relies on.
bool cutTriangle(const Point3& p0, const Point3& p1, const Point3& p2, int32_t z, SlicerLayerSegment& out)
{
    const int32_t z0 = p0.z, z1 = p1.z, z2 = p2.z;
    if (z0 < z && z1 >= z && z2 >= z)
        out = SlicerLayerSegment(p0, p2, p1, z);
    else if (z0 > z && z1 < z && z2 < z)
        out = SlicerLayerSegment(p0, p1, p2, z);
    else if (z1 < z && z0 >= z && z2 >= z)
        out = SlicerLayerSegment(p1, p0, p2, z);
    else if (z1 > z && z0 < z && z2 < z)
        out = SlicerLayerSegment(p1, p2, p0, z);
    else if (z2 < z && z1 >= z && z0 >= z)
        out = SlicerLayerSegment(p2, p1, p0, z);
    else if (z2 > z && z1 < z && z0 < z)
        out = SlicerLayerSegment(p2, p0, p1, z);
    else
        return false;
    return true;
}

bool validFace(const zoltVolume& v, const VolumeFace& f)
{
    const int32_t count = static_cast<int32_t>(v.vertices.size());
    for (int32_t idx : f.vertexIndex)
        if (idx < 0 || idx >= count)
            return false;
    return true;
}

} // namespace

namespace {

// Chains the layer's cuts into loops and pieces; segmentOf(face) is the index
// of that face's cut in layer.segments, or -1.
template <typename SegmentOf>
void buildLoops(SlicerLayer& layer, zoltVolume* volume, bool keepOpenFaces, bool extensiveStitching,
                bool freeSegments, SegmentOf segmentOf, const engine::Stop& stop = {})
{
    std::vector<SlicerLayerSegment>& segments = layer.segments;
    engine::Polygons& polygons = layer.polygons;
    engine::Polygons& openPolylines = layer.openPolylines;
    Paths loops = polygons.paths();
    std::vector<loopbuild::Piece> pieces;
    const int32_t faceCount = volume ? static_cast<int32_t>(volume->faces.size()) : 0;
    const int32_t segmentCount = static_cast<int32_t>(segments.size());

    // Chaining: follow each cut into the cut of the neighbouring face whose
    // start meets its end.
    for (int32_t s = 0; s < segmentCount; ++s) {
        if (segments[s].chained)
            continue;
        Path line{segments[s].start};
        int32_t current = s;
        bool closing = false;
        for (;;) {
            closing = false;
            SlicerLayerSegment& seg = segments[current];
            seg.chained = true;
            const IntPoint e = seg.end;
            line.push_back(e);
            int32_t next = -1;
            if (seg.faceIndex >= 0 && seg.faceIndex < faceCount) {
                for (int32_t neighbour : volume->faces[seg.faceIndex].neighborFace) {
                    // An index outside the face table is a broken link, not a face.
                    if (neighbour < 0 || neighbour >= faceCount)
                        continue;
                    const int32_t candidate = segmentOf(neighbour);
                    if (candidate < 0 || candidate >= segmentCount)
                        continue;
                    if (!isShorterThan(e - segments[candidate].start, 10))
                        continue;
                    if (candidate == s)
                        closing = true;
                    if (!segments[candidate].chained)
                        next = candidate;
                }
            }
            if (next < 0)
                break;
            current = next;
        }
        if (closing) {
            loops.push_back(std::move(line));
        } else {
            loopbuild::Piece piece;
            piece.openLength = loopbuild::openLengthOf(line);
            piece.points = std::move(line);
            pieces.push_back(std::move(piece));
        }
    }

    if (freeSegments)
        std::vector<SlicerLayerSegment>().swap(segments);

    loopbuild::linkPieces(pieces, loops, stop);
    loopbuild::closeGaps(pieces, loops, stop);
    if (extensiveStitching)
        loopbuild::stitchPieces(pieces, loops);

    for (const loopbuild::Piece& piece : pieces) {
        if (piece.empty())
            continue;
        if (keepOpenFaces)
            loops.push_back(piece.points);
        openPolylines.paths().push_back(piece.points);
    }

    // Loops shorter than 1 mm (closing edge not counted) are slicing noise.
    Paths kept;
    kept.reserve(loops.size());
    for (Path& loop : loops) {
        int32_t length = 0;
        // Capping an edge at 1,001 keeps the sum from wrapping without changing the verdict.
        for (size_t k = 1; k < loop.size() && length <= 1000; ++k)
            length += static_cast<int32_t>(std::min<int64_t>(pointLength(loop[k] - loop[k - 1]), 1001));
        if (length >= 1000)
            kept.push_back(std::move(loop));
    }
    polygons.paths() = std::move(kept);
    engine::optimizePolygons(polygons);
}

} // namespace

void SlicerLayer::makePolygons(zoltVolume* volume, bool keepOpenFaces, bool extensiveStitching, bool freeSegments)
{
    buildLoops(*this, volume, keepOpenFaces, extensiveStitching, freeSegments, [this](int32_t face) {
        const auto it = faceSegment.find(face);
        return it == faceSegment.end() ? -1 : it->second;
    });
}

LoopPoint SlicerLayer::findNearestLoopPoint(const IntPoint& p) const
{
    const loopbuild::NearestLoop found = loopbuild::nearestLoopPointNaive(polygons.paths(), p);
    LoopPoint result;
    result.point = found.point;
    result.loopIndex = found.loopIndex;
    result.pointIndex = found.pointIndex;
    return result;
}

LoopBridge SlicerLayer::findLoopBridge(const IntPoint& a, const IntPoint& b) const
{
    const Paths& loops = polygons.paths();
    const loopbuild::Bridge found = loopbuild::bridgeFrom(loops, a, loopbuild::nearestLoopPointNaive(loops, a), b,
                                                          loopbuild::nearestLoopPointNaive(loops, b));
    LoopBridge result;
    result.length = found.length;
    result.loopIndex = found.loopIndex;
    result.indexA = found.indexA;
    result.indexB = found.indexB;
    result.aToB = found.aToB;
    return result;
}

int32_t zoltSlicer::layerCountOf(const zoltVolume& model, int initialZ, int layerThickness)
{
    // A model lower than the first plane, or a spacing below 1, gives no layers
    // rather than a negative count or a division by zero.
    if (layerThickness < 1)
        return 0;
    const int32_t height = model.maxPoint.z - model.minPoint.z;
    return std::max<int32_t>(0, (height - initialZ) / layerThickness + 1);
}

void zoltSlicer::run(int initialZ, int layerThickness, bool keepOpenFaces, bool extensiveStitching, int fixHorrible,
                     bool freeSegments, const engine::Stop& stop)
{
    (void)fixHorrible; // the union rules read it when the parts are built
    layers.clear();
    if (!volume) {
        std::printf("Layer count: %i\n", 0);
        return;
    }
    const zoltVolume& model = *volume;
    modelSize = model.maxPoint - model.minPoint;
    modelMin = model.minPoint;
    const int32_t layerCount = layerCountOf(model, initialZ, layerThickness);
    std::printf("Layer count: %i\n", layerCount);
    std::fflush(stdout);
    if (layerCount == 0)
        return;

    layers.resize(layerCount);
    for (int32_t i = 0; i < layerCount; ++i)
        layers[i].z = initialZ + layerThickness * i;

    // Faces by plane, each plane's list in face order, so planes can be cut
    // independently and still see their segments in face-table order.
    // Layer numbers come from the vertices, the count from the stored corners:
    // numbers past the last layer are dropped.
    const int32_t faceCount = static_cast<int32_t>(model.faces.size());
    std::vector<int64_t> firstOfLayer;
    auto planeRange = [&](const VolumeFace& face, int32_t& from, int32_t& to) {
        const int32_t z0 = model.vertices[face.vertexIndex[0]].point.z;
        const int32_t z1 = model.vertices[face.vertexIndex[1]].point.z;
        const int32_t z2 = model.vertices[face.vertexIndex[2]].point.z;
        const int32_t zMin = std::min({z0, z1, z2});
        const int32_t zMax = std::max({z0, z1, z2});
        int64_t lo = (int64_t(zMin) - initialZ) / layerThickness;
        const int64_t hi = std::min<int64_t>((int64_t(zMax) - initialZ) / layerThickness, layerCount - 1);
        if (lo < 0)
            lo = 0;
        if (lo * layerThickness + initialZ < zMin)
            ++lo;
        from = static_cast<int32_t>(lo);
        to = static_cast<int32_t>(std::max<int64_t>(hi, lo - 1));
    };
    // Runs of faces are counted and placed on threads of their own. A run is
    // walked whole or not at all; once a stop is seen none is, and no plane
    // is cut.
    engine::SharedStop stopped(stop);
    const int32_t runCount = std::max<int32_t>(1, std::min<int32_t>(64, (faceCount + 4095) / 4096));
    const int32_t runLength = (faceCount + runCount - 1) / runCount;
    auto eachPlane = [&](int64_t run, const auto& emit) {
        if (stopped.seen("filing"))
            return;
        stopped.began("run");
        const int32_t end = int32_t(std::min<int64_t>(faceCount, (run + 1) * runLength));
        for (int32_t f = int32_t(run) * runLength; f < end; ++f) {
            const VolumeFace& face = model.faces[f];
            if (!validFace(model, face))
                continue;
            int32_t from = 0, to = -1;
            planeRange(face, from, to);
            for (int32_t n = from; n <= to; ++n)
                emit(n, f);
        }
    };
    // Every entry is placed, so the list is left unset until then.
    std::unique_ptr<int32_t[]> layerFaces;
    fileByRuns(runCount, layerCount, eachPlane, firstOfLayer, [&layerFaces](int64_t total) {
        layerFaces.reset(new int32_t[size_t(total)]);
        return layerFaces.get();
    });
    if (stopped.ended())
        return;

    // Each plane is independent, so the result is the same for any thread count.
    // Small meshes stay on this thread: waking a team costs more than their cut.
    const bool parallel = firstOfLayer[size_t(layerCount)] >= 20000;
    engine::RegionFailure failure;
#pragma omp parallel if (parallel)
    failure.guard([&] {
        // Per thread: face -> index of its cut in the plane at hand, -1 for none.
        // Set for one plane's faces and put back after it.
        std::vector<int32_t> cutOf(static_cast<size_t>(faceCount), -1);
#pragma omp for schedule(dynamic, 1) nowait
        for (int32_t n = 0; n < layerCount; ++n) failure.guard([&] {
            if (stopped.seen("layer"))
                return;
            stopped.began("plane");
            SlicerLayer& layer = layers[n];
            const int32_t z = layer.z;
            layer.segments.reserve(size_t(firstOfLayer[n + 1] - firstOfLayer[n]));
            for (int64_t k = firstOfLayer[n]; k < firstOfLayer[n + 1]; ++k) {
                const int32_t f = layerFaces[k];
                const VolumeFace& face = model.faces[f];
                SlicerLayerSegment seg;
                if (!cutTriangle(model.vertices[face.vertexIndex[0]].point, model.vertices[face.vertexIndex[1]].point,
                                 model.vertices[face.vertexIndex[2]].point, z, seg))
                    continue;
                seg.faceIndex = f;
                seg.chained = false;
                cutOf[size_t(f)] = static_cast<int32_t>(layer.segments.size());
                layer.segments.push_back(seg);
            }
            buildLoops(
                layer, volume, keepOpenFaces, extensiveStitching, freeSegments,
                [&cutOf](int32_t face) { return cutOf[size_t(face)]; }, stop);
            for (int64_t k = firstOfLayer[n]; k < firstOfLayer[n + 1]; ++k)
                cutOf[size_t(layerFaces[k])] = -1;
            std::vector<SlicerLayerSegment>().swap(layer.segments);
            layer.faceSegment.clear();
        });
    });
    failure.rethrow();
}

void zoltSlicer::createLayerWithParts(SliceLayer& layer, SlicerLayer* slicerLayer, int fixHorrible)
{
    if (!slicerLayer)
        return;
    layer.openPolylines = slicerLayer->openPolylines;
    if (fixHorrible & 0x2) {
        // Every loop the same way round, so the non-zero union fills holes too.
        for (uint32_t i = 0; i < slicerLayer->polygons.size(); ++i)
            if (slicerLayer->polygons[i].orientation())
                slicerLayer->polygons[i].reverse();
    }
    const bool unionAll = fixHorrible != 0;
    const bool outerOnly = (fixHorrible & 0x8) != 0;
    const std::vector<engine::PolygonsPart> split =
        outerOnly ? slicerLayer->polygons.offset(1000, ClipperLib::jtMiter).splitIntoParts(unionAll)
                  : slicerLayer->polygons.splitIntoParts(unionAll);
    for (const engine::PolygonsPart& part : split) {
        layer.parts.emplace_back();
        SliceLayerPart& out = layer.parts.back();
        if (outerOnly) {
            engine::Polygons contour;
            if (part.size() > 0)
                contour.add(part[0]);
            out.outline = contour.offset(-1000, ClipperLib::jtMiter);
        } else {
            out.outline = part;
        }
        out.boundingBox.compute(out.outline);
    }
}
