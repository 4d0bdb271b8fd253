// Loop building from the cuts of one plane: chaining, linking, gap closing,
// stitching along loops, open pieces and short loops. The repair passes are
// also checked against a plain all-pairs replay of the rules on random input.
#include "engine/PolygonOptimizer.h"
#include "model/zoltVolume.h"
#include "slicer/zoltSlicer.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>

using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

namespace {

struct Seg {
    IntPoint start, end;
    std::vector<int32_t> neighbours; // faces across the edges; -1 for none
};

using Segs = std::vector<Seg>;

// A layer whose segment i belongs to face i, with the given face links.
struct LayerFixture {
    zoltVolume volume;
    SlicerLayer layer;

    explicit LayerFixture(const std::vector<Seg>& segs, const Paths& existingLoops = {})
    {
        volume.faces.resize(segs.size());
        layer.polygons.paths() = existingLoops;
        for (size_t i = 0; i < segs.size(); ++i) {
            VolumeFace& face = volume.faces[i];
            for (int k = 0; k < 3; ++k)
                face.neighborFace[k] = k < int(segs[i].neighbours.size()) ? segs[i].neighbours[k] : -1;
            SlicerLayerSegment s;
            s.start = segs[i].start;
            s.end = segs[i].end;
            s.faceIndex = int32_t(i);
            s.chained = false;
            layer.faceSegment[int32_t(i)] = int32_t(layer.segments.size());
            layer.segments.push_back(s);
        }
    }

    void build(bool keepOpenFaces, bool stitching)
    {
        layer.makePolygons(&volume, keepOpenFaces, stitching, true);
    }
};

Path pathOf(std::initializer_list<IntPoint> pts)
{
    return Path(pts);
}

} // namespace

TEST(LoopBuilding, ChainsClosedRingThroughNeighbours)
{
    // Faces listed out of walking order, with a stray neighbour that does not meet.
    LayerFixture f(Segs{{{0, 0}, {5000, 0}, {2, -1, 3}},
                    {{5000, 5000}, {0, 5000}, {3, -1, -1}},
                    {{5000, 0}, {5000, 5000}, {1, 0, -1}},
                    {{0, 5000}, {0, 0}, {0, 1, -1}}});
    f.build(false, false);
    ASSERT_EQ(f.layer.polygons.size(), 1u);
    // The ring returns to its start; clean-up drops the repeated point at the front.
    EXPECT_EQ(f.layer.polygons.paths()[0], pathOf({{5000, 0}, {5000, 5000}, {0, 5000}, {0, 0}}));
    EXPECT_EQ(f.layer.openPolylines.size(), 0u);
    EXPECT_TRUE(f.layer.segments.empty()); // freed right after chaining
}

TEST(LoopBuilding, NeighbourOutsideFaceTableIsNotFollowed)
{
    LayerFixture f(Segs{{{0, 0}, {20000, 0}, {1, 123456, -5}}, {{20000, 0}, {20000, 20000}, {}}});
    f.layer.faceSegment[123456] = 1; // a stale entry must not be reached through a broken link
    f.layer.faceSegment[1] = 99;     // nor a segment index past the list
    f.build(false, false);
    // Both pieces stay separate through chaining; linking then joins them end to start.
    ASSERT_EQ(f.layer.openPolylines.size(), 1u);
    EXPECT_EQ(f.layer.openPolylines.paths()[0], pathOf({{0, 0}, {20000, 0}, {20000, 0}, {20000, 20000}}));
}

// Ends 20 um apart or nearer are linked in list order; farther ones are joined
// nearest first by the gap pass.
struct LinkCase {
    const char* name;
    int64_t distB; // start of piece B above the end of piece A
    int64_t distC; // start of piece C right of the end of piece A
    char partner;  // the piece appended to A
};

class LinkOrGap : public testing::TestWithParam<LinkCase> {};

TEST_P(LinkOrGap, PartnerOfFirstPiece)
{
    const LinkCase& c = GetParam();
    LayerFixture f(Segs{{{-30000, 0}, {0, 0}, {}},
                    {{0, c.distB}, {0, 30000}, {}},
                    {{c.distC, 0}, {30000, -30000}, {}}});
    f.build(false, false);
    ASSERT_EQ(f.layer.openPolylines.size(), 2u);
    const Path& joined = f.layer.openPolylines.paths()[0];
    ASSERT_EQ(joined.size(), 4u);
    EXPECT_EQ(joined[0], IntPoint(-30000, 0));
    const IntPoint expected = c.partner == 'B' ? IntPoint(0, c.distB) : IntPoint(c.distC, 0);
    EXPECT_EQ(joined[2], expected);
    EXPECT_EQ(f.layer.polygons.size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Thresholds, LinkOrGap,
                         testing::Values(LinkCase{"linked_15um_in_list_order", 15, 10, 'B'},
                                         LinkCase{"linked_19um", 19, 10, 'B'},
                                         LinkCase{"not_linked_at_20um", 20, 10, 'C'},
                                         LinkCase{"gap_25um_nearest_wins", 25, 22, 'C'},
                                         LinkCase{"gap_25um", 25, 30, 'B'},
                                         LinkCase{"gap_tie_takes_earlier", 400, 400, 'B'}),
                         [](const testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

// Two pieces meeting end to end: the one that is longer as a closed loop keeps its order.
struct HeadOnCase {
    const char* name;
    int64_t lengthB; // piece B runs from (0, lengthB) down to (0, 15)
    Path expected;
};

class HeadOn : public testing::TestWithParam<HeadOnCase> {};

TEST_P(HeadOn, LongerPieceKeepsOrder)
{
    const HeadOnCase& c = GetParam();
    LayerFixture f(Segs{{{-30000, 0}, {0, 0}, {}}, {{0, c.lengthB}, {0, 15}, {}}});
    f.build(false, false);
    ASSERT_EQ(f.layer.openPolylines.size(), 1u);
    EXPECT_EQ(f.layer.openPolylines.paths()[0], c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, HeadOn,
    testing::Values(HeadOnCase{"first_longer", 20000, {{-30000, 0}, {0, 0}, {0, 15}, {0, 20000}}},
                    HeadOnCase{"second_longer", 40000, {{0, 40000}, {0, 15}, {0, 0}, {-30000, 0}}},
                    // 2 x 30,000 either way: not longer, so the second keeps its order.
                    HeadOnCase{"equal", 30015, {{0, 30015}, {0, 15}, {0, 0}, {-30000, 0}}}),
    [](const testing::TestParamInfo<HeadOnCase>& info) { return std::string(info.param.name); });

// A closed ring of three cuts whose open length decides whether it stays.
struct ShortLoopCase {
    const char* name;
    int64_t legX; // right triangle (0,0), (legX,0), (legX,444)
    bool kept;
};

class ShortLoops : public testing::TestWithParam<ShortLoopCase> {};

TEST_P(ShortLoops, DroppedBelowOneMillimetre)
{
    const ShortLoopCase& c = GetParam();
    const IntPoint a(0, 0), b(c.legX, 0), d(c.legX, 444);
    LayerFixture f(Segs{{a, b, {1}}, {b, d, {2}}, {d, a, {0}}});
    f.build(false, false);
    EXPECT_EQ(f.layer.polygons.size(), c.kept ? 1u : 0u);
    EXPECT_EQ(f.layer.openPolylines.size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Lengths, ShortLoops,
                         testing::Values(ShortLoopCase{"open_length_999", 100, false},
                                         ShortLoopCase{"open_length_1000", 101, true}),
                         [](const testing::TestParamInfo<ShortLoopCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(LoopBuilding, UnclosablePieceIsKeptOnlyWhenAsked)
{
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        LayerFixture f(Segs{{{0, 0}, {20000, 0}, {1}}, {{20000, 0}, {20000, 20000}, {}}});
        f.build(keep, true);
        const Path piece = pathOf({{0, 0}, {20000, 0}, {20000, 20000}});
        ASSERT_EQ(f.layer.openPolylines.size(), 1u);
        EXPECT_EQ(f.layer.openPolylines.paths()[0], piece);
        ASSERT_EQ(f.layer.polygons.size(), keep ? 1u : 0u);
        if (keep) {
            EXPECT_EQ(f.layer.polygons.paths()[0], piece);
        }
    }
}

TEST(LoopBuilding, StitchingClosesPieceAlongExistingLoop)
{
    const Path square = pathOf({{0, 0}, {40000, 0}, {40000, 40000}, {0, 40000}});
    for (bool stitching : {false, true}) {
        SCOPED_TRACE(stitching);
        // Ends 28 mm apart, beyond the gap pass, each within 100 um of the square.
        LayerFixture f(Segs{{{20000, 40}, {39950, 20000}, {}}}, {square});
        f.build(false, stitching);
        if (!stitching) {
            EXPECT_EQ(f.layer.polygons.size(), 1u);
            EXPECT_EQ(f.layer.openPolylines.size(), 1u);
            continue;
        }
        ASSERT_EQ(f.layer.polygons.size(), 2u);
        EXPECT_EQ(f.layer.polygons.paths()[0], square);
        // The shorter way round: the corner (40000, 0), then the piece backwards.
        EXPECT_EQ(f.layer.polygons.paths()[1], pathOf({{40000, 0}, {39950, 20000}, {20000, 40}}));
        EXPECT_EQ(f.layer.openPolylines.size(), 0u);
    }
}

struct NearCase {
    const char* name;
    IntPoint p;
    int loop;
    uint32_t pointIndex;
    IntPoint foot;
};

class NearestLoopPoint : public testing::TestWithParam<NearCase> {};

TEST_P(NearestLoopPoint, FirstEdgeWithinReach)
{
    const NearCase& c = GetParam();
    SlicerLayer layer;
    layer.polygons.paths() = {pathOf({{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}}),
                              pathOf({{0, 50}, {10000, 50}, {10000, 9000}})};
    const LoopPoint r = layer.findNearestLoopPoint(c.p);
    EXPECT_EQ(r.loopIndex, c.loop);
    if (c.loop >= 0) {
        EXPECT_EQ(r.pointIndex, c.pointIndex);
        EXPECT_EQ(r.point, c.foot);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NearestLoopPoint,
    testing::Values(NearCase{"bottom_edge", {5000, 100}, 0, 1, {5000, 0}},
                    NearCase{"closing_edge_is_index_0", {-60, 5000}, 0, 0, {0, 5000}},
                    NearCase{"just_out_of_reach", {5000, -101}, -1, 0, {}},
                    NearCase{"beyond_corner", {-71, -71}, -1, 0, {}},
                    NearCase{"second_loop_closing_edge", {9000, 8000}, 1, 0, {8948, 8059}},
                    NearCase{"past_edge_end", {10050, -50}, -1, 0, {}}),
    [](const testing::TestParamInfo<NearCase>& info) { return std::string(info.param.name); });

TEST(LoopBuilding, LoopBridgeTakesShorterWayRound)
{
    SlicerLayer layer;
    layer.polygons.paths() = {pathOf({{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}})};
    // a near the bottom edge, b near the right edge: forward from a is short.
    LoopBridge r = layer.findLoopBridge({2000, 10}, {10010, 3000});
    EXPECT_EQ(r.loopIndex, 0);
    EXPECT_EQ(r.indexA, 1);
    EXPECT_EQ(r.indexB, 2);
    EXPECT_TRUE(r.aToB);
    EXPECT_EQ(r.length, 8000 + 0 + 3000);
    // Swapped ends: the way forward from b is the short one.
    r = layer.findLoopBridge({10010, 3000}, {2000, 10});
    EXPECT_FALSE(r.aToB);
    EXPECT_EQ(r.length, 8000 + 3000);
    // Same edge: straight distance.
    r = layer.findLoopBridge({2000, 10}, {5000, 10});
    EXPECT_TRUE(r.aToB);
    EXPECT_EQ(r.length, 3000);
    // One end reaches no loop.
    EXPECT_EQ(layer.findLoopBridge({2000, 10}, {5000, 5000}).length, -1);
}

namespace {

int64_t d2(const IntPoint& a, const IntPoint& b)
{
    const int64_t dx = a.X - b.X, dy = a.Y - b.Y;
    return dx * dx + dy * dy;
}

void append(Path& to, const Path& from)
{
    to.insert(to.end(), from.begin(), from.end());
}

Path walk(const Path& loop, int s, int t)
{
    Path out;
    for (int k = s; k != t; k = (k + 1) % int(loop.size()))
        out.push_back(loop[k]);
    return out;
}

int64_t closedLength(Path p)
{
    engine::Polygons polys;
    polys.paths().push_back(p);
    return polys[0].length();
}

// The repair passes exactly as the rules read, every pair tested every pass.
void replay(std::vector<Path> pieces, Paths loops, bool keepOpen, bool stitching, Paths& polysOut, Paths& openOut)
{
    const size_t n = pieces.size();
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < n && !pieces[i].empty(); ++j) {
            if (pieces[j].empty() || d2(pieces[i].back(), pieces[j].front()) >= 400)
                continue;
            if (i == j) {
                loops.push_back(pieces[i]);
                pieces[i].clear();
                break;
            }
            append(pieces[i], pieces[j]);
            pieces[j].clear();
        }
    }
    for (;;) {
        int64_t best = 100000000;
        size_t bi = 0, bj = 0;
        bool rev = false;
        for (size_t i = 0; i < n; ++i) {
            if (pieces[i].empty())
                continue;
            for (size_t j = 0; j < n; ++j) {
                if (pieces[j].empty())
                    continue;
                if (d2(pieces[i].back(), pieces[j].front()) < best) {
                    best = d2(pieces[i].back(), pieces[j].front());
                    bi = i, bj = j, rev = false;
                }
                if (i != j && d2(pieces[i].back(), pieces[j].back()) < best) {
                    best = d2(pieces[i].back(), pieces[j].back());
                    bi = i, bj = j, rev = true;
                }
            }
        }
        if (best >= 100000000)
            break;
        if (bi == bj) {
            loops.push_back(pieces[bi]);
            pieces[bi].clear();
        } else if (rev) {
            if (closedLength(pieces[bi]) > closedLength(pieces[bj])) {
                append(pieces[bi], Path(pieces[bj].rbegin(), pieces[bj].rend()));
                pieces[bj].clear();
            } else {
                append(pieces[bj], Path(pieces[bi].rbegin(), pieces[bi].rend()));
                pieces[bi].clear();
            }
        } else {
            append(pieces[bi], pieces[bj]);
            pieces[bj].clear();
        }
    }
    while (stitching) {
        SlicerLayer probe;
        probe.polygons.paths() = loops;
        int64_t best = INT64_MAX;
        size_t bi = 0, bj = 0;
        LoopBridge bb;
        for (size_t i = 0; i < n; ++i) {
            if (pieces[i].empty())
                continue;
            auto consider = [&](size_t j) {
                const LoopBridge b = probe.findLoopBridge(pieces[i].front(), pieces[j].back());
                if (b.length > 0 && b.length < best)
                    best = b.length, bi = i, bj = j, bb = b;
            };
            consider(i);
            for (size_t j = 0; j < n; ++j)
                if (j != i && !pieces[j].empty())
                    consider(j);
        }
        if (best == INT64_MAX)
            break;
        const Path& loop = loops[bb.loopIndex];
        if (bi == bj) {
            Path poly;
            if (bb.indexA == bb.indexB) {
                poly = pieces[bi];
            } else if (bb.aToB) {
                poly = walk(loop, bb.indexA, bb.indexB);
                append(poly, Path(pieces[bi].rbegin(), pieces[bi].rend()));
            } else {
                poly = pieces[bi];
                append(poly, walk(loop, bb.indexB, bb.indexA));
            }
            pieces[bi].clear();
            loops.push_back(poly);
        } else {
            if (bb.indexA != bb.indexB) {
                Path w = bb.aToB ? walk(loop, bb.indexA, bb.indexB) : walk(loop, bb.indexB, bb.indexA);
                if (bb.aToB)
                    std::reverse(w.begin(), w.end());
                append(pieces[bj], w);
            }
            append(pieces[bj], pieces[bi]);
            pieces[bi].clear();
        }
    }
    openOut.clear();
    for (const Path& p : pieces) {
        if (p.empty())
            continue;
        if (keepOpen)
            loops.push_back(p);
        openOut.push_back(p);
    }
    engine::Polygons kept;
    for (const Path& loop : loops) {
        int32_t len = 0;
        for (size_t k = 1; k < loop.size() && len <= 1000; ++k)
            len += int32_t(std::sqrt(double(d2(loop[k], loop[k - 1]))));
        if (len >= 1000)
            kept.paths().push_back(loop);
    }
    engine::optimizePolygons(kept);
    polysOut = kept.paths();
}

IntPoint onLattice(std::mt19937& rng, int64_t extent, int64_t step)
{
    std::uniform_int_distribution<int64_t> d(0, extent / step);
    return IntPoint(d(rng) * step, d(rng) * step);
}

} // namespace

// Random cuts on a coarse lattice, so equal distances (ties) are common.
TEST(LoopBuilding, GapClosingMatchesAllPairsReplay)
{
    std::mt19937 rng(12345);
    for (int trial = 0; trial < 303; ++trial) {
        SCOPED_TRACE(trial);
        // The last trials add hundreds of long, isolated cuts over 3 m, so the
        // indexes are too full to walk whole and search ring by ring.
        const bool wide = trial >= 300;
        const int count = wide ? 80 : 5 + trial % 60;
        const int64_t extent = wide ? 20000 : trial % 3 == 0 ? 2000 : 40000;
        std::vector<Seg> segs;
        std::vector<Path> pieces;
        auto add = [&](const IntPoint& a, const IntPoint& b) {
            segs.push_back({a, b, {}});
            pieces.push_back({a, b});
        };
        for (int k = 0; k < count; ++k) {
            const IntPoint a = onLattice(rng, extent, 10);
            const IntPoint off = onLattice(rng, 3000, 100);
            add(a, IntPoint(a.X + off.X - 1500, a.Y + off.Y - 1500));
        }
        for (int k = 0; wide && k < 700; ++k) {
            const IntPoint a = onLattice(rng, 3000000, 1000);
            add(IntPoint(a.X + 100000, a.Y), IntPoint(a.X + 120000, a.Y + 5000));
        }
        LayerFixture f(segs);
        const bool keepOpen = trial % 2 == 1;
        f.build(keepOpen, false);
        Paths polys, open;
        replay(pieces, {}, keepOpen, false, polys, open);
        ASSERT_EQ(f.layer.polygons.paths(), polys);
        ASSERT_EQ(f.layer.openPolylines.paths(), open);
    }
}

// Cuts drawn from a small pool, many times each, some of them reversed: the
// ends of repeated triangles share points, where ties and joins crowd.
TEST(LoopBuilding, GapClosingOfRepeatedCutsMatchesAllPairsReplay)
{
    std::mt19937 rng(4242);
    for (int trial = 0; trial < 300; ++trial) {
        SCOPED_TRACE(trial);
        const int poolSize = 1 + trial % 8;
        std::vector<std::pair<IntPoint, IntPoint>> pool;
        for (int k = 0; k < poolSize; ++k) {
            // A coarse lattice: ends of different cuts meet too.
            const IntPoint a = onLattice(rng, 3000, 1000);
            IntPoint b = onLattice(rng, 3000, 1000);
            if (b == a)
                b.X += 1000;
            pool.push_back({a, b});
        }
        std::vector<Seg> segs;
        std::vector<Path> pieces;
        const int count = 2 + (trial * 7) % 90;
        for (int k = 0; k < count; ++k) {
            auto cut = pool[std::uniform_int_distribution<size_t>(0, pool.size() - 1)(rng)];
            if (trial % 3 == 2 && k % 4 == 1)
                std::swap(cut.first, cut.second);
            segs.push_back({cut.first, cut.second, {}});
            pieces.push_back({cut.first, cut.second});
        }
        LayerFixture f(segs);
        const bool keepOpen = trial % 2 == 1;
        f.build(keepOpen, false);
        Paths polys, open;
        replay(pieces, {}, keepOpen, false, polys, open);
        ASSERT_EQ(f.layer.polygons.paths(), polys);
        ASSERT_EQ(f.layer.openPolylines.paths(), open);
    }
}

// Long pieces whose ends sit next to existing loops, beyond the gap pass's reach.
TEST(LoopBuilding, StitchingMatchesAllPairsReplay)
{
    std::mt19937 rng(777);
    const Paths loops = {pathOf({{0, 0}, {100000, 0}, {100000, 100000}, {0, 100000}}),
                         pathOf({{150000, 0}, {190000, 0}, {190000, 60000}, {170000, 80000}, {150000, 60000}})};
    auto nearLoop = [&](const Path& loop) {
        const size_t e = std::uniform_int_distribution<size_t>(0, loop.size() - 1)(rng);
        const IntPoint& p0 = loop[e];
        const IntPoint& p1 = loop[(e + 1) % loop.size()];
        const int64_t t = std::uniform_int_distribution<int64_t>(0, 20)(rng);
        const int64_t off = std::uniform_int_distribution<int64_t>(-2, 2)(rng) * 30;
        return IntPoint(p0.X + (p1.X - p0.X) * t / 20 + off, p0.Y + (p1.Y - p0.Y) * t / 20 - off);
    };
    int stitched = 0;
    for (int trial = 0; trial < 600; ++trial) {
        SCOPED_TRACE(trial);
        std::vector<Seg> segs;
        std::vector<Path> pieces;
        const int count = 2 + trial % 25;
        for (int k = 0; k < count; ++k) {
            const Path& la = loops[std::uniform_int_distribution<int>(0, 1)(rng)];
            const Path& lb = trial % 4 == 0 ? la : loops[std::uniform_int_distribution<int>(0, 1)(rng)];
            const IntPoint a = nearLoop(la), b = nearLoop(lb);
            segs.push_back({a, b, {}});
            pieces.push_back({a, b});
        }
        LayerFixture f(segs, loops);
        const bool keepOpen = trial % 3 == 0;
        f.build(keepOpen, true);
        Paths polys, open;
        replay(pieces, loops, keepOpen, true, polys, open);
        ASSERT_EQ(f.layer.polygons.paths(), polys);
        ASSERT_EQ(f.layer.openPolylines.paths(), open);
        stitched += int(polys.size()) - 2;
    }
    EXPECT_GT(stitched, 300); // the stitching pass really ran
}
