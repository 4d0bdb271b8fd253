#pragma once
// Approximate convex hull of a model's vertices and the resting face it suggests.
#include "model/TriMesh.h"

#include <vector>

class zoltVolume;

class Convex_Hull {
public:
    struct f_area {
        OpenMesh::FaceHandle face;
        double area = 0.0;  // the face plus its neighbours that face the same way, mm^2
        double angle = 0.0; // between the outward normal and the reference direction, degrees
    };

    explicit Convex_Hull(const zoltVolume* model = nullptr);

    void setVolume(const zoltVolume* model);

    // out: angle in degrees and the (non-unit) rotation axis that lays the model
    // on its best face; dir: the unit direction that face must end up facing away
    // from. Returns false, with out set to no rotation, when the model's points
    // cannot span a hull (fewer than four, not finite, or flat).
    bool run(float out[4], const float dir[3]);
    void clear();

    void makeSimplex(int& A, int& B, int& C, int& D);
    void newTetrahedron(int& A, int& B, int& C, int& D);
    void my_add_face(OpenMesh::VertexHandle& a, OpenMesh::VertexHandle& b,
                     OpenMesh::VertexHandle& c, OpenMesh::VertexHandle& d);
    void my_add_face(OpenMesh::VertexHandle a, OpenMesh::VertexHandle b, OpenMesh::VertexHandle c);
    zolt::TriMesh::Point Cog(OpenMesh::FaceHandle face) const;
    void step1();
    void step2();
    bool updateHandle(OpenMesh::FaceHandle& face, int& pointIndex);
    void makeNeighbor(OpenMesh::FaceHandle& face, std::vector<OpenMesh::FaceHandle>& out);
    void makeBoundaries(OpenMesh::FaceHandle face, std::vector<OpenMesh::FaceHandle>& out,
                        const std::vector<OpenMesh::FaceHandle>& faces, const zolt::TriMesh::Point& p);
    void makeBoundaryHehs(std::vector<OpenMesh::HalfedgeHandle>& out);
    void addFromBoundary(OpenMesh::VertexHandle vertex, std::vector<OpenMesh::HalfedgeHandle> hehs);
    double calcF_Area(OpenMesh::FaceHandle face) const;
    void CheckTwoNeighborLoop(OpenMesh::FaceHandle& face);
    void updateF_Area(const float dir[3]);
    void setUpRotationMatrix(float out[4], const float dir[3], f_area record);

    const zoltVolume* volume = nullptr;
    zolt::TriMesh mesh;
    OpenMesh::VertexHandle newVertex;
    std::vector<OpenMesh::FaceHandle> visibleFaces;
    std::vector<bool> usedPoints;
    OpenMesh::FPropHandleT<int> vertexIdx;
    OpenMesh::FPropHandleT<double> checkFaceDist;
    bool finished = false;
    std::vector<f_area> faceAreas;
    std::vector<OpenMesh::FaceHandle> neighborFaces;

private:
    void searchCandidate(OpenMesh::FaceHandle face, const zolt::TriMesh::Normal& n, bool threshold);
    zolt::TriMesh::Point inputPoint(int i) const { return points[static_cast<std::size_t>(i)]; }

    // The model's millimetre points, taken once per run.
    std::vector<zolt::TriMesh::Point> points;
    // Set when the mesh refused a face, which leaves the hull open.
    bool faceRefused = false;
};
