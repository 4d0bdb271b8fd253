#pragma once
// Small meshes written by the tests themselves.
#include "model/ModelIO.h"
#include "model/VertexHash.h"
#include "model/zoltVolume.h"

#include <array>
#include <vector>

namespace shellfixtures {

typedef std::array<FPoint3, 3> Tri;

// The 12 outward triangles of an axis-aligned box.
inline std::vector<Tri> boxTriangles(FPoint3 o, double sx, double sy, double sz)
{
    auto c = [&](int i, int j, int k) { return FPoint3(o.x + i * sx, o.y + j * sy, o.z + k * sz); };
    return {
        Tri{c(0, 0, 0), c(0, 1, 0), c(1, 1, 0)}, Tri{c(0, 0, 0), c(1, 1, 0), c(1, 0, 0)},
        Tri{c(0, 0, 1), c(1, 0, 1), c(1, 1, 1)}, Tri{c(0, 0, 1), c(1, 1, 1), c(0, 1, 1)},
        Tri{c(0, 0, 0), c(1, 0, 0), c(1, 0, 1)}, Tri{c(0, 0, 0), c(1, 0, 1), c(0, 0, 1)},
        Tri{c(0, 1, 0), c(0, 1, 1), c(1, 1, 1)}, Tri{c(0, 1, 0), c(1, 1, 1), c(1, 1, 0)},
        Tri{c(0, 0, 0), c(0, 0, 1), c(0, 1, 1)}, Tri{c(0, 0, 0), c(0, 1, 1), c(0, 1, 0)},
        Tri{c(1, 0, 0), c(1, 1, 0), c(1, 1, 1)}, Tri{c(1, 0, 0), c(1, 1, 1), c(1, 0, 1)},
    };
}

inline std::vector<Tri> cubeTriangles(FPoint3 o, double edge) { return boxTriangles(o, edge, edge, edge); }

// Welds the triangles into a record, links the faces, gives it one material
// record covering every face and places it where its millimetre points are.
inline zoltVolume buildModel(const std::vector<Tri>& tris)
{
    zoltVolume model;
    VertexHash hash;
    for (const Tri& t : tris)
        ModelIO::addFace(t[0], t[1], t[2], &model, hash);
    ModelIO::updateFaceTouching(&model);
    VolumeMaterial m;
    m.faceEnd = static_cast<int32_t>(model.faces.size());
    model.materials.push_back(m);
    for (const VolumeVertex& v : model.vertices)
        model.worldPoints.push_back(v.pointMM);
    return model;
}

inline std::vector<Tri> join(std::vector<Tri> a, const std::vector<Tri>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace shellfixtures
