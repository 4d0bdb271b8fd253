/*
 * Checks how sliced layers become vertices, how the layer view chooses which of them to draw, and
 * that its shortcuts do not change the picture. Small helpers build layers with known geometry,
 * which go into the viewer's layer store through update() and are shown up to the count given to
 * SetLayer(). The upper three layers shown are drawn as top layers, the ones below as lower layers
 * in other colours, so counting pixels of an exact colour tells which kind was drawn. Reused and
 * thinned pictures are compared pixel by pixel with those of newly made views. The last test feeds
 * the store from a real slicing run.
 */
#include "ViewerFixture.h"
#include "common/Shots.h"

#include "job/SlicingRun.h"
#include "viewer/VolumeTransfer.h"
#include "profiles/ProfileToConfig.h"
#include "slicer/ProcessorWindow.h"
#include "harness/slicer/QuietWindow.h"

#include <QElapsedTimer>
#include <QGLViewer/manipulatedCameraFrame.h>
#include <QWheelEvent>
#include <algorithm>
#include <functional>

namespace {

// Takes the points by value and moves them into the path, so a temporary list is not copied again.
engine::PathG run(engine::PathType type, std::vector<FPoint3> points)
{
    engine::PathG p;
    p.type = type;
    p.points = std::move(points);
    return p;
}

// Repeats the first corner at the end, so an outline is a closed strip of 5 points and 4 lines.
std::vector<FPoint3> square(double x, double y, double s, double z)
{
    return {{x, y, z}, {x + s, y, z}, {x + s, y + s, z}, {x, y + s, z}, {x, y, z}};
}

TEST(LayerVertices, SegmentsStripsAndLeftOutTypes)
{
    // The left-out types carry the point (9, 9, 9), which no other path uses, so a single leaked
    // vertex can be recognised below. They stand between the walls to show that they do not split
    // the grouping by type.
    engine::LayerPathG layer;
    layer.paths.push_back(run(engine::PATH_TRAVEL, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
    layer.paths.push_back(run(engine::PATH_WALL_OUTER, square(0, 0, 5, 0.2)));
    layer.paths.push_back(run(engine::PATH_PRERETRACT0, {{0, 0, 0}, {9, 9, 9}}));
    layer.paths.push_back(run(engine::PATH_WALL_OUTER, square(10, 0, 5, 0.2)));
    layer.paths.push_back(run(engine::PATH_OVERMOVE0, {{0, 0, 0}, {9, 9, 9}}));
    layer.paths.push_back(run(engine::PATH_WALL_INNER, square(1, 1, 3, 0.2)));
    layer.paths.push_back(run(engine::PATH_FILL, {{1, 1, 0.2}, {2, 2, 0.2}}));
    layer.paths.push_back(run(engine::PATH_PRERETRACTX, {{0, 0, 0}, {9, 9, 9}}));
    layer.paths.push_back(run(engine::PATH_OVERMOVEX, {{0, 0, 0}, {9, 9, 9}}));
    layer.paths.push_back(run(engine::PATH_SKIN, {{3, 3, 0.2}}));

    const LayerVertices v = buildLayerVertices(layer);
    EXPECT_EQ(v.travel.count, 6) << "a 4-point travel run is 3 segments";
    EXPECT_EQ(v.fill.count, 2);
    EXPECT_EQ(v.skin.count, 0) << "a single point moves nowhere";
    EXPECT_EQ(v.support.count, 0);
    // Grouping goes by type and not by position: the outer walls are joined although another path
    // lies between them, and counts keeps the two outlines from being linked by a line.
    ASSERT_EQ(v.strips.size(), 2u) << "the two outer walls go out in one call";
    EXPECT_EQ(v.strips[0].type, engine::PATH_WALL_OUTER);
    EXPECT_EQ(v.strips[0].counts, (std::vector<int>{5, 5}));
    EXPECT_EQ(v.strips[1].type, engine::PATH_WALL_INNER);
    // Six travel vertices, two fill vertices and three outlines of five points make 23.
    EXPECT_EQ(v.vertices.size(), size_t(6 + 2 + 15));
    for (const QVector3D& p : v.vertices)
        EXPECT_NE(p, QVector3D(9, 9, 9)) << "types 7 to 10 leave nothing";
    // Segment pairs in order, strips at their offsets.
    EXPECT_EQ(v.vertices[size_t(v.travel.first + 2)], QVector3D(1, 0, 0));
    EXPECT_EQ(v.vertices[size_t(v.travel.first + 3)], QVector3D(1, 1, 0));
    EXPECT_EQ(v.vertices[size_t(v.strips[0].firsts[1])], QVector3D(10, 0, 0.2f));
}

TEST(LayerDrawPlan, LowerAndTopLayersAndTheLastOnesTravel)
{
    using D = VboPath::LayerDraw;
    // Writes the plan as short strings: the layer index, then L for lower, T for top and * for
    // travel, so "4T*" is layer 4 drawn as a top layer with its travel.
    auto plan = [](int count, int layers, bool travel) {
        std::vector<std::string> out;
        for (const D& d : VboPath::drawPlan(count, layers, travel))
            out.push_back(std::to_string(d.layer) + (d.lower ? "L" : "") + (d.top ? "T" : "") + (d.travel ? "*" : ""));
        return out;
    };
    using S = std::vector<std::string>;
    EXPECT_EQ(plan(5, 5, true), (S{"0L", "1L", "2T", "3T", "4T*"}));
    EXPECT_EQ(plan(5, 5, false), (S{"0L", "1L", "2T", "3T", "4T"}));
    // With three layers or fewer shown there is no lower layer left.
    EXPECT_EQ(plan(2, 5, true), (S{"0T", "1T*"}));
    EXPECT_EQ(plan(0, 5, true), (S{"0T*"}));
    // A count below one is raised to one and a count above the store is cut to it, so 9 of 5 gives
    // the plan of 5. An empty store gives no entries at all.
    EXPECT_EQ(plan(-3, 5, false), (S{"0T"}));
    EXPECT_EQ(plan(9, 5, false), (S{"0L", "1L", "2T", "3T", "4T"}));
    EXPECT_EQ(plan(3, 0, true), S{});
}

// Hands the processor's layers to the view, as the window's adapter does.
class ViewWindow : public QuietWindow {
public:
    explicit ViewWindow(Viewer* viewer) : m_viewer(viewer) {}
    // The processor calls this while slicing; the layer goes straight into the viewer's store,
    // which appends it as the next layer.
    void updateLayerPaths(engine::GCodeExport& gcode) override { m_viewer->layerPaths().update(gcode); }
    void clearLayerPaths() override { m_viewer->layerPaths().clear(); }

private:
    // Not owned: the viewer has to outlive this window.
    Viewer* m_viewer;
};

// The travel ends at the corner (80, 80) where the 50 mm wall square begins.
engine::LayerPathG wallLayer(double z)
{
    engine::LayerPathG layer;
    layer.paths.push_back(run(engine::PATH_TRAVEL, {{60, 60, z}, {80, 80, z}}));
    layer.paths.push_back(run(engine::PATH_WALL_OUTER, square(80, 80, 50, z)));
    return layer;
}

// Compares red, green and blue exactly and ignores alpha, so pixels blended with a neighbour's
// colour are not counted.
int countColour(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xffffff) == (colour & 0xffffff);
    return n;
}

TEST_F(ViewerTest, ClearedStoreStartsAgainAtLayerZero)
{
    host.mode = ViewerHost::LayerView;
    for (int i = 0; i < 3; ++i)
        viewer->layerPaths().update(wallLayer(0.2 * (i + 1)));
    ASSERT_EQ(viewer->layerPaths().layerCount(), 3);
    // The view is already showing, so a layer is uploaded as it is handed over.
    EXPECT_TRUE(viewer->layerPaths().layer(0)->isUploaded());
    viewer->layerPaths().clear();
    EXPECT_EQ(viewer->layerPaths().layerCount(), 0);
    // The slider asks for three layers of an empty store and nothing red may appear. It stays at 3
    // for the refill, where the single new layer is then drawn as a top layer.
    viewer->SetLayer(3);
    topView();
    EXPECT_EQ(countColour(lastFrame, qRgb(255, 0, 0)), 0);
    viewer->layerPaths().update(wallLayer(0.2));
    EXPECT_EQ(viewer->layerPaths().layerCount(), 1);
    render();
    EXPECT_GT(countColour(lastFrame, qRgb(255, 0, 0)), 100) << "the new layer 0 is a top layer";
}

TEST_F(ViewerTest, TravelOfTheLastLayerOnlyWhileShown)
{
    host.mode = ViewerHost::LayerView;
    for (int i = 0; i < 5; ++i)
        viewer->layerPaths().update(wallLayer(0.2 * (i + 1)));
    viewer->SetLayer(5);
    topView();
    // Other things in the frame may be black too, so the test asks for fewer black pixels after
    // hiding the travel and not for none.
    const int withTravel = countColour(lastFrame, qRgb(0, 0, 0));
    viewer->setVisualMoveLine(false);
    render();
    EXPECT_LT(countColour(lastFrame, qRgb(0, 0, 0)), withTravel);
}

TEST(LayerPathsBeforeTheView, AppearOnceTheViewShows)
{
    // Declared before the viewer, which keeps a pointer to it, so that it is destroyed after the
    // viewer.
    FakeHost host;
    host.mode = ViewerHost::LayerView;
    Viewer viewer;
    viewer.setHost(&host);
    viewer.setBedSize(210, 200, 195);
    viewer.layerPaths().update(wallLayer(0.2));
    ASSERT_EQ(viewer.layerPaths().layerCount(), 1);
    // A view not yet shown keeps the layer waiting; the upload has happened by the time the first
    // frame has been grabbed.
    EXPECT_TRUE(viewer.layerPaths().layer(0)->isWaiting());
    EXPECT_FALSE(viewer.layerPaths().layer(0)->isUploaded());
    viewer.SetLayer(1);
    viewer.resize(400, 300);
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer, 60000));
    viewer.TopView();
    const QImage frame = viewer.grabFramebuffer();
    EXPECT_TRUE(viewer.layerPaths().layer(0)->isUploaded());
    EXPECT_GT(countColour(frame, qRgb(255, 0, 0)), 50);
}

// Layers that differ from one another: a square wall growing with the layer
// and a fill diagonal turning with it, shifted by shift millimetres.
void handOverLayers(VboPath& paths, int from, int to, double shift)
{
    for (int i = from; i < to; ++i) {
        // Start and side change together, which keeps the square centred on 80 + shift: layer 0
        // runs from 60 to 100, layer 10 from 50 to 110.
        const double z = 0.2 * (i + 1), x = 60 + shift - i, s = 40 + 2 * i;
        engine::LayerPathG layer;
        layer.paths.push_back(run(engine::PATH_WALL_OUTER, square(x, x, s, z)));
        // On even layers the fill rises from (x, x) to the opposite corner; on odd ones it falls
        // from (x, x + s) to (x + s, x).
        layer.paths.push_back(run(engine::PATH_FILL, {{x, x + (i % 2) * s, z}, {x + s, x + s - (i % 2) * s, z}}));
        layer.paths.push_back(run(engine::PATH_TRAVEL, {{x, x, z}, {x + s, x, z}}));
        paths.update(layer);
    }
}

// Redraws of the layer view reuse the picture of its lower layers; every
// redraw must still equal what a fresh view draws of the same state.
TEST_F(ViewerTest, KeptLayerPictureEqualsAFreshDraw)
{
    struct Step {
        const char* what;
        std::function<void(Viewer&)> change; // applied to the kept view and to the fresh one
    };
    // The steps add up: each starts from the state the one before left behind. A kept picture that
    // misses one reason to be redrawn shows up at that step.
    const std::vector<Step> steps = {
        {"the same view again", [](Viewer&) {}},
        {"the slider up", [](Viewer& v) { v.SetLayer(30); }},
        {"the slider up by one", [](Viewer& v) { v.SetLayer(31); }},
        {"the slider down", [](Viewer& v) { v.SetLayer(12); }},
        {"the camera turned", [](Viewer& v) { v.camera()->setViewDirection(qglviewer::Vec(0.3, 0.8, -0.5)); }},
        {"another layer handed over", [](Viewer& v) { handOverLayers(v.layerPaths(), 40, 41, 0); }},
        {"the store refilled", [](Viewer& v) { v.layerPaths().clear(); handOverLayers(v.layerPaths(), 0, 41, 7); }},
        {"a colour changed", [](Viewer& v) { v.layerPaths().setColor(255, 128, 0, 16); }},
        {"the travel hidden", [](Viewer& v) { v.setVisualMoveLine(false); }},
        {"the path offset moved", [](Viewer& v) { v.calc_PathOffset(); }},
        {"the bed resized", [](Viewer& v) { v.setBedSize(250, 240, 200); }},
        {"the slider at the top", [](Viewer& v) { v.SetLayer(41); }},
    };
    host.mode = ViewerHost::LayerView;
    host.settings.editMachineProfile().machine_center_is_zero.value = true;
    // With the slider at 20, layers 0 to 16 are lower layers and 17 to 19 are top ones, so there
    // is a lower picture to keep from the start.
    auto setUp = [](Viewer& v) {
        v.setBedSize(210, 200, 195);
        handOverLayers(v.layerPaths(), 0, 40, 0);
        v.SetLayer(20);
        v.IsometricCamera();
    };
    setUp(*viewer);
    render();
    for (size_t k = 0; k < steps.size(); ++k) {
        steps[k].change(*viewer);
        render();
        // A new view that went through the same steps has nothing kept.
        Viewer fresh;
        // Both views share the host, so their settings are the same; the equal size is needed
        // because images of different sizes never compare equal.
        fresh.setHost(&host);
        fresh.resize(viewer->size());
        fresh.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh, 60000));
        setUp(fresh);
        // Replays steps 0 to k, since the kept view has gone through all of them and not just the
        // last.
        for (size_t j = 0; j <= k; ++j)
            steps[j].change(fresh);
        EXPECT_EQ(lastFrame, fresh.grabFramebuffer()) << steps[k].what;
        // Two empty frames would be equal as well; this makes sure that lower layers were in the
        // picture.
        EXPECT_GT(countColour(lastFrame, qRgb(128, 0, 0)), 20) << steps[k].what << ": lower outer walls are drawn";
    }
}

TEST(ThinnedLowerLayers, EveryNthDownFromTheHighestUnderTheBudget)
{
    FakeHost host;
    Viewer viewer;
    viewer.setHost(&host);
    VboPath& paths = viewer.layerPaths();
    handOverLayers(paths, 0, 10, 0); // five lower lines a layer: four wall sides, one fill
    using L = std::vector<int>;
    EXPECT_EQ(paths.thinnedLower(10, 50), (L{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // Ten layers of 5 lines are 50, one over the budget, so every second layer goes. Counting
    // starts at the highest lower layer, 9, which therefore stays.
    EXPECT_EQ(paths.thinnedLower(10, 49), (L{1, 3, 5, 7, 9}));
    // A step of three would keep 9, 6, 3 and 0, which is 20 lines and too many; a step of four
    // keeps three layers with 15 lines.
    EXPECT_EQ(paths.thinnedLower(10, 16), (L{1, 5, 9}));
    EXPECT_EQ(paths.thinnedLower(7, 10), (L{2, 6}));
    // The highest lower layer stays even though its 5 lines exceed the budget.
    EXPECT_EQ(paths.thinnedLower(10, 1), (L{9}));
    // The count of 30 is cut to the ten layers in the store.
    EXPECT_EQ(paths.thinnedLower(30, 0), (L{0, 1, 2, 3, 4, 5, 6, 7, 8, 9})) << "no budget, no thinning";
    EXPECT_EQ(paths.thinnedLower(0, 5), L{});
}

// While a drag or the wheel turns the camera, the view draws only the thinned
// lower layers: the picture equals a full drawing of a store holding just
// those and the top ones. Once the camera rests the picture equals a full
// drawing of every layer, as a fresh view draws it.
TEST_F(ViewerTest, MovingCameraThinsLowerLayersTheRestedViewDrawsThemAll)
{
    enum Motion { Drag, Wheel };
    struct Case {
        const char* what;
        Motion motion;
        int slider;
        bool travel;
        long long budget;
        bool thinned;
    };
    // Slider 40 leaves 37 lower layers with 185 lines; a budget of 40 gives a step of five and
    // keeps 8 layers, 36 down to 1, exactly 40 lines. Slider 25 leaves 22, and a budget of 30
    // keeps 6 of them. The last two cases must not thin: one has lines to spare, the other has top
    // layers alone.
    const std::vector<Case> cases = {
        {"drag, slider at the top", Drag, 40, true, 40, true},
        {"drag, slider half way, travel hidden", Drag, 25, false, 30, true},
        {"wheel, slider at the top", Wheel, 40, true, 40, true},
        {"drag within the budget", Drag, 40, true, 100000, false},
        {"wheel, no lower layers", Wheel, 3, true, 40, false},
    };
    host.mode = ViewerHost::LayerView;
    // Hands over the layers by their original index, so each keeps its height and shape although
    // the store numbers them anew from 0. The camera is copied after the preset, which would
    // otherwise overwrite it, and the caller still has to wait for the window.
    auto freshView = [&](Viewer& v, const std::vector<int>& layers, int slider, bool travel) {
        v.setHost(&host);
        v.setBedSize(210, 200, 195);
        v.resize(viewer->size());
        v.show();
        for (int i : layers)
            handOverLayers(v.layerPaths(), i, i + 1, 0);
        v.SetLayer(slider);
        v.setVisualMoveLine(travel);
        v.IsometricCamera();
        v.camera()->frame()->setPositionAndOrientation(viewer->camera()->position(), viewer->camera()->orientation());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new view for each case, so no kept picture, budget or camera motion carries over.
        viewer.reset(new Viewer);
        viewer->setHost(&host);
        viewer->setBedSize(210, 200, 195);
        viewer->resize(640, 480);
        viewer->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer.get(), 60000));
        handOverLayers(viewer->layerPaths(), 0, 40, 0);
        viewer->SetLayer(c.slider);
        viewer->setVisualMoveLine(c.travel);
        viewer->setMovingLineBudget(c.budget);
        viewer->IsometricCamera();
        render();
        const QPoint at = viewer->rect().center();
        if (c.motion == Drag) {
            mouse(QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
            moveTo(at + QPoint(25, 10), Qt::RightButton);
        } else {
            QWheelEvent e(QPointF(at), QPointF(viewer->mapToGlobal(at)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewer.get(), &e);
        }
        // Without this the next frame could be an ordinary full drawing, and the cases that do not
        // thin would pass without testing anything.
        ASSERT_TRUE(viewer->cameraMoving());
        const QImage moving = viewer->grabFramebuffer();

        const int lower = viewer->layerPaths().lowerCount(c.slider);
        std::vector<int> kept = viewer->layerPaths().thinnedLower(lower, c.budget);
        EXPECT_EQ(int(kept.size()) < lower, c.thinned);
        const int keptLower = int(kept.size());
        // The top layers are not subject to thinning, so they are added back: with slider 40 the 8
        // kept lower layers are followed by 37, 38 and 39.
        for (int i = lower; i < std::min(c.slider, 40); ++i)
            kept.push_back(i);
        Viewer fewer;
        freshView(fewer, kept, int(kept.size()), c.travel);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fewer, 60000));
        // The reduced store must split at the same place: 11 layers have 8 lower ones. Otherwise a
        // kept lower layer would be drawn in top colours.
        ASSERT_EQ(fewer.layerPaths().lowerCount(int(kept.size())), keptLower);
        EXPECT_EQ(moving, fewer.grabFramebuffer()) << "the moving frame draws just the kept lower layers";

        if (c.motion == Drag) {
            mouse(QEvent::MouseButtonRelease, at + QPoint(25, 10), Qt::RightButton, Qt::NoButton);
        } else {
            // A wheel turn has no release event, so the motion ends by itself after a while.
            // qWait() keeps events running meanwhile, and the time limit stops the loop from
            // hanging.
            QElapsedTimer waited;
            waited.start();
            while (viewer->cameraMoving() && waited.elapsed() < 60000)
                QTest::qWait(20);
        }
        ASSERT_FALSE(viewer->cameraMoving());
        render();
        std::vector<int> all(40);
        for (int i = 0; i < 40; ++i)
            all[size_t(i)] = i;
        Viewer full;
        freshView(full, all, c.slider, c.travel);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&full, 60000));
        const QImage still = full.grabFramebuffer();
        EXPECT_EQ(lastFrame, still) << "the rested view draws every layer";
        // The thinned frame must really differ from the full one, or a budget without effect would
        // go unnoticed; in the other cases the two must be identical.
        EXPECT_EQ(moving != still, c.thinned);
        if (c.slider > 3) {
            EXPECT_GT(countColour(moving, qRgb(128, 0, 0)), 20) << "lower outer walls are drawn while moving";
        }
    }
}

TEST_F(ViewerTest, LayerViewOfARealFiveLayerSlice)
{
    const QString folder = PathFinder::PathInApplicationOwnDirectory("profile/KV520");
    // Defaults are read from the file first and then copied into the profile. The single values
    // set below come after the copying, so that it does not replace them.
    ASSERT_TRUE(host.settings.editSliceProfile().SetProfileDataDefault(
        (folder + "/profile_setting_value_PLA.ini").toUtf8().constData()));
    host.settings.editSliceProfile().SetSliceProfileFromDefaultAll();
    ASSERT_TRUE(host.settings.editMachineProfile().SetMachineDataDefault(
        (folder + "/machine_setting_value.ini").toUtf8().constData()));
    host.settings.editMachineProfile().SetMachineProfileFromDefaultAll();
    host.settings.editMachineProfile().model = "KV520";
    host.settings.editSliceProfile().platform_adhesion.value = 0;
    host.settings.editSliceProfile().support.value = 0;
    host.settings.editSliceProfile().layer_height.value = 0.2;
    host.settings.editSliceProfile().layer0_thickness.value = 0.2; // five layers of 0.2 mm in a 1 mm slab
    addModel({{0, 0, 0, 40, 30, 1.0}}, 105, 100);
    ViewWindow window(viewer.get());
    // The processor reports its layers through this window, so it has to be set before the job
    // runs.
    host.proc.window = &window;
    // The job holds pointers to the host's profiles, processor and plate, so the changes made
    // above take effect in the run.
    SlicingJob job;
    job.settings = &host.settings.record();
    job.profile = &host.settings.editSliceProfile();
    job.machine = &host.settings.editMachineProfile();
    job.processor = &host.proc;
    job.plate = &host.storage;
    job.printerModel = "KV520";
    job.currentFilePath = dir.filePath("slab.stl");
    job.bodyPath = dir.filePath("job.tempGcod2");
    job.finalPath = dir.filePath("job.tempGcod");
    // As the window does before slicing: the slab prints where it stands.
    transferPlate(host.storage);
    ASSERT_EQ(runSlicing(job), SlicingResult::Done);
    // The layers arrived through updateLayerPaths() during the run, one call for each of the five.
    EXPECT_EQ(viewer->layerPaths().layerCount(), 5);
    host.mode = ViewerHost::LayerView;
    viewer->calc_PathOffset();
    viewer->SetLayer(viewer->layerPaths().layerCount());
    viewer->IsometricCamera();
    render();
    testsupport::saveShot(lastFrame, "layer_view_five_layers", "viewer");
    EXPECT_GT(countColour(lastFrame, qRgb(255, 0, 0)), 50) << "outer walls of the top layers";
    topView();
    testsupport::saveShot(lastFrame, "layer_view_five_layers_top", "viewer");
}

} // namespace
