// Whole-mesh operations of a model record: shell labels, neighbour rebuild,
// part extraction, merging and re-welding.
#include "model/zoltVolume.h"

#include "model/ModelIO.h"
#include "model/VertexHash.h"

#include <algorithm>

int32_t zoltVolume::split(std::vector<int32_t>& labels) const
{
    const int32_t F = static_cast<int32_t>(faces.size());
    labels.assign(faces.size(), 0);
    // Union-find over faces where every root is the lowest face index of its
    // set, so a shell's final value is its lowest face, as the numbering needs.
    std::vector<int32_t> parent(faces.size());
    for (int32_t i = 0; i < F; ++i)
        parent[static_cast<std::size_t>(i)] = i;
    auto root = [&parent](int32_t r) {
        while (parent[static_cast<std::size_t>(r)] != r) {
            // Halve the path so long chains stay cheap.
            parent[static_cast<std::size_t>(r)] = parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(r)])];
            r = parent[static_cast<std::size_t>(r)];
        }
        return r;
    };
    for (int32_t i = 0; i < F; ++i) {
        for (int k = 0; k < 3; ++k) {
            const int32_t n = faces[static_cast<std::size_t>(i)].neighborFace[k];
            if (n < 0 || n >= F)
                continue;
            const int32_t a = root(i), b = root(n);
            if (a != b)
                parent[static_cast<std::size_t>(std::max(a, b))] = std::min(a, b);
        }
    }
    // Roots appear in increasing order of their lowest face, so numbering them
    // on first sight numbers the shells 1, 2, ... by their lowest face index.
    std::vector<int32_t> number(faces.size(), 0);
    int32_t shells = 0;
    for (int32_t i = 0; i < F; ++i) {
        const int32_t r = root(i);
        if (number[static_cast<std::size_t>(r)] == 0)
            number[static_cast<std::size_t>(r)] = ++shells;
        labels[static_cast<std::size_t>(i)] = number[static_cast<std::size_t>(r)];
    }
    return shells;
}

void zoltVolume::updateNeighboringInformation()
{
    const std::size_t V = vertices.size();
    for (VolumeVertex& v : vertices)
        v.connectedFaces.clear();
    for (VolumeFace& f : faces)
        f.neighborFace[0] = f.neighborFace[1] = f.neighborFace[2] = -1;

    struct EdgeUse {
        int32_t a, b; // the edge's vertex indices, smaller first
        int32_t face;
        int32_t k;
    };
    std::vector<EdgeUse> uses;
    uses.reserve(faces.size() * 3);
    for (std::size_t i = 0; i < faces.size(); ++i) {
        const VolumeFace& f = faces[i];
        for (int32_t k = 0; k < 3; ++k) {
            const int32_t p = f.vertexIndex[k];
            const int32_t q = f.vertexIndex[(k + 1) % 3];
            if (p >= 0 && static_cast<std::size_t>(p) < V)
                vertices[static_cast<std::size_t>(p)].connectedFaces.push_back(static_cast<int32_t>(i));
            uses.push_back(EdgeUse{std::min(p, q), std::max(p, q), static_cast<int32_t>(i), k});
        }
    }
    // One sort puts every edge's uses together, in face order within an edge.
    std::sort(uses.begin(), uses.end(), [](const EdgeUse& x, const EdgeUse& y) {
        if (x.a != y.a)
            return x.a < y.a;
        if (x.b != y.b)
            return x.b < y.b;
        if (x.face != y.face)
            return x.face < y.face;
        return x.k < y.k;
    });
    for (std::size_t s = 0; s < uses.size();) {
        std::size_t e = s + 1;
        while (e < uses.size() && uses[e].a == uses[s].a && uses[e].b == uses[s].b)
            ++e;
        // Only an edge with exactly two uses links faces; an open edge or a fin
        // of three or more faces stays -1.
        if (e - s == 2) {
            for (std::size_t u = s; u < e; ++u) {
                const int32_t first = uses[s].face;
                const int32_t other = first != uses[u].face ? first : uses[s + 1].face;
                faces[static_cast<std::size_t>(uses[u].face)].neighborFace[uses[u].k] = other;
            }
        }
        s = e;
    }
}

zoltVolume zoltVolume::getPart(const std::vector<int32_t>& faceList, int32_t k) const
{
    zoltVolume part;
    std::vector<int32_t> newIndex(vertices.size(), -1);
    part.faces.reserve(faceList.size());
    for (int32_t source : faceList) {
        // Indices outside the record would read past its tables; leave them out.
        if (source < 0 || static_cast<std::size_t>(source) >= faces.size())
            continue;
        const VolumeFace& from = faces[static_cast<std::size_t>(source)];
        VolumeFace to;
        bool valid = true;
        for (int j = 0; j < 3; ++j) {
            const int32_t v = from.vertexIndex[j];
            if (v < 0 || static_cast<std::size_t>(v) >= vertices.size()) {
                valid = false;
                break;
            }
            int32_t& mapped = newIndex[static_cast<std::size_t>(v)];
            if (mapped == -1) {
                mapped = static_cast<int32_t>(part.vertices.size());
                part.vertices.push_back(vertices[static_cast<std::size_t>(v)]);
            }
            to.vertexIndex[j] = mapped;
        }
        if (valid)
            part.faces.push_back(to);
    }
    part.updateNeighboringInformation();

    VolumeMaterial material;
    if (k >= 0 && static_cast<std::size_t>(k) < materials.size())
        material = materials[static_cast<std::size_t>(k)];
    material.faceEnd = static_cast<int32_t>(part.faces.size());
    part.materials.assign(1, material);

    // Placement, scale and flags come along; the display instance keeps its
    // own buffers, so this record's stay untouched.
    part.vbo = vbo;
    part.init();
    return part;
}

void zoltVolume::merging(const zoltVolume& other)
{
    if (&other == this) {
        // Appending a record to itself would read the lists while they grow.
        const zoltVolume copy(other);
        merging(copy);
        return;
    }
    const int32_t V = static_cast<int32_t>(vertices.size());
    const int32_t F = static_cast<int32_t>(faces.size());

    vertices.reserve(vertices.size() + other.vertices.size());
    for (const VolumeVertex& v : other.vertices) {
        vertices.push_back(v);
        for (int32_t& face : vertices.back().connectedFaces)
            face += F;
    }
    faces.reserve(faces.size() + other.faces.size());
    for (const VolumeFace& f : other.faces) {
        VolumeFace g = f;
        for (int j = 0; j < 3; ++j) {
            g.vertexIndex[j] += V;
            if (g.neighborFace[j] != -1)
                g.neighborFace[j] += F;
        }
        faces.push_back(g);
    }
    for (const VolumeMaterial& m : other.materials) {
        materials.push_back(m);
        materials.back().faceEnd += F;
    }
    init();
}

void zoltVolume::converting_PLY_STL_PLY()
{
    std::vector<FPoint3> corners;
    corners.reserve(faces.size() * 3);
    for (const VolumeFace& f : faces) {
        for (int j = 0; j < 3; ++j) {
            const int32_t v = f.vertexIndex[j];
            // A corner that names no vertex cannot be re-welded.
            if (v < 0 || static_cast<std::size_t>(v) >= vertices.size()) {
                corners.resize(corners.size() - static_cast<std::size_t>(j));
                break;
            }
            corners.push_back(vertices[static_cast<std::size_t>(v)].pointMM);
        }
    }
    vertices.clear();
    faces.clear();
    VertexHash hash;
    for (std::size_t j = 0; j + 2 < corners.size(); j += 3)
        ModelIO::addFace(corners[j], corners[j + 1], corners[j + 2], this, hash);
    ModelIO::updateFaceTouching(this);
}
