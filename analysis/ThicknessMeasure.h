#pragma once
// Wall thickness of layer outlines: from every outline vertex a ray runs into
// the material along the bisector of its two edges, and the nearest edge of
// the same part it meets gives the thickness there.
//
// The ray/edge test is single precision on purpose (the numbers users compare
// come from it). The indexed search below visits edges nearest first and
// skips only boxes that cannot hold a nearer hit, so it returns exactly what
// testing every edge of the part in order returns.
#include "engine/Polygons.h"

#include <QVector2D>
#include <cstdint>
#include <vector>

namespace thickness {

// Distance (micrometres) reported when a ray meets nothing.
constexpr double noHit = 100000000.0;

// Vertex normals (out of the material) and the normals of the edges from each
// vertex to the next, as the part's orientation gives them.
void calcPolygonNormals(const engine::PolygonRef& polygon, std::vector<QVector2D>& vertexNormals,
                        std::vector<QVector2D>& edgeNormals);

// One ray against one edge. kind: 0 no hit, 1 at the edge's start, 2 at its
// end, 3 inside. Returns the distance along the ray (micrometres) for a hit.
double projectToSegment(const ClipperLib::IntPoint& origin, const QVector2D& direction, const ClipperLib::IntPoint& a,
                        const ClipperLib::IntPoint& b, const QVector2D& edgeNormal, int& kind, QVector2D& hitPoint);

// Nearest hit over every edge of the outline in order, the first edge winning
// ties; noHit when there is none.
double getThickness(const ClipperLib::IntPoint& origin, const QVector2D& direction, const engine::Polygons& outline,
                    const std::vector<std::vector<QVector2D>>& edgeNormals, QVector2D& hitPoint);

// A bounding-volume tree over the edges of one part.
class PartEdgeIndex {
public:
    PartEdgeIndex(const engine::Polygons& outline, const std::vector<std::vector<QVector2D>>& edgeNormals);
    // Same result as getThickness over the same outline.
    double nearest(const ClipperLib::IntPoint& origin, const QVector2D& direction, QVector2D& hitPoint) const;

private:
    struct Edge {
        ClipperLib::IntPoint a, b;
        QVector2D normal;
        uint32_t order; // position in the plain walk: ties go to the lower
    };
    struct Node {
        double minX, minY, maxX, maxY;
        uint32_t first, count; // leaf: edge range; inner: count 0, children first and first + 1
    };
    uint32_t build(uint32_t first, uint32_t count, int depth);

    std::vector<Edge> m_edges;
    std::vector<Node> m_nodes;
    double m_margin = 0.0;
};

// Thickness (millimetres) and vertex normals of every vertex of one part.
void calcPartThickness(const engine::Polygons& outline, std::vector<std::vector<double>>& thickness,
                       std::vector<std::vector<QVector2D>>& normals, bool indexed = true);

} // namespace thickness
