/*
 * Splits the space around several models into a tree of boxes and finds the smallest boxes that
 * hold faces of two or more models, the places where they may meet. A setter stores the models'
 * addresses, measures the root box, fixes the depth and gives the root all faces; buildTree then
 * hands each child the faces that touch its box, and getCriticalNodes picks from the leaves
 * gathered on the way. The calls must come in that order. In every node, facets[k] holds face
 * numbers of models[k]. The models are only pointed to, so they must stay in place while the tree
 * is in use.
 */
#include "model/OctreeNode.h"

#include "model/zoltVolume.h"

#include <cmath>
#include <iostream>

namespace {
// Only a model whose world points cover every vertex can be tested; the others
// would send the triangle test to positions that were never written.
bool hasPlacedPoints(const zoltVolume* model)
{
    return !model->worldPoints.empty() && model->worldPoints.size() >= model->vertices.size();
}

bool isFinite(const FPoint3& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
} // namespace

OctreeNode::OctreeNode() = default;

// A node owns its children, so deleting the root frees the whole tree. The models are not owned.
OctreeNode::~OctreeNode()
{
    for (OctreeNode* child : children)
        delete child;
}

namespace {
template <class Volumes>
bool takeAddresses(const Volumes& volumes, std::vector<const zoltVolume*>& models)
{
    // An empty container is refused before the stored addresses are touched.
    if (volumes.empty())
        return false;
    models.clear();
    for (const zoltVolume& v : volumes)
        models.push_back(&v);
    return true;
}
} // namespace

// Setting models leaves children and leafNodes alone, and buildTree appends to both, so a tree
// that was already built needs clear() first.
bool OctreeNode::setModels_maxError(const std::list<zoltVolume>& volumes, double maxError, bool cube)
{
    return takeAddresses(volumes, models) && initailize(maxError, cube);
}

bool OctreeNode::setModels_maxError(const std::vector<zoltVolume>& volumes, double maxError, bool cube)
{
    return takeAddresses(volumes, models) && initailize(maxError, cube);
}

// The int argument selects the initailize overload that takes a depth; passed as a double, the
// same number would be read as an error bound.
bool OctreeNode::setModels(const std::vector<zoltVolume>& volumes, int depth, bool cube)
{
    return takeAddresses(volumes, models) && initailize(depth, cube);
}

bool OctreeNode::setBox(bool cube)
{
    bool found = false;
    FPoint3 lo, hi;
    for (const zoltVolume* model : models) {
        if (!hasPlacedPoints(model))
            continue;
        // A NaN makes every comparison false and could slip through the bounds below unnoticed, so
        // it is caught here.
        for (const FPoint3& p : model->worldPoints)
            if (!isFinite(p)) {
                std::cerr << "octree: a world point is not finite, no overlap test\n";
                return false;
            }
        FPoint3 mn, mx;
        model->calMinMax_mm(mn, mx);
        // The first usable model sets the bounds, so the starting values of lo and hi never count.
        if (!found) {
            lo = mn;
            hi = mx;
            found = true;
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            if (mx[k] > hi[k])
                hi[k] = mx[k];
            if (mn[k] < lo[k])
                lo[k] = mn[k];
        }
    }
    if (!found) {
        std::cerr << "octree: no model has world points, no overlap test\n";
        return false;
    }
    center = (hi + lo) * 0.5;
    size = hi - lo;
    // The longest side is used for all three, around the same centre: 10 x 4 x 2 becomes 10 x 10 x
    // 10. blf is taken afterwards, so it matches the enlarged box.
    if (cube) {
        double s = size.x;
        if (size.y > s)
            s = size.y;
        if (size.z > s)
            s = size.z;
        size = FPoint3(s, s, s);
    }
    halfSize = size * 0.5;
    blf = center - halfSize;
    // Finite bounds can still overflow when added or subtracted.
    return isFinite(size) && isFinite(center);
}

// Models without usable world points keep an empty list, so the indices stay in step and such a
// model is never tested.
void OctreeNode::fillRootFacets()
{
    facets.assign(models.size(), std::vector<int>());
    for (std::size_t k = 0; k < models.size(); ++k) {
        if (!hasPlacedPoints(models[k]))
            continue;
        const int count = static_cast<int>(models[k]->faces.size());
        facets[k].reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            facets[k].push_back(i);
    }
}

// Takes as depth the number of halvings that bring the box diagonal below maxError. A diagonal of
// 100 with a bound of 30 goes to 50, then 25, giving depth 2.
bool OctreeNode::initailize(double maxError, bool cube)
{
    maxDepth = 0;
    facets.assign(models.size(), std::vector<int>());
    // Written as a negation so that NaN fails too. With a bound of 0 the loop below would never
    // end.
    if (!(maxError > 0.0)) {
        std::cerr << "octree: the error bound must be positive, no overlap test\n";
        return false;
    }
    if (!setBox(cube))
        return false;
    double L = size.length();
    // The length can overflow even when each side is finite, and halving infinity would go on
    // forever.
    if (!std::isfinite(L)) {
        std::cerr << "octree: the box is too large, no overlap test\n";
        return false;
    }
    while (!(L < maxError)) {
        L *= 0.5;
        maxDepth += 1;
    }
    std::cout << "max depth : " << maxDepth << std::endl;
    fillRootFacets();
    return true;
}

bool OctreeNode::initailize(int depth, bool cube)
{
    // Reset before the checks, so after a failure the root holds no faces and buildTree has
    // nothing to split.
    maxDepth = 0;
    facets.assign(models.size(), std::vector<int>());
    if (depth < 0) {
        std::cerr << "octree: the depth must not be negative, no overlap test\n";
        return false;
    }
    if (!setBox(cube))
        return false;
    maxDepth = depth;
    fillRootFacets();
    return true;
}

int OctreeNode::modelsWithFaces() const
{
    int count = 0;
    for (const std::vector<int>& list : facets)
        if (!list.empty())
            ++count;
    return count;
}

// Returns false only when stopped. The children made so far then stay attached, but the leaf lists
// of the nodes on the interrupted path are not filled.
bool OctreeNode::buildTree(const std::function<bool()>& stopped)
{
    if (level == maxDepth)
        return true;
    // Faces of a single model cannot meet another model, so a finer split would tell nothing.
    if (modelsWithFaces() <= 1)
        return true;
    for (int j = 0; j < 8; ++j) {
        // The first boxes each filter every face of the plate: a big plate
        // spends a second here, so a stop is looked for at each box.
        if (stopped && stopped())
            return false;
        OctreeNode* c = new OctreeNode;
        c->parent = this;
        c->size = halfSize;
        c->halfSize = halfSize * 0.5;
        c->blf = calcSubBLF(j);
        c->center = c->blf + c->halfSize;
        c->models = models;
        c->maxDepth = maxDepth;
        c->level = level + 1;
        // Attached before the recursion, so the destructor also frees a child whose build is
        // stopped.
        children.push_back(c);
        // Needs the child's parent, models, center and halfSize, all set above.
        c->calcIntersectedFacet();
        if (!c->buildTree(stopped))
            return false;
    }
    // Only leaves keep faces; give the memory back as well.
    for (std::vector<int>& list : facets)
        std::vector<int>().swap(list);
    // The same depth-first order getLeafNodes gives, taken from the children's
    // finished lists instead of walking every subtree again.
    for (OctreeNode* child : children) {
        // An unsplit child is a leaf itself; its own leafNodes is empty.
        if (child->children.empty())
            leafNodes.push_back(child);
        else
            leafNodes.insert(leafNodes.end(), child->leafNodes.begin(), child->leafNodes.end());
    }
    return true;
}

// Children 0 to 3 go round the lower half, 4 to 7 repeat that at half height. For a box at the
// origin with sides of 8, child 6 starts at (4, 4, 4).
FPoint3 OctreeNode::calcSubBLF(int j) const
{
    const FPoint3 h = size * 0.5;
    switch (j) {
    case 0: return blf;
    case 1: return blf + FPoint3(h.x, 0, 0);
    case 2: return blf + FPoint3(h.x, h.y, 0);
    case 3: return blf + FPoint3(0, h.y, 0);
    case 4: return blf + FPoint3(0, 0, h.z);
    case 5: return blf + FPoint3(h.x, 0, h.z);
    case 6: return blf + FPoint3(h.x, h.y, h.z);
    default: return blf + FPoint3(0, h.y, h.z);
    }
}

// Tests only the faces the parent kept, so work shrinks with depth. A face crossing a border goes
// to every child it touches.
void OctreeNode::calcIntersectedFacet()
{
    // Filter into one reused buffer so each list is allocated once at its
    // final size instead of growing step by step.
    thread_local std::vector<int> kept;
    facets.assign(parent->facets.size(), std::vector<int>());
    for (std::size_t k = 0; k < facets.size(); ++k) {
        kept.clear();
        for (int face : parent->facets[k])
            if (isOverlapWithTriangle(models[k], face))
                kept.push_back(face);
        facets[k].assign(kept.begin(), kept.end());
    }
}

void OctreeNode::getLeafNodes(std::vector<OctreeNode*>& list)
{
    if (children.empty()) {
        list.push_back(this);
        return;
    }
    for (OctreeNode* child : children)
        child->getLeafNodes(list);
}

void OctreeNode::getCriticalNodes()
{
    criticalNodes.clear();
    for (OctreeNode* leaf : leafNodes) {
        // Leaves still have their lists, as buildTree empties only split nodes. After a complete
        // build, a leaf with two models sits at full depth, because anything shallower would have
        // been split.
        if (leaf->modelsWithFaces() >= 2) {
            criticalNodes.push_back(leaf);
            if (leaf->level != leaf->maxDepth)
                std::cout << "critical node is not max depth!" << std::endl;
        }
    }
    std::cout << "num critical node : " << criticalNodes.size() << std::endl;
}

// Separating axis test: box and triangle are apart exactly when their shadows on one of 13 axes
// are. These are the three box axes, nine products of a box axis with an edge, and the triangle's
// normal. Moving the corners to the box centre makes the box run from -halfSize to halfSize. Mere
// touching counts as overlap.
bool OctreeNode::isOverlapWithTriangle(const zoltVolume* model, int face) const
{
    const VolumeFace& f = model->faces[static_cast<std::size_t>(face)];
    const FPoint3 v0 = model->worldPoints[static_cast<std::size_t>(f.vertexIndex[0])] - center;
    const FPoint3 v1 = model->worldPoints[static_cast<std::size_t>(f.vertexIndex[1])] - center;
    const FPoint3 v2 = model->worldPoints[static_cast<std::size_t>(f.vertexIndex[2])] - center;
    // The box's own axes first: every test must pass, and this one rejects
    // most of the parent's triangles for the price of a bounds check.
    double mn, mx;
    findMinMax(v0.x, v1.x, v2.x, mn, mx);
    if (mn > halfSize.x || mx < -halfSize.x)
        return false;
    findMinMax(v0.y, v1.y, v2.y, mn, mx);
    if (mn > halfSize.y || mx < -halfSize.y)
        return false;
    findMinMax(v0.z, v1.z, v2.z, mn, mx);
    if (mn > halfSize.z || mx < -halfSize.z)
        return false;

    const FPoint3 e0 = v1 - v0;
    const FPoint3 e1 = v2 - v1;
    const FPoint3 e2 = v0 - v2;

    double fex = std::fabs(e0.x), fey = std::fabs(e0.y), fez = std::fabs(e0.z);
    // Both ends of an edge project to the same value on an axis built from it, so each helper gets
    // just two corners: one end and the corner opposite.
    if (!axisTest_x01(e0.z, e0.y, fez, fey, v0, v2) || !axisTest_y02(e0.z, e0.x, fez, fex, v0, v2) ||
        !axisTest_z12(e0.y, e0.x, fey, fex, v1, v2))
        return false;
    fex = std::fabs(e1.x), fey = std::fabs(e1.y), fez = std::fabs(e1.z);
    if (!axisTest_x01(e1.z, e1.y, fez, fey, v0, v2) || !axisTest_y02(e1.z, e1.x, fez, fex, v0, v2) ||
        !axisTest_z0(e1.y, e1.x, fey, fex, v0, v1))
        return false;
    fex = std::fabs(e2.x), fey = std::fabs(e2.y), fez = std::fabs(e2.z);
    if (!axisTest_x2(e2.z, e2.y, fez, fey, v0, v1) || !axisTest_y1(e2.z, e2.x, fez, fex, v0, v1) ||
        !axisTest_z12(e2.y, e2.x, fey, fex, v1, v2))
        return false;

    // A triangle without area has a zero normal, which passes here, so the earlier axes decide.
    return planeBoxOverlap(FPoint3::cross(e0, e1), v0, halfSize);
}

namespace {
// p and q are the triangle's extremes and rad is the box's reach on the axis. Values 3 and 5 are
// separate from a reach of 2, but not from 3.
bool separates(double p, double q, double rad)
{
    const double mn = p < q ? p : q;
    const double mx = p < q ? q : p;
    return mn > rad || mx < -rad;
}
} // namespace

// a and b are the edge's z and y, fa and fb their absolute values, which give the box's reach. The
// partner x2 has the same formula for another pair of corners; the y and z helpers are paired
// likewise.
bool OctreeNode::axisTest_x01(double a, double b, double fa, double fb, const FPoint3& v0, const FPoint3& v2) const
{
    return !separates(a * v0.y - b * v0.z, a * v2.y - b * v2.z, fa * halfSize.y + fb * halfSize.z);
}

bool OctreeNode::axisTest_x2(double a, double b, double fa, double fb, const FPoint3& v0, const FPoint3& v1) const
{
    return !separates(a * v0.y - b * v0.z, a * v1.y - b * v1.z, fa * halfSize.y + fb * halfSize.z);
}

bool OctreeNode::axisTest_y02(double a, double b, double fa, double fb, const FPoint3& v0, const FPoint3& v2) const
{
    return !separates(-a * v0.x + b * v0.z, -a * v2.x + b * v2.z, fa * halfSize.x + fb * halfSize.z);
}

bool OctreeNode::axisTest_y1(double a, double b, double fa, double fb, const FPoint3& v0, const FPoint3& v1) const
{
    return !separates(-a * v0.x + b * v0.z, -a * v1.x + b * v1.z, fa * halfSize.x + fb * halfSize.z);
}

bool OctreeNode::axisTest_z12(double a, double b, double fa, double fb, const FPoint3& v1, const FPoint3& v2) const
{
    return !separates(a * v1.x - b * v1.y, a * v2.x - b * v2.y, fa * halfSize.x + fb * halfSize.y);
}

bool OctreeNode::axisTest_z0(double a, double b, double fa, double fb, const FPoint3& v0, const FPoint3& v1) const
{
    return !separates(a * v0.x - b * v0.y, a * v1.x - b * v1.y, fa * halfSize.x + fb * halfSize.y);
}

void OctreeNode::findMinMax(double x0, double x1, double x2, double& min, double& max)
{
    min = max = x0;
    if (x1 < min)
        min = x1;
    if (x1 > max)
        max = x1;
    if (x2 < min)
        min = x2;
    if (x2 > max)
        max = x2;
}

// vmin is the box corner lying farthest against the normal, vmax the one farthest along it, both
// measured from a point of the plane. The plane misses the box if vmin is in front or vmax behind.
// With normal (0, 0, 1), vertex z 3 and half size 2, vmax.z is -1, so the box lies behind.
bool OctreeNode::planeBoxOverlap(const FPoint3& normal, const FPoint3& vertex, const FPoint3& maxbox)
{
    FPoint3 vmin, vmax;
    for (int q = 0; q < 3; ++q) {
        if (normal[q] > 0) {
            vmin[q] = -maxbox[q] - vertex[q];
            vmax[q] = maxbox[q] - vertex[q];
        } else {
            vmin[q] = maxbox[q] - vertex[q];
            vmax[q] = -maxbox[q] - vertex[q];
        }
    }
    if (normal.dot(vmin) > 0)
        return false;
    return normal.dot(vmax) >= 0;
}

OctreeNode* OctreeNode::getRootNode()
{
    OctreeNode* node = this;
    while (node->parent)
        node = node->parent;
    return node;
}

// Pointers to child nodes taken from getLeafNodes or the node lists are dangling after this. The
// box, level and maxDepth keep their values.
void OctreeNode::clear()
{
    for (OctreeNode* child : children)
        delete child;
    children.clear();
    models.clear();
    leafNodes.clear();
    // The critical leaves were among the deleted children.
    criticalNodes.clear();
    facets.clear();
}
