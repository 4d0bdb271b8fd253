// The display instance's data on a real view: copies keep the whole display
// state, buffers and bounds of big models (built on several threads and, on a
// software renderer, in memory of the instance's own) equal the plain serial
// definition byte for byte, and the printable-area check renders its region
// pictures only when they can show something, with the same answers.
#include "tests/viewer/ViewerFixture.h"
#include "viewer/VboVolume.h"

#include "engine/ConfigSettings.h"
#include "profiles/ProfileToConfig.h"
#include "viewer/PlacementMath.h"

#include <QOpenGLBuffer>
#include <cstring>
#include <random>

namespace {

using DisplayDataTest = ViewerTest;

// Boxes of random sizes and places: twelve faces and eight vertices each.
std::vector<BoxSpec> randomBoxes(int count)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> place(0.0, 60.0), side(0.05, 3.0);
    std::vector<BoxSpec> boxes;
    for (int i = 0; i < count; ++i)
        boxes.push_back({place(random), place(random), place(random), side(random), side(random), side(random)});
    return boxes;
}

std::vector<float> readBuffer(QOpenGLBuffer& buffer)
{
    std::vector<float> data;
    if (!buffer.bind())
        return data;
    data.resize(size_t(buffer.size()) / sizeof(float));
    if (!buffer.read(0, data.data(), buffer.size()))
        data.clear();
    buffer.release();
    return data;
}

struct BigModels : DisplayDataTest, ::testing::WithParamInterface<int> {};

TEST_P(BigModels, BuffersAndBoundsAreTheSerialOnes)
{
    const int i = addModel(randomBoxes(GetParam()), 100, 100);
    VboVolume* v = viewer->getVolume(i);
    ASSERT_TRUE(v->rotate_global(33, 1, 2, 3));
    ASSERT_TRUE(v->setScale(1.5, 0.75, 2.0));
    const zoltVolume& model = *std::next(host.storage.volumes.begin(), i);

    // The serial definitions: corners and face normals, world bounds.
    const std::vector<QVector3D> pts = v->getPtsAfterScale_fromParent();
    std::vector<float> positions, normals;
    float radius = 0.0f;
    for (const VolumeFace& f : model.faces) {
        QVector3D c[3];
        for (int k = 0; k < 3; ++k) {
            c[k] = pts[size_t(f.vertexIndex[k])];
            radius = std::max(radius, c[k].lengthSquared());
        }
        QVector3D n = QVector3D::crossProduct(c[1] - c[0], c[2] - c[1]);
        const float len = n.length();
        n = len > 0.0f ? n / len : QVector3D();
        for (int k = 0; k < 3; ++k)
            for (int a = 0; a < 3; ++a) {
                positions.push_back(c[k][a]);
                normals.push_back(n[a]);
            }
    }
    qglviewer::Vec lo, hi;
    for (size_t k = 0; k < pts.size(); ++k) {
        const qglviewer::Vec w = v->getFrame().inverseCoordinatesOf(qglviewer::Vec(pts[k].x(), pts[k].y(), pts[k].z()));
        for (int a = 0; a < 3; ++a) {
            if (k == 0 || w[a] < lo[a]) lo[a] = w[a];
            if (k == 0 || w[a] > hi[a]) hi[a] = w[a];
        }
    }

    QVector3D min, max;
    v->calc_min_max_real(min, max);
    EXPECT_EQ(min, QVector3D(float(lo.x), float(lo.y), float(lo.z)));
    EXPECT_EQ(max, QVector3D(float(hi.x), float(hi.y), float(hi.z)));

    std::vector<QVector3D> p, n;
    v->getBufferDate_fromParent(p, n);
    ASSERT_EQ(p.size() * 3, positions.size());
    EXPECT_EQ(std::memcmp(p.data(), positions.data(), positions.size() * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(n.data(), normals.data(), normals.size() * sizeof(float)), 0);

    render(); // the first draw uploads
    viewer->makeCurrent(Viewer::Pass::Draw);
    ASSERT_TRUE(v->buffersCreated());
    EXPECT_EQ(readBuffer(v->positionBuffer()), positions);
    EXPECT_EQ(readBuffer(v->normalBuffer()), normals);
    EXPECT_EQ(v->drawRadius(), std::sqrt(radius));

    // A new scale drops the buffers; the next draw makes them again, right.
    ASSERT_TRUE(v->setScale(1, 1, 1));
    EXPECT_EQ(v->drawRadius(), 0.0f);
    render();
    viewer->makeCurrent(Viewer::Pass::Draw);
    std::vector<QVector3D> p1, n1;
    v->getBufferDate_fromParent(p1, n1);
    const std::vector<float> back = readBuffer(v->positionBuffer());
    ASSERT_EQ(back.size(), p1.size() * 3);
    EXPECT_EQ(std::memcmp(back.data(), p1.data(), back.size() * sizeof(float)), 0);
    viewer->doneCurrent();
}

// A few faces, past the threaded size, past the size a software renderer is
// handed the instance's own memory for.
INSTANTIATE_TEST_SUITE_P(Sizes, BigModels, ::testing::Values(3, 2000, 12000));

TEST(ReachablePixels, OnePixelAroundTheBoxRowZeroAtTheTop)
{
    struct Case {
        double loU, hiU, loV, hiV;
        QRect expected;
    } cases[] = {
        {10.2, 20.7, 5.5, 7.5, QRect(QPoint(9, 191), QPoint(21, 195))}, // 200 x 200 picture of 200 x 200 mm
        {-50, -20, 5, 7, QRect(QPoint(-3, 192), QPoint(-1, 196))},     // far left: clamped, still left of the picture
        {0, 200, 0, 200, QRect(QPoint(-1, -1), QPoint(201, 201))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(placement::reachablePixels(c.loU, c.hiU, c.loV, c.hiV, 200, 200, 200, 200), c.expected)
            << c.loU << " " << c.loV;
    // Half-size picture: two millimetres a pixel.
    EXPECT_EQ(placement::reachablePixels(10, 20, 10, 20, 200, 200, 100, 100), QRect(QPoint(4, 89), QPoint(11, 96)));
    const QRect whole(0, 0, 50, 40);
    EXPECT_EQ(placement::reachablePixels(std::nan(""), 1, 0, 1, 50, 40, 50, 40), whole);
    EXPECT_EQ(placement::reachablePixels(0, 1, 0, 1, 0, 40, 50, 40), whole);
}

struct RegionSkip : DisplayDataTest {
    void SetUp() override
    {
        DisplayDataTest::SetUp();
        if (HasFatalFailure())
            return;
        host.setModel("KV410");
        const QString folder = PathFinder::PathInApplicationOwnDirectory("profile/KV410");
        ASSERT_TRUE(host.settings.editSliceProfile().SetProfileDataDefault(
            (folder + "/profile_setting_value_PLA.ini").toUtf8().constData()));
        host.settings.editSliceProfile().SetSliceProfileFromDefaultAll();
        host.settings.editSliceProfile().platform_adhesion.value = 0;
        host.settings.editSliceProfile().skirt_line_count.value = 0;
        host.settings.editSliceProfile().skirt_gap.value = 2.1;
        viewer->setBedSize(host.settings.machineProfile().machine_width.value,
                           host.settings.machineProfile().machine_depth.value,
                           host.settings.machineProfile().machine_height.value);
    }
    // The only model on the plate, its world minimum corner at (x, y, z).
    VboVolume* only(double sx, double sy, double sz, double x, double y, double z)
    {
        host.storage.volumes.clear();
        const int i = addModel({{0, 0, 0, sx, sy, sz}}, x + sx / 2, y + sy / 2);
        VboVolume* v = viewer->getVolume(i);
        v->translate(0, 0, z);
        return v;
    }
};

// Near the edges of the back corners and of the front block, in steps finer
// than a pixel: the check answers what the rendered pictures show.
TEST_F(RegionSkip, SameAnswersAsThePicturesAtTheRegionEdges)
{
    const QVector3D bed = viewer->bedSize();
    const double margin = Viewer::calculateXYmargin(host.settings.record());
    QRect left, right;
    placement::backCornerRegions(margin, 4.0f, 14.0f, int(bed.x()), left, right);
    const QRect front(0, 0, 12, 10);
    int blue = 0, clear = 0;
    for (double d = -1.5; d <= 1.5; d += 0.25) {
        struct Place {
            double sx, sy, sz, x, y, z;
        } places[] = {
            {10, 10, 10, left.right() + 1 + d, bed.y() - 20, 0},       // right edge of the left corner
            {10, 10, 10, 3.0, bed.y() - 24 - d, 0},                     // front edge of the left corner
            {10, 10, 10, right.left() - 10 + d, bed.y() - 20, 0},       // left edge of the right corner
            {10, 10, bed.z() - 10 + d - 1, 60, 5, 1},                   // bottom edge of the front block
            {10, 10, bed.z() - 5, 60, 12 + d, 0},                       // back edge of the front block
        };
        for (const Place& p : places) {
            VboVolume* v = only(p.sx, p.sy, p.sz, p.x, p.y, p.z);
            const int state = viewer->checkVolumeRange(v);
            if (state == 0)
                continue; // outside the box: no picture involved
            const QImage top = viewer->saveToImageUpperView_all(0);
            const bool corner = placement::anyBlue(top, left) || placement::anyBlue(top, right);
            const bool block = !corner && placement::anyBlue(viewer->checkUpperFrontRegionImage(), front);
            EXPECT_EQ(state, corner ? -1 : block ? -2 : 1) << p.x << " " << p.y << " " << p.z << " " << d;
            (corner || block ? blue : clear)++;
        }
    }
    // The sweep crossed the edges: both answers came up.
    EXPECT_GT(blue, 5);
    EXPECT_GT(clear, 5);
}

} // namespace

namespace {

// Bounds kept between calls are the ones a walk over every point gives, to the
// bit, through any mix of turns, scales, moves and mesh changes.
bool sameBits(const QVector3D& a, const QVector3D& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

::testing::AssertionResult keptBoundsAreWalkedBounds(const VboVolume* v)
{
    QVector3D min, max, wmin, wmax;
    v->calc_min_max_real(min, max);
    v->scanWorldBounds(wmin, wmax);
    if (sameBits(min, wmin) && sameBits(max, wmax))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "kept (" << min.x() << "," << min.y() << "," << min.z() << ")-(" << max.x()
                                         << "," << max.y() << "," << max.z() << ") walked (" << wmin.x() << ","
                                         << wmin.y() << "," << wmin.z() << ")-(" << wmax.x() << "," << wmax.y() << ","
                                         << wmax.z() << ")";
}

TEST_F(DisplayDataTest, KeptBoundsMatchAWalkAfterRandomTurnsScalesAndMoves)
{
    // Past the threaded size, so the walk is split over threads too.
    const int i = addModel(randomBoxes(2500), 100, 100);
    VboVolume* v = viewer->getVolume(i);
    zoltVolume& model = *std::next(host.storage.volumes.begin(), i);
    std::mt19937 random(11);
    std::uniform_int_distribution<int> step(0, 9);
    std::uniform_real_distribution<double> unit(-1.0, 1.0), angle(-180.0, 180.0), factor(0.3, 3.0);
    for (int n = 0; n < 400; ++n) {
        switch (step(random)) {
        case 0: v->rotate_global(angle(random), unit(random), unit(random), unit(random)); break;
        case 1: v->setScale(factor(random), factor(random), factor(random)); break;
        case 2: v->saveCurrentScaleTransform(); break;
        case 3: v->translate(unit(random) * 200, unit(random) * 200, unit(random) * 50); break;
        case 4: v->translate(unit(random) * 1e-6, 0, unit(random) * 1e-9); break;
        case 5: {
            // Moved so a corner lands on zero exactly, and onto signed zeros.
            v->getFrame().setPosition(qglviewer::Vec(0, 0, 0));
            QVector3D lo, hi;
            v->scanWorldBounds(lo, hi);
            v->getFrame().setPosition(qglviewer::Vec(-double(lo.x()), -0.0, (n & 1) ? 0.0 : -0.0));
            break;
        }
        case 6: v->resetOrientation(); break;
        case 7: v->getFrame().setOrientation(qglviewer::Quaternion(unit(random), unit(random), unit(random), unit(random)));
            break;
        case 8: v->resetScale(); break;
        default: v->getFrame().setPosition(qglviewer::Vec(unit(random) * 1e6, unit(random) * 1e6, unit(random) * 1e6));
            break;
        }
        ASSERT_TRUE(keptBoundsAreWalkedBounds(v)) << "after step " << n;
        // Asked twice: the second answer comes from what was kept.
        ASSERT_TRUE(keptBoundsAreWalkedBounds(v)) << "again after step " << n;
    }
    EXPECT_EQ(&*model.vbo, v);
}

TEST_F(DisplayDataTest, KeptBoundsOfAFlatSheetTurnedAndMovedOntoZeros)
{
    // Every point at the centre's height: turned about the vertical the
    // heights are zeros, which a move onto -0.0 or 0.0 must leave as the walk does.
    zoltVolume sheet;
    for (const FPoint3& p : {FPoint3(0, 0, 5), FPoint3(10, 0, 5), FPoint3(10, 7, 5), FPoint3(0, 7, 5)})
        sheet.vertices.emplace_back(p);
    VolumeFace a, b;
    a.vertexIndex[0] = 0, a.vertexIndex[1] = 1, a.vertexIndex[2] = 2;
    b.vertexIndex[0] = 0, b.vertexIndex[1] = 2, b.vertexIndex[2] = 3;
    sheet.faces = {a, b};
    sheet.init();
    VboVolume& v = *sheet.vbo;
    std::mt19937 random(5);
    std::uniform_real_distribution<double> angle(-180.0, 180.0);
    for (int n = 0; n < 200; ++n) {
        if (n % 3 == 0)
            v.rotate_global(angle(random), 0, 0, (n & 1) ? 1 : -1);
        const double z = (n & 2) ? -0.0 : 0.0;
        v.getFrame().setPosition(qglviewer::Vec((n & 4) ? -0.0 : 3.0, 0.0, z));
        ASSERT_TRUE(keptBoundsAreWalkedBounds(&v)) << n;
    }
}

TEST_F(DisplayDataTest, KeptBoundsFollowEveryMeshChange)
{
    const int i = addModel(randomBoxes(40), 100, 100);
    VboVolume* v = viewer->getVolume(i);
    zoltVolume& model = *std::next(host.storage.volumes.begin(), i);
    ASSERT_TRUE(v->rotate_global(30, 1, 1, 0));
    QVector3D min0, max0;
    v->calc_min_max_real(min0, max0);
    const qglviewer::Vec place = v->getFrame().position();

    // The mesh scaled itself, as the largest size that fits may do.
    ASSERT_TRUE(v->scaleOrigin(2, 2, 2));
    EXPECT_TRUE(keptBoundsAreWalkedBounds(v));
    QVector3D min1, max1;
    v->calc_min_max_real(min1, max1);
    EXPECT_GT((max1 - min1).length(), 1.5f * (max0 - min0).length());

    // Points changed in place, same table, then the model set up again.
    for (VolumeVertex& p : model.vertices)
        p.pointMM = FPoint3(p.pointMM.x * 0.5, p.pointMM.y * 0.25, p.pointMM.z);
    model.init();
    v->getFrame().setPosition(place);
    EXPECT_TRUE(keptBoundsAreWalkedBounds(v));

    // Points changed in place and the buffers asked for again.
    for (VolumeVertex& p : model.vertices)
        p.pointMM = FPoint3(p.pointMM.z, p.pointMM.x + 3, p.pointMM.y);
    v->updateBufferData();
    EXPECT_TRUE(keptBoundsAreWalkedBounds(v));

    // Another model merged in: a longer point table.
    const int j = addModel(randomBoxes(5), 30, 30);
    zoltVolume& other = *std::next(host.storage.volumes.begin(), j);
    EXPECT_TRUE(keptBoundsAreWalkedBounds(&*other.vbo));
    model.merging(other);
    EXPECT_TRUE(keptBoundsAreWalkedBounds(v));

    // Split into its shells: every part's bounds from its own points.
    std::vector<zoltVolume> parts = splitVolume(&model);
    ASSERT_GT(parts.size(), 1u);
    model = std::move(parts[0]);
    model.init();
    EXPECT_TRUE(keptBoundsAreWalkedBounds(v));
    for (size_t k = 1; k < parts.size(); ++k) {
        parts[k].init();
        EXPECT_TRUE(keptBoundsAreWalkedBounds(&*parts[k].vbo)) << k;
    }

    // A copy assigned over the instance takes the other's mesh.
    model.vbo = other.vbo;
    EXPECT_TRUE(keptBoundsAreWalkedBounds(&*model.vbo));
    model.init();
    EXPECT_TRUE(keptBoundsAreWalkedBounds(&*model.vbo));
}

} // namespace
