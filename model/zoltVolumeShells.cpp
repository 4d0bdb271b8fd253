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
    std::vector<int32_t> scratch;
    return getPart(faceList, k, scratch);
}

zoltVolume zoltVolume::getPart(const std::vector<int32_t>& faceList, int32_t k, std::vector<int32_t>& newIndex) const
{
    // The index map is as large as this record but only a part's own vertices
    // are touched; they are set back to -1 at the end, so one map serves every
    // part of a split instead of one allocation of the whole model per part.
    if (newIndex.size() < vertices.size())
        newIndex.resize(vertices.size(), -1);
    zoltVolume part;
    part.faces.reserve(faceList.size());
    for (int32_t source : faceList) {
        // Indices outside the record would read past its tables; leave them out.
        if (source < 0 || static_cast<std::size_t>(source) >= faces.size())
            continue;
        const VolumeFace& from = faces[static_cast<std::size_t>(source)];
        bool valid = true;
        for (int j = 0; j < 3; ++j) {
            const int32_t v = from.vertexIndex[j];
            if (v < 0 || static_cast<std::size_t>(v) >= vertices.size())
                valid = false;
        }
        if (!valid)
            continue;
        VolumeFace to;
        for (int j = 0; j < 3; ++j) {
            const int32_t v = from.vertexIndex[j];
            int32_t& mapped = newIndex[static_cast<std::size_t>(v)];
            if (mapped == -1) {
                mapped = static_cast<int32_t>(part.vertices.size());
                const VolumeVertex& src = vertices[static_cast<std::size_t>(v)];
                // The source's face lists mean nothing here; the rebuild below makes new ones.
                part.vertices.emplace_back(src.pointMM, src.point);
            }
            to.vertexIndex[j] = mapped;
        }
        part.faces.push_back(to);
    }
    for (int32_t source : faceList) {
        if (source < 0 || static_cast<std::size_t>(source) >= faces.size())
            continue;
        for (int j = 0; j < 3; ++j) {
            const int32_t v = faces[static_cast<std::size_t>(source)].vertexIndex[j];
            if (v >= 0 && static_cast<std::size_t>(v) < vertices.size())
                newIndex[static_cast<std::size_t>(v)] = -1;
        }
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
    part.positionedBy = positionedBy;
    part.init();
    return part;
}

namespace {
// The faces of each shell in increasing face order, from one labelling:
// a counting sort, one pass over the labels.
std::vector<std::vector<int32_t>> facesPerShell(const std::vector<int32_t>& labels, int32_t shells)
{
    std::vector<std::vector<int32_t>> buckets(static_cast<std::size_t>(shells));
    std::vector<std::size_t> counts(static_cast<std::size_t>(shells), 0);
    for (int32_t label : labels)
        ++counts[static_cast<std::size_t>(label - 1)];
    for (std::size_t s = 0; s < buckets.size(); ++s)
        buckets[s].reserve(counts[s]);
    for (std::size_t f = 0; f < labels.size(); ++f)
        buckets[static_cast<std::size_t>(labels[f] - 1)].push_back(static_cast<int32_t>(f));
    return buckets;
}
} // namespace

std::vector<zoltVolume> splitVolume(const zoltVolume* volume)
{
    std::vector<zoltVolume> parts;
    if (!volume || volume->materials.empty())
        return parts;
    std::vector<int32_t> labels;
    std::vector<int32_t> scratch;
    if (volume->materials.size() == 1) {
        const int32_t shells = volume->split(labels);
        if (shells <= 1)
            return parts;
        std::vector<std::vector<int32_t>> buckets = facesPerShell(labels, shells);
        parts.reserve(buckets.size());
        for (std::vector<int32_t>& faces : buckets) {
            parts.push_back(volume->getPart(faces, 0, scratch));
            // Free each list once used, so the peak holds the parts, not a second copy of the faces.
            std::vector<int32_t>().swap(faces);
        }
        return parts;
    }
    int32_t begin = 0;
    for (std::size_t k = 0; k < volume->materials.size(); ++k) {
        const int32_t end = std::min<int32_t>(volume->materials[k].faceEnd, static_cast<int32_t>(volume->faces.size()));
        std::vector<int32_t> faces;
        for (int32_t f = begin; f < end; ++f)
            faces.push_back(f);
        begin = std::max(begin, end);
        zoltVolume part = volume->getPart(faces, static_cast<int32_t>(k), scratch);
        const int32_t shells = part.split(labels);
        if (shells < 2) {
            parts.push_back(std::move(part));
            continue;
        }
        std::vector<int32_t> partScratch;
        for (const std::vector<int32_t>& shellFaces : facesPerShell(labels, shells))
            parts.push_back(part.getPart(shellFaces, 0, partScratch));
    }
    return parts;
}

void zoltVolume::merging(const zoltVolume& other)
{
    appendShell(other);
    init();
}

void zoltVolume::appendShell(const zoltVolume& other)
{
    if (&other == this) {
        // Appending a record to itself would read the lists while they grow.
        const zoltVolume copy(other);
        appendShell(copy);
        return;
    }
    const int32_t V = static_cast<int32_t>(vertices.size());
    const int32_t F = static_cast<int32_t>(faces.size());

    vertices.reserve(vertices.size() + other.vertices.size());
    // The other's vertices join this record's positioning.
    const Point3 shift = positionedBy - other.positionedBy;
    for (const VolumeVertex& v : other.vertices) {
        vertices.push_back(v);
        vertices.back().point -= shift;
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
