#pragma once
// The record of one model: welded triangle mesh, bounds, slice results,
// slicer state, display instance and material regions.
#include "engine/Geometry.h"
#include "slicer/SliceLayer.h"
#include "slicer/zoltSlicer.h"
#include "viewer/VboVolume.h"

#include <QColor>
#include <cstdint>
#include <vector>

// Micrometre point of a millimetre point: times 1000 in double, truncated
// toward zero to 64 bits, low 32 bits kept. Values a 64-bit integer cannot
// hold give 0 instead of undefined behaviour; the readers refuse them first.
Point3 micrometrePoint(const FPoint3& mm);
// True when every coordinate is finite and its micrometre value fits in a
// signed 32-bit integer.
bool micrometresFit(const FPoint3& mm);

struct VolumeVertex {
    FPoint3 pointMM;
    Point3 point;
    std::vector<int32_t> connectedFaces;

    VolumeVertex();
    explicit VolumeVertex(const FPoint3& p);
};

struct VolumeFace {
    int32_t vertexIndex[3] = {0, 0, 0};
    int32_t neighborFace[3] = {0, 0, 0};
};

struct VolumeMaterial {
    int32_t materialId = -1;
    QColor color = QColor(0, 0, 0, 255);
    int32_t faceEnd = 0;
};

class zoltVolume {
public:
    zoltVolume();
    // Copies keep the source as slicer owner and, through VboVolume's own
    // rules, no display binding; init() must follow at the copy's final place.
    zoltVolume(const zoltVolume&) = default;
    zoltVolume& operator=(const zoltVolume&) = default;
    ~zoltVolume() = default;

    void init();

    Point3 min();
    Point3 max();
    FPoint3 minF() const;
    FPoint3 maxF() const;
    void calMinMax_mm(FPoint3& min, FPoint3& max) const;
    void scaleOringPts(double sx, double sy, double sz);

    // Shells and whole-mesh edits (zoltVolumeShells.cpp).
    int32_t split(std::vector<int32_t>& labels) const;
    void updateNeighboringInformation();
    zoltVolume getPart(const std::vector<int32_t>& faceList, int32_t k) const;
    void merging(const zoltVolume& other);
    void converting_PLY_STL_PLY();

    std::vector<VolumeVertex> vertices;
    std::vector<VolumeFace> faces;
    Point3 minPoint;
    Point3 maxPoint;
    std::vector<SliceLayer> layers;
    zoltSlicer slicer;
    VboVolume vbo;
    bool modified = false;
    std::vector<VolumeMaterial> materials;
    std::vector<FPoint3> worldPoints;
};
