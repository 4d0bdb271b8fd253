// Lay-flat reads CGAL's hull as corner indices; these records must be the
// ones a polyhedron copy of the same hull gives, bit for bit and in order.
//
// CGAL's quickhull walks the hull's border through a map keyed by vertex
// addresses, so the facet order, and where points are coplanar even the
// triangles, follow the heap. Both ways therefore run in forked children of
// one process, from the same heap and with the same allocations up to the
// finished hull: the hulls are then the same, and only the reading differs.
#include "analysis/StaticChull.h"
#include "model/zoltVolume.h"
#include "viewer/VboVolume.h"

#include <CGAL/Polyhedron_3.h>
#include <CGAL/convex_hull_3.h>
#include <CGAL/spatial_sort.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

using Point_3 = StaticChull::Point_3;
using Polyhedron = CGAL::Polyhedron_3<StaticChull::Kernel>;

struct Outcome {
    bool ok = false;
    float result[4] = {0, 0, 0, 0};
    std::vector<StaticChull::FacetInfo> facets;
};

// The records as lay-flat built them on a polyhedron: corners from the facet
// halfedge's target, the next target and the halfedge's source.
Outcome polyhedronWay(StaticChull& hull, Polyhedron& poly, float* direction)
{
    Outcome out;
    hull.init();
    const std::vector<Point_3>& points = hull.points();
    // The solid test of run, call for call, so both heaps stay alike.
    bool solid = false;
    if (points.size() >= 4) {
        const Point_3& p0 = points[0];
        size_t i1 = 1;
        while (i1 < points.size() && points[i1] == p0)
            ++i1;
        size_t i2 = i1 + 1;
        while (i2 < points.size() && CGAL::collinear(p0, points[i1], points[i2]))
            ++i2;
        for (size_t i3 = i2 + 1; i3 < points.size() && !solid; ++i3)
            solid = !CGAL::coplanar(p0, points[i1], points[i2], points[i3]);
    }
    if (!solid)
        return out;
    std::vector<Point_3> sorted = points;
    CGAL::spatial_sort(sorted.begin(), sorted.end());
    CGAL::convex_hull_3(sorted.begin(), sorted.end(), poly);
    const Point_3 d{double(direction[0]), double(direction[1]), double(direction[2])};
    for (auto f = poly.facets_begin(); f != poly.facets_end(); ++f) {
        const Polyhedron::Halfedge_handle h = f->halfedge();
        StaticChull::FacetInfo info;
        info.p0 = h->vertex()->point();
        info.p1 = h->next()->vertex()->point();
        info.p2 = h->opposite()->vertex()->point();
        info.area = StaticChull::calcF_Area(info.p0, info.p1, info.p2);
        const Point_3 n = StaticChull::getNormal(info.p0, info.p1, info.p2);
        const double cosine = std::max(-1.0, std::min(1.0, n.x() * d.x() + n.y() * d.y() + n.z() * d.z()));
        info.angle = std::acos(cosine) * 180.0 / M_PI;
        out.facets.push_back(info);
    }
    std::stable_sort(out.facets.begin(), out.facets.end(), StaticChull::before);
    out.ok = !out.facets.empty();
    if (out.ok)
        hull.setUpRotationMatrix(out.result, direction, out.facets.front());
    return out;
}

void writeOutcome(const Outcome& o, FILE* f)
{
    std::fwrite(&o.ok, sizeof o.ok, 1, f);
    std::fwrite(o.result, sizeof o.result, 1, f);
    const size_t n = o.facets.size();
    std::fwrite(&n, sizeof n, 1, f);
    for (const StaticChull::FacetInfo& r : o.facets) {
        const double v[11] = {r.p0.x(), r.p0.y(), r.p0.z(), r.p1.x(), r.p1.y(), r.p1.z(),
                              r.p2.x(), r.p2.y(), r.p2.z(), r.area,   r.angle};
        std::fwrite(v, sizeof v, 1, f);
    }
}

std::string read(FILE* f)
{
    std::string bytes;
    std::rewind(f);
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.append(buffer, got);
    return bytes;
}

// Runs work in a child from this heap; the child writes its outcome to out.
template <typename Work>
bool inChild(FILE* out, Work work)
{
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        writeOutcome(work(), out);
        std::fflush(out);
        _exit(0);
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Cloud {
    const char* name;
    std::vector<FPoint3> points; // millimetres
    FPoint3 scale{1, 1, 1};
};

// Rings of a torus on whole micrometres: coplanar quads everywhere.
Cloud torus(int around, int across)
{
    Cloud c{"torus", {}};
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < across; ++j) {
            const double u = 2 * M_PI * i / around, v = 2 * M_PI * j / across, w = 50000 + 25000 * std::cos(v);
            c.points.emplace_back(float(std::trunc(w * std::cos(u)) / 1000), float(std::trunc(25000 * std::sin(v)) / 1000),
                                  float(std::trunc(75000 + w * std::sin(u)) / 1000));
        }
    return c;
}

// Every point of a lattice: whole planes of points on the hull.
Cloud lattice(int n)
{
    Cloud c{"lattice", {}};
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y)
            for (int z = 0; z < n; ++z)
                c.points.emplace_back(float(x * 2.5), float(y * 2.5), float(z * 2.5));
    return c;
}

// A disc of rim points with its centre, top and bottom: coplanar caps.
Cloud cylinder(int sides)
{
    Cloud c{"cylinder", {}};
    for (int z = 0; z <= 1; ++z) {
        for (int k = 0; k < sides; ++k) {
            const double a = 2 * M_PI * k / sides;
            c.points.emplace_back(float(std::trunc(20000 * std::cos(a)) / 1000),
                                  float(std::trunc(20000 * std::sin(a)) / 1000), float(z * 20));
        }
        c.points.emplace_back(0.0f, 0.0f, float(z * 20));
    }
    return c;
}

// A random ball with every tenth point repeated somewhere later: a vertex
// table that was never welded.
Cloud duplicated(int count)
{
    Cloud c{"duplicated", {}};
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coord(-30.0f, 30.0f);
    while (int(c.points.size()) < count) {
        const FPoint3 p(coord(random), coord(random), coord(random));
        if (p.x * p.x + p.y * p.y + p.z * p.z <= 900.0f)
            c.points.push_back(p);
    }
    for (int i = 0; i < count; i += 10)
        c.points.insert(c.points.begin() + (i * 7919) % int(c.points.size()), c.points[size_t(i)]);
    return c;
}

Cloud few(const char* name, std::vector<FPoint3> points)
{
    return Cloud{name, std::move(points)};
}

class LayFlatHull : public ::testing::TestWithParam<int> {};

TEST_P(LayFlatHull, RecordsMatchAPolyhedronCopyOfTheSameHull)
{
    std::vector<Cloud> clouds = {torus(120, 60),
                                 lattice(6),
                                 cylinder(400),
                                 duplicated(3000),
                                 few("tetrahedron", {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 10}}),
                                 few("pyramid", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {5, 5, 8}}),
                                 torus(60, 30)};
    clouds.back().name = "stretched torus";
    clouds.back().scale = FPoint3(1, 2, 0.5f);
    const Cloud& cloud = clouds[size_t(GetParam())];

    zoltVolume model;
    for (const FPoint3& p : cloud.points) {
        VolumeVertex v;
        v.pointMM = p;
        v.point = Point3(int32_t(std::lround(p.x * 1000)), int32_t(std::lround(p.y * 1000)),
                         int32_t(std::lround(p.z * 1000)));
        model.vertices.push_back(v);
    }
    model.min();
    model.max();
    model.init();
    model.vbo->setScale(cloud.scale.x, cloud.scale.y, cloud.scale.z);

    const float ups[3][3] = {{0, 0, 1}, {0.3f, -0.5f, 0.81240384f}, {0, 0.70710678f, -0.70710678f}};
    for (const auto& up : ups) {
        SCOPED_TRACE(cloud.name);
        FILE* before = std::tmpfile();
        FILE* after = std::tmpfile();
        ASSERT_TRUE(before && after);
        // Everything either child keeps is made here, before the fork.
        StaticChull old, now;
        old.setVolume(&model);
        now.setVolume(&model);
        Polyhedron poly;
        float direction[3] = {up[0], up[1], up[2]};
        ASSERT_TRUE(inChild(before, [&] { return polyhedronWay(old, poly, direction); }));
        ASSERT_TRUE(inChild(after, [&] {
            Outcome o;
            o.ok = now.run(o.result, direction);
            o.facets = now.facets();
            return o;
        }));
        const std::string a = read(before), b = read(after);
        std::fclose(before);
        std::fclose(after);
        // A solid hull has at least the tetrahedron's four facets.
        EXPECT_GT(a.size(), 4 * 11 * sizeof(double));
        EXPECT_EQ(a.size(), b.size());
        EXPECT_TRUE(a == b) << "the records differ";
    }
}

INSTANTIATE_TEST_SUITE_P(Clouds, LayFlatHull, ::testing::Range(0, 7));

} // namespace
