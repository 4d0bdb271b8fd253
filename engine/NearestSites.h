#pragma once
// A 2D tree over points ("sites") that finds the site with the least score
// seen from a query point, where the score is a single-precision squared
// distance plus any non-negative extra. Ties go to the lowest scan order, so
// the answer equals that of a full scan in order with a strict less-than.
// Sites can be removed; the tree keeps live counts to skip emptied branches.
// The tree is built when the queries have spent the given number of plain
// scans over all sites; until then a query scans them in slot order.
#include <cstdint>
#include <limits>
#include <vector>

#include "clipper.hpp"

namespace engine {

class NearestSites {
public:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    struct Site {
        ClipperLib::IntPoint point;
        uint32_t order; // position in the equivalent scan; lower wins a tie
    };

    static constexpr uint32_t kAlwaysScan = 0xFFFFFFFFu;
    // Slot k of the index is sites[k].
    explicit NearestSites(std::vector<Site> sites = {}, uint32_t scansBeforeTree = 0);

    void remove(uint32_t slot);
    uint32_t live() const { return live_; }
    const Site& site(uint32_t slot) const { return sites_[slot]; }

    // The slot with the least score (score(slot) is a float that is never
    // below the single-precision squared distance from q to the site), the
    // lowest order winning a tie; only scores below limit count. kNone when
    // no site qualifies.
    template <class Score>
    uint32_t nearest(const ClipperLib::IntPoint& q, Score score, float limit) const;

private:
    struct Node {
        int64_t minX, minY, maxX, maxY;
        uint32_t begin, end; // range of entries_ (leaves only)
        int32_t left = -1, right = -1, parent = -1;
        uint32_t live;
    };
    int32_t build(uint32_t begin, uint32_t end, int32_t parent) const;
    void buildTree() const;
    template <class Score>
    uint32_t scan(Score score, float limit) const;
    // The running answer: a strictly smaller score wins, the lower order a tie.
    struct Best {
        float score;
        uint32_t slot = kNone, order = kNone;
        template <class Score>
        void consider(uint32_t candidate, const NearestSites& index, Score& scoreOf)
        {
            if (!index.alive_[candidate])
                return;
            const float s = scoreOf(candidate);
            const uint32_t o = index.sites_[candidate].order;
            if (s < score || (s == score && slot != kNone && o < order)) {
                score = s;
                slot = candidate;
                order = o;
            }
        }
    };
    static double boxDistanceSquared(const Node& node, const ClipperLib::IntPoint& q);

    struct Entry {
        ClipperLib::IntPoint point;
        uint32_t slot;
    };
    std::vector<Site> sites_;
    std::vector<uint8_t> alive_;   // per slot
    uint32_t live_ = 0;
    // The tree, built on demand by a query.
    mutable bool built_ = false;
    mutable uint64_t scanBudget_ = 0; // site scores a query may still spend on plain scans
    mutable std::vector<Entry> entries_;   // the sites grouped by leaf, points kept beside the slot for locality
    mutable std::vector<int32_t> leafOf_;  // per slot
    mutable std::vector<Node> nodes_;
    mutable std::vector<int32_t> stack_;
};

template <class Score>
uint32_t NearestSites::nearest(const ClipperLib::IntPoint& q, Score score, float limit) const
{
    // A float squared distance is at least the exact one times (1 - 5 * 2^-24);
    // the slack keeps every branch that could tie.
    constexpr double kShrink = 1.0 - 1e-6;
    if (live() == 0)
        return kNone;
    if (!built_) {
        if (scanBudget_ >= sites_.size()) {
            scanBudget_ -= sites_.size();
            return scan(score, limit);
        }
        buildTree();
    }
    Best best{limit};
    stack_.clear();
    stack_.push_back(0);
    while (!stack_.empty()) {
        const Node& node = nodes_[stack_.back()];
        stack_.pop_back();
        if (node.live == 0)
            continue;
        if (boxDistanceSquared(node, q) * kShrink > double(best.score))
            continue;
        if (node.left < 0) {
            for (uint32_t k = node.begin; k < node.end; ++k)
                best.consider(entries_[k].slot, *this, score);
            continue;
        }
        // Nearer child last, so it is searched first.
        const double dl = boxDistanceSquared(nodes_[node.left], q);
        const double dr = boxDistanceSquared(nodes_[node.right], q);
        if (dl <= dr) {
            stack_.push_back(node.right);
            stack_.push_back(node.left);
        } else {
            stack_.push_back(node.left);
            stack_.push_back(node.right);
        }
    }
    return best.slot;
}

template <class Score>
uint32_t NearestSites::scan(Score score, float limit) const
{
    Best best{limit};
    for (uint32_t slot = 0; slot < sites_.size(); ++slot)
        best.consider(slot, *this, score);
    return best.slot;
}

} // namespace engine
