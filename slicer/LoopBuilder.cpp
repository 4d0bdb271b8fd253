#include "slicer/LoopBuilder.h"

#include "engine/Geometry.h"

#include <algorithm>
#include <climits>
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

int64_t dist2(const IntPoint& a, const IntPoint& b)
{
    return pointLengthSquared(a - b);
}

// Piece ends by grid cell. Entries are never removed: a reader checks that the
// piece still has that point at that end, so moved or cleared ends are skipped.
class EndGrid {
public:
    struct Entry {
        IntPoint p;
        int piece;
    };

    void insert(const IntPoint& p, int piece)
    {
        cells_[cellKey(floorDiv(p.X, kCell), floorDiv(p.Y, kCell))].push_back({p, piece});
    }

    // Visits entries ring by ring around p while a ring may still hold a point
    // with squared distance <= limit; the visitor may lower limit as it goes.
    template <class Visit>
    void search(const IntPoint& p, const int64_t& limit, Visit&& visit) const
    {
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
    template <class Visit>
    void visitCell(int64_t x, int64_t y, const IntPoint& p, Visit& visit) const
    {
        auto it = cells_.find(cellKey(x, y));
        if (it == cells_.end())
            return;
        for (const Entry& e : it->second)
            visit(e, dist2(e.p, p));
    }

    std::unordered_map<uint64_t, std::vector<Entry>> cells_;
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

Bridge bridgeFrom(const Paths& loops, const IntPoint& a, const NearestLoop& ra, const IntPoint& b,
                  const NearestLoop& rb)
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
    const Path& loop = loops[result.loopIndex];
    auto walkLength = [&](int from, int to, const IntPoint& start, const IntPoint& finish) {
        IntPoint prev = loop[from];
        int64_t len = pointLength(prev - start);
        for (const IntPoint& q : walkLoop(loop, from, to)) {
            len += pointLength(prev - q);
            prev = q;
        }
        return len + pointLength(prev - finish);
    };
    const int64_t fromA = walkLength(result.indexA, result.indexB, a, b);
    const int64_t fromB = walkLength(result.indexB, result.indexA, b, a);
    result.aToB = fromA < fromB;
    result.length = result.aToB ? fromA : fromB;
    return result;
}

void linkPieces(std::vector<Piece>& pieces, Paths& loops)
{
    EndGrid firsts;
    for (size_t k = 0; k < pieces.size(); ++k)
        if (!pieces[k].empty())
            firsts.insert(pieces[k].first(), static_cast<int>(k));

    const int limit = kLinkLimit - 1;
    const int64_t searchLimit = limit;
    for (size_t i = 0; i < pieces.size(); ++i) {
        size_t nextJ = 0;
        while (!pieces[i].empty()) {
            // The first piece at or after nextJ whose start meets the end of i.
            size_t found = SIZE_MAX;
            firsts.search(pieces[i].last(), searchLimit, [&](const EndGrid::Entry& e, int64_t d2) {
                const size_t j = static_cast<size_t>(e.piece);
                if (j < nextJ || j >= found || d2 >= kLinkLimit || pieces[j].empty() ||
                    !(pieces[j].first() == e.p))
                    return;
                found = j;
            });
            if (found == SIZE_MAX)
                break;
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

struct GapChoice {
    int64_t score = kGapLimit;
    int j = INT_MAX;
    bool reversed = true;

    bool valid() const { return score < kGapLimit; }
    bool before(const GapChoice& o) const
    {
        if (score != o.score)
            return score < o.score;
        if (j != o.j)
            return j < o.j;
        return !reversed && o.reversed;
    }
};

class GapCloser {
public:
    GapCloser(std::vector<Piece>& pieces, Paths& loops) : pieces_(pieces), loops_(loops)
    {
        best_.resize(pieces.size());
        for (size_t k = 0; k < pieces.size(); ++k) {
            if (pieces[k].empty())
                continue;
            firsts_.insert(pieces[k].first(), static_cast<int>(k));
            lasts_.insert(pieces[k].last(), static_cast<int>(k));
        }
        for (size_t k = 0; k < pieces.size(); ++k)
            if (!pieces[k].empty())
                best_[k] = bestFor(static_cast<int>(k));
    }

    void run()
    {
        for (;;) {
            int bi = -1;
            for (size_t k = 0; k < pieces_.size(); ++k) {
                if (pieces_[k].empty() || !best_[k].valid())
                    continue;
                // Scanning k upwards with a strict comparison keeps the earlier piece on ties.
                if (bi < 0 || best_[k].score < best_[bi].score)
                    bi = static_cast<int>(k);
            }
            if (bi < 0)
                return;
            join(bi, best_[bi]);
        }
    }

private:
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
        firsts_.search(end, limit, [&](const EndGrid::Entry& e, int64_t d2) {
            const Piece& pj = pieces_[e.piece];
            if (pj.empty() || !(pj.first() == e.p))
                return;
            consider({d2, e.piece, false});
        });
        lasts_.search(end, limit, [&](const EndGrid::Entry& e, int64_t d2) {
            const Piece& pj = pieces_[e.piece];
            if (e.piece == i || pj.empty() || !(pj.last() == e.p))
                return;
            consider({d2, e.piece, true});
        });
        return best;
    }

    void join(int i, const GapChoice& choice)
    {
        const int j = choice.j;
        int changed = -1;
        int cleared = -1;
        if (i == j) {
            loops_.push_back(std::move(pieces_[i].points));
            pieces_[i].clear();
            cleared = i;
        } else if (choice.reversed) {
            // The piece that is longer as a closed loop keeps its direction.
            if (closedLength(pieces_[i]) > closedLength(pieces_[j])) {
                Path tail(pieces_[j].points.rbegin(), pieces_[j].points.rend());
                extendPiece(pieces_[i], tail);
                pieces_[j].clear();
                changed = i;
                cleared = j;
            } else {
                Path tail(pieces_[i].points.rbegin(), pieces_[i].points.rend());
                extendPiece(pieces_[j], tail);
                pieces_[i].clear();
                changed = j;
                cleared = i;
            }
        } else {
            extendPiece(pieces_[i], pieces_[j].points);
            pieces_[j].clear();
            changed = i;
            cleared = j;
        }

        // Only the last point of the joined piece moved; starts never change.
        if (changed >= 0) {
            lasts_.insert(pieces_[changed].last(), changed);
            best_[changed] = bestFor(changed);
        }
        for (size_t k = 0; k < pieces_.size(); ++k) {
            if (pieces_[k].empty() || static_cast<int>(k) == changed)
                continue;
            if (best_[k].valid() && (best_[k].j == changed || best_[k].j == cleared))
                best_[k] = bestFor(static_cast<int>(k));
        }
        if (changed >= 0) {
            const int64_t limit = kGapLimit - 1;
            lasts_.search(pieces_[changed].last(), limit, [&](const EndGrid::Entry& e, int64_t d2) {
                const Piece& pk = pieces_[e.piece];
                if (e.piece == changed || pk.empty() || !(pk.last() == e.p) || d2 >= kGapLimit)
                    return;
                GapChoice c{d2, changed, true};
                if (c.before(best_[e.piece]))
                    best_[e.piece] = c;
            });
        }
    }

    std::vector<Piece>& pieces_;
    Paths& loops_;
    EndGrid firsts_;
    EndGrid lasts_;
    std::vector<GapChoice> best_;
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
        for (uint32_t k = 0; k < loop.size(); ++k) {
            const IntPoint& p0 = loop[k == 0 ? loop.size() - 1 : k - 1];
            const IntPoint& p1 = loop[k];
            const int64_t x0 = floorDiv(std::min(p0.X, p1.X) - kLoopReach, kCell);
            const int64_t x1 = floorDiv(std::max(p0.X, p1.X) + kLoopReach, kCell);
            const int64_t y0 = floorDiv(std::min(p0.Y, p1.Y) - kLoopReach, kCell);
            const int64_t y1 = floorDiv(std::max(p0.Y, p1.Y) + kLoopReach, kCell);
            for (int64_t x = x0; x <= x1; ++x)
                for (int64_t y = y0; y <= y1; ++y)
                    cells_[cellKey(x, y)].push_back({n, k});
        }
    }

    NearestLoop nearest(const IntPoint& p) const
    {
        NearestLoop result;
        auto it = cells_.find(cellKey(floorDiv(p.X, kCell), floorDiv(p.Y, kCell)));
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
        const Path& loop = loops_[result.loopIndex];
        const std::vector<int64_t>& sums = prefix_[result.loopIndex];
        const int n = static_cast<int>(loop.size());
        // From P[from] along the loop to P[to - 1]: the edges from, ..., to - 2.
        auto walkLength = [&](int from, int to, const IntPoint& start, const IntPoint& finish) {
            const int edges = ((to - from) % n + n) % n - 1;
            int64_t arc;
            if (from + edges <= n)
                arc = sums[from + edges] - sums[from];
            else
                arc = (sums[n] - sums[from]) + sums[from + edges - n];
            const IntPoint& endPoint = loop[(to - 1 + n) % n];
            return pointLength(loop[from] - start) + arc + pointLength(endPoint - finish);
        };
        const int64_t fromA = walkLength(result.indexA, result.indexB, a, b);
        const int64_t fromB = walkLength(result.indexB, result.indexA, b, a);
        result.aToB = fromA < fromB;
        result.length = result.aToB ? fromA : fromB;
        return result;
    }

private:
    struct EdgeRef {
        int loop;
        uint32_t point;
    };
    const Paths& loops_;
    std::unordered_map<uint64_t, std::vector<EdgeRef>> cells_;
    std::vector<std::vector<int64_t>> prefix_;
};

struct StitchChoice {
    int64_t length = INT64_MAX;
    int order = INT_MAX; // -1: the piece closes onto itself; else the other piece

    bool valid() const { return length != INT64_MAX; }
    bool before(const StitchChoice& o) const
    {
        return length != o.length ? length < o.length : order < o.order;
    }
};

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
                best_[k] = bestFor(static_cast<int>(k));
    }

    void run()
    {
        for (;;) {
            int bi = -1;
            for (size_t k = 0; k < pieces_.size(); ++k) {
                if (pieces_[k].empty() || !best_[k].valid())
                    continue;
                if (bi < 0 || best_[k].length < best_[bi].length)
                    bi = static_cast<int>(k);
            }
            if (bi < 0)
                return;
            join(bi, best_[bi].order < 0 ? bi : best_[bi].order);
        }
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
        if (newLoop) {
            // Ends that reached no loop may reach the new one; no other answer can change,
            // since the new loop comes last in the search order.
            const int n = static_cast<int>(loops_.size()) - 1;
            index_.addLoop(n);
            byStart_.resize(loops_.size());
            byEnd_.resize(loops_.size());
            bool endsMoved = false;
            for (size_t k = 0; k < pieces_.size(); ++k) {
                if (pieces_[k].empty())
                    continue;
                if (startNear_[k].loopIndex < 0) {
                    locateStart(static_cast<int>(k));
                    if (startNear_[k].loopIndex >= 0)
                        redo.push_back(static_cast<int>(k));
                }
                if (endNear_[k].loopIndex < 0) {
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
        for (size_t k = 0; k < pieces_.size(); ++k) {
            if (pieces_[k].empty() || !best_[k].valid())
                continue;
            if (best_[k].order == a || best_[k].order == b)
                redo.push_back(static_cast<int>(k));
        }
        for (int k : redo)
            if (!pieces_[k].empty())
                best_[k] = bestFor(k);
        if (!newLoop && endNear_[b].loopIndex >= 0) {
            // b's end moved: pieces starting on that loop may now prefer it.
            const int loopNr = endNear_[b].loopIndex;
            for (int k : byStart_[loopNr]) {
                if (k == b || pieces_[k].empty() || startNear_[k].loopIndex != loopNr)
                    continue;
                const Bridge br = bridgeOf(k, b);
                const StitchChoice c{br.length, b};
                if (br.length > 0 && c.before(best_[k]))
                    best_[k] = c;
            }
        }
    }

    std::vector<Piece>& pieces_;
    Paths& loops_;
    LoopIndex index_;
    std::vector<NearestLoop> startNear_;
    std::vector<NearestLoop> endNear_;
    std::vector<StitchChoice> best_;
    std::vector<std::vector<int>> byStart_; // pieces whose start lies at each loop
    std::vector<std::vector<int>> byEnd_;   // pieces whose end lies at each loop
};

} // namespace

void closeGaps(std::vector<Piece>& pieces, Paths& loops)
{
    GapCloser(pieces, loops).run();
}

void stitchPieces(std::vector<Piece>& pieces, Paths& loops)
{
    Stitcher(pieces, loops).run();
}

} // namespace loopbuild
