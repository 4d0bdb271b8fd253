/*
 * Loads, saves, moves and measures a half-edge mesh, leaving file formats and connectivity to
 * OpenMesh. Reading replaces the mesh and then fills in the normals the file did not supply;
 * writing goes through a temporary file that is renamed into place. The measuring methods walk the
 * vertices or edges afresh on every call and cache nothing, so they follow any scale or translate
 * at once. The walks do not skip elements marked deleted, which stay in the counts until
 * OpenMesh's garbage collection removes them.
 */
#include "model/TriMesh.h"

#include <OpenMesh/Core/IO/MeshIO.hh>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <unistd.h>

namespace zolt {

bool TriMesh::read(const std::string& fileName)
{
    // Asking for no attributes: some readers then flag normals they never
    // filled, and those would be left as unset memory.
    OpenMesh::IO::Options opt;
    // Both checks come before clear(), so a mesh without normal storage is refused with its
    // contents intact; a failure in the reader comes after the old mesh is gone.
    if (!has_vertex_normals()) {
        std::cerr << "File Open Error: Standard vertex property 'Vertex Normals' not available!\n";
        return false;
    }
    if (!has_face_normals()) {
        std::cerr << "File Open Error: Standard vertex property 'Face Normals' not available!\n";
        return false;
    }
    clear();
    OpenMesh::IO::ImporterT<TriMesh> importer(*this);
    if (!OpenMesh::IO::IOManager().read(fileName, importer, opt)) {
        std::cerr << "File Open Error: Error loading mesh from file " << fileName << std::endl;
        return false;
    }
    // Vertex normals are built from face normals, so those come first.
    if (!opt.check(OpenMesh::IO::Options::FaceNormal))
        update_face_normals();
    // The reader reports back in opt what it took from the file, so normals it delivered are kept
    // rather than recomputed.
    if (!opt.check(OpenMesh::IO::Options::VertexNormal))
        update_vertex_normals();
    return true;
}

bool TriMesh::write(const std::string& fileName) const
{
    // The writer is picked by extension, so the temporary name keeps it; a
    // failed or cut-short write then never replaces an existing file.
    const std::size_t slash = fileName.find_last_of('/');
    const std::size_t dot = fileName.find_last_of('.');
    std::string ext;
    // A dot before the last slash belongs to a directory: "a.b/hull" has no extension, while
    // "a.b/hull.stl" gives ".stl".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        ext = fileName.substr(dot);
    const std::string stem = fileName.substr(0, fileName.size() - ext.size());
    // With process id 42, "out/hull.stl" is written as "out/hull.part42.stl". Staying in the same
    // directory keeps the rename within one file system, and the id keeps two processes from
    // sharing a temporary file.
    const std::string tempName = stem + ".part" + std::to_string(static_cast<long>(getpid())) + ext;

    OpenMesh::IO::Options opt;
    OpenMesh::IO::ExporterT<TriMesh> exporter(*this);
    bool ok = OpenMesh::IO::IOManager().write(tempName, exporter, opt, 6);
    if (ok && std::rename(tempName.c_str(), fileName.c_str()) != 0)
        ok = false;
    if (!ok) {
        std::remove(tempName.c_str());
        std::cerr << "Cannot write mesh to file" << fileName << std::endl;
        return false;
    }
    return true;
}

// Scales about the origin, so a mesh away from it also moves: x = 10 with factor 2 lands at 20.
// Stored normals are left alone, which suits a positive factor.
void TriMesh::scale(double factor)
{
    for (VertexIter v = vertices_begin(); v != vertices_end(); ++v)
        set_point(*v, point(*v) * factor);
}

void TriMesh::translate(double dx, double dy, double dz)
{
    const Vec3 offset(dx, dy, dz);
    for (VertexIter v = vertices_begin(); v != vertices_end(); ++v)
        set_point(*v, point(*v) + offset);
}

void TriMesh::translate(const Vec3& offset)
{
    translate(offset[0], offset[1], offset[2]);
}

// Out-of-range indices answer a zero value instead of reading past the arrays.
TriMesh::Point TriMesh::getVertex(unsigned index) const
{
    // A negative int passed as index arrives as a huge unsigned value and is caught here too.
    if (index >= n_vertices())
        return Point(0, 0, 0);
    return point(VertexHandle(static_cast<int>(index)));
}

TriMesh::Normal TriMesh::getVertexNormal(unsigned index) const
{
    if (index >= n_vertices())
        return Normal(0, 0, 0);
    return normal(VertexHandle(static_cast<int>(index)));
}

TriMesh::Normal TriMesh::getFacetNormal(unsigned index) const
{
    if (index >= n_faces())
        return Normal(0, 0, 0);
    return normal(FaceHandle(static_cast<int>(index)));
}

TriMesh::Color3 TriMesh::getColor(unsigned index) const
{
    if (index >= n_vertices() || !has_vertex_colors())
        return Color3(0, 0, 0);
    return color(VertexHandle(static_cast<int>(index)));
}

// Plain mean of the vertices, not weighted by area, so finely meshed regions pull it towards them.
// An empty mesh returns the zero sum before the division.
TriMesh::Point TriMesh::calc_center_of_geometry()
{
    Point sum(0, 0, 0);
    for (VertexIter v = vertices_begin(); v != vertices_end(); ++v)
        sum += point(*v);
    if (n_vertices() == 0)
        return sum;
    return sum / static_cast<double>(n_vertices());
}

// Distance from the origin, not from the mesh's centre. Squared lengths are compared and one root
// is taken at the end: (3, 4, 0) gives 25, then 5.
double TriMesh::calc_max_radius()
{
    double best = 0.0;
    for (VertexIter v = vertices_begin(); v != vertices_end(); ++v) {
        const double r = point(*v).sqrnorm();
        if (r > best)
            best = r;
    }
    return std::sqrt(best);
}

double TriMesh::calc_min_radius()
{
    if (n_vertices() == 0)
        return 0.0;
    double best = point(VertexHandle(0)).sqrnorm();
    for (VertexIter v = vertices_begin(); v != vertices_end(); ++v) {
        const double r = point(*v).sqrnorm();
        if (r < best)
            best = r;
    }
    return std::sqrt(best);
}

namespace {
double extreme(const TriMesh& mesh, int axis, bool largest)
{
    if (mesh.n_vertices() == 0)
        return 0.0;
    // Starts at the far end of the range, so the first finite coordinate replaces it.
    double best = largest ? -DBL_MAX : DBL_MAX;
    for (TriMesh::ConstVertexIter v = mesh.vertices_begin(); v != mesh.vertices_end(); ++v) {
        const double c = mesh.point(*v)[axis];
        if (largest ? c > best : c < best)
            best = c;
    }
    return best;
}
} // namespace

double TriMesh::calc_max_x() { return extreme(*this, 0, true); }
double TriMesh::calc_min_x() { return extreme(*this, 0, false); }
double TriMesh::calc_max_y() { return extreme(*this, 1, true); }
double TriMesh::calc_min_y() { return extreme(*this, 1, false); }
double TriMesh::calc_max_z() { return extreme(*this, 2, true); }
double TriMesh::calc_min_z() { return extreme(*this, 2, false); }

double TriMesh::calc_avg_edgeLength()
{
    double sum = 0.0;
    for (EdgeIter e = edges_begin(); e != edges_end(); ++e) {
        // Both halfedges of an edge have the same length; taking number 0 counts each edge once.
        const HalfedgeHandle h = halfedge_handle(*e, 0);
        sum += (point(to_vertex_handle(h)) - point(from_vertex_handle(h))).norm();
    }
    return sum / static_cast<double>(n_edges());
}

TriMesh::Point TriMesh::calc_min() const
{
    if (n_vertices() == 0)
        return Point(0, 0, 0);
    // Works on each axis separately, so the result is a corner of the bounding box and need not be
    // a vertex: (1, 5, 0) and (2, 3, 4) give (1, 3, 0).
    Point m = point(VertexHandle(0));
    for (ConstVertexIter v = vertices_begin(); v != vertices_end(); ++v)
        m.minimize(point(*v));
    return m;
}

TriMesh::Point TriMesh::calc_max() const
{
    if (n_vertices() == 0)
        return Point(0, 0, 0);
    Point m = point(VertexHandle(0));
    for (ConstVertexIter v = vertices_begin(); v != vertices_end(); ++v)
        m.maximize(point(*v));
    return m;
}

} // namespace zolt
