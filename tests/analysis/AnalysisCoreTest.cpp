// The thickness and overhang analysis of a plate model on a headless host:
// slicing as for printing, the measured colours, cancel, the parallel run
// against the plain one, overhang flags and applying a candidate.
#include "harness/analysis/AnalysisFixtures.h"
#include "analysis/zoltVolumeAnalysis.h"
#include "viewer/VboVolume.h"
#include "common/OmpThreads.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using analysisfixtures::FakeHost;

namespace {

// Builds a closed ring whose axis runs along y, with U steps around the ring and V around the
// tube. Adding R + r to z puts the lowest point at 0: for R 15000 and r 6000 the heights run from
// 0 to 42000.
fixtures::Mesh torus(int U, int V, double R, double r)
{
    fixtures::Mesh m;
    const double pi = 3.14159265358979323846;
    for (int i = 0; i < U; ++i)
        for (int j = 0; j < V; ++j) {
            const double u = 2 * pi * i / U, v = 2 * pi * j / V, w = R + r * std::cos(v);
            m.points.emplace_back(int32_t(w * std::cos(u)), int32_t(r * std::sin(v)),
                                  int32_t(R + r + w * std::sin(u)));
        }
    // Points were stored with j running fastest, so the index is i * V + j. The remainders join
    // the last row and column to the first, which closes the surface without duplicate points.
    auto at = [&](int i, int j) { return int32_t((i % U) * V + (j % V)); };
    for (int i = 0; i < U; ++i)
        for (int j = 0; j < V; ++j) {
            // Both triangles of a patch are wound so that their normals point out of the tube;
            // swapping two corners in one of them would turn that one inside out.
            m.faces.push_back({at(i, j), at(i + 1, j + 1), at(i + 1, j)});
            m.faces.push_back({at(i, j), at(i, j + 1), at(i + 1, j + 1)});
        }
    return m;
}

// Runs the steps in the order they depend on each other: the model must be set before it is
// sliced, and sliced before its thickness is measured. The result is false when the measuring was
// cancelled.
bool analyse(FakeHost& host, zoltVolumeAnalysis& analysis, int index)
{
    analysis.clear();
    analysis.setMainWindow(&host, &host);
    analysis.setVolume(host.store.getVolume(index));
    analysis.slicing();
    return analysis.calcThickness();
}

TEST(ThicknessAnalysis, RectangleCornersTurnRedBetweenTwoAndAHalfAndThreeMillimetres)
{
    FakeHost host;
    // The outline is 10 mm by 2 mm, so its perimeter is 24 mm, the figure each layer adds to the
    // thin length below.
    host.add(fixtures::box(20000, 20000, 0, 30000, 22000, 1000));
    zoltVolumeAnalysis analysis;
    ASSERT_TRUE(analyse(host, analysis, 0));
    EXPECT_EQ(host.sink.label, QString("Calculating Thickness.."));
    EXPECT_EQ(host.sinkTitle, QString("Calculating.."));
    const auto& layers = analysis.thicknessValues();
    ASSERT_FALSE(layers.empty());
    for (double minimum : {2.5, 3.0}) {
        testing::internal::CaptureStdout();
        analysis.assignPolygonColor(minimum);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find(" mm\n"), std::string::npos);
        // The measured 2.8284 lies between the two minimums: at 2.5 the corners are thick enough
        // and blue, at 3.0 they are too thin and red.
        const QColor expected = minimum < 2.83 ? QColor(0, 0, 255) : QColor(255, 0, 0);
        for (size_t L = 0; L < layers.size(); ++L) {
            ASSERT_EQ(layers[L].size(), 1u);
            ASSERT_EQ(layers[L][0].size(), 1u);
            ASSERT_EQ(layers[L][0][0].size(), 4u);
            for (size_t i = 0; i < 4; ++i) {
                // A line leaving a corner at 45 degrees crosses the 2 mm width after 2 times the
                // square root of 2, which is 2.8284 mm.
                EXPECT_NEAR(layers[L][0][0][i], 2.8284, 5e-4);
                EXPECT_EQ(analysis.vertexColors()[L][0][0][i], expected);
            }
        }
    }
    // All edges thin at 3.0: the whole outline of every layer.
    EXPECT_NEAR(analysis.calcThinPolyline(3.0), 24.0 * layers.size(), 1e-6);
    EXPECT_EQ(analysis.calcThinPolyline(0.0), 0.0);
    EXPECT_TRUE(analysis.thicknessFitsModel());
    // Contours lie in world millimetres at the slice heights.
    const float x0 = analysis.contourVertices()[0];
    EXPECT_TRUE(x0 == 20.0f || x0 == 30.0f) << x0;
    // Slice heights are stored in thousandths of a millimetre, hence the factor.
    EXPECT_FLOAT_EQ(analysis.contourVertices()[2], float(host.store.getVolume(0)->layers[0].sliceZ * 0.001));
    EXPECT_EQ(analysis.contourRanges().size(), layers.size());
}

TEST(ThicknessAnalysis, CancelAfterTheFirstLayerStopsWithoutResults)
{
    FakeHost host;
    host.add(fixtures::box(0, 0, 0, 10000, 2000, 3000));
    host.sink.cancelAtPoll = 0;
    zoltVolumeAnalysis analysis;
    analysis.clear();
    analysis.setMainWindow(&host, &host);
    analysis.setVolume(host.store.getVolume(0));
    analysis.slicing();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(analysis.calcThickness());
    EXPECT_NE(testing::internal::GetCapturedStdout().find("canceled!\n"), std::string::npos);
    // A single progress value shows that the work stopped at the first poll, and a single end that
    // the progress display was still closed on the cancelled path.
    EXPECT_EQ(host.sink.values, std::vector<int>{0});
    EXPECT_EQ(host.sink.ends, 1);
    EXPECT_TRUE(analysis.contourVertices().empty());
    EXPECT_FALSE(analysis.thicknessFitsModel());
}

TEST(ThicknessAnalysis, IndexedParallelRunEqualsThePlainLoop)
{
    FakeHost host;
    host.add(torus(160, 80, 15000, 6000));
    // The plain search on one thread serves as the reference for the default search on four. Both
    // measure the same model, so differences can only come from the search or the threading.
    zoltVolumeAnalysis plain, fast;
    plain.setPlainSearch(true);
    {
        testsupport::OmpThreads on(1);
        ASSERT_TRUE(analyse(host, plain, 0));
        on.set(4);
        ASSERT_TRUE(analyse(host, fast, 0));
    }
    const auto& a = plain.thicknessValues();
    const auto& b = fast.thicknessValues();
    ASSERT_EQ(a.size(), b.size());
    ASSERT_GT(a.size(), 100u);
    size_t measured = 0;
    for (size_t L = 0; L < a.size(); ++L) {
        ASSERT_EQ(a[L].size(), b[L].size());
        for (size_t p = 0; p < a[L].size(); ++p) {
            ASSERT_EQ(a[L][p].size(), b[L][p].size());
            for (size_t q = 0; q < a[L][p].size(); ++q) {
                ASSERT_EQ(a[L][p][q].size(), b[L][p][q].size());
                // Comparing bytes demands identical doubles, so even a last-digit rounding
                // difference fails. The size checks above are assertions because the comparison
                // would otherwise read past the shorter array.
                EXPECT_EQ(0, std::memcmp(a[L][p][q].data(), b[L][p][q].data(), a[L][p][q].size() * sizeof(double)));
                measured += a[L][p][q].size();
            }
        }
    }
    // Guards against a pass in which the loops had nothing to compare.
    EXPECT_GT(measured, 10000u);
}

TEST(ThicknessAnalysis, OverlayStopsDrawingWhenTheModelsLayersChange)
{
    FakeHost host;
    zoltVolume& model = host.add(fixtures::box(0, 0, 0, 10000, 2000, 2000));
    zoltVolumeAnalysis analysis;
    ASSERT_TRUE(analyse(host, analysis, 0));
    analysis.assignPolygonColor(1.0);
    EXPECT_TRUE(analysis.thicknessFitsModel());
    // Taking one layer away leaves the stored thickness values with more layers than the model,
    // which the fit check has to notice.
    model.layers.pop_back();
    EXPECT_FALSE(analysis.thicknessFitsModel());
}

// The cube's bottom faces straight down but rests on the plate, so it must not count as an
// overhang. At angle 0 the upright sides, whose normals have z 0, must stay blue too.
TEST(OverhangAnalysis, CubeOnThePlateIsNeverRed)
{
    FakeHost host;
    host.add(fixtures::box(0, 0, 0, 10000, 10000, 10000));
    zoltVolumeAnalysis analysis;
    ASSERT_TRUE(analyse(host, analysis, 0));
    analysis.initializeOverhang();
    for (int angle = 0; angle <= 90; ++angle) {
        analysis.calcOverhangeRegion(angle);
        for (bool flag : analysis.overhangFlags())
            ASSERT_FALSE(flag) << angle;
    }
    EXPECT_TRUE(analysis.overhangFitsModel());
}

// The arcsine of 0.7 is about 44.4 degrees, so whole angles up to 44 flag the face and 45 is the
// first that does not. The face starts at height 5000, clear of the plate, unlike the cube's
// bottom.
TEST(OverhangAnalysis, FaceWithNormalZMinusPointSevenIsRedToFortyFourBlueFromFortyFive)
{
    zoltVolume model;
    // Normal (0, 0.714, -0.700).
    fixtures::fill(model, fixtures::Mesh{{{0, 0, 5000}, {10000, 0, 5000}, {0, 7000, 12141}}, {{0, 2, 1}}});
    zoltVolumeAnalysis analysis;
    analysis.setVolume(&model);
    analysis.initializeOverhang();
    ASSERT_NEAR(analysis.faceNormals()[0].z(), -0.7, 1e-3);
    for (int angle = 0; angle <= 90; ++angle) {
        analysis.calcOverhangeRegion(angle);
        const bool red = angle <= 44;
        EXPECT_EQ(analysis.overhangFlags()[0], red) << angle;
        const std::vector<float>& c = analysis.overhangColors();
        // One triangle has three corners with three colour components each; red is component 0 and
        // blue component 2.
        ASSERT_EQ(c.size(), 9u);
        for (int corner = 0; corner < 3; ++corner) {
            EXPECT_EQ(c[corner * 3 + 0], red ? 1.0f : 0.0f);
            EXPECT_EQ(c[corner * 3 + 2], red ? 0.0f : 1.0f);
        }
    }
}

// Gives the world direction of the model's own z axis: z is 1 when the model stands upright and -1
// when it is upside down.
qglviewer::Vec worldUpOf(VboVolume& v)
{
    return v.getFrame().orientation().rotate(qglviewer::Vec(0, 0, 1));
}

TEST(CandidateOrientation, CandidateOnePutsTheModelUpsideDownOnThePlate)
{
    FakeHost host;
    zoltVolume& model = host.add(fixtures::box(0, 0, 0, 10000, 20000, 30000));
    zoltVolumeAnalysis analysis;
    analysis.rotateModelSelected(&host, &host, 0, 1);
    const qglviewer::Vec up = worldUpOf(*model.vbo);
    EXPECT_NEAR(up.z, -1.0, 1e-6);
    // Turning the box over is not enough: its lowest point must also end at height 0.
    EXPECT_NEAR(model.vbo->calc_min_real().z(), 0.0, 1e-4);
    EXPECT_EQ(host.repaints, 1);
    EXPECT_EQ(analysis.getVolume(), &model);
    // The windows passed in serve that one call; the analysis keeps the model but no main window.
    EXPECT_EQ(analysis.mainWindow(), nullptr);
}

TEST(CandidateOrientation, CandidateTwoTurnsNinetyAboutXFromThePresentOrientation)
{
    FakeHost host;
    zoltVolume& model = host.add(fixtures::box(0, 0, 0, 10000, 20000, 30000));
    host.rotateSelected(30, 0, 0, 1);
    const qglviewer::Quaternion before = model.vbo->getFrame().orientation();
    zoltVolumeAnalysis analysis;
    analysis.rotateModelSelected(&host, &host, 0, 2);
    // The quarter turn stands on the left of the product, so it acts after the earlier rotation
    // and about the world's x axis. On the right it would turn about the model's own x axis.
    const qglviewer::Quaternion expected = qglviewer::Quaternion(qglviewer::Vec(1, 0, 0), M_PI / 2) * before;
    // A quaternion and its negative describe the same rotation, so the turned axes are compared
    // instead of the components.
    for (const qglviewer::Vec& v : {qglviewer::Vec(1, 0, 0), qglviewer::Vec(0, 1, 0), qglviewer::Vec(0, 0, 1)}) {
        const qglviewer::Vec a = model.vbo->getFrame().orientation().rotate(v), b = expected.rotate(v);
        EXPECT_NEAR((a - b).norm(), 0.0, 1e-6);
    }
}

TEST(CandidateOrientation, IndexOutsideThePlateChangesNothing)
{
    FakeHost host;
    zoltVolume& model = host.add(fixtures::box(0, 0, 0, 10000, 20000, 30000));
    zoltVolumeAnalysis analysis;
    // With one model the plate's index ring has length 2, so -1 and 1 both fall on the end
    // position and give no model. An index of 2 would wrap round to the model.
    for (int index : {-1, 1}) {
        analysis.rotateModelSelected(&host, &host, index, 1);
        EXPECT_NEAR(worldUpOf(*model.vbo).z, 1.0, 1e-9);
    }
    // Here the index is valid and the windows are null, so the call must still leave the model as
    // it was.
    analysis.rotateModelSelected(nullptr, nullptr, 0, 1);
    EXPECT_NEAR(worldUpOf(*model.vbo).z, 1.0, 1e-9);
    EXPECT_EQ(host.repaints, 0);
}

} // namespace
