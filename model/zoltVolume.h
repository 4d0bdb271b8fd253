#pragma once
// The record of one model: welded triangle mesh, bounds, slice results,
// display instance and material regions.
#include "engine/Geometry.h"
#include "engine/SliceLayer.h"
#include "model/VolumeDisplay.h"

#include "model/ModelColor.h"
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace volumedetail {
inline int32_t micrometres(double mm)
{
    const double um = mm * 1000.0;
    // Outside this range the conversion to 64 bits is undefined.
    if (!(std::fabs(um) < 9.2e18))
        return 0;
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(um))));
}

inline bool fitsMicrometres(double mm)
{
    // The NaN test is folded into the comparisons; infinities fail them too.
    const double um = std::trunc(mm * 1000.0);
    return um >= static_cast<double>(std::numeric_limits<int32_t>::min())
        && um <= static_cast<double>(std::numeric_limits<int32_t>::max());
}
} // namespace volumedetail

// Micrometre point of a millimetre point: times 1000 in double, truncated
// toward zero to 64 bits, low 32 bits kept. Values a 64-bit integer cannot
// hold give 0 instead of undefined behaviour; the readers refuse them first.
// Inline: the readers call these for every corner.
inline Point3 micrometrePoint(const FPoint3& mm)
{
    return Point3(volumedetail::micrometres(mm.x), volumedetail::micrometres(mm.y), volumedetail::micrometres(mm.z));
}
// True when every coordinate is finite and its micrometre value fits in a
// signed 32-bit integer.
inline bool micrometresFit(const FPoint3& mm)
{
    return volumedetail::fitsMicrometres(mm.x) && volumedetail::fitsMicrometres(mm.y)
        && volumedetail::fitsMicrometres(mm.z);
}

struct VolumeVertex {
    FPoint3 pointMM;
    Point3 point;
    std::vector<int32_t> connectedFaces;

    VolumeVertex();
    explicit VolumeVertex(const FPoint3& p);
    // Both points given, and no room reserved: for builders that size every
    // face list once, after all faces are known.
    VolumeVertex(const FPoint3& mm, const Point3& um)
        : pointMM(mm)
        , point(um)
    {
    }
};

struct VolumeFace {
    int32_t vertexIndex[3] = {0, 0, 0};
    int32_t neighborFace[3] = {0, 0, 0};
};

struct VolumeMaterial {
    int32_t materialId = -1;
    ModelColor color = ModelColor(0, 0, 0, 255);
    int32_t faceEnd = 0;
};

class zoltVolume {
public:
    zoltVolume();
    // Copies keep, through VboVolume's own rules, no display binding; init()
    // must follow at the copy's final place.
    zoltVolume(const zoltVolume&) = default;
    zoltVolume& operator=(const zoltVolume&) = default;
    // Moves take the mesh over without copying it; the display instance
    // still follows its copy rules, and init() must follow as for a copy.
    zoltVolume(zoltVolume&&) = default;
    zoltVolume& operator=(zoltVolume&&) = default;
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
    // The same with a caller-owned vertex map: empty or all -1 on entry, and
    // left all -1, so a split's parts share one map.
    zoltVolume getPart(const std::vector<int32_t>& faceList, int32_t k, std::vector<int32_t>& scratch) const;
    // appendShell, then init(): the record is bound again at once.
    void merging(const zoltVolume& other);
    // The other's vertices, faces and material records after this record's,
    // without binding it again; one init() follows the last of several.
    void appendShell(const zoltVolume& other);
    void converting_PLY_STL_PLY();

    std::vector<VolumeVertex> vertices;
    std::vector<VolumeFace> faces;
    Point3 minPoint;
    Point3 maxPoint;
    // What the processor's positioning has subtracted from the micrometre
    // vertices (and corners) since they were last written from the display;
    // whoever writes them anew sets it back to zero.
    Point3 positionedBy;
    std::vector<SliceLayer> layers;
    // Behind an interface: the pipeline builds without the viewer.
    DisplaySlot vbo;
    bool modified = false;
    std::vector<VolumeMaterial> materials;
    std::vector<FPoint3> worldPoints;
};

// The records a model splits into: with one material record one per shell
// (none when it has a single shell), otherwise one per material record and
// shell; ordered by material, then by shell (lowest face first). Each has one
// material record and the source's display state; init() must follow at the
// record's final place. The input is not changed.
std::vector<zoltVolume> splitVolume(const zoltVolume* volume);

