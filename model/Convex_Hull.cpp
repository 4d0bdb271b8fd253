/*
 * Grows an approximate convex hull around a model's points and turns its best resting face into a
 * rotation. run copies the points, builds a tetrahedron and then repeats two steps: pick the
 * candidate farthest outside a face, then cut away the faces that see it and fan new ones to it.
 * Candidates are stored on the faces as mesh properties, written when a face is made and read at
 * the next pick. The faces are finally ranked by area and tilt. Mesh and flags survive a run, so a
 * reused object needs clear and then setVolume before the next.
 */
#include "model/Convex_Hull.h"

#include "model/zoltVolume.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iostream>

namespace {
typedef zolt::TriMesh::Point Vec;

const double kPointLimit = 3.4028234663852886e38; // largest float magnitude
// Growth ends once no face has a candidate this far out, so points just under 0.3 outside a face
// may stay outside the hull.
const double kInsertThreshold = 0.3;               // mm outside a face before a point counts
// A round adds one vertex, so the hull ends with at most 104. Reaching the cap is no failure: run
// goes on and ranks the faces it has.
const int kMaxInsertions = 100;

// Both vectors must have unit length, because the dot product (operator |) is taken directly as
// the cosine: 0.5 gives 60 degrees.
double degreesBetween(const Vec& a, const Vec& b)
{
    // Rounding can push the cosine of parallel unit vectors just past 1.
    const double c = std::max(-1.0, std::min(1.0, (a | b)));
    return std::acos(c) * 180.0 / M_PI;
}

Vec widen(const float v[3]) { return Vec(v[0], v[1], v[2]); }

// Best first; a key that is not a number sorts after every number so the
// comparison stays a strict weak order.
bool betterKey(double a, double b)
{
    const bool aNan = std::isnan(a), bNan = std::isnan(b);
    if (aNan || bNan)
        return !aNan && bNan;
    // Positive infinity wins here; it is the key of a face with some area at exactly 180 degrees.
    return a > b;
}
} // namespace

Convex_Hull::Convex_Hull(const zoltVolume* model) : volume(model)
{
    if (!mesh.get_property_handle(vertexIdx, "Vertex_idx"))
        mesh.add_property(vertexIdx, "Vertex_idx");
    if (!mesh.get_property_handle(checkFaceDist, "checkFace_dist"))
        mesh.add_property(checkFaceDist, "checkFace_dist");
}

// The pointer is kept, not owned. run reads it once to copy the points, so the model must live
// until then.
void Convex_Hull::setVolume(const zoltVolume* model) { volume = model; }

// Drops the model too, so run fails on too few points until setVolume is called. Resetting both
// flags matters as much as emptying the mesh: either one left set would keep the growing loop from
// starting.
void Convex_Hull::clear()
{
    mesh.clear();
    volume = nullptr;
    visibleFaces.clear();
    usedPoints.clear();
    faceAreas.clear();
    neighborFaces.clear();
    points.clear();
    finished = false;
    faceRefused = false;
}

bool Convex_Hull::run(float out[4], const float dir[3])
{
    out[0] = out[1] = out[2] = out[3] = 0.0f;

    points.clear();
    // Without a model the list stays empty and the count test below reports it.
    if (volume) {
        points.reserve(volume->vertices.size());
        for (const VolumeVertex& v : volume->vertices)
            points.emplace_back(v.pointMM.x, v.pointMM.y, v.pointMM.z);
    }
    if (points.size() < 4) {
        std::cerr << "convex hull: needs at least four points, got " << points.size() << "\n";
        return false;
    }
    for (const Vec& p : points) {
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) {
            std::cerr << "convex hull: a point is not finite\n";
            return false;
        }
    }
    // Only finiteness is tested; the unit length is up to the caller.
    if (!std::isfinite(dir[0]) || !std::isfinite(dir[1]) || !std::isfinite(dir[2])) {
        std::cerr << "convex hull: the reference direction is not finite\n";
        return false;
    }

    int A = 0, B = 0, C = 0, D = 0;
    makeSimplex(A, B, C, D);

    // A flat start gives no inside to grow from; measure its volume against
    // the size of the point cloud so the test does not depend on units.
    Vec lo = points[0], hi = points[0];
    for (const Vec& p : points) {
        lo.minimize(p);
        hi.maximize(p);
    }
    const double extent = (hi - lo).norm();
    const Vec pa = inputPoint(A);
    // The triple product is six times the tetrahedron's volume. Corners (0,0,0), (1,0,0), (0,1,0)
    // and (0,0,1) give 1, against a limit near 5.2e-9 for their box diagonal of 1.73.
    const double sixVolume =
        std::fabs(((inputPoint(B) - pa) % (inputPoint(C) - pa)) | (inputPoint(D) - pa));
    // Negated so that NaN is refused as well, and so are coinciding points, where both sides are
    // 0.
    if (!(sixVolume > 1e-9 * extent * extent * extent)) {
        std::cerr << "convex hull: the points are flat, no hull\n";
        return false;
    }

    newTetrahedron(A, B, C, D);
    // Once the mesh refused a face the hull is open; growing it further
    // would only fan more faces onto the wrong rim.
    for (int i = 0; i < kMaxInsertions && !finished && !faceRefused; ++i) {
        mesh.update_normals();
        // When no point is left to insert, step1 sets finished and leaves the mesh closed; step2
        // must then be skipped, as there is no new vertex to fan to.
        step1();
        if (!finished)
            step2();
    }
    if (faceRefused || mesh.n_faces() == 0) {
        std::cerr << "convex hull: the mesh refused a face, the hull is not closed\n";
        return false;
    }
    faceAreas.clear();
    updateF_Area(dir);
    // The first record exists because an empty mesh was turned away above.
    setUpRotationMatrix(out, dir, faceAreas[0]);
    return true;
}

// Takes the points with least x (A), greatest x (D), greatest y (B) and greatest z (C), then
// replaces shared picks, C first, then B, then D. For (0,0,0), (1,1,1), (0,1,0), (1,0,0) the first
// pass gives A=0 and B=C=D=1; C moves to 2, B to 3, and D may keep 1. Strict comparisons let the
// lowest index win a tie.
void Convex_Hull::makeSimplex(int& A, int& B, int& C, int& D)
{
    const int n = static_cast<int>(points.size());
    double minX = kPointLimit, maxX = -kPointLimit, maxY = -kPointLimit, maxZ = -kPointLimit;
    A = B = C = D = 0;
    for (int i = 0; i < n; ++i) {
        const Vec& p = points[static_cast<std::size_t>(i)];
        if (p[0] < minX) { minX = p[0]; A = i; }
        if (p[0] > maxX) { maxX = p[0]; D = i; }
        if (p[1] > maxY) { maxY = p[1]; B = i; }
        if (p[2] > maxZ) { maxZ = p[2]; C = i; }
    }
    auto taken = [&](int i) { return i == A || i == B || i == C || i == D; };

    double best = -kPointLimit;
    while (C == A || C == B || C == D) {
        int pick = C;
        for (int i = 0; i < n; ++i)
            if (!taken(i) && i != pick && points[static_cast<std::size_t>(i)][2] > best) {
                best = points[static_cast<std::size_t>(i)][2];
                pick = i;
            }
        if (pick == C)
            break; // nothing left to choose from
        C = pick;
    }
    // B and D are chosen again on every pass, each from a fresh running best.
    auto retake = [&](int& index, int axis) {
        // The index always matches its own name once, so a sum above 1 means another corner holds
        // the same point.
        while ((index == A) + (index == B) + (index == C) + (index == D) > 1) {
            double bestValue = -kPointLimit;
            int pick = index;
            for (int i = 0; i < n; ++i)
                if (!taken(i) && points[static_cast<std::size_t>(i)][axis] > bestValue) {
                    bestValue = points[static_cast<std::size_t>(i)][axis];
                    pick = i;
                }
            if (pick == index)
                return;
            index = pick;
        }
    };
    retake(B, 1);
    retake(D, 0);
}

void Convex_Hull::newTetrahedron(int& A, int& B, int& C, int& D)
{
    OpenMesh::VertexHandle vA = mesh.add_vertex(inputPoint(A));
    OpenMesh::VertexHandle vB = mesh.add_vertex(inputPoint(B));
    OpenMesh::VertexHandle vC = mesh.add_vertex(inputPoint(C));
    OpenMesh::VertexHandle vD = mesh.add_vertex(inputPoint(D));
    // Flags run parallel to points; a flagged point is never offered as a candidate again.
    usedPoints.resize(points.size(), false);
    usedPoints[static_cast<std::size_t>(A)] = true;
    usedPoints[static_cast<std::size_t>(B)] = true;
    usedPoints[static_cast<std::size_t>(C)] = true;
    usedPoints[static_cast<std::size_t>(D)] = true;
    // The last argument is the corner opposite the face and marks the inside. The four corner
    // orders agree with one another, so either all are kept or all are flipped, and a shared edge
    // runs in opposite directions in its two faces, as the half-edge mesh requires.
    my_add_face(vA, vC, vB, vD);
    my_add_face(vA, vB, vD, vC);
    my_add_face(vA, vD, vC, vB);
    my_add_face(vB, vC, vD, vA);
}

// Winds a starting face outward. If the normal of a, b, c points towards d, which lies inside, b
// and c change places: with a at the origin, b, c and d on the x, y and z axes, the normal (0,0,1)
// faces d, so a, c, b is added with normal (0,0,-1).
void Convex_Hull::my_add_face(OpenMesh::VertexHandle& a, OpenMesh::VertexHandle& b,
                              OpenMesh::VertexHandle& c, OpenMesh::VertexHandle& d)
{
    const Vec pa = mesh.point(a), pb = mesh.point(b), pc = mesh.point(c), pd = mesh.point(d);
    const Vec n = (pb - pa) % (pc - pa);
    OpenMesh::FaceHandle f;
    Vec outward;
    if ((n | (pd - pa)) > 0) {
        f = mesh.add_face(a, c, b);
        outward = ((pc - pa) % (pb - pa)).normalized();
    } else {
        f = mesh.add_face(a, b, c);
        outward = n.normalized();
    }
    // OpenMesh returns an invalid handle when a face would break the mesh's topology.
    if (!f.is_valid()) {
        faceRefused = true;
        return;
    }
    mesh.set_normal(f, outward);
    searchCandidate(f, outward, false);
}

// Takes the corners as already wound outward, which the rim's halfedges provide. The normal is
// computed here because the mesh's own normals are refreshed only after the whole fan is built.
void Convex_Hull::my_add_face(OpenMesh::VertexHandle a, OpenMesh::VertexHandle b, OpenMesh::VertexHandle c)
{
    OpenMesh::FaceHandle f = mesh.add_face(a, b, c);
    if (!f.is_valid()) {
        faceRefused = true;
        return;
    }
    const Vec pa = mesh.point(a), pb = mesh.point(b), pc = mesh.point(c);
    searchCandidate(f, ((pb - pa) % (pc - pa)).normalized(), true);
}

// Scans all points for the unused one farthest along the outward unit normal n and stores it on
// the face. With threshold set, anything nearer than kInsertThreshold is dropped at once; the
// starting faces keep such a candidate, but updateHandle still declines to insert it.
void Convex_Hull::searchCandidate(OpenMesh::FaceHandle face, const zolt::TriMesh::Normal& n, bool threshold)
{
    const Vec ctr = Cog(face);
    bool outside = false;
    double best = 0.0;
    int idx = -1;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double x = (points[i] - ctr) | n;
        if (x > 0) {
            outside = true;
            if (x > best && !usedPoints[i]) {
                best = x;
                idx = static_cast<int>(i);
            }
        }
    }
    if (!outside || (threshold && best < kInsertThreshold)) {
        // The distance is not written in this case, so readers must test the index for -1 first.
        mesh.property(vertexIdx, face) = -1;
        return;
    }
    mesh.property(vertexIdx, face) = idx;
    mesh.property(checkFaceDist, face) = best;
}

zolt::TriMesh::Point Convex_Hull::Cog(OpenMesh::FaceHandle face) const
{
    Vec sum(0, 0, 0);
    for (auto fv = mesh.cfv_iter(face); fv.is_valid(); ++fv)
        sum += mesh.point(*fv);
    return sum / 3.0;
}

// Finds the face whose stored candidate lies farthest out. Both outputs stay untouched when it
// returns false, which ends the growth.
bool Convex_Hull::updateHandle(OpenMesh::FaceHandle& face, int& pointIndex)
{
    double best = 0.0;
    int bestFace = -1;
    int pt = -1;
    bool ok = true;
    // Counting handles from 0 works because step2 compacts the mesh after deleting; before that,
    // deleted faces would still be counted.
    const int faceCount = static_cast<int>(mesh.n_faces());
    for (int k = 0; k < faceCount; ++k) {
        const OpenMesh::FaceHandle fk(k);
        const int vi = mesh.property(vertexIdx, fk);
        const double d = mesh.property(checkFaceDist, fk);
        if (vi == -1 || !(d > best) || usedPoints[static_cast<std::size_t>(vi)])
            continue;
        best = d;
        bestFace = k;
        pt = vi;
        const Vec& p = inputPoint(vi);
        for (auto fv = mesh.cfv_iter(fk); fv.is_valid(); ++fv)
            if (mesh.point(*fv) == p)
                ok = false;
    }
    if (bestFace != -1 && best >= kInsertThreshold && pt >= 0 && ok) {
        face = OpenMesh::FaceHandle(bestFace);
        pointIndex = pt;
        return true;
    }
    return false;
}

void Convex_Hull::step1()
{
    visibleFaces.clear();
    mesh.update_normals();
    OpenMesh::FaceHandle f;
    int pt = -1;
    if (updateHandle(f, pt)) {
        const Vec p = inputPoint(pt);
        newVertex = mesh.add_vertex(p);
        // Must precede step2, whose new faces all touch this point and would otherwise be able to
        // choose it again.
        usedPoints[static_cast<std::size_t>(pt)] = true;
        std::vector<OpenMesh::FaceHandle> all;
        makeNeighbor(f, all);
        makeBoundaries(f, visibleFaces, all, p);
    } else {
        finished = true;
        std::cout << "RETURNED!!!!!!!!!!!!!!!!!!!!!!!!!!!" << std::endl;
    }
}

// Opens the hull where the new point sees it and closes the hole with a fan from that point.
void Convex_Hull::step2()
{
    // This only marks the faces, along with vertices left without any face; they disappear in the
    // compaction below.
    for (const OpenMesh::FaceHandle& f : visibleFaces)
        mesh.delete_face(f, true);
    // Compaction renumbers the vertices; carry the new point's handle through it.
    std::vector<OpenMesh::VertexHandle*> keepVertices{&newVertex};
    std::vector<OpenMesh::HalfedgeHandle*> keepHalfedges;
    std::vector<OpenMesh::FaceHandle*> keepFaces;
    mesh.garbage_collection(keepVertices, keepHalfedges, keepFaces, true, true, true);

    std::vector<OpenMesh::HalfedgeHandle> rim;
    // The rim is listed in full before the first face is added, since each added face changes
    // which halfedges are on the boundary.
    makeBoundaryHehs(rim);
    addFromBoundary(newVertex, rim);
    visibleFaces.clear();
}

void Convex_Hull::makeNeighbor(OpenMesh::FaceHandle& /*face*/, std::vector<OpenMesh::FaceHandle>& out)
{
    for (auto f = mesh.faces_begin(); f != mesh.faces_end(); ++f)
        out.push_back(*f);
}

// A face sees p when p lies strictly in front of its plane, with no margin, so a face exactly in
// line with p stays. Reads the mesh normals, which must be up to date.
void Convex_Hull::makeBoundaries(OpenMesh::FaceHandle /*face*/, std::vector<OpenMesh::FaceHandle>& out,
                                 const std::vector<OpenMesh::FaceHandle>& faces, const zolt::TriMesh::Point& p)
{
    for (const OpenMesh::FaceHandle& g : faces)
        if ((mesh.normal(g) | (p - Cog(g))) > 0)
            out.push_back(g);
}

void Convex_Hull::makeBoundaryHehs(std::vector<OpenMesh::HalfedgeHandle>& out)
{
    const int count = static_cast<int>(mesh.n_halfedges());
    for (int i = 0; i < count; ++i) {
        // A halfedge without a face lies on the rim; a closed hull has none.
        const OpenMesh::HalfedgeHandle h(i);
        if (!mesh.face_handle(h).is_valid())
            out.push_back(h);
    }
}

// A rim halfedge runs along the hole, opposite to the remaining face beside it, so from, to,
// vertex gives the new face the same outward winding.
void Convex_Hull::addFromBoundary(OpenMesh::VertexHandle vertex, std::vector<OpenMesh::HalfedgeHandle> hehs)
{
    for (const OpenMesh::HalfedgeHandle& h : hehs)
        my_add_face(mesh.from_vertex_handle(h), mesh.to_vertex_handle(h), vertex);
    mesh.update_face_normals();
}

// Heron's formula: sides 3, 4, 5 give s = 6 and sqrt(6*3*2*1) = 6. Rounding on a sliver can make
// the product negative; the NaN that follows ranks last.
double Convex_Hull::calcF_Area(OpenMesh::FaceHandle face) const
{
    Vec p[3];
    int k = 0;
    for (auto fv = mesh.cfv_iter(face); fv.is_valid() && k < 3; ++fv)
        p[k++] = mesh.point(*fv);
    const double a = (p[1] - p[0]).norm();
    const double b = (p[2] - p[1]).norm();
    const double c = (p[0] - p[2]).norm();
    const double s = (a + b + c) / 2.0;
    return std::sqrt(s * (s - a) * (s - b) * (s - c));
}

// Gathers two rings into neighborFaces: faces touching a corner of this one, then faces touching
// the outer corners of those. It appends, so the caller must empty the list first.
void Convex_Hull::CheckTwoNeighborLoop(OpenMesh::FaceHandle& face)
{
    std::vector<OpenMesh::VertexHandle> corners;
    for (auto fv = mesh.fv_iter(face); fv.is_valid(); ++fv)
        corners.push_back(*fv);
    auto isCorner = [&](OpenMesh::VertexHandle v) {
        return std::find(corners.begin(), corners.end(), v) != corners.end();
    };
    std::vector<OpenMesh::VertexHandle> ring;
    for (const OpenMesh::VertexHandle& corner : corners) {
        for (auto vf = mesh.vf_iter(corner); vf.is_valid(); ++vf) {
            neighborFaces.push_back(*vf);
            for (auto fv = mesh.fv_iter(*vf); fv.is_valid(); ++fv)
                if (!isCorner(*fv))
                    ring.push_back(*fv);
        }
    }
    std::sort(ring.begin(), ring.end());
    ring.erase(std::unique(ring.begin(), ring.end()), ring.end());
    for (const OpenMesh::VertexHandle& v : ring)
        for (auto vf = mesh.vf_iter(v); vf.is_valid(); ++vf)
            neighborFaces.push_back(*vf);
    // A face is reached through several corners; without this its area would be added once per
    // path.
    std::sort(neighborFaces.begin(), neighborFaces.end());
    neighborFaces.erase(std::unique(neighborFaces.begin(), neighborFaces.end()), neighborFaces.end());
}

void Convex_Hull::updateF_Area(const float dir[3])
{
    const Vec d = widen(dir);
    for (auto it = mesh.faces_begin(); it != mesh.faces_end(); ++it) {
        OpenMesh::FaceHandle f = *it;
        const double angle = degreesBetween(mesh.normal(f), d);
        double area = calcF_Area(f);
        neighborFaces.clear();
        CheckTwoNeighborLoop(f);
        for (const OpenMesh::FaceHandle& g : neighborFaces) {
            const double angleG = degreesBetween(mesh.normal(g), d);
            if (std::fabs(angle - angleG) < 1.0)
                area += calcF_Area(g);
        }
        f_area record;
        record.face = f;
        record.area = area;
        record.angle = angle;
        faceAreas.push_back(record);
    }
    // Keys are computed once so the comparison sees fixed values; ties keep
    // face order, which makes the chosen face repeatable.
    std::vector<std::pair<double, std::size_t>> keys;
    keys.reserve(faceAreas.size());
    // A large area and an angle near 180 both raise the key: area 10 gives 1 at 170 degrees but
    // 0.11 at 90.
    for (std::size_t i = 0; i < faceAreas.size(); ++i)
        keys.emplace_back(faceAreas[i].area / (180.0 - faceAreas[i].angle), i);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const std::pair<double, std::size_t>& a, const std::pair<double, std::size_t>& b) {
                         return betterKey(a.first, b.first);
                     });
    std::vector<f_area> sorted;
    sorted.reserve(faceAreas.size());
    for (const auto& k : keys)
        sorted.push_back(faceAreas[k.second]);
    faceAreas.swap(sorted);
}

// Gives the turn that brings the reversed face normal onto dir. For normal (1,0,0) and dir
// (0,0,1), m is (-1,0,0), the angle 90 and the axis (0,1,0). With unit inputs the axis length is
// the sine of the angle.
void Convex_Hull::setUpRotationMatrix(float out[4], const float dir[3], f_area record)
{
    const Vec d = widen(dir);
    const Vec m = -mesh.normal(record.face);
    const Vec axis = m % d;
    out[0] = static_cast<float>(degreesBetween(m, d));
    out[1] = static_cast<float>(axis[0]);
    out[2] = static_cast<float>(axis[1]);
    out[3] = static_cast<float>(axis[2]);
}
