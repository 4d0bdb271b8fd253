#pragma once
// Lay-flat: the facet of the model's 3D convex hull that best serves as the
// bottom, and the turn that puts it facing straight down. The analysis
// library and the hull tests only: others call analysis/LayFlat.h.
#include "analysis/LayFlat.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

#include <array>
#include <cstdint>
#include <vector>

class VboVolume;
class zoltVolume;

class StaticChull {
public:
    using Kernel = CGAL::Epick;
    using Point_3 = Kernel::Point_3;

    // The hull as CGAL's convex_hull_3 hands it over, without a halfedge
    // structure: its corners and, per facet in CGAL's order, three corner
    // indices counter-clockwise seen from outside.
    struct Hull {
        std::vector<Point_3> corners;
        std::vector<std::array<uint32_t, 3>> facets;
        void clear();
    };

    struct FacetInfo {
        Point_3 p0, p1, p2; // the facet's corners, counter-clockwise seen from outside
        double area = 0.0;  // square millimetres
        double angle = 0.0; // degrees between the outward normal and the reference direction
    };

    StaticChull() = default;

    void clear();
    void setVolume(zoltVolume* model) { m_volume = model; }
    void init();
    // result: {angle in degrees, axis x, y, z} in the model's own frame;
    // direction: the world's up in the model's own frame. False, and result
    // a zero turn, when the hull has no facet to stand on (under four points
    // or all of them in one plane).
    bool run(float* result, float* direction);
    void SortFaceHandles(float* result, float* direction);
    // Appends the record of the hull facet at that position.
    void FacetInfoUpdate(size_t facet, float* direction);
    void setUpRotationMatrix(float* result, float* direction, const FacetInfo& facet);
    void GetRotationMatrix(float* result, float* direction, int index);

    static double calcF_Area(const Point_3& p0, const Point_3& p1, const Point_3& p2);
    static Point_3 getNormal(const Point_3& p0, const Point_3& p1, const Point_3& p2);
    static Point_3 getNormal(const Point_3& a, const Point_3& b);
    // area / (180 - angle): infinite for a facet facing straight down.
    static double score(const FacetInfo& facet);
    // The order of the facet records: greatest score first (infinite leads),
    // scores that are not numbers last; a stable sort keeps ties in hull order.
    static bool before(const FacetInfo& l, const FacetInfo& r);
    // The same order on the scores themselves.
    static bool scoreBefore(double l, double r);

    const std::vector<FacetInfo>& facets() const { return m_facets; }
    const std::vector<Point_3>& points() const { return m_points; }

private:
    std::vector<FacetInfo> m_facets;
    Hull m_hull;
    std::vector<Point_3> m_points;
    zoltVolume* m_volume = nullptr;
};
