/*
 * Splits the sites into a tree whose nodes carry a bounding box and a live count, and lowers those
 * counts as sites are removed. buildTree fills the entries and sizes the leaf table, then build
 * reorders the entries and links the nodes. Removal works before or after building. Const queries
 * change the budget, the tree and the stack, so threads sharing one index must take turns.
 */
#include "engine/NearestSites.h"

#include <algorithm>

namespace engine {

namespace {
constexpr uint32_t kLeafSize = 8;
} // namespace

// The other members are sized from sites_, so it has to stay declared before them. Two scans over
// 1000 sites give a budget of 2000 site scores.
NearestSites::NearestSites(std::vector<Site> sites, uint32_t scansBeforeTree)
    : sites_(std::move(sites)), alive_(sites_.size(), 1), live_(uint32_t(sites_.size())),
      scanBudget_(scansBeforeTree == kAlwaysScan ? std::numeric_limits<uint64_t>::max()
                                                 : uint64_t(scansBeforeTree) * sites_.size())
{
}

void NearestSites::buildTree() const
{
    built_ = true;
    if (sites_.empty())
        return;
    leafOf_.assign(sites_.size(), -1);
    entries_.resize(sites_.size());
    for (uint32_t k = 0; k < entries_.size(); ++k)
        entries_[k] = {sites_[k].point, k};
    nodes_.reserve(4 * (sites_.size() / kLeafSize + 1));
    build(0, uint32_t(entries_.size()), -1);
}

int32_t NearestSites::build(uint32_t begin, uint32_t end, int32_t parent) const
{
    const int32_t index = int32_t(nodes_.size());
    nodes_.push_back(Node());
    Node node;
    node.minX = node.minY = std::numeric_limits<int64_t>::max();
    node.maxX = node.maxY = std::numeric_limits<int64_t>::min();
    for (uint32_t k = begin; k < end; ++k) {
        const ClipperLib::IntPoint& p = entries_[k].point;
        node.minX = std::min<int64_t>(node.minX, p.X);
        node.maxX = std::max<int64_t>(node.maxX, p.X);
        node.minY = std::min<int64_t>(node.minY, p.Y);
        node.maxY = std::max<int64_t>(node.maxY, p.Y);
    }
    node.begin = begin;
    node.end = end;
    node.parent = parent;
    node.live = end - begin;
    // alive_ is 1 or 0, so only a removed site takes one off the count.
    if (live_ != sites_.size()) // some sites went before the tree was built
        for (uint32_t k = begin; k < end; ++k)
            node.live -= 1u - alive_[entries_[k].slot];
    if (end - begin <= kLeafSize) {
        for (uint32_t k = begin; k < end; ++k)
            leafOf_[entries_[k].slot] = index;
        nodes_[index] = node;
        return index;
    }
    const bool splitX = (node.maxX - node.minX) >= (node.maxY - node.minY);
    // Halving by count rather than by coordinate ends the recursion even when all points coincide:
    // 9 entries become 4 and 5.
    const uint32_t mid = begin + (end - begin) / 2;
    std::nth_element(entries_.begin() + begin, entries_.begin() + mid, entries_.begin() + end,
                     [splitX](const Entry& a, const Entry& b) {
                         return splitX ? a.point.X < b.point.X : a.point.Y < b.point.Y;
                     });
    // Stored before the recursion, and the children are set through the index afterwards, since
    // growing nodes_ can move its elements.
    nodes_[index] = node;
    const int32_t left = build(begin, mid, index);
    const int32_t right = build(mid, end, index);
    nodes_[index].left = left;
    nodes_[index].right = right;
    return index;
}

void NearestSites::remove(uint32_t slot)
{
    // A repeated removal must not lower the counts twice.
    if (slot >= alive_.size() || !alive_[slot])
        return;
    alive_[slot] = 0;
    --live_;
    if (!built_)
        return;
    // From the leaf up to the root, whose parent is -1.
    for (int32_t n = leafOf_[slot]; n >= 0; n = nodes_[n].parent)
        --nodes_[n].live;
}

double NearestSites::boxDistanceSquared(const Node& node, const ClipperLib::IntPoint& q)
{
    double dx = 0, dy = 0;
    if (q.X < node.minX)
        dx = double(node.minX - q.X);
    else if (q.X > node.maxX)
        dx = double(q.X - node.maxX);
    if (q.Y < node.minY)
        dy = double(node.minY - q.Y);
    else if (q.Y > node.maxY)
        dy = double(q.Y - node.maxY);
    return dx * dx + dy * dy;
}

} // namespace engine
