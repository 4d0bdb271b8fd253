/*
 * Declares a double-precision triangle mesh on OpenMesh's array kernel, with file access, moving
 * and measuring added. The traits fix what is stored per element, and the mesh's methods rely on
 * that choice.
 */
#pragma once
// Half-edge triangle mesh used as the working mesh of the convex hull.
#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>
#include <OpenMesh/Core/Geometry/VectorT.hh>

#include <string>

namespace zolt {

// Double coordinates replace OpenMesh's default floats. read() refuses to load unless vertex and
// face normals are stored, so both Normal attributes must stay; the Status attributes are what
// OpenMesh needs to mark elements deleted.
struct Traits : public OpenMesh::DefaultTraits {
    typedef OpenMesh::VectorT<double, 3> Point;
    typedef OpenMesh::VectorT<double, 3> Normal;

    VertexAttributes(OpenMesh::Attributes::Normal | OpenMesh::Attributes::Status);
    HalfedgeAttributes(OpenMesh::Attributes::PrevHalfedge);
    EdgeAttributes(OpenMesh::Attributes::Status);
    FaceAttributes(OpenMesh::Attributes::Normal | OpenMesh::Attributes::Status);
};

class TriMesh : public OpenMesh::TriMesh_ArrayKernelT<Traits> {
public:
    typedef OpenMesh::VectorT<double, 3> Vec3;
    typedef OpenMesh::VectorT<unsigned char, 3> Color3;

    TriMesh() = default;

    bool read(const std::string& fileName);
    bool write(const std::string& fileName) const;

    void scale(double factor);
    void translate(double dx, double dy, double dz);
    void translate(const Vec3& offset);

    Point getVertex(unsigned index) const;
    Normal getVertexNormal(unsigned index) const;
    Normal getFacetNormal(unsigned index) const;
    // Black unless vertex colours were requested on the mesh, since the traits do not include
    // them.
    Color3 getColor(unsigned index) const;

    Point calc_center_of_geometry();
    double calc_max_radius();
    double calc_min_radius();
    double calc_max_x();
    double calc_min_x();
    double calc_max_y();
    double calc_min_y();
    double calc_max_z();
    double calc_min_z();
    double calc_avg_edgeLength();
    Point calc_min() const;
    Point calc_max() const;
};

} // namespace zolt
