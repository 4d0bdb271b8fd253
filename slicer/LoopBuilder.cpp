#include "slicer/LoopBuilder.h"

#include "engine/Geometry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <queue>
#include <set>
#include <unordered_map>

namespace loopbuild {

using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

namespace {

// Grid cell edge in micrometres; gaps worth closing are below 10 mm, so a
// search never looks further than a dozen rings.
constexpr int64_t kCell = 1000;
constexpr int64_t kLinkLimit = 400;        // ends closer than 20 um link
constexpr int64_t kGapLimit = 100000000;   // ends closer than 10 mm get closed
constexpr int kLoopReach = 100;            // a piece end this close to a loop edge stitches
// Loop edges are filed under coarser cells: a point only ever looks in its own cell.
constexpr int64_t kEdgeCell = 4000;
// Steps between looks at the stop flag.
constexpr size_t kStopLook = 64;

int64_t floorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

uint64_t cellKey(int64_t cx, int64_t cy)
{
    return (static_cast<uint64_t>(static_cast<uint32_t>(cx)) << 32) | static_cast<uint32_t>(cy);
}

// Cell keys are packed coordinates; spread them so neighbouring cells do not
// share hash buckets.
struct CellHash {
    size_t operator()(uint64_t key) const
    {
        key ^= key >> 30;
        key *= 0xbf58476d1ce4e5b9ull;
        key ^= key >> 27;
        key *= 0x94d049bb133111ebull;
        key ^= key >> 31;
        return static_cast<size_t>(key);
    }
};

int64_t dist2(const IntPoint& a, const IntPoint& b)
{
    return pointLengthSquared(a - b);
}

// Piece ends by grid cell, grouped by exact point: pieces sharing an end
// (repeated triangles cut the same way) cost one look, not one each. A piece
// is taken out when its end moves or it is cleared.
class EndGroups {
public:
    struct Group {
        IntPoint p;
        std::set<int> pieces;
    };

    void insert(const IntPoint& p, int piece)
    {
        auto found = byPoint_.find(p);
        if (found == byPoint_.end()) {
            found = byPoint_.emplace(p, static_cast<int>(groups_.size())).first;
            groups_.push_back({p, {}});
            cells_[cellKey(floorDiv(p.X, kCell), floorDiv(p.Y, kCell))].push_back(found->second);
        }
        groups_[found->second].pieces.insert(piece);
    }

    void erase(const IntPoint& p, int piece)
    {
        const auto found = byPoint_.find(p);
        if (found != byPoint_.end())
            groups_[found->second].pieces.erase(piece);
    }

    // The pieces with an end at p, or null.
    const std::set<int>* at(const IntPoint& p) const
    {
        const auto found = byPoint_.find(p);
        return found == byPoint_.end() ? nullptr : &groups_[found->second].pieces;
    }

    // Visits groups ring by ring around p while a ring may still hold a point
    // with squared distance <= limit; the visitor may lower limit as it goes.
    template <class Visit>
    void search(const IntPoint& p, const int64_t& limit, Visit&& visit) const
    {
        // A sparse grid is cheaper to walk whole than ring by ring; visitors
        // check distances themselves, so extra groups do no harm.
        const int64_t rings = static_cast<int64_t>(std::sqrt(double(limit))) / kCell + 2;
        if (static_cast<int64_t>(cells_.size()) < (2 * rings + 1) * (2 * rings + 1)) {
            for (const auto& cell : cells_)
                for (int g : cell.second)
                    visitGroup(g, p, visit);
            return;
        }
        const int64_t cx = floorDiv(p.X, kCell);
        const int64_t cy = floorDiv(p.Y, kCell);
        for (int64_t r = 0;; ++r) {
            // Every point of ring r lies more than (r - 1) cells away.
            const int64_t lower = (r - 1) * kCell;
            if (r >= 2 && lower * lower >= limit)
                break;
            if (r == 0) {
                visitCell(cx, cy, p, visit);
                continue;
            }
            for (int64_t x = cx - r; x <= cx + r; ++x) {
                visitCell(x, cy - r, p, visit);
                visitCell(x, cy + r, p, visit);
            }
            for (int64_t y = cy - r + 1; y <= cy + r - 1; ++y) {
                visitCell(cx - r, y, p, visit);
                visitCell(cx + r, y, p, visit);
            }
        }
    }

private:
    struct PointHash {
        size_t operator()(const IntPoint& p) const { return CellHash()(cellKey(p.X, p.Y) ^ (uint64_t(p.X) >> 32)); }
    };

    template <class Visit>
    void visitGroup(int g, const IntPoint& p, Visit& visit) const
    {
        const Group& group = groups_[g];
        if (!group.pieces.empty())
            visit(group, dist2(group.p, p));
    }

    template <class Visit>
    void visitCell(int64_t x, int64_t y, const IntPoint& p, Visit& visit) const
    {
        auto it = cells_.find(cellKey(x, y));
        if (it == cells_.end())
            return;
        for (int g : it->second)
            visitGroup(g, p, visit);
    }

    std::vector<Group> groups_;
    std::unordered_map<IntPoint, int, PointHash> byPoint_;
    std::unordered_map<uint64_t, std::vector<int>, CellHash> cells_; // group indexes
};

void appendPath(Path& to, const Path& from)
{
    to.insert(to.end(), from.begin(), from.end());
}

void appendReversed(Path& to, const Path& from)
{
    to.insert(to.end(), from.rbegin(), from.rend());
}

// Appends points to a piece and keeps its open length current.
void extendPiece(Piece& piece, Path::const_iterator begin, Path::const_iterator end)
{
    if (begin == end)
        return;
    IntPoint prev = piece.points.empty() ? *begin : piece.points.back();
    int64_t added = 0;
    for (auto it = begin; it != end; ++it) {
        added += pointLength(*it - prev);
        prev = *it;
    }
    piece.points.insert(piece.points.end(), begin, end);
    piece.openLength += added;
}

void extendPiece(Piece& piece, const Path& points)
{
    extendPiece(piece, points.begin(), points.end());
}

int64_t closedLength(const Piece& piece)
{
    return piece.openLength + pointLength(piece.last() - piece.first());
}

} // namespace

int64_t openLengthOf(const Path& path)
{
    int64_t sum = 0;
    for (size_t k = 1; k < path.size(); ++k)
        sum += pointLength(path[k] - path[k - 1]);
    return sum;
}

bool footOnEdge(const Path& loop, uint32_t pointIndex, const IntPoint& p, IntPoint& foot)
{
    const IntPoint& p0 = loop[pointIndex == 0 ? loop.size() - 1 : pointIndex - 1];
    const IntPoint& p1 = loop[pointIndex];
    const IntPoint d = p1 - p0;
    const int64_t len = pointLength(d);
    if (len <= 1)
        return false;
    const int64_t t = dotProduct(d, p - p0) / len;
    if (t < 0 || t > len)
        return false;
    const IntPoint q = p0 + d * static_cast<int32_t>(t) / static_cast<int32_t>(len);
    if (!isShorterThan(q - p, kLoopReach))
        return false;
    foot = q;
    return true;
}

NearestLoop nearestLoopPointNaive(const Paths& loops, const IntPoint& p)
{
    NearestLoop result;
    for (size_t n = 0; n < loops.size(); ++n) {
        const Path& loop = loops[n];
        for (uint32_t i = 0; i < loop.size(); ++i) {
            IntPoint q;
            if (footOnEdge(loop, i, p, q)) {
                result.point = q;
                result.loopIndex = static_cast<int>(n);
                result.pointIndex = i;
                return result;
            }
        }
    }
    return result;
}

Path walkLoop(const Path& loop, int s, int t)
{
    Path out;
    const int n = static_cast<int>(loop.size());
    if (n == 0)
        return out;
    for (int k = s; k != t; k = (k + 1) % n)
        out.push_back(loop[k]);
    return out;
}

namespace {
// The shorter way round from a to b along the loop both lie next to;
// walkLength(loopIndex, from, to, start, finish) measures start, loop[from]
// on to loop[to - 1], finish.
template <class WalkLength>
Bridge shorterBridge(const IntPoint& a, const NearestLoop& ra, const IntPoint& b, const NearestLoop& rb,
                     WalkLength walkLength)
{
    Bridge result;
    if (ra.loopIndex == -1 || ra.loopIndex != rb.loopIndex)
        return result;
    result.loopIndex = ra.loopIndex;
    result.indexA = static_cast<int>(ra.pointIndex);
    result.indexB = static_cast<int>(rb.pointIndex);
    if (result.indexA == result.indexB) {
        result.length = pointLength(a - b);
        result.aToB = true;
        return result;
    }
    const int64_t fromA = walkLength(result.loopIndex, result.indexA, result.indexB, a, b);
    const int64_t fromB = walkLength(result.loopIndex, result.indexB, result.indexA, b, a);
    result.aToB = fromA < fromB;
    result.length = result.aToB ? fromA : fromB;
    return result;
}
} // namespace

Bridge bridgeFrom(const Paths& loops, const IntPoint& a, const NearestLoop& ra, const IntPoint& b,
                  const NearestLoop& rb)
{
    auto walkLength = [&](int loopIndex, int from, int to, const IntPoint& start, const IntPoint& finish) {
        const Path& loop = loops[loopIndex];
        IntPoint prev = loop[from];
        int64_t len = pointLength(prev - start);
        for (const IntPoint& q : walkLoop(loop, from, to)) {
            len += pointLength(prev - q);
            prev = q;
        }
        return len + pointLength(prev - finish);
    };
    return shorterBridge(a, ra, b, rb, walkLength);
}

void linkPieces(std::vector<Piece>& pieces, Paths& loops, const engine::Stop& stop)
{
    EndGroups firsts;
    for (size_t k = 0; k < pieces.size(); ++k)
        if (!pieces[k].empty())
            firsts.insert(pieces[k].first(), static_cast<int>(k));

    const int64_t searchLimit = kLinkLimit - 1;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i % kStopLook == 0 && stop.requested("linking"))
            return;
        size_t nextJ = 0;
        while (!pieces[i].empty()) {
            // The first piece at or after nextJ whose start meets the end of i.
            size_t found = SIZE_MAX;
            firsts.search(pieces[i].last(), searchLimit, [&](const EndGroups::Group& g, int64_t d2) {
                if (d2 >= kLinkLimit)
                    return;
                const auto it = g.pieces.lower_bound(static_cast<int>(nextJ));
                if (it != g.pieces.end() && static_cast<size_t>(*it) < found)
                    found = static_cast<size_t>(*it);
            });
            if (found == SIZE_MAX)
                break;
            firsts.erase(pieces[found].first(), static_cast<int>(found));
            if (found == i) {
                loops.push_back(std::move(pieces[i].points));
                pieces[i].clear();
                break;
            }
            extendPiece(pieces[i], pieces[found].points);
            pieces[found].clear();
            nextJ = found + 1;
        }
    }
}

namespace {

// Each piece's best choice, a heap to find the overall best one, and who
// points at whom so a join re-examines only the pieces it concerns. The
// overall best is the smallest metric, then the earliest piece, then that
// piece's own order of candidates: the pair an all-pairs scan would take.
template <class Choice>
class ChoiceBook {
public:
    explicit ChoiceBook(size_t n) : best_(n), pointedBy_(n) {}

    const Choice& operator[](int k) const { return best_[k]; }

    void set(int k, const Choice& c)
    {
        best_[k] = c;
        if (!c.valid())
            return;
        heap_.push({c, k});
        if (c.target() >= 0)
            pointedBy_[c.target()].push_back(k);
    }

    // The piece holding the overall best choice, or -1.
    int top(const std::vector<Piece>& pieces)
    {
        while (!heap_.empty()) {
            const Entry& e = heap_.top();
            if (!pieces[e.piece].empty() && best_[e.piece] == e.choice)
                return e.piece;
            heap_.pop();
        }
        return -1;
    }

    // Moves out the pieces whose current choice names target.
    void takePointingAt(int target, std::vector<int>& out)
    {
        std::vector<int> list;
        list.swap(pointedBy_[target]);
        for (int k : list)
            if (best_[k].valid() && best_[k].target() == target)
                out.push_back(k);
    }

private:
    struct Entry {
        Choice choice;
        int piece;
    };
    struct Later {
        bool operator()(const Entry& a, const Entry& b) const
        {
            if (a.choice.metric() != b.choice.metric())
                return a.choice.metric() > b.choice.metric();
            if (a.piece != b.piece)
                return a.piece > b.piece;
            return b.choice.before(a.choice);
        }
    };
    std::vector<Choice> best_;
    std::vector<std::vector<int>> pointedBy_;
    std::priority_queue<Entry, std::vector<Entry>, Later> heap_;
};

void dedupe(std::vector<int>& list)
{
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

struct GapChoice {
    int64_t score = kGapLimit;
    int j = INT_MAX;
    bool reversed = true;

    bool valid() const { return score < kGapLimit; }
    int64_t metric() const { return score; }
    int target() const { return j; }
    bool operator==(const GapChoice& o) const { return score == o.score && j == o.j && reversed == o.reversed; }
    bool before(const GapChoice& o) const
    {
        if (score != o.score)
            return score < o.score;
        if (j != o.j)
            return j < o.j;
        return !reversed && o.reversed;
    }
};

// Pieces that share their last point have the same candidates but one (each
// cannot be joined reversed to itself), and each has another at distance 0:
// the one with the lowest index, the leader, always goes first. Only leaders
// keep a choice. A choice whose partner was cleared or moved is found out
// when it comes to the top, and only then worked out again: a join no longer
// costs every piece that pointed at a partner a new search.
class GapCloser {
public:
    GapCloser(std::vector<Piece>& pieces, Paths& loops, const engine::Stop& stop)
        : pieces_(pieces), loops_(loops), stop_(stop), best_(pieces.size())
    {
        for (size_t k = 0; k < pieces.size(); ++k) {
            if (pieces[k].empty())
                continue;
            firsts_.insert(pieces[k].first(), static_cast<int>(k));
            lasts_.insert(pieces[k].last(), static_cast<int>(k));
        }
        for (size_t k = 0; k < pieces.size(); ++k) {
            if (k % kStopLook == 0 && stop_.requested("gap ends"))
                return;
            if (!pieces[k].empty() && leads(static_cast<int>(k)))
                refresh(static_cast<int>(k));
        }
    }

    void run()
    {
        for (size_t step = 0; !heap_.empty(); ++step) {
            if (step % kStopLook == 0 && stop_.requested("gap closing"))
                return;
            const Entry top = heap_.top();
            heap_.pop();
            const int i = top.piece;
            if (pieces_[i].empty() || !(best_[i] == top.choice) || !leads(i))
                continue;
            if (!holds(i, top.choice)) {
                refresh(i);
                continue;
            }
            join(i, top.choice);
        }
    }

private:
    struct Entry {
        GapChoice choice;
        int piece;
    };
    // The overall best is the smallest score, then the earliest piece, then
    // that piece's own order of candidates: the pair an all-pairs scan takes.
    struct Later {
        bool operator()(const Entry& a, const Entry& b) const
        {
            if (a.choice.score != b.choice.score)
                return a.choice.score > b.choice.score;
            if (a.piece != b.piece)
                return a.piece > b.piece;
            return b.choice.before(a.choice);
        }
    };

    bool leads(int k) const
    {
        const std::set<int>* group = lasts_.at(pieces_[k].last());
        return group && !group->empty() && *group->begin() == k;
    }

    // The choice still names a piece at that distance.
    bool holds(int i, const GapChoice& c) const
    {
        const Piece& pj = pieces_[c.j];
        if (pj.empty())
            return false;
        if (c.reversed)
            return c.j != i && dist2(pieces_[i].last(), pj.last()) == c.score;
        return dist2(pieces_[i].last(), pj.first()) == c.score;
    }

    void offer(int k, const GapChoice& c)
    {
        best_[k] = c;
        if (c.valid())
            heap_.push({c, k});
    }

    void refresh(int k) { offer(k, bestFor(k)); }

    GapChoice bestFor(int i) const
    {
        GapChoice best;
        int64_t limit = kGapLimit - 1;
        const IntPoint& end = pieces_[i].last();
        auto consider = [&](const GapChoice& c) {
            if (c.score < kGapLimit && c.before(best)) {
                best = c;
                limit = c.score;
            }
        };
        firsts_.search(end, limit, [&](const EndGroups::Group& g, int64_t d2) {
            consider({d2, *g.pieces.begin(), false});
        });
        lasts_.search(end, limit, [&](const EndGroups::Group& g, int64_t d2) {
            auto it = g.pieces.begin();
            if (*it == i)
                ++it;
            if (it != g.pieces.end())
                consider({d2, *it, true});
        });
        return best;
    }

    // Takes k's last point out of its group; a group that loses its leader
    // has a new one to work out.
    void leaveLasts(int k, std::vector<int>& newLeaders)
    {
        const IntPoint p = pieces_[k].last();
        lasts_.erase(p, k);
        const std::set<int>* group = lasts_.at(p);
        if (group && !group->empty() && k < *group->begin())
            newLeaders.push_back(*group->begin());
    }

    void drop(int k, std::vector<int>& newLeaders)
    {
        firsts_.erase(pieces_[k].first(), k);
        leaveLasts(k, newLeaders);
    }

    void join(int i, const GapChoice& choice)
    {
        const int j = choice.j;
        std::vector<int> newLeaders;
        int changed = -1;
        if (i == j) {
            drop(i, newLeaders);
            loops_.push_back(std::move(pieces_[i].points));
            pieces_[i].clear();
        } else if (choice.reversed) {
            // The piece that is longer as a closed loop keeps its direction.
            const bool iKeeps = closedLength(pieces_[i]) > closedLength(pieces_[j]);
            changed = iKeeps ? i : j;
            const int cleared = iKeeps ? j : i;
            drop(cleared, newLeaders);
            leaveLasts(changed, newLeaders);
            Path tail(pieces_[cleared].points.rbegin(), pieces_[cleared].points.rend());
            extendPiece(pieces_[changed], tail);
            pieces_[cleared].clear();
        } else {
            drop(j, newLeaders);
            leaveLasts(i, newLeaders);
            extendPiece(pieces_[i], pieces_[j].points);
            pieces_[j].clear();
            changed = i;
        }

        // Only the last point of the joined piece moved; starts never change.
        if (changed >= 0)
            lasts_.insert(pieces_[changed].last(), changed);
        dedupe(newLeaders);
        for (int k : newLeaders)
            if (!pieces_[k].empty() && leads(k))
                refresh(k);
        if (changed < 0)
            return;
        if (leads(changed))
            refresh(changed);
        // The moved end is a new reversed candidate for the leaders near it.
        const int64_t limit = kGapLimit - 1;
        lasts_.search(pieces_[changed].last(), limit, [&](const EndGroups::Group& g, int64_t d2) {
            const int m = *g.pieces.begin();
            if (m == changed || d2 >= kGapLimit)
                return;
            const GapChoice c{d2, changed, true};
            if (c.before(best_[m]))
                offer(m, c);
        });
    }

    std::vector<Piece>& pieces_;
    Paths& loops_;
    const engine::Stop stop_;
    EndGroups firsts_;
    EndGroups lasts_;
    std::vector<GapChoice> best_;
    std::priority_queue<Entry, std::vector<Entry>, Later> heap_;
};

// Loop edges by grid cell, with running edge lengths per loop so a bridge
// length costs the same whatever the distance walked.
class LoopIndex {
public:
    explicit LoopIndex(const Paths& loops) : loops_(loops)
    {
        for (size_t n = 0; n < loops.size(); ++n)
            addLoop(static_cast<int>(n));
    }

    void addLoop(int n)
    {
        const Path& loop = loops_[n];
        if (static_cast<int>(prefix_.size()) <= n)
            prefix_.resize(n + 1);
        std::vector<int64_t>& sums = prefix_[n];
        sums.assign(loop.size() + 1, 0);
        for (size_t k = 0; k < loop.size(); ++k)
            sums[k + 1] = sums[k] + pointLength(loop[(k + 1) % loop.size()] - loop[k]);
        for (uint32_t k = 0; k < loop.size(); ++k)
            addEdge(n, k, loop[k == 0 ? loop.size() - 1 : k - 1], loop[k]);
    }

    // Files the edge under every cell holding a point whose foot on the edge
    // can lie within reach: column by column along the edge, so a long
    // diagonal edge costs cells in proportion to its length, not its box.
    void addEdge(int n, uint32_t k, const IntPoint& p0, const IntPoint& p1)
    {
        // Feet are truncated to whole micrometres, so allow a little slack.
        const int64_t slack = kLoopReach + 2;
        const int64_t minX = std::min(p0.X, p1.X), maxX = std::max(p0.X, p1.X);
        for (int64_t cx = floorDiv(minX - kLoopReach, kEdgeCell); cx <= floorDiv(maxX + kLoopReach, kEdgeCell); ++cx) {
            const double xa = double(std::max(minX, cx * kEdgeCell - slack));
            const double xb = double(std::min(maxX, (cx + 1) * kEdgeCell + slack));
            double ya = double(std::min(p0.Y, p1.Y)), yb = double(std::max(p0.Y, p1.Y));
            if (p0.X != p1.X) {
                const double slope = double(p1.Y - p0.Y) / double(p1.X - p0.X);
                const double y1 = double(p0.Y) + (xa - double(p0.X)) * slope;
                const double y2 = double(p0.Y) + (xb - double(p0.X)) * slope;
                ya = std::min(y1, y2);
                yb = std::max(y1, y2);
            }
            const int64_t cy0 = floorDiv(int64_t(std::floor(ya)) - slack, kEdgeCell);
            const int64_t cy1 = floorDiv(int64_t(std::ceil(yb)) + slack, kEdgeCell);
            for (int64_t cy = cy0; cy <= cy1; ++cy)
                cells_[cellKey(cx, cy)].push_back({n, k});
        }
    }

    NearestLoop nearest(const IntPoint& p) const
    {
        NearestLoop result;
        auto it = cells_.find(cellKey(floorDiv(p.X, kEdgeCell), floorDiv(p.Y, kEdgeCell)));
        if (it == cells_.end())
            return result;
        // The first edge in loop order that reaches p, as a plain scan would find it.
        for (const EdgeRef& e : it->second) {
            if (result.loopIndex >= 0 &&
                (e.loop > result.loopIndex || (e.loop == result.loopIndex && e.point >= result.pointIndex)))
                continue;
            IntPoint q;
            if (footOnEdge(loops_[e.loop], e.point, p, q)) {
                result.point = q;
                result.loopIndex = e.loop;
                result.pointIndex = e.point;
            }
        }
        return result;
    }

    // Same result as bridgeFrom, without walking the loop.
    Bridge bridge(const IntPoint& a, const NearestLoop& ra, const IntPoint& b, const NearestLoop& rb) const
    {
        // From P[from] along the loop to P[to - 1]: the edges from, ..., to - 2.
        auto walkLength = [this](int loopIndex, int from, int to, const IntPoint& start, const IntPoint& finish) {
            const Path& loop = loops_[loopIndex];
            const std::vector<int64_t>& sums = prefix_[loopIndex];
            const int n = static_cast<int>(loop.size());
            const int edges = ((to - from) % n + n) % n - 1;
            int64_t arc;
            if (from + edges <= n)
                arc = sums[from + edges] - sums[from];
            else
                arc = (sums[n] - sums[from]) + sums[from + edges - n];
            const IntPoint& endPoint = loop[(to - 1 + n) % n];
            return pointLength(loop[from] - start) + arc + pointLength(endPoint - finish);
        };
        return shorterBridge(a, ra, b, rb, walkLength);
    }

private:
    struct EdgeRef {
        int loop;
        uint32_t point;
    };
    const Paths& loops_;
    std::unordered_map<uint64_t, std::vector<EdgeRef>, CellHash> cells_;
    std::vector<std::vector<int64_t>> prefix_;
};

struct StitchChoice {
    int64_t length = INT64_MAX;
    int order = INT_MAX; // -1: the piece closes onto itself; else the other piece

    bool valid() const { return length != INT64_MAX; }
    int64_t metric() const { return length; }
    int target() const { return order; }
    bool operator==(const StitchChoice& o) const { return length == o.length && order == o.order; }
    bool before(const StitchChoice& o) const
    {
        return length != o.length ? length < o.length : order < o.order;
    }
};

// Where a point must lie to reach a loop's edges.
struct Reach {
    IntPoint lo, hi;
    bool holds(const IntPoint& p) const { return p.X >= lo.X && p.X <= hi.X && p.Y >= lo.Y && p.Y <= hi.Y; }
};

Reach reachOf(const Path& loop)
{
    Reach box{IntPoint(INT64_MAX, INT64_MAX), IntPoint(INT64_MIN, INT64_MIN)};
    for (const IntPoint& p : loop) {
        box.lo = IntPoint(std::min(box.lo.X, p.X - kLoopReach), std::min(box.lo.Y, p.Y - kLoopReach));
        box.hi = IntPoint(std::max(box.hi.X, p.X + kLoopReach), std::max(box.hi.Y, p.Y + kLoopReach));
    }
    return box;
}

class Stitcher {
public:
    Stitcher(std::vector<Piece>& pieces, Paths& loops)
        : pieces_(pieces), loops_(loops), index_(loops), startNear_(pieces.size()), endNear_(pieces.size()),
          best_(pieces.size())
    {
        byStart_.resize(loops.size());
        byEnd_.resize(loops.size());
        for (size_t k = 0; k < pieces.size(); ++k) {
            if (pieces[k].empty())
                continue;
            locateStart(static_cast<int>(k));
            locateEnd(static_cast<int>(k));
        }
        for (size_t k = 0; k < pieces.size(); ++k)
            if (!pieces[k].empty())
                best_.set(static_cast<int>(k), bestFor(static_cast<int>(k)));
    }

    void run()
    {
        for (int bi; (bi = best_.top(pieces_)) >= 0;)
            join(bi, best_[bi].order < 0 ? bi : best_[bi].order);
    }

private:
    void locateStart(int k)
    {
        startNear_[k] = index_.nearest(pieces_[k].first());
        if (startNear_[k].loopIndex >= 0)
            byStart_[startNear_[k].loopIndex].push_back(k);
    }

    void locateEnd(int k)
    {
        endNear_[k] = index_.nearest(pieces_[k].last());
        if (endNear_[k].loopIndex >= 0)
            byEnd_[endNear_[k].loopIndex].push_back(k);
    }

    Bridge bridgeOf(int i, int j) const
    {
        return index_.bridge(pieces_[i].first(), startNear_[i], pieces_[j].last(), endNear_[j]);
    }

    StitchChoice bestFor(int i) const
    {
        StitchChoice best;
        const int loop = startNear_[i].loopIndex;
        if (loop < 0)
            return best;
        if (endNear_[i].loopIndex == loop) {
            const Bridge b = bridgeOf(i, i);
            if (b.length > 0)
                best = {b.length, -1};
        }
        for (int j : byEnd_[loop]) {
            if (j == i || pieces_[j].empty() || endNear_[j].loopIndex != loop)
                continue;
            const Bridge b = bridgeOf(i, j);
            const StitchChoice c{b.length, j};
            if (b.length > 0 && c.before(best))
                best = c;
        }
        return best;
    }

    void join(int a, int b)
    {
        const Bridge bridge = bridgeOf(a, b);
        const Path& loop = loops_[bridge.loopIndex];
        bool newLoop = false;
        if (a == b) {
            Path poly;
            if (bridge.indexA == bridge.indexB) {
                poly = std::move(pieces_[a].points);
            } else if (bridge.aToB) {
                poly = walkLoop(loop, bridge.indexA, bridge.indexB);
                appendReversed(poly, pieces_[a].points);
            } else {
                poly = pieces_[a].points;
                appendPath(poly, walkLoop(loop, bridge.indexB, bridge.indexA));
            }
            pieces_[a].clear();
            loops_.push_back(std::move(poly));
            newLoop = true;
        } else {
            if (bridge.indexA != bridge.indexB) {
                Path walk = bridge.aToB ? walkLoop(loop, bridge.indexA, bridge.indexB)
                                        : walkLoop(loop, bridge.indexB, bridge.indexA);
                if (bridge.aToB)
                    std::reverse(walk.begin(), walk.end());
                extendPiece(pieces_[b], walk);
            }
            extendPiece(pieces_[b], pieces_[a].points);
            pieces_[a].clear();
        }

        std::vector<int> redo;
        best_.takePointingAt(a, redo);
        best_.takePointingAt(b, redo);
        if (newLoop) {
            // Ends that reached no loop may reach the new one; no other answer can change,
            // since the new loop comes last in the search order.
            const int n = static_cast<int>(loops_.size()) - 1;
            index_.addLoop(n);
            byStart_.resize(loops_.size());
            byEnd_.resize(loops_.size());
            bool endsMoved = false;
            const Reach reach = reachOf(loops_[n]);
            for (size_t k = 0; k < pieces_.size(); ++k) {
                if (pieces_[k].empty())
                    continue;
                if (startNear_[k].loopIndex < 0 && reach.holds(pieces_[k].first())) {
                    locateStart(static_cast<int>(k));
                    if (startNear_[k].loopIndex >= 0)
                        redo.push_back(static_cast<int>(k));
                }
                if (endNear_[k].loopIndex < 0 && reach.holds(pieces_[k].last())) {
                    locateEnd(static_cast<int>(k));
                    endsMoved = endsMoved || endNear_[k].loopIndex >= 0;
                }
            }
            if (endsMoved)
                for (int k : byStart_[n])
                    redo.push_back(k);
        } else {
            locateEnd(b);
            redo.push_back(b);
        }
        dedupe(redo);
        for (int k : redo)
            if (!pieces_[k].empty())
                best_.set(k, bestFor(k));
        if (!newLoop && endNear_[b].loopIndex >= 0) {
            // b's end moved: pieces starting on that loop may now prefer it.
            const int loopNr = endNear_[b].loopIndex;
            for (int k : byStart_[loopNr]) {
                if (k == b || pieces_[k].empty() || startNear_[k].loopIndex != loopNr)
                    continue;
                const Bridge br = bridgeOf(k, b);
                const StitchChoice c{br.length, b};
                if (br.length > 0 && c.before(best_[k]))
                    best_.set(k, c);
            }
        }
    }

    std::vector<Piece>& pieces_;
    Paths& loops_;
    LoopIndex index_;
    std::vector<NearestLoop> startNear_;
    std::vector<NearestLoop> endNear_;
    ChoiceBook<StitchChoice> best_;
    std::vector<std::vector<int>> byStart_; // pieces whose start lies at each loop
    std::vector<std::vector<int>> byEnd_;   // pieces whose end lies at each loop
};

} // namespace

void closeGaps(std::vector<Piece>& pieces, Paths& loops, const engine::Stop& stop)
{
    GapCloser(pieces, loops, stop).run();
}

void stitchPieces(std::vector<Piece>& pieces, Paths& loops)
{
    Stitcher(pieces, loops).run();
}

} // namespace loopbuild
