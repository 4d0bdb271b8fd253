#pragma once
// The cutting of one model into loops, plane by plane, and its working
// records. Whoever slices holds a slicer per model for as long as it needs
// the loops (the stage that makes the layer parts); the model record keeps
// only the parts.
#include <atomic>
#include <cstdint>
#include <map>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Polygons.h"
#include "engine/StopLook.h"
#include "engine/SliceLayer.h"

class zoltVolume;

// Where one triangle crosses one slicing plane.
class SlicerLayerSegment {
public:
    ClipperLib::IntPoint start; // on edge a-b
    ClipperLib::IntPoint end;   // on edge a-c; meets the next triangle's start
    int32_t faceIndex = -1;
    bool chained = false;

    SlicerLayerSegment() : start(0, 0), end(0, 0) {}
    // Cuts the triangle at height z. a lies strictly on one side of the plane
    // and b, c on the other side or on it, so the denominators are never zero.
    SlicerLayerSegment(const Point3& a, const Point3& b, const Point3& c, int32_t z)
        : start(a.x + int64_t(b.x - a.x) * int64_t(z - a.z) / int64_t(b.z - a.z),
                a.y + int64_t(b.y - a.y) * int64_t(z - a.z) / int64_t(b.z - a.z)),
          end(a.x + int64_t(c.x - a.x) * int64_t(z - a.z) / int64_t(c.z - a.z),
              a.y + int64_t(c.y - a.y) * int64_t(z - a.z) / int64_t(c.z - a.z))
    {
    }
};

// The foot of a point on the nearest loop edge.
struct LoopPoint {
    ClipperLib::IntPoint point;
    int32_t loopIndex = -1;  // -1 when no edge is close enough
    uint32_t pointIndex = 0; // end point of the edge
};

// A way along a loop between two piece ends.
struct LoopBridge {
    int64_t length = -1; // -1 when there is none
    int32_t loopIndex = -1;
    int32_t indexA = 0;
    int32_t indexB = 0;
    bool aToB = true;
};

// One slicing plane of one model.
class SlicerLayer {
public:
    std::vector<SlicerLayerSegment> segments; // in face-table order
    std::map<int32_t, int32_t> faceSegment;   // face index -> its segment in segments
    int32_t z = 0;
    engine::Polygons polygons;      // closed loops
    engine::Polygons openPolylines; // pieces left open

    void makePolygons(zoltVolume* volume, bool keepOpenFaces, bool extensiveStitching, bool freeSegments);
    LoopPoint findNearestLoopPoint(const ClipperLib::IntPoint& p) const;
    LoopBridge findLoopBridge(const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b) const;
};

// The slicer of one model, held by value in its model record.
class zoltSlicer {
public:
    std::vector<SlicerLayer> layers; // bottom first
    Point3 modelSize;
    Point3 modelMin;
    zoltVolume* volume = nullptr; // the owner, not owned

    // Called by the owner whenever it was built or copied into its final place.
    void setVolume(zoltVolume* owner) { volume = owner; }

    // A set stop flag ends the run early, its layers half built: the run it
    // belongs to is being thrown away.
    void run(int initialZ, int layerThickness, bool keepOpenFaces, bool extensiveStitching, int fixHorrible,
             bool freeSegments, const engine::Stop& stop = {});
    // The number of planes run() cuts the model into.
    static int32_t layerCountOf(const zoltVolume& model, int initialZ, int layerThickness);
    static void createLayerWithParts(SliceLayer& layer, SlicerLayer* slicerLayer, int fixHorrible);
};
