/*
 * Finds, for each edge of a triangle, the face on its other side, and where several faces share
 * the edge takes the first one met when turning around it. Edges are looked up through the face
 * list of their first vertex. Short lists are walked directly; vertices with more than kCrowded
 * entries need tables, which addCrowded prepares so that repeated questions become lookups with
 * the walk's answer. link names the vertices whose tables it lacks, and the caller adds them and
 * links again. Pairs at angle 0 are counted while linking and can be printed by report afterwards.
 */
#include "model/FaceLinker.h"
#include "engine/RegionFailure.h"
#include "model/HugePages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <limits>
#include <sstream>

namespace facelink {

namespace {

// Scales the coordinates by 0.001; angles are unaffected, but the lengths printed for pairs at
// angle 0 depend on it.
FPoint3 mmOf(const Point3& p)
{
    return FPoint3(p.x * 0.001, p.y * 0.001, p.z * 0.001);
}

// Sets up the measuring frame for edge p to q. r is perpendicular to the edge and stands for the
// side where third lies, which is angle 0.
EdgeFrame frameOf(const std::vector<VolumeVertex>& vertices, int p, int q, int third)
{
    EdgeFrame frame;
    frame.p0 = mmOf(vertices[p].point);
    const FPoint3 p1 = mmOf(vertices[q].point);
    const FPoint3 p3 = mmOf(vertices[third].point);
    frame.e = p1 - frame.p0;
    // If p and q coincide this divides by zero, and angles measured in the frame become NaN.
    frame.u = frame.e / frame.e.length();
    frame.r = FPoint3::cross(p3 - frame.p0, frame.e);
    return frame;
}

// In [0, 2 pi), or NaN where the edge or a face has no extent.
double angleTo(const EdgeFrame& frame, const FPoint3& pc, FPoint3& k)
{
    // Built just as r is, so the angle between r and k is the angle between the two faces around
    // the edge.
    k = FPoint3::cross(pc - frame.p0, frame.e);
    const float dot = frame.r.dot(k);
    const float det = frame.u.dot(FPoint3::cross(frame.r, k));
    // With the edge along z and third on +x, a corner on +y gives dot 0 and det 1, so pi/2; one on
    // -y gives -pi/2, moved up to 3 pi/2. The turn is thus counter-clockwise seen from the edge's
    // far end.
    double angle = std::atan2(double(det), double(dot));
    if (angle < 0)
        angle += 2 * M_PI;
    return angle;
}

bool holds(const VolumeFace& f, int v)
{
    return f.vertexIndex[0] == v || f.vertexIndex[1] == v || f.vertexIndex[2] == v;
}

// A candidate's side is its first corner off the edge.
int firstThird(const VolumeFace& f, int p, int q)
{
    // A face that holds both ends of a real edge has one corner left, so this and lastThird agree;
    // they can differ when p equals q. -1 means that no corner lies off the edge.
    for (int k = 0; k < 3; ++k)
        if (f.vertexIndex[k] != p && f.vertexIndex[k] != q)
            return f.vertexIndex[k];
    return -1;
}

// The asking face's side is its last corner off the edge.
int lastThird(const VolumeFace& f, int p, int q)
{
    int third = -1;
    for (int k = 0; k < 3; ++k)
        if (f.vertexIndex[k] != p && f.vertexIndex[k] != q)
            third = f.vertexIndex[k];
    return third;
}

bool validFace(int32_t fi, const std::vector<VolumeFace>& faces)
{
    // Readers that fill the tables themselves may leave stale entries.
    return fi >= 0 && size_t(fi) < faces.size();
}

} // namespace

// Counts the pair in any case, and prints it only while a line budget is attached and not used up.
void ZeroAngles::add(const EdgeFrame& frame, const FPoint3& k)
{
    ++count;
    if (!linesLeft || *linesLeft <= 0)
        return;
    --*linesLeft;
    // One write per line: faces are linked on several threads.
    std::ostringstream line;
    // The lengths help to tell the cases apart: a k or r of length 0 comes from a face whose third
    // corner lies on the edge's line.
    line << frame.u.length() << "; " << k.length() << ";" << frame.r.length() << '\n';
    std::cerr << line.str() << std::flush;
}

void printZeroAngleCount(int64_t count, int printed)
{
    // Every pair has then been shown already. With 12 pairs and 10 printed, the line reads 12 and
    // 10 shown.
    if (count <= printed)
        return;
    std::ostringstream line;
    line << count << " face pairs at angle 0 around their edge, " << printed << " shown\n";
    std::cerr << line.str() << std::flush;
}

namespace {

// The plain walk of idx0's face list, both indices valid; onZero(frame, k)
// for each pair at angle 0.
template <class OnZero>
inline int walkEdge(const std::vector<VolumeVertex>& vertices, const std::vector<VolumeFace>& faces, int idx0,
                    int idx1, int notFaceIdx, OnZero&& onZero)
{
    // Nearly every edge has exactly one partner: find that cheaply first.
    int candidates[2] = {-1, -1};
    // Keeps counting past 2 although only two are stored. A face listed twice counts twice.
    int candidateCount = 0;
    int notFaceThird = -1;
    for (int32_t fi : vertices[size_t(idx0)].connectedFaces) {
        if (!validFace(fi, faces))
            continue;
        const VolumeFace& f = faces[size_t(fi)];
        if (fi == notFaceIdx) {
            // Stays -1 if the asking face is not in the list or has no corner off the edge.
            notFaceThird = lastThird(f, idx0, idx1);
            continue;
        }
        if (holds(f, idx1)) {
            if (candidateCount < 2)
                candidates[candidateCount] = fi;
            ++candidateCount;
        }
    }
    if (candidateCount == 0)
        return -1;
    // A single partner needs no angle, so a pair at angle 0 is not reported in this case.
    if (candidateCount == 1)
        return candidates[0];
    // Without the asking face's side there is nothing to measure from.
    if (notFaceThird == -1)
        return -1;

    // Several faces on one edge: take the first one met turning around the
    // edge from this face's own side.
    const EdgeFrame frame = frameOf(vertices, idx0, idx1, notFaceThird);
    // Larger than any angle, which stays below about 6.29. NaN loses the comparison, so if nothing
    // can be measured the result is -1.
    double smallest = 1000.0;
    int best = -1;
    for (int32_t fi : vertices[size_t(idx0)].connectedFaces) {
        if (fi == notFaceIdx || !validFace(fi, faces))
            continue;
        const VolumeFace& f = faces[size_t(fi)];
        if (!holds(f, idx1))
            continue;
        const int third = firstThird(f, idx0, idx1);
        if (third == -1)
            continue; // a face with repeated corners has no side to measure
        FPoint3 k;
        const double angle = angleTo(frame, mmOf(vertices[size_t(third)].point), k);
        if (angle == 0.0)
            onZero(frame, k);
        // Strict, so the earliest list entry wins a tie; choose must keep the same order to give
        // the same answer.
        if (angle < smallest) {
            smallest = angle;
            best = fi;
        }
    }
    return best;
}

bool validVertex(int v, const std::vector<VolumeVertex>& vertices)
{
    return v >= 0 && size_t(v) < vertices.size();
}

} // namespace

// The direction idx0 to idx1 matters: reversing the edge reverses the turn, so callers pass it in
// the asking face's own corner order.
int acrossEdge(const zoltVolume& model, int idx0, int idx1, int notFaceIdx, ZeroAngles& zeros)
{
    if (!validVertex(idx0, model.vertices) || !validVertex(idx1, model.vertices))
        return -1;
    return walkEdge(model.vertices, model.faces, idx0, idx1, notFaceIdx,
                    [&zeros](const EdgeFrame& frame, const FPoint3& k) { zeros.add(frame, k); });
}

FaceLinker::FaceLinker(const zoltVolume& model)
    : m_model(model)
{
}

// Builds tables for the given vertices, which may be repeated and in any order. Pointers obtained
// from crowded do not survive this call, because the array grows and is sorted again, so it must
// not overlap with linking or reporting.
void FaceLinker::addCrowded(std::vector<int32_t> vertices)
{
    std::sort(vertices.begin(), vertices.end());
    vertices.erase(std::unique(vertices.begin(), vertices.end()), vertices.end());
    const size_t first = m_crowded.size();
    for (int32_t v : vertices)
        if (!crowded(v)) {
            m_crowded.emplace_back();
            m_crowded.back().p = v;
        }
    // The array has its final size before the threads start, so their references to entries stay
    // valid.
    const int64_t added = int64_t(m_crowded.size() - first);
    // Each vertex's groups are its own: the result does not depend on the threads.
    engine::RegionFailure failure;
#pragma omp parallel for schedule(dynamic) if (added > 1)
    for (int64_t i = 0; i < added; ++i)
        failure.guard([&] { build(m_crowded[first + size_t(i)]); });
    failure.rethrow();
    // crowded searches by bisection and needs ascending p.
    std::sort(m_crowded.begin(), m_crowded.end(), [](const Crowded& a, const Crowded& b) { return a.p < b.p; });
}

const FaceLinker::Crowded* FaceLinker::crowded(int p) const
{
    const auto it = std::lower_bound(m_crowded.begin(), m_crowded.end(), p,
                                     [](const Crowded& c, int v) { return c.p < v; });
    return it != m_crowded.end() && it->p == p ? &*it : nullptr;
}

// Saves a copy when the vertex's own list is already ascending; the searches by face in ask and
// acrossCrowded rely on that order.
const std::vector<int32_t>& FaceLinker::sorted(const Crowded& c) const
{
    return c.listSorted ? m_model.vertices[size_t(c.p)].connectedFaces : c.sortedCopy;
}

// A whole group has begin 0 and end at the list's size, so callers can count end minus begin
// entries from this pointer in both cases.
const int32_t* FaceLinker::entriesOf(const Crowded& c, const Group& g) const
{
    return g.whole ? m_model.vertices[size_t(c.p)].connectedFaces.data() : c.entries.data() + g.begin;
}

// Works out what the walk's first pass would: how many entries besides f hold q, and which side f
// lies on.
FaceLinker::Ask FaceLinker::ask(const Crowded& c, int q, int f) const
{
    Ask a;
    const auto git = c.groupOf.find(q);
    if (git == c.groupOf.end())
        return a;
    a.group = &c.groups[size_t(git->second)];
    // f holds q, so every entry of f in p's list is in the group.
    const std::vector<int32_t>& list = sorted(c);
    const auto range = std::equal_range(list.begin(), list.end(), f);
    const int64_t own = range.second - range.first;
    // All of f's entries are taken off: a group of 5 that contains f twice leaves 3 candidates.
    a.candidates = int64_t(a.group->end - a.group->begin) - own;
    if (own > 0)
        a.third = lastThird(m_model.faces[size_t(f)], c.p, q);
    return a;
}

// Prepares vertex p in three stages: order its face list, group the entries by corner, then settle
// the choice for each edge and side that can be asked about.
void FaceLinker::build(Crowded& c) const
{
    const std::vector<VolumeFace>& faces = m_model.faces;
    const std::vector<int32_t>& list = m_model.vertices[size_t(c.p)].connectedFaces;
    const int p = c.p;
    c.listSorted = std::is_sorted(list.begin(), list.end());
    if (!c.listSorted) {
        reserveHuge(c.sortedCopy, list.size());
        c.sortedCopy = list;
        std::sort(c.sortedCopy.begin(), c.sortedCopy.end());
    }

    // Each entry joins the group of every distinct corner of its face: the
    // groups are counted first, then filled into one array.
    const auto eachGroup = [&](auto&& visit) {
        // Repeated faces name the same corners again: the last group per corner is remembered.
        int32_t lastCorner[3] = {-1, -1, -1};
        int32_t lastGroup[3] = {-1, -1, -1};
        for (const int32_t fi : list) {
            if (!validFace(fi, faces))
                continue;
            const VolumeFace& f = faces[size_t(fi)];
            for (int k = 0; k < 3; ++k) {
                const int32_t x = f.vertexIndex[k];
                // A face with corners 4, 4, 7 joins group 4 once and group 7 once.
                if ((k > 0 && x == f.vertexIndex[0]) || (k > 1 && x == f.vertexIndex[1]))
                    continue; // one entry per face list entry, as the walk counts it
                if (x != lastCorner[k]) {
                    const auto inserted = c.groupOf.try_emplace(x, int32_t(c.groups.size()));
                    if (inserted.second) {
                        c.groups.emplace_back();
                        c.groups.back().q = x;
                    }
                    lastCorner[k] = x;
                    lastGroup[k] = inserted.first->second;
                }
                visit(c.groups[size_t(lastGroup[k])], fi);
            }
        }
    };
    // In this pass end is only a counter; it becomes a position below.
    eachGroup([](Group& g, int32_t) { ++g.end; });
    // A group that every entry joins (a repeated face's edges) reads p's list
    // itself rather than a copy of it.
    const bool allValid = std::all_of(list.begin(), list.end(), [&](int32_t fi) { return validFace(fi, faces); });
    size_t total = 0;
    for (Group& g : c.groups) {
        // One invalid entry in the list rules this out, because readers of a group index the face
        // table unchecked.
        if (allValid && g.end == list.size()) {
            g.whole = true;
            g.begin = 0;
            continue;
        }
        // Counts turn into offsets: groups of 3 and 2 entries begin at 0 and 3. end falls back to
        // begin and moves forward again as the second pass fills the group, in list order, which
        // keeps ties as the walk decides them.
        g.begin = total;
        total += g.end;
        g.end = g.begin;
    }
    if (total > 0) {
        reserveHuge(c.entries, total);
        c.entries.resize(total);
        eachGroup([&](Group& g, int32_t fi) {
            if (!g.whole)
                c.entries[g.end++] = fi;
        });
    }

    // Every face of the list that will ask across one of its edges from p
    // with two or more candidates: its choice, once per third corner.
    // Repeated faces ask the same again: the last question is remembered.
    const std::vector<int32_t>& inOrder = sorted(c);
    int lastQ = -1;
    int64_t lastOwn = -1;
    int lastAsked = -1;
    for (size_t i = 0; i < inOrder.size();) {
        const int32_t fi = inOrder[i];
        size_t j = i + 1;
        while (j < inOrder.size() && inOrder[j] == fi)
            ++j;
        // How often this face occurs in the list; these are the entries left out when it asks.
        const int64_t own = int64_t(j - i);
        i = j;
        if (!validFace(fi, faces))
            continue;
        const VolumeFace& f = faces[size_t(fi)];
        for (int k = 0; k < 3; ++k) {
            if (f.vertexIndex[k] != p)
                continue;
            // link asks from the first vertex of an edge in corner order, so only the edge leaving
            // p is prepared here.
            const int q = f.vertexIndex[(k + 1) % 3];
            const int third = lastThird(f, p, q);
            if (q == lastQ && own == lastOwn && third == lastAsked)
                continue;
            lastQ = q;
            lastOwn = own;
            lastAsked = third;
            const auto git = c.groupOf.find(q);
            if (git == c.groupOf.end())
                continue;
            Group& g = c.groups[size_t(git->second)];
            // The same limits as in acrossCrowded: with fewer than two candidates, or no side of
            // its own, the face never looks up a choice.
            if (int64_t(g.end - g.begin) - own < 2 || third == -1)
                continue;
            // The choice depends on p, q and the third corner alone, so faces sharing all three
            // share one entry.
            const auto inserted = g.choices.try_emplace(third);
            if (inserted.second)
                choose(c, g, third, inserted.first->second);
        }
    }
}

// Measures the group once and keeps both the best and the runner-up, since the asking face is
// itself in the group and may not be its own neighbour. With angles 0, pi/2 and pi for faces 7, 9
// and 12, best is 7 and second is 9: face 7 gets 9, another asker on that side gets 7.
void FaceLinker::choose(const Crowded& c, const Group& g, int third, Choice& choice) const
{
    const std::vector<VolumeVertex>& vertices = m_model.vertices;
    const std::vector<VolumeFace>& faces = m_model.faces;
    const int32_t* entries = entriesOf(c, g);
    const size_t count = g.end - g.begin;
    choice.frame = frameOf(vertices, c.p, g.q, third);
    const double none = std::numeric_limits<double>::quiet_NaN();
    // Entries without a side keep NaN and so lose both searches below.
    std::vector<double> angles(count, none);
    double smallest = 1000.0;
    // Faces on the same side give the same angle: repeated faces cost one.
    int lastSide = -1;
    double lastAngle = none;
    for (size_t i = 0; i < count; ++i) {
        const int side = firstThird(faces[size_t(entries[i])], c.p, g.q);
        if (side == -1)
            continue;
        if (side != lastSide) {
            FPoint3 k;
            lastAngle = angleTo(choice.frame, mmOf(vertices[size_t(side)].point), k);
            lastSide = side;
        }
        angles[i] = lastAngle;
        // Includes the entries of whichever face will ask; acrossCrowded takes them off again.
        if (angles[i] == 0.0)
            ++choice.zeros;
        if (angles[i] < smallest) {
            smallest = angles[i];
            choice.best = entries[i];
        }
    }
    // For the asking face that is itself the best: the best of the others.
    smallest = 1000.0;
    for (size_t i = 0; i < count; ++i) {
        // Compares face numbers, so further entries of the best face are passed over too.
        if (entries[i] == choice.best)
            continue;
        if (angles[i] < smallest) {
            smallest = angles[i];
            choice.second = entries[i];
        }
    }
}

// Returns the neighbour or -1. When p is crowded but has no table, -1 is provisional: p goes into
// missing and linked turns false.
int FaceLinker::across(int p, int q, int f, int64_t& zeros, std::vector<int32_t>& missing, bool& linked) const
{
    const std::vector<VolumeVertex>& vertices = m_model.vertices;
    if (!validVertex(p, vertices) || !validVertex(q, vertices))
        return -1;
    if (vertices[size_t(p)].connectedFaces.size() > kCrowded) {
        if (const Crowded* c = crowded(p))
            return acrossCrowded(*c, q, f, zeros);
        missing.push_back(p);
        linked = false;
        return -1;
    }
    return walkEdge(vertices, m_model.faces, p, q, f, [&zeros](const EdgeFrame&, const FPoint3&) { ++zeros; });
}

int FaceLinker::acrossCrowded(const Crowded& crowdedVertex, int q, int f, int64_t& zeros) const
{
    const std::vector<VolumeVertex>& vertices = m_model.vertices;
    const Crowded* c = &crowdedVertex;
    const int p = c->p;
    const Ask a = ask(*c, q, f);
    if (a.candidates <= 0)
        return -1;
    // As in the walk, a sole candidate is taken without measuring.
    if (a.candidates == 1) {
        const int32_t* entries = entriesOf(*c, *a.group);
        for (size_t e = 0; e < a.group->end - a.group->begin; ++e)
            if (entries[e] != f)
                return entries[e];
        return -1;
    }
    if (a.third == -1)
        return -1;
    const auto it = a.group->choices.find(a.third);
    if (it == a.group->choices.end())
        return -1; // not reached: every asking face's choice was made
    const Choice& choice = it->second;
    int64_t z = choice.zeros;
    if (z > 0) {
        // The walk leaves the asking face's own entries out.
        const int side = firstThird(m_model.faces[size_t(f)], p, q);
        FPoint3 k;
        if (side != -1 && angleTo(choice.frame, mmOf(vertices[size_t(side)].point), k) == 0.0) {
            const std::vector<int32_t>& list = sorted(*c);
            const auto range = std::equal_range(list.begin(), list.end(), f);
            // Takes off f's own entries if they were counted as zeros. For entries 7, 7, 8, 9 with
            // the first three at angle 0, zeros is 3; face 7 asks, its two are removed and 1
            // remains.
            z -= range.second - range.first;
        }
    }
    zeros += z;
    return choice.best != f ? choice.best : choice.second;
}

// neighborFace[k] belongs to the edge from corner k to the next. The lookups do not read
// neighborFace, so different faces can be linked at once if each thread has its own zeros and
// missing. After a false return the other edges' zeros are already added, so linking the face
// again needs a fresh count.
bool FaceLinker::link(zoltVolume& model, size_t i, int64_t& zeros, std::vector<int32_t>& missing) const
{
    VolumeFace& f = model.faces[i];
    const int fi = static_cast<int>(i);
    bool linked = true;
    f.neighborFace[0] = across(f.vertexIndex[0], f.vertexIndex[1], fi, zeros, missing, linked);
    f.neighborFace[1] = across(f.vertexIndex[1], f.vertexIndex[2], fi, zeros, missing, linked);
    f.neighborFace[2] = across(f.vertexIndex[2], f.vertexIndex[0], fi, zeros, missing, linked);
    return linked;
}

// Prints the pairs at angle 0 for one face until the budget runs out. linesLeft is shared across
// calls and is lowered by ZeroAngles::add.
void FaceLinker::report(int f, int& linesLeft) const
{
    const std::vector<VolumeVertex>& vertices = m_model.vertices;
    const VolumeFace& face = m_model.faces[size_t(f)];
    for (int e = 0; e < 3 && linesLeft > 0; ++e) {
        const int p = face.vertexIndex[e];
        const int q = face.vertexIndex[(e + 1) % 3];
        if (p < 0 || size_t(p) >= vertices.size() || q < 0 || size_t(q) >= vertices.size())
            continue;
        // A crowded vertex without a table is walked like an ordinary one, which is slower but
        // needs no preparation.
        const Crowded* c = vertices[size_t(p)].connectedFaces.size() > kCrowded ? crowded(p) : nullptr;
        if (!c) {
            ZeroAngles printed;
            printed.linesLeft = &linesLeft;
            acrossEdge(m_model, p, q, f, printed);
            continue;
        }
        const Ask a = ask(*c, q, f);
        if (a.candidates < 2 || a.third == -1)
            continue;
        const auto it = a.group->choices.find(a.third);
        if (it == a.group->choices.end() || it->second.zeros == 0)
            continue;
        const EdgeFrame& frame = it->second.frame;
        const int32_t* entries = entriesOf(*c, *a.group);
        // The table stores how many zeros there are, not which faces, so the angles are measured
        // again here.
        for (size_t e = 0; e < a.group->end - a.group->begin; ++e) {
            const int32_t fi = entries[e];
            if (fi == f)
                continue;
            const int side = firstThird(m_model.faces[size_t(fi)], p, q);
            if (side == -1)
                continue;
            FPoint3 k;
            if (angleTo(frame, mmOf(vertices[size_t(side)].point), k) != 0.0)
                continue;
            ZeroAngles printed;
            printed.linesLeft = &linesLeft;
            printed.add(frame, k);
            if (linesLeft <= 0)
                return;
        }
    }
}

} // namespace facelink
