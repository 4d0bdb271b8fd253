/*
 * Moves a model's display points into plate coordinates through its frame, drops the height and
 * leaves the hull to CGAL. The overload with an out parameter does the work; the returning one
 * calls it and closes the ring.
 */
#include "viewer/ConvexHull2D.h"
#include "viewer/VboVolume.h"

#include "model/zoltVolume.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/convex_hull_2.h>
#include <iterator>

namespace {
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Point2 = Kernel::Point_2;
} // namespace

void ConvexHull2D::getConvexHull2D(const zoltVolume* model, std::vector<QVector2D>& out) const
{
    out.clear();
    if (!model)
        return;
    const std::vector<QVector3D> pts = model->vbo->getPtsAfterScale_fromParent();
    if (pts.empty())
        return;
    const qglviewer::Frame& frame = model->vbo->getFrame();
    std::vector<Point2> plate;
    plate.reserve(pts.size());
    for (const QVector3D& p : pts) {
        // The frame's position and rotation enter here: inverseCoordinatesOf takes a point from
        // the frame's own coordinates to world ones.
        const qglviewer::Vec w = frame.inverseCoordinatesOf(qglviewer::Vec(p.x(), p.y(), p.z()));
        plate.emplace_back(w.x, w.y);
    }
    std::vector<Point2> hull;
    CGAL::convex_hull_2(plate.begin(), plate.end(), std::back_inserter(hull));
    out.reserve(hull.size() + 1);
    for (const Point2& p : hull)
        out.emplace_back(float(p.x()), float(p.y()));
}

std::vector<QVector2D> ConvexHull2D::getConvexHull2D(const zoltVolume* model) const
{
    std::vector<QVector2D> hull;
    getConvexHull2D(model, hull);
    // A missing model or one without points stays an empty list, as front() needs an element.
    if (!hull.empty())
        hull.push_back(hull.front());
    return hull;
}
