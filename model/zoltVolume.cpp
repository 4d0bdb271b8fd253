/*
 * Fills mesh vertices and measures a model's extent in two units. Each vertex holds a millimetre
 * point and a micrometre point; min() and max() scan the latter and store their result in the
 * record, while minF() and maxF() scan the former and store nothing. Every call walks the whole
 * list again.
 */
#include "model/zoltVolume.h"

VolumeVertex::VolumeVertex()
    : pointMM(0.0, 0.0, 0.0)
    , point(0, 0, 0)
{
    connectedFaces.reserve(8);
}

// The micrometre point is cut toward zero, not rounded: 1.2345 mm gives 1234.
VolumeVertex::VolumeVertex(const FPoint3& p)
    : pointMM(p)
    , point(micrometrePoint(p))
{
    connectedFaces.reserve(8);
}

zoltVolume::zoltVolume()
    : minPoint(0, 0, 0)
    , maxPoint(0, 0, 0)
{
}

// Binds the display to this record's present address, so a record moved afterwards, as when a
// vector grows, needs the call again.
void zoltVolume::init()
{
    modified = true;
    vbo.get().setVolume(this);
}

Point3 zoltVolume::min()
{
    // Zero is stored as well as returned, so minPoint keeps no bound from vertices since removed.
    if (vertices.empty()) {
        minPoint = Point3(0, 0, 0);
        return minPoint;
    }
    Point3 m = vertices[0].point;
    for (const VolumeVertex& v : vertices) {
        if (v.point.x < m.x) m.x = v.point.x;
        if (v.point.y < m.y) m.y = v.point.y;
        if (v.point.z < m.z) m.z = v.point.z;
    }
    minPoint = m;
    return minPoint;
}

Point3 zoltVolume::max()
{
    if (vertices.empty()) {
        maxPoint = Point3(0, 0, 0);
        return maxPoint;
    }
    Point3 m = vertices[0].point;
    for (const VolumeVertex& v : vertices) {
        if (v.point.x > m.x) m.x = v.point.x;
        if (v.point.y > m.y) m.y = v.point.y;
        if (v.point.z > m.z) m.z = v.point.z;
    }
    maxPoint = m;
    return maxPoint;
}

FPoint3 zoltVolume::minF() const
{
    if (vertices.empty())
        return FPoint3(0.0, 0.0, 0.0);
    FPoint3 m = vertices[0].pointMM;
    for (const VolumeVertex& v : vertices) {
        if (v.pointMM.x < m.x) m.x = v.pointMM.x;
        if (v.pointMM.y < m.y) m.y = v.pointMM.y;
        if (v.pointMM.z < m.z) m.z = v.pointMM.z;
    }
    return m;
}

FPoint3 zoltVolume::maxF() const
{
    if (vertices.empty())
        return FPoint3(0.0, 0.0, 0.0);
    FPoint3 m = vertices[0].pointMM;
    for (const VolumeVertex& v : vertices) {
        if (v.pointMM.x > m.x) m.x = v.pointMM.x;
        if (v.pointMM.y > m.y) m.y = v.pointMM.y;
        if (v.pointMM.z > m.z) m.z = v.pointMM.z;
    }
    return m;
}

void zoltVolume::calMinMax_mm(FPoint3& min, FPoint3& max) const
{
    // With no world points both arguments keep the caller's values, so set them beforehand.
    if (worldPoints.empty())
        return;
    min = worldPoints[0];
    max = worldPoints[0];
    for (const FPoint3& p : worldPoints) {
        if (p.x < min.x) min.x = p.x;
        if (p.y < min.y) min.y = p.y;
        if (p.z < min.z) min.z = p.z;
        if (p.x > max.x) max.x = p.x;
        if (p.y > max.y) max.y = p.y;
        if (p.z > max.z) max.z = p.z;
    }
}

void zoltVolume::scaleOringPts(double sx, double sy, double sz)
{
    // Micrometre points stay as they are: scaling 2 mm by 1.5 gives 3 mm beside 2000, so minF()
    // and maxF() follow the scale but min() and max() do not.
    for (VolumeVertex& v : vertices) {
        v.pointMM.x *= sx;
        v.pointMM.y *= sy;
        v.pointMM.z *= sz;
    }
}
