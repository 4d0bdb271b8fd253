/*
 * Checks how models are placed on the printer's plate, first through the placement maths alone and
 * then through a real view. The first half feeds settings, rectangles and small random pictures to
 * the margin, push and arranging functions, and compares the arranging result with a slow scan
 * written out here. The second half loads a shipped printer profile, sets a skirt that fixes the
 * margin, puts boxes at known corners and reads back positions, sizes and range codes after each
 * viewer action. Loading a profile sets the slice profile and the bed size, so the skirt has to be
 * chosen after it and before a box is checked.
 */
#include "ViewerFixture.h"
#include "common/FullFolder.h"
#include "common/Shots.h"
#include "viewer/VboVolume.h"

#include "profiles/ProfileToConfig.h"
#include "viewer/ConvexHull2D.h"
#include "viewer/PlacementMath.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <random>

namespace {

// Margins and push vectors, without a window.

struct MarginCase {
    const char* name;
    // The lengths in the settings are whole thousandths of a millimetre, while the expected
    // margins are millimetres. For one skirt line this gives (1 x 600 + 6000) / 1000 x √2 = 9.334.
    int skirtLines, layer0Width, skirtDistance;
    int raftBase, raftInterface, raftSurface, raftSurfaceLayers, raftAirGap, raftMargin, raftBaseWidth;
    double xy, z;
};

class Margins : public ::testing::TestWithParam<MarginCase> {};

TEST_P(Margins, SkirtOrRaftRoom)
{
    const MarginCase c = GetParam();
    ConfigSettings s;
    s.skirtLineCount = c.skirtLines, s.layer0extrusionWidth = c.layer0Width, s.skirtDistance = c.skirtDistance;
    s.raftBaseThickness = c.raftBase, s.raftInterfaceThickness = c.raftInterface;
    s.raftSurfaceThickness = c.raftSurface, s.raftSurfaceLayers = c.raftSurfaceLayers, s.raftAirGap = c.raftAirGap;
    s.raftMargin = c.raftMargin, s.raftBaseLinewidth = c.raftBaseWidth;
    // The expected xy margins are written to three decimals, so half of the last digit is allowed.
    // The z margins are exact and get a far tighter tolerance.
    EXPECT_NEAR(Viewer::calculateXYmargin(s), c.xy, 5e-4);
    EXPECT_NEAR(Viewer::calculateZmargin(s), c.z, 1e-9);
}

// The last two cases differ only in the interface thickness. With it at 0 the raft values no
// longer count: the margin falls back to the skirt's 9.334 and the room in z to 0.
INSTANTIATE_TEST_SUITE_P(Cases, Margins, ::testing::Values(
    MarginCase{"skirt", 1, 600, 6000, 0, 0, 0, 0, 0, 4000, 1000, 9.334, 0.0},
    MarginCase{"raft", 1, 600, 6000, 300, 200, 250, 2, 150, 4000, 1000, 6.364, 1.25},
    MarginCase{"raftWithoutInterface", 1, 600, 6000, 300, 0, 250, 2, 150, 4000, 1000, 9.334, 0.0}),
    [](const ::testing::TestParamInfo<MarginCase>& info) { return std::string(info.param.name); });

TEST(BackCorners, FourByFourteenOrTheRoundedUpMargin)
{
    QRect left, right;
    // The strip is 4 x 14 unless the margin, rounded up to whole millimetres, is larger. 3.0
    // leaves 4 x 14, with the right one starting at 210 - 4 = 206; 19.94 becomes 20 and replaces
    // both sides, so the right one starts at 190.
    placement::backCornerRegions(3.0, 4.0f, 14.0f, 210, left, right);
    EXPECT_EQ(left, QRect(0, 0, 4, 14));
    EXPECT_EQ(right, QRect(206, 0, 4, 14));
    placement::backCornerRegions(19.94, 4.0f, 14.0f, 210, left, right);
    EXPECT_EQ(left, QRect(0, 0, 20, 20));
    EXPECT_EQ(right, QRect(190, 0, 20, 20));
}

// Corners of an axis-parallel rectangle as a closed ring: the first point is repeated at the end,
// so there are five points.
std::vector<QVector2D> rect(float x0, float y0, float x1, float y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
}

// The push is what `other` must move by; `moved` keeps its place. It already includes the extra
// millimetre that the test adds to the overlap.
struct PushCase {
    const char* name;
    std::vector<QVector2D> moved, other;
    QVector2D push;
};

class PushVectors : public ::testing::TestWithParam<PushCase> {};

TEST_P(PushVectors, ShorterAxisXOnTiesNegativeOnEqualSides)
{
    const QVector2D d = placement::movingVector(GetParam().moved, GetParam().other);
    // Lengthens the vector by 1 mm without turning it. A zero vector normalizes to zero in Qt, so
    // rectangles that lie apart still get no push.
    const QVector2D push = d.normalized() * (d.length() + 1.0f);
    EXPECT_NEAR(push.x(), GetParam().push.x(), 1e-4);
    EXPECT_NEAR(push.y(), GetParam().push.y(), 1e-4);
}

// In the first case x overlaps from 108 to 110, which is 2, and y by 30, so the shorter way out is
// x: 2 + 1 = 3. Two identical squares of side 20 tie on both the axis and the direction, which
// gives -(20 + 1) = -21 along x.
INSTANTIATE_TEST_SUITE_P(Cases, PushVectors, ::testing::Values(
    PushCase{"twoMillimetresAlongX", rect(90, 80, 110, 120), rect(108, 90, 128, 130), {3, 0}},
    PushCase{"fromTheOtherSide", rect(90, 80, 110, 120), rect(72, 90, 92, 130), {-3, 0}},
    PushCase{"alongY", rect(90, 80, 110, 120), rect(60, 118, 140, 150), {0, 3}},
    PushCase{"tieGoesAlongX", rect(90, 90, 110, 110), rect(108, 108, 128, 128), {3, 0}},
    PushCase{"equalSidesGoNegative", rect(90, 90, 110, 110), rect(90, 90, 110, 110), {-21, 0}},
    PushCase{"apart", rect(0, 0, 10, 10), rect(20, 20, 30, 30), {0, 0}}),
    [](const ::testing::TestParamInfo<PushCase>& info) { return std::string(info.param.name); });

TEST(Footprints, TouchingIsNoOverlap)
{
    // The two squares share the edge x = 10 and no area. Models standing side by side must not
    // count as overlapping, or they would be pushed apart for nothing.
    EXPECT_FALSE(placement::footprintsOverlap(placement::clipperPath(rect(0, 0, 10, 10)),
                                              placement::clipperPath(rect(10, 0, 20, 10))));
    EXPECT_TRUE(placement::footprintsOverlap(placement::clipperPath(rect(0, 0, 10, 10)),
                                             placement::clipperPath(rect(9, 0, 20, 10))));
    // An empty outline covers nothing and so overlaps nothing.
    EXPECT_FALSE(placement::footprintsOverlap({}, placement::clipperPath(rect(0, 0, 10, 10))));
}

// The arranging scan as first written: every offset, every pixel.
QPoint referenceScan(const QImage& occupancy, const QImage& footprint, float tx, float ty, bool& free)
{
    // Largest offsets at which the footprint still lies wholly inside the occupancy picture. The
    // footprint must not be the larger one, because dw + 1 and dh + 1 are used as grid sizes
    // below.
    const int dw = occupancy.width() - footprint.width(), dh = occupancy.height() - footprint.height();
    std::vector<QPoint> pts;
    for (int x = 0; x < footprint.width(); ++x)
        for (int y = 0; y < footprint.height(); ++y)
            if (qBlue(footprint.pixel(x, y)) > 0)
                pts.emplace_back(x, y);
    // Offsets refer to the footprint's corner, results to its centre. The half is cut down to a
    // whole pixel, so a width of 5 gives 2.
    const QPoint c(int(footprint.width() * 0.5), int(footprint.height() * 0.5));
    const QVector3D t(tx, ty, 0);
    float best = 1000000.0f;
    QVector3D result;
    std::vector<std::vector<int>> grid(size_t(dw + 1), std::vector<int>(size_t(dh + 1)));
    for (int x = 0; x <= dw; ++x)
        for (int y = 0; y <= dh; ++y) {
            int k = 0;
            for (const QPoint& p : pts)
                k += qBlue(occupancy.pixel(x + p.x(), y + p.y())) > 0;
            // The overlap count is kept for every offset, since the second pass needs it when no
            // offset turns out to be free.
            grid[size_t(x)][size_t(y)] = k;
            if (k == 0) {
                const QVector3D cand(float(x + c.x()), float(y + c.y()), 0);
                // An offset exactly on the target (s == 0) is passed over, and the strict
                // comparison keeps the first of equally near ones. As x is the outer loop, the
                // neighbour with the lower x wins: around (105, 100) that is (104, 100). A faster
                // scan has to keep both rules to give the same answer.
                const float s = (cand - t).lengthSquared();
                if (s != 0.0f && s < best) {
                    best = s;
                    result = cand;
                }
            }
        }
    free = !result.isNull();
    if (!free) {
        // Starts at the footprint's full pixel count, so an offset must leave at least one pixel
        // of it clear to be taken. Here too the first of equal counts in x-then-y order stays.
        int least = footprint.width() * footprint.height();
        for (int x = 0; x <= dw; ++x)
            for (int y = 0; y <= dh; ++y)
                if (grid[size_t(x)][size_t(y)] < least) {
                    least = grid[size_t(x)][size_t(y)];
                    result = QVector3D(float(x + c.x()), float(y + c.y()), 0);
                }
    }
    return QPoint(int(result.x()), int(result.y()));
}

// Marks each pixel as occupied with probability `fill`. Only a blue channel above 0 means
// occupied; the red value of 3 plays no part in that.
QImage randomImage(std::mt19937& rng, int w, int h, double fill)
{
    QImage image(w, h, QImage::Format_ARGB32);
    std::uniform_real_distribution<double> u(0, 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, u(rng) < fill ? qRgb(3, 0, 255) : qRgb(0, 0, 0));
    return image;
}

TEST(Arranging, SameResultAsTheFullScanOnRandomPictures)
{
    // A fixed seed makes the same rounds come up on each run, so the round number in a failure
    // message is enough to find the pictures again.
    std::mt19937 rng(7);
    int free = 0, full = 0;
    for (int round = 0; round < 60; ++round) {
        // The plate is 20 to 49 pixels a side and the footprint 1 to 12, so the footprint always
        // fits, as the reference scan requires.
        const int ow = 20 + int(rng() % 30), oh = 20 + int(rng() % 30);
        const int fw = 1 + int(rng() % 12), fh = 1 + int(rng() % 12);
        // Every third round is 90 % full, to force the least-overlap branch. The others run from 0
        // to 0.32, so empty plates come up as well: round 5 has 5 % 5 = 0.
        const double fill = (round % 3 == 0) ? 0.9 : 0.08 * (round % 5);
        QImage occupancy = randomImage(rng, ow, oh, fill);
        if (round % 2)
            occupancy = placement::dilationImage(occupancy);
        const QImage footprint = randomImage(rng, fw, fh, 0.7);
        // The target is a whole pixel on the plate, so candidates can fall exactly on it and the
        // rule that skips them is put to use.
        const float tx = float(rng() % unsigned(ow)), ty = float(rng() % unsigned(oh));
        bool refFree = false;
        const QPoint expected = referenceScan(occupancy, footprint, tx, ty, refFree);
        const placement::ArrangeResult got = placement::findFreeOffset(occupancy, footprint, tx, ty);
        EXPECT_EQ(got.free, refFree) << round;
        EXPECT_EQ(got.centre, expected) << round;
        (refFree ? free : full)++;
    }
    // Guards the test itself: if the random pictures stopped producing enough of both outcomes,
    // one branch would go almost unchecked while all rounds still agreed.
    EXPECT_GT(free, 10);
    EXPECT_GT(full, 5);
}

TEST(Arranging, DilationGrowsAlongTheAxesOnly)
{
    QImage image(5, 5, QImage::Format_ARGB32);
    image.fill(qRgb(0, 0, 0));
    image.setPixel(2, 2, qRgb(7, 0, 255));
    const QImage grown = placement::dilationImage(image);
    int occupied = 0;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            occupied += qBlue(grown.pixel(x, y)) > 0;
    // The pixel itself and its four direct neighbours. The diagonal ones stay empty, and a new
    // pixel takes over the colour of the one it grew from.
    EXPECT_EQ(occupied, 5);
    EXPECT_EQ(grown.pixel(2, 1), qRgb(7, 0, 255));
    EXPECT_EQ(qBlue(grown.pixel(1, 1)), 0);
}

// Pieces added one by one to a grown grid occupy what growing the whole
// picture three times occupies, pieces reaching over the edges too.
TEST(Arranging, AddingGrownPiecesIsGrowingTheWholePicture)
{
    std::mt19937 rng(11);
    for (int round = 0; round < 40; ++round) {
        const int w = 10 + int(rng() % 30), h = 10 + int(rng() % 30);
        QImage whole(w, h, QImage::Format_ARGB32);
        whole.fill(qRgb(0, 0, 0));
        std::vector<uint8_t> grid(size_t(w) * size_t(h), 0);
        for (int piece = 0; piece < 1 + round % 4; ++piece) {
            const int pw = 1 + int(rng() % 8), ph = 1 + int(rng() % 8);
            // Corners run from -4 to w - 1 and -4 to h - 1, so pieces of up to 8 pixels hang over
            // each edge and some miss the plate altogether.
            const QPoint at(int(rng() % unsigned(w + 4)) - 4, int(rng() % unsigned(h + 4)) - 4);
            const QImage drawn = randomImage(rng, pw, ph, 0.3);
            placement::addGrown(grid, w, h, drawn, at, 3);
            // Pixels outside the plate are dropped before anything grows. A pixel at x = -3 would
            // reach x = 0 in three steps, so `addGrown` must leave such pixels out as well rather
            // than let them grow in from outside.
            for (int y = 0; y < ph; ++y)
                for (int x = 0; x < pw; ++x)
                    if (qBlue(drawn.pixel(x, y)) > 0 && whole.rect().contains(at + QPoint(x, y)))
                        whole.setPixel(at + QPoint(x, y), drawn.pixel(x, y));
        }
        QImage grown = whole;
        for (int i = 0; i < 3; ++i)
            grown = placement::dilationImage(grown);
        // Both sides hold one byte per pixel in the same layout, so the whole grids are compared
        // at once.
        EXPECT_EQ(grid, placement::occupiedPixels(grown)) << round;
    }
}

// The window's steps with the printable-area check, push-out, maximum size,
// arranging and thumbnails on a real view.

struct PlacementTest : ViewerTest {
    // Skirt room of the current profile without a raft: lines x first-layer width + gap.
    double useSkirt(int lines, double gapMm)
    {
        host.settings.editSliceProfile().platform_adhesion.value = 0;
        host.settings.editSliceProfile().skirt_line_count.value = lines;
        host.settings.editSliceProfile().skirt_gap.value = gapMm;
        // Returns the margin the viewer itself works out, so tests can place boxes relative to it.
        // Without skirt lines it is the gap times √2: 2.1 gives 2.97 and 6.0 gives 8.485.
        return Viewer::calculateXYmargin(host.settings.record());
    }
    // A box model whose world minimum corner is at (x, y, z).
    VboVolume* boxAt(double sx, double sy, double sz, double x, double y, double z = 0)
    {
        // `addModel` is given the centre of the box on the plate, hence half the size is added to
        // the wanted corner.
        const int i = addModel({{0, 0, 0, sx, sy, sz}}, x + sx / 2, y + sy / 2);
        VboVolume* v = viewer->getVolume(i);
        v->translate(0, 0, z);
        return v;
    }
    // Switches the host to a printer, loads its default values, copies them into the slice profile
    // and then gives the view the matching bed. An ASSERT in a helper leaves only the helper, so
    // after a failed load the test itself would run on with the old bed size.
    void loadShippedProfile(const QString& model)
    {
        host.setModel(model);
        const QString folder = PathFinder::PathInApplicationOwnDirectory("profile/" + model);
        ASSERT_TRUE(host.settings.editSliceProfile().SetProfileDataDefault(
            (folder + "/profile_setting_value_PLA.ini").toUtf8().constData()));
        host.settings.editSliceProfile().SetSliceProfileFromDefaultAll();
        viewer->setBedSize(host.settings.machineProfile().machine_width.value,
                           host.settings.machineProfile().machine_depth.value,
                           host.settings.machineProfile().machine_height.value);
    }
    // The base fixture comes first, because loading the profile already uses the host and the
    // view. Tests start on the KV520, whose plate is 210 x 200 mm.
    void SetUp() override
    {
        ViewerTest::SetUp();
        loadShippedProfile("KV520");
    }
};

TEST_F(PlacementTest, BoxTestWithItsTolerance)
{
    const double m = useSkirt(0, 6.0);
    ASSERT_NEAR(m, 8.485, 1e-3);
    struct Case {
        double x, z;
        int expected;
    } cases[] = {{50, -0.00005, 1}, {50, -0.0002, 0}, {m - 0.04, 0, 0}, {m + 0.01, 0, 1}};
    // A box may sink 0.00005 mm below the plate but not 0.0002 mm, and it may not reach 0.04 mm
    // into the margin. `checkVolumeRange` gives 1 for a box in range and 0 for one outside; the
    // tests below also meet -1 for the back corners and -2 for the front block.
    for (const Case& c : cases) {
        VboVolume* v = boxAt(20, 20, 20, c.x, 60, c.z);
        EXPECT_EQ(viewer->checkVolumeRange(v), c.expected) << c.x << " " << c.z;
        EXPECT_EQ(v->isOutOfRange(), c.expected != 1);
    }
}

TEST_F(PlacementTest, BackCornersOfTheKv520)
{
    useSkirt(0, 2.1); // margin 2.97 mm
    const double D = 200;
    // The box starts at x = 3.0, just clear of the 2.97 margin, so only the 4 mm strip can reject
    // it. On the right it ends at 207, 1 mm past the strip's start at 206.
    EXPECT_EQ(viewer->checkVolumeRange(boxAt(10, 10, 10, 3.0, D - 14)), -1) << "1 mm into the left strip";
    EXPECT_EQ(viewer->checkVolumeRange(boxAt(10, 10, 10, 210 - 13.0, D - 14)), -1) << "right strip";
    EXPECT_EQ(viewer->checkVolumeRange(boxAt(10, 10, 10, 3.0, D - 30)), 1) << "beyond 14 mm of the back";
    host.setModel("KV630");
    loadShippedProfile("KV630");
    // Loading the other profile set the slice profile from its defaults again, so the skirt has to
    // be chosen once more.
    useSkirt(0, 2.1);
    EXPECT_EQ(viewer->checkVolumeRange(boxAt(10, 10, 10, 3.0, 250 - 14)), 1) << "no corners on the KV630";
}

TEST_F(PlacementTest, FrontBlockOfTheKv410)
{
    loadShippedProfile("KV410");
    const double m = useSkirt(1, 3.0);
    const double H = host.settings.machineProfile().machine_height.value;
    // Takes both conditions together: the box is near the front and also reaches into the top 10
    // mm. Each of the next two boxes drops one of them and is in range again.
    EXPECT_EQ(viewer->checkVolumeRange(boxAt(20, 20, H - 5, 60, m + 1)), -2);
    EXPECT_EQ(viewer->checkVolumeRange(boxAt(20, 20, H - 5, 120, 30)), 1) << "front more than 12 mm back";
    EXPECT_EQ(viewer->checkVolumeRange(boxAt(20, 20, H - 15, 150, m + 1)), 1) << "top below the block";
}

TEST_F(PlacementTest, ReleasePushesTheOverlappedModelOneMillimetreClear)
{
    useSkirt(0, 2.1);
    VboVolume* a = boxAt(20, 40, 10, 90, 80);
    VboVolume* b = boxAt(20, 40, 10, 108, 90);
    topView();
    viewer->selectVolume(0);
    // The point is the middle of the top of `a`, outside `b`, which starts at x = 108. The click
    // therefore holds `a`, and its release makes `b` give way: 108 + 2 + 1 = 111.
    hoverClick(project(100, 100, 10));
    ASSERT_EQ(viewer->getSelectedVolumeIndex(), 0);
    QVector3D lo, hi;
    b->calc_min_max_real(lo, hi);
    EXPECT_NEAR(lo.x(), 111.0, 1e-3);
    EXPECT_NEAR(lo.y(), 90.0, 1e-3);
    EXPECT_NEAR(a->getFrame().position().x, 100.0, 1e-6) << "the selected model stays";
    EXPECT_TRUE(b->isTranslated());
}

TEST_F(PlacementTest, ChainPushesOnAndOutOfRangeModelsAreIgnored)
{
    useSkirt(0, 2.1);
    boxAt(20, 20, 10, 90, 90);                       // A
    VboVolume* b = boxAt(20, 20, 10, 108, 90);        // B overlaps A by 2 along x
    VboVolume* c = boxAt(20, 20, 10, 129, 90);        // C clear of B until B moves
    VboVolume* ghost = boxAt(20, 20, 10, 95, 95);     // marked out of range
    // The box lies well inside the plate and overlaps A, so the flag alone keeps it from being
    // pushed.
    ghost->setOutOfRange(true);
    topView();
    viewer->selectVolume(0);
    const qglviewer::Vec ghostAt = ghost->getFrame().position();
    // (92, 92) lies on A only; the ghost starts at 95 and B at 108. B moves by 3 to 111..131,
    // which now overlaps C at 129 by 2, so C moves by 3 as well and its centre goes from 139 to
    // 142.
    mouse(QEvent::MouseButtonPress, project(92, 92, 10), Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, project(92, 92, 10), Qt::LeftButton, Qt::NoButton);
    EXPECT_NEAR(b->getFrame().position().x, 121.0, 1e-3);
    EXPECT_NEAR(c->getFrame().position().x, 142.0, 1e-3) << "C pushed 1 mm clear of the moved B";
    EXPECT_EQ(ghost->getFrame().position(), ghostAt);
}

struct NoPushCase {
    const char* name;
    ViewerHost::ViewMode mode;
    bool analysis;
    Qt::MouseButton button;
};

// `PlacementTest` is already a test fixture, so the parameter comes in through
// `WithParamInterface`; `TestWithParam` would bring in a second `Test` base.
class NoPushOut : public PlacementTest, public ::testing::WithParamInterface<NoPushCase> {};

TEST_P(NoPushOut, OnlyALeftReleaseInTheNormalView)
{
    useSkirt(0, 2.1);
    boxAt(20, 20, 10, 90, 90);
    VboVolume* b = boxAt(20, 20, 10, 108, 90);
    topView();
    viewer->selectVolume(0);
    // Leaves the boxes overlapping by 3 mm, so there is something to push when the button is
    // released.
    viewer->SelectedVolumeTranslate(1, 0, 0); // a tool window's move pushes nothing
    host.mode = GetParam().mode;
    host.analysisShown = GetParam().analysis;
    const qglviewer::Vec before = b->getFrame().position();
    const QPoint at = project(140, 30, 0);
    mouse(QEvent::MouseButtonPress, at, GetParam().button, GetParam().button);
    mouse(QEvent::MouseButtonRelease, at, GetParam().button, Qt::NoButton);
    // A menu opened by the click would stay up and take the input of whatever follows.
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    EXPECT_EQ(b->getFrame().position(), before);
}

// Each case changes just one of the three conditions for a push: the button, the view mode or the
// analysis display.
INSTANTIATE_TEST_SUITE_P(Cases, NoPushOut, ::testing::Values(
    NoPushCase{"rightRelease", ViewerHost::NormalView, false, Qt::RightButton},
    NoPushCase{"layerView", ViewerHost::LayerView, false, Qt::LeftButton},
    NoPushCase{"analysisShown", ViewerHost::NormalView, true, Qt::LeftButton}),
    [](const ::testing::TestParamInfo<NoPushCase>& info) { return std::string(info.param.name); });

TEST_F(PlacementTest, MaxSizeFillsTheLimitingAxisAndStandsOnThePlate)
{
    const double m = useSkirt(1, 6.0);
    for (double side : {50.0, 10.0}) {
        // Leaves the new cube as the only model, so the larger one from the previous round can't
        // affect it.
        host.storage.volumes.clear();
        VboVolume* v = boxAt(side, side, side, 80, 80, 3);
        viewer->MaxSize();
        const QVector3D size = v->calc_size();
        // The plate is 210 x 200, so for a cube the depth is the tighter side. Both starting sizes
        // must end at the same edge length, and the 3 mm the cube floats at the start must be
        // gone.
        const double expected = 200 - 2 * m;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(size[k], expected, 0.01) << side;
        EXPECT_NEAR(v->calc_min_real().z(), 0.0, 1e-4);
        EXPECT_FALSE(v->isOutOfRange());
    }
}

TEST_F(PlacementTest, MaxSizeOfAModelAtTheTargetChangesNothing)
{
    useSkirt(0, 0.0); // no margins: the target is the machine's own size
    VboVolume* v = boxAt(100, 200, 50, 55, 0);
    // Clears what building and moving the box has set, so that `isScaled` reports on `MaxSize`
    // alone. The box already fills the 200 mm depth, which makes the scale factor exactly 1.
    v->clearTransformFlags();
    const QVector3D before = v->calc_size();
    viewer->MaxSize();
    EXPECT_EQ(v->calc_size(), before);
    EXPECT_FALSE(v->isScaled());
}

TEST_F(PlacementTest, MaxSizeOnTheKv520ShrinksPastTheBackCorners)
{
    useSkirt(0, 2.1); // k = 3
    // The width limits first: 204.06 / 100 = 2.0406 against 194.06 / 95 = 2.0427, which makes the
    // box 193.86 deep. T1 is then 200 x 194, a factor of 0.980, and T2 is 204 x 182, a factor of
    // 0.939, so T1 is taken.
    VboVolume* v = boxAt(100, 95, 20, 55, 52.5);
    viewer->MaxSize();
    // First 204.06 mm wide, into both back corners; then T1 = (W - 2k - 2 (5 - k), D - 2k, H)
    // shrinks less than T2 = (W - 2k, D - 2k - (15 - k), H): 200 mm between the strips.
    EXPECT_NEAR(v->calc_size().x(), 200.0, 0.01);
    EXPECT_EQ(viewer->checkVolumeRange(v), 1);
    EXPECT_TRUE(viewer->isMaxSizeLimited());
}

TEST_F(PlacementTest, MaxSizeOnTheKv410ShrinksUnderTheFrontBlock)
{
    loadShippedProfile("KV410");
    useSkirt(1, 3.0);
    const double H = host.settings.machineProfile().machine_height.value;
    VboVolume* v = boxAt(20, 20, 20, 60, 60);
    ::testing::internal::CaptureStdout();
    viewer->MaxSize();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("invade front upper block region"), std::string::npos) << out;
    EXPECT_LE(v->calc_size().z(), H - 10 + 0.01);
    EXPECT_NEAR(v->calc_min_real().z(), 0.0, 1e-4);
    EXPECT_EQ(viewer->checkVolumeRange(v), 1);
    EXPECT_TRUE(viewer->isMaxSizeLimited());
}

TEST_F(PlacementTest, MarginsAsWideAsThePlateScaleNothingAndFlag)
{
    // The room left would be 210 - 226 = -16 mm. Used as a scale target, a negative size would
    // turn the model inside out, hence the check on the sign of the factor.
    useSkirt(0, 80.0); // margin 113 mm on each side of a 210 mm plate
    VboVolume* v = boxAt(20, 20, 20, 95, 90);
    const QVector3D before = v->calc_size();
    viewer->MaxSize();
    EXPECT_EQ(v->calc_size(), before);
    EXPECT_TRUE(v->isOutOfRange());
    EXPECT_GT(v->scaleFactors().x(), 0.0f) << "never mirrored";
}

TEST_F(PlacementTest, RepairStopsAfterTenSteps)
{
    loadShippedProfile("KV630");
    useSkirt(0, 2.1);
    // At 260 mm on a 250 mm plate no shift along x can bring the box into range, so the repair can
    // end only by its step limit.
    VboVolume* v = boxAt(260, 20, 20, -5, 100); // wider than the plate, already centred on x
    viewer->selectVolume(0);
    v->translate(125 - v->getFrame().position().x, 0, 0);
    ::testing::internal::CaptureStdout();
    viewer->maxSizeSubFunction(v, viewer->checkVolumeRange(v));
    const std::string out = ::testing::internal::GetCapturedStdout();
    size_t n = 0;
    // Counts the messages by searching on from one character past the last hit. There is one more
    // of them than there are repair steps.
    for (size_t at = out.find("exceed box range"); at != std::string::npos; at = out.find("exceed box range", at + 1))
        ++n;
    EXPECT_EQ(n, 11u);
    EXPECT_NE(out.find("no place found"), std::string::npos);
    EXPECT_TRUE(v->isOutOfRange());
}

TEST_F(PlacementTest, ArrangingAloneGoesOneMillimetreLeftOfTheCentre)
{
    useSkirt(0, 2.1);
    VboVolume* v = boxAt(20, 20, 20, 10, 10);
    viewer->arrangeSelectedVolume();
    // The plate's centre is (105, 100), but an offset exactly on the target is skipped. Of the
    // four at distance 1 the one with the lowest x comes first, which is 104. Positions are whole
    // pixels of 1 mm, so they can be compared exactly.
    EXPECT_DOUBLE_EQ(v->getFrame().position().x, 104.0);
    EXPECT_DOUBLE_EQ(v->getFrame().position().y, 100.0);
}

TEST_F(PlacementTest, ArrangedModelsKeepMoreThanThreePixelsApart)
{
    useSkirt(0, 2.1);
    for (int i = 0; i < 5; ++i) {
        boxAt(30, 25, 10, 0, 0);
        if (i == 0)
            viewer->BedCenter();
        else
            viewer->arrangeSelectedVolume();
    }
    topView();
    testsupport::saveShot(lastFrame, "five_arranged", "viewer");
    // Every pair of footprints keeps more than 3 pixels between occupied pixels: 3 mm of free plate.
    std::vector<std::pair<QVector3D, QVector3D>> boxes;
    for (int i = 0; i < 5; ++i) {
        QVector3D lo, hi;
        viewer->getVolume(i)->calc_min_max_real(lo, hi);
        boxes.emplace_back(lo, hi);
    }
    for (int i = 0; i < 5; ++i)
        for (int j = i + 1; j < 5; ++j) {
            // The larger of the two differences is the gap when the boxes are apart on this axis,
            // whichever comes first, and is negative when they overlap. Being apart on one axis is
            // enough, so the larger of the two gaps is checked.
            const float gapX = std::max(boxes[i].first.x() - boxes[j].second.x(), boxes[j].first.x() - boxes[i].second.x());
            const float gapY = std::max(boxes[i].first.y() - boxes[j].second.y(), boxes[j].first.y() - boxes[i].second.y());
            EXPECT_GE(std::max(gapX, gapY), 2.999f) << i << "," << j;
        }
}

// Arranging a run of new models with the plate picture kept between them
// places each exactly where drawing the whole plate for each would.
TEST_F(PlacementTest, KeptPlatePictureArrangesAsTheFullDrawing)
{
    useSkirt(0, 2.1);
    boxAt(40, 30, 10, 0, 0);
    viewer->BedCenter();
    const double sizes[][2] = {{12, 20}, {25, 8}, {7, 7}, {30, 18}, {9, 26}, {15, 15}, {22, 11}, {5, 33}, {18, 4}};
    std::vector<qglviewer::Vec> drawn;
    for (const auto& s : sizes) {
        boxAt(s[0], s[1], 6, 0, 0);
        viewer->arrangeSelectedVolume();
        drawn.push_back(viewer->getSelectedVolume()->getFrame().position());
    }
    topView();
    testsupport::saveShot(lastFrame, "arranged_run", "viewer");

    // The same run again, every new model parked off the plate as before its turn.
    const int n = int(host.storage.volumes.size());
    // In the first run the later models did not exist yet. Off the plate they stay out of the
    // picture in the same way, and z is kept because arranging is compared in x and y only.
    for (int i = 1; i < n; ++i)
        viewer->getVolume(i)->getFrame().setPosition(qglviewer::Vec(-1000, -1000, drawn[i - 1].z));
    // 1 is the index of the first parked model; model 0 keeps its place in the middle. The
    // arranging calls up to `endArranging` share the kept picture, so they must stay between the
    // two.
    viewer->beginArranging(1);
    for (int i = 1; i < n; ++i) {
        viewer->selectVolume(i);
        viewer->arrangeSelectedVolume();
        // `drawn` starts with model 1, hence the i - 1. The comparison is exact, since both runs
        // must choose the same pixel and not merely a near one.
        const qglviewer::Vec p = viewer->getVolume(i)->getFrame().position();
        EXPECT_EQ(p.x, drawn[i - 1].x) << "model " << i;
        EXPECT_EQ(p.y, drawn[i - 1].y) << "model " << i;
    }
    viewer->endArranging();
}

TEST_F(PlacementTest, FullPlateTakesTheLeastOverlap)
{
    useSkirt(0, 2.1);
    // Leaves a rim of 5 mm around the first model, far too little for a 30 x 30 box.
    boxAt(200, 190, 5, 5, 5);
    boxAt(30, 30, 10, 0, 0);
    ::testing::internal::CaptureStdout();
    viewer->arrangeSelectedVolume();
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("too big"), std::string::npos);
    QVector3D lo, hi;
    viewer->getVolume(1)->calc_min_max_real(lo, hi);
    EXPECT_LE(lo.x(), 2.0f) << "flush with an edge where the first model leaves the most room";
}

TEST_F(PlacementTest, PlateWideModelGoesFlushLeft)
{
    useSkirt(0, 2.1);
    VboVolume* v = boxAt(210, 20, 5, 0, 0);
    viewer->arrangeSelectedVolume();
    // With 210 mm on a 210 mm plate the only offset in x is 0, so the centre must be at 105.
    EXPECT_DOUBLE_EQ(v->getFrame().position().x, 105.0);
}

TEST_F(PlacementTest, ThinModelStillOccupiesAPixel)
{
    useSkirt(0, 2.1);
    boxAt(40, 40, 10, 85, 80);
    viewer->BedCenter();
    VboVolume* thin = boxAt(0.5, 30, 10, 0, 0);
    const QImage footprint = viewer->saveToImageUpperView_one(1);
    // Half a millimetre is less than one pixel. A footprint without pixels would overlap nothing
    // and could be placed on top of the other model.
    EXPECT_EQ(footprint.width(), 1);
    viewer->arrangeSelectedVolume();
    QVector3D lo, hi, olo, ohi;
    thin->calc_min_max_real(lo, hi);
    viewer->getVolume(0)->calc_min_max_real(olo, ohi);
    EXPECT_TRUE(hi.x() < olo.x() || lo.x() > ohi.x() || hi.y() < olo.y() || lo.y() > ohi.y())
        << "not over the other model";
}

TEST_F(PlacementTest, ThumbnailsOfThePlateAndOfTheSelectedModel)
{
    PathFinder::CreateApplicationLocationDirectory();
    const QString path = PathFinder::FilePathInApplictionDataLocationDirectory("Thumbnail.png");
    // Removes a picture left by an earlier run, so the one read below was written by this test.
    QFile::remove(path);
    EXPECT_FALSE(viewer->saveThumbnail()) << "empty plate";
    boxAt(20, 20, 20, 95, 90);
    ASSERT_TRUE(viewer->saveThumbnail());
    const QImage thumb(path);
    ASSERT_FALSE(thumb.isNull());
    EXPECT_EQ(thumb.size(), QSize(300, 360));
    // The background is transparent, and the two opposite corners show that the cube does not fill
    // the frame.
    EXPECT_EQ(qAlpha(thumb.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(thumb.pixel(299, 359)), 0);
    EXPECT_EQ(qAlpha(thumb.pixel(150, 180)), 255) << "the cube fills the middle";
    testsupport::saveShot(thumb, "thumbnail_cube", "viewer");

    const QImage selected = viewer->saveThumbnail_SelectedVolume();
    EXPECT_EQ(selected.size(), QSize(250, 250));
    viewer->selectVolume(-1);
    EXPECT_TRUE(viewer->saveThumbnail_SelectedVolume().isNull());

    // A folder in the file's place: no picture, and the old one is gone.
    ASSERT_TRUE(QFile::remove(path));
    // A folder at this path makes it impossible to write the file there, so the save has to report
    // failure.
    ASSERT_TRUE(QDir().mkpath(path));
    EXPECT_FALSE(viewer->saveThumbnail());
    // Clears the path again, or later thumbnails could not be written.
    QDir(path).removeRecursively();
}

TEST_F(PlacementTest, AThumbnailOnAFullDataFolderIsNotWritten)
{
    PathFinder::CreateApplicationLocationDirectory();
    const QString path = PathFinder::FilePathInApplictionDataLocationDirectory("Thumbnail.png");
    boxAt(20, 20, 20, 95, 90);
    testsupport::FullFolder folder(QFileInfo(path).path());
    folder.fill();
    testing::internal::CaptureStderr();
    const bool written = viewer->saveThumbnail();
    const std::string err = testing::internal::GetCapturedStderr();
    // Room is given back before the checks, which look at what the failed save has left in the
    // folder.
    folder.unfill();

    EXPECT_FALSE(written);
    EXPECT_NE(err.find("thumbnail not written"), std::string::npos) << err;
    // A single line feed means one message for one failure.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_FALSE(QFile::exists(path)) << "no empty picture for the header";
    EXPECT_TRUE(folder.files().isEmpty()) << folder.files().join(",").toStdString();
}

} // namespace
