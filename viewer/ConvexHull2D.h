#pragma once
// Footprint of a model seen from above: the convex hull of its display
// points on the plate, counter-clockwise, first point repeated at the end.
#include <QVector2D>
#include <vector>

class zoltVolume;

class ConvexHull2D {
public:
    ConvexHull2D() = default;
    ~ConvexHull2D() = default;
    std::vector<QVector2D> getConvexHull2D(const zoltVolume* model) const;
    // The same hull without the closing point.
    void getConvexHull2D(const zoltVolume* model, std::vector<QVector2D>& out) const;
};
