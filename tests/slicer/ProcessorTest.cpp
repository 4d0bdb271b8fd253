// The processor's preparing stages run headless on real model records.
#include <gtest/gtest.h>
#include <thread>

#include <omp.h>

#include <QString>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "harness/slicer/PlateFixtures.h"
#include "ProcessorFixtures.h"
#include "slicer/Inset.h"
#include "slicer/LayerRepeats.h"
#include "slicer/ProcessorWindow.h"
#include "slicer/ProgressSink.h"
#include "slicer/Skin.h"
#include "slicer/ZOLTfffProcessor.h"
#include "slicer/zoltDataStorage.h"
#include "slicer/zoltSlicer.h"
#include "common/OmpThreads.h"

namespace {

// Records every call and cancels at a chosen poll of a chosen stage.
class ScriptedProgress : public ProgressSink {
public:
    // Picks the stage to cancel by its exact label; stages with another label run through.
    QString cancelLabel;
    // Zero-based number of the poll from which the chosen stage reports a cancel. Polls are
    // counted for each stage separately.
    int cancelAtPoll = -1;

    // What one stage did with the display, in order: the values it set, how often it asked about a
    // cancel and whether it closed the display.
    struct Stage {
        QString label;
        int maximum = 0;
        std::vector<int> values;
        int polls = 0;
        bool ended = false;
    };
    std::vector<Stage> stages;

    // Opens a new record, and the other calls all work on the last one. A stage therefore has to
    // call begin() before anything else, or stages.back() would be read from an empty list.
    void begin(const QString& label, int maximum) override { stages.push_back(Stage{label, maximum, {}, 0, false}); }
    void setValue(int value) override { stages.back().values.push_back(value); }
    bool wasCanceled() const override
    {
        // The interface makes this method const, but each call has to be counted, hence the cast.
        // The display objects in these tests are not const themselves, so writing through it is
        // allowed.
        Stage& s = const_cast<Stage&>(stages.back());
        const int poll = s.polls++;
        // Once reached, the cancel stays on: with cancelAtPoll 7, polls 0 to 6 say no and poll 7
        // and all later ones say yes.
        return s.label == cancelLabel && poll >= cancelAtPoll;
    }
    void end() override { stages.back().ended = true; }
};

// The headless window with a scripted progress display.
class FakeWindow : public processorfixtures::TestWindow {
public:
    ScriptedProgress progress;
    ProgressSink* progressSink() override { return &progress; }
};

using processorfixtures::baseConfig;

// 20 mm cube: first plane at 150 um, then every 300 um: 67 layers.
constexpr int kCubeLayers = 67;

// Holds the plate, the window and the processor for one test. The processor is declared last and
// so destroyed first, which keeps the two plain pointers it gets in SetUp() valid for its whole
// life.
class Processor : public ::testing::Test {
protected:
    void SetUp() override
    {
        processor.storage = &plate;
        processor.window = &window;
    }
    // Returns a reference into the plate that the tests go on using after further models are added
    // and after a run, so models must stay at their address.
    zoltVolume& addModel(const fixtures::Mesh& mesh)
    {
        plate.volumes.emplace_back();
        fixtures::fill(plate.volumes.back(), mesh);
        return plate.volumes.back();
    }
    // What the window does before every run.
    bool run(ConfigSettings config, bool supportOnly, std::string* out = nullptr)
    {
        processor.beginRun();
        plate.updateDataChange();
        // The processor gets the address of a parameter that is gone once run() returns. Tests
        // that call processing() again afterwards rely on setConfig() having copied the settings.
        processor.setConfig(&config);
        ::testing::internal::CaptureStdout();
        const bool ok = processor.processing(supportOnly);
        // Pushes out text still in the C buffer, so that the stage lines are complete when the
        // capture is read.
        std::fflush(stdout);
        const std::string text = ::testing::internal::GetCapturedStdout();
        if (out)
            *out = text;
        return ok;
    }

    zoltDataStorage plate;
    FakeWindow window;
    ZOLTfffProcessor processor;
};

// Looks for the text anywhere in the output, not just at the start of a line. The measured times
// differ from run to run, so callers search for the label in front of them.
bool hasLine(const std::string& out, const std::string& start)
{
    return out.find(start) != std::string::npos;
}

TEST_F(Processor, CubeGetsWallsSkinsAndSparseAreas)
{
    zoltVolume& cube = addModel(fixtures::box(0, 0, 0, 20000, 20000, 20000));
    ConfigSettings c = baseConfig();
    c.autoCenter = 1;
    c.objectPosition.X = 100000;
    c.objectPosition.Y = 100000;
    std::string out;
    ASSERT_TRUE(run(c, false, &out));

    // Support is off, yet the supporting stage still runs here to look for overhang. A cube on the
    // bed has none.
    for (const char* line : {"positioning time : ", "supporting time : ", "there isn't overhang", "slicing time : ",
                             "applyingRaftThickness time : ", "generatingInsetFirstLayer time : ",
                             "generatingInset time : ", "generatingSKinandSparse time : ",
                             "generatingSkirtRaft time : "})
        EXPECT_TRUE(hasLine(out, line)) << line;
    EXPECT_FALSE(hasLine(out, "canceled"));

    // Layer 66 is cut at 150 + 300 * 66 = 19950 um, just under the top at 20000. The next plane
    // would lie at 20250, above the cube.
    EXPECT_EQ(processor.layerCount, kCubeLayers);
    EXPECT_EQ(plate.layerCount, kCubeLayers);
    ASSERT_EQ(cube.layers.size(), size_t(kCubeLayers));
    EXPECT_FALSE(processor.thinPartFound);
    EXPECT_FALSE(processor.overhangFound);
    for (int L = 0; L < kCubeLayers; ++L) {
        SCOPED_TRACE(L);
        const SliceLayer& layer = cube.layers[L];
        EXPECT_EQ(layer.sliceZ, 150 + 300 * L);
        // Without a raft nothing lifts the layers, so they print at the height where they were
        // cut.
        EXPECT_EQ(layer.printZ, layer.sliceZ);
        ASSERT_EQ(layer.parts.size(), 1u);
        const SliceLayerPart& part = layer.parts[0];
        ASSERT_EQ(part.insets.size(), 2u);
        // Centred on (100, 100) mm: the outer wall runs 200 um inside 90..110 mm.
        const BoundingBox wall(part.insets[0]);
        EXPECT_EQ(wall.min.X, 90200);
        EXPECT_EQ(wall.max.Y, 109800);
        // Four skin layers below and four above make layers 0 to 3 and 63 to 66 solid. As all
        // layers of a cube have the same outline, a layer is either all skin or all sparse, never
        // both.
        const bool solid = L < 4 || L >= kCubeLayers - 4;
        EXPECT_EQ(part.skinOutline.empty(), !solid);
        EXPECT_EQ(part.sparseOutline.empty(), solid);
        // The two lists run in parallel: the angle at an index belongs to the skin part at the
        // same index.
        EXPECT_EQ(part.bridgeAngles.size(), part.skinParts.size());
    }
    // Three stages under the progress display, updated every fifth layer.
    ASSERT_EQ(window.progress.stages.size(), 3u);
    const char* labels[] = {"Generating polygons..", "Generating Inset..", "Generating Skin.."};
    for (int s = 0; s < 3; ++s) {
        const auto& stage = window.progress.stages[s];
        EXPECT_EQ(stage.label, QString(labels[s]));
        EXPECT_EQ(stage.maximum, kCubeLayers);
        EXPECT_TRUE(stage.ended);
        std::vector<int> expected = {0};
        // Each stage first sets 0, then every fifth layer it works on, then the full count. The
        // wall stage begins at layer 1, so its first multiple of five is 5; the other two report
        // layer 0 as well and so show 0 twice.
        for (int L = s == 1 ? 5 : 0; L < kCubeLayers; L += 5)
            expected.push_back(L);
        expected.push_back(kCubeLayers);
        EXPECT_EQ(stage.values, expected) << stage.label.toStdString();
    }
}

// One cancelled run: the stage to cancel, the layer it had reached and the thread count. The name
// becomes the last part of the test's name, so it has to be unique and made of letters and digits.
struct CancelCase {
    const char* name;
    const char* label;
    int layer;       // the layer in hand when the cancel is seen
    int threads = 0; // 0: as many as the machine has
};

class ProcessorCancel : public Processor, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(ProcessorCancel, FinishesTheLayerInHandAndSkipsTheRest)
{
    const CancelCase& k = GetParam();
    zoltVolume& cube = addModel(fixtures::box(0, 0, 0, 20000, 20000, 20000));
    window.progress.cancelLabel = k.label;
    // The wall stage starts at layer 1.
    window.progress.cancelAtPoll = QString(k.label) == "Generating Inset.." ? k.layer - 1 : k.layer;
    std::string out;
    {
        testsupport::OmpThreads on(k.threads > 0 ? k.threads : omp_get_max_threads());
        EXPECT_FALSE(run(baseConfig(), false, &out));
    }

    // The same message is printed whichever stage was cancelled, so one search serves all cases.
    size_t at = out.find("canceled while generating polygons!\n");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(out.find("canceled", at + 1), std::string::npos) << "printed once";
    const bool slicingCut = QString(k.label) == "Generating polygons..";
    const bool insetCut = QString(k.label) == "Generating Inset..";
    EXPECT_TRUE(hasLine(out, "slicing time : "));
    // The cancelled stage still prints its own time line; the stages after it print none. A cancel
    // during the walls thus shows the wall time but no skin time.
    EXPECT_EQ(hasLine(out, "generatingInset time : "), !slicingCut);
    EXPECT_EQ(hasLine(out, "generatingSKinandSparse time : "), !slicingCut && !insetCut);
    EXPECT_FALSE(hasLine(out, "generatingSkirtRaft time : "));
    EXPECT_TRUE(plate.skirt.empty()) << "the skirt stage never ran";
    // The display is taken to the full count even when the stage was cut short, so it doesn't stay
    // open at a part-way value.
    EXPECT_EQ(window.progress.stages.back().values.back(), kCubeLayers);

    for (int L = 0; L < kCubeLayers; ++L) {
        SCOPED_TRACE(L);
        const SliceLayer& layer = cube.layers[L];
        // The layer in hand is completed, so it counts as done together with all layers below it.
        // This has to hold for several threads too: no gap below, nothing finished above.
        const bool done = L <= k.layer;
        if (slicingCut) {
            EXPECT_EQ(layer.parts.empty(), !done);
            // The cutting height is written together with the layer's parts, so a layer that was
            // skipped still has 0 there. Layer 0 when done has 150, so the two can't be mixed up.
            EXPECT_EQ(layer.sliceZ, done ? 150 + 300 * L : 0);
            if (!layer.parts.empty()) {
                EXPECT_TRUE(layer.parts[0].insets.empty()) << "no walls after a cancel";
            }
            continue;
        }
        // From here on the cut itself was completed, so each layer has the cube's single part
        // whatever was cancelled later.
        ASSERT_EQ(layer.parts.size(), 1u);
        const SliceLayerPart& part = layer.parts[0];
        if (insetCut) {
            // Layer 0 gets its walls in a stage of its own before this one, so it has them even
            // when the cancel comes early. Only layers above the one in hand lack walls.
            EXPECT_EQ(part.insets.empty(), !done && L > 0);
            EXPECT_TRUE(part.sparseOutline.empty());
            EXPECT_TRUE(part.skinOutline.empty());
        } else {
            EXPECT_EQ(part.insets.size(), 2u);
            // A finished layer of the cube has skin or sparse area, so both being empty shows that
            // the skin stage did not reach it.
            EXPECT_EQ(part.skinOutline.empty() && part.sparseOutline.empty(), !done);
        }
    }
}

// The cases cancel each stage at low and middle layers. Those with a fixed thread count check that
// the border between done and skipped layers stays exact with one thread, with three and with more
// threads than usually wait on one layer.
INSTANTIATE_TEST_SUITE_P(Stages, ProcessorCancel,
                         ::testing::Values(CancelCase{"PolygonsAtFirstLayer", "Generating polygons..", 0},
                                           CancelCase{"PolygonsAt7", "Generating polygons..", 7},
                                           CancelCase{"InsetAt12", "Generating Inset..", 12},
                                           CancelCase{"SkinAt30", "Generating Skin..", 30},
                                           CancelCase{"PolygonsAt40OneThread", "Generating polygons..", 40, 1},
                                           CancelCase{"InsetAt12EightThreads", "Generating Inset..", 12, 8},
                                           CancelCase{"SkinAt3EightThreads", "Generating Skin..", 3, 8},
                                           CancelCase{"InsetAt50ThreeThreads", "Generating Inset..", 50, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// The window's Cancel reaches the processor from another thread as a stop
// flag, which the work in hand reads between parts: the stage ends and the
// run fails, even when every layer was handed out before the stop (ten
// layers on many threads) and no poll of the display says cancel.
struct StopCase {
    const char* name;
    const char* label;
    const char* lastTime; // the time line of the stopped stage
    // The time line of the stage that would come next. It must be missing, which shows that the
    // run ended and did not merely shorten the stopped stage.
    const char* notReached;
};
class ProcessorStop : public Processor, public ::testing::WithParamInterface<StopCase> {};

TEST_P(ProcessorStop, AStopFromAnotherThreadEndsTheStage)
{
    const StopCase& k = GetParam();
    // Ten layers of 3 mm.
    addModel(fixtures::box(0, 0, 0, 20000, 20000, 3000));
    // Its cancelLabel is left unset, so the polls of these stages don't report a cancel and the
    // run can fail only through requestStop().
    struct StopAtStage : ScriptedProgress {
        ZOLTfffProcessor* processor = nullptr;
        QString stopLabel;
        void begin(const QString& label, int maximum) override
        {
            // The record is opened before the stop is sent, so the stage can go on using the
            // display while it winds down.
            ScriptedProgress::begin(label, maximum);
            // The thread is joined before begin() returns. The stop is thus already set when the
            // stage starts on its layers, and the test doesn't depend on timing.
            if (label == stopLabel)
                std::thread([this] { processor->requestStop(); }).join();
        }
    };
    StopAtStage stop;
    stop.processor = &processor;
    stop.stopLabel = k.label;
    // FakeWindow always returns its own display, so a window that can be given another one is
    // needed here.
    struct StopWindow : processorfixtures::TestWindow {
        ProgressSink* sink = nullptr;
        ProgressSink* progressSink() override { return sink; }
    } stopWindow;
    stopWindow.sink = &stop;
    processor.window = &stopWindow;
    std::string out;
    {
        testsupport::OmpThreads on(8);
        EXPECT_FALSE(run(baseConfig(), false, &out));
    }
    // A stopped stage prints its time just as a cancelled one does.
    EXPECT_TRUE(hasLine(out, k.lastTime));
    EXPECT_FALSE(hasLine(out, k.notReached));
    // The next run starts afresh.
    processor.window = &window;
    // The stop of the previous run must not carry over. run() goes through beginRun() first, and
    // the fixture's own window is back in place with a display that cancels nothing.
    EXPECT_TRUE(run(baseConfig(), false));
}

INSTANTIATE_TEST_SUITE_P(
    Stages, ProcessorStop,
    ::testing::Values(StopCase{"Polygons", "Generating polygons..", "slicing time : ", "generatingInset time : "},
                      StopCase{"Inset", "Generating Inset..", "generatingInset time : ", "generatingSKinandSparse time : "},
                      StopCase{"Skin", "Generating Skin..", "generatingSKinandSparse time : ",
                               "generatingSkirtRaft time : "}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs the same plate with one thread and then with four, and compares the results path by path.
// The sphere gives layers that all differ, the T a stem of 70150 - 69850 = 300 um, which is
// thinner than the 400 um line.
TEST_F(Processor, ParallelLayersGiveTheSerialResult)
{
    addModel(fixtures::sphere(30000, 30000, 15000, 15000, 24, 48));
    addModel(fixtures::swapYZ(fixtures::tShape(60000, 69850, 70150, 80000, 10000, 20000, 0, 8000)));
    // Copies the layers of all models, because the second run writes its results into the same
    // records.
    auto snapshot = [this]() {
        std::vector<std::vector<SliceLayer>> all;
        for (const zoltVolume& m : plate.volumes)
            all.push_back(m.layers);
        return all;
    };
    // Paths are compared point by point and in order. The same area starting at another point
    // counts as different, so a result that depends on which thread came first is caught. Sizes
    // are compared before any element is read at the same index.
    auto same = [](const std::vector<std::vector<SliceLayer>>& a, const std::vector<std::vector<SliceLayer>>& b) {
        if (a.size() != b.size())
            return false;
        for (size_t m = 0; m < a.size(); ++m) {
            if (a[m].size() != b[m].size())
                return false;
            for (size_t L = 0; L < a[m].size(); ++L) {
                const auto& pa = a[m][L].parts;
                const auto& pb = b[m][L].parts;
                if (pa.size() != pb.size() || a[m][L].printZ != b[m][L].printZ)
                    return false;
                for (size_t p = 0; p < pa.size(); ++p) {
                    if (pa[p].outline.paths() != pb[p].outline.paths() ||
                        pa[p].combBoundary.paths() != pb[p].combBoundary.paths() ||
                        pa[p].skinOutline.paths() != pb[p].skinOutline.paths() ||
                        pa[p].sparseOutline.paths() != pb[p].sparseOutline.paths() ||
                        pa[p].bridgeAngles != pb[p].bridgeAngles || pa[p].insets.size() != pb[p].insets.size())
                        return false;
                    for (size_t i = 0; i < pa[p].insets.size(); ++i)
                        if (pa[p].insets[i].paths() != pb[p].insets[i].paths())
                            return false;
                }
            }
        }
        return true;
    };
    testsupport::OmpThreads on(1);
    ASSERT_TRUE(run(baseConfig(), false));
    // Read now, since the next run sets the flag anew.
    const bool serialThin = processor.thinPartFound;
    const auto serial = snapshot();
    on.set(4);
    ASSERT_TRUE(run(baseConfig(), false));
    EXPECT_TRUE(same(serial, snapshot()));
    EXPECT_EQ(processor.thinPartFound, serialThin);
    EXPECT_TRUE(serialThin) << "the T's 0.3 mm stem is thinner than a line";
}

// Parts, walls, skins and sparse areas of every layer worked out one layer
// at a time, straight from the stages' rules, on a fresh cut of the model.
std::vector<SliceLayer> layerByLayer(zoltVolume& model, const ConfigSettings& c, bool& thin)
{
    // Cuts the model again and leaves model.layers alone, as those hold the results to be checked.
    // It has to be called after the run, when the vertices are where the run cut them.
    zoltSlicer cut;
    cut.setVolume(&model);
    const int fix = c.fixHorrible;
    // The first plane lies half a layer below the top of the first layer: 300 - 300 / 2 = 150 um
    // with the base settings.
    cut.run(c.initialLayerThickness - c.layerThickness / 2, c.layerThickness, (fix & 0x10) != 0, (fix & 0x04) != 0,
            fix & 0x0B, true);
    std::vector<SliceLayer> layers(cut.layers.size());
    for (size_t L = 0; L < layers.size(); ++L)
        zoltSlicer::createLayerWithParts(layers[L], &cut.layers[L], fix & 0x0B);
    const int count = int(layers.size());
    for (int L = 0; L < count; ++L) {
        int walls = c.insetCount;
        // When spiralizing, the odd layers among the bottom skin layers get five more walls. With
        // downSkinCount 5 and two walls, layers 1 and 3 have seven; layer 0 and the even ones keep
        // two.
        if (c.spiralizeMode != 0 && L > 0 && L < c.downSkinCount && L % 2 == 1)
            walls += 5;
        // The last argument keeps parts that got no wall. It is set only in simple mode and never
        // for layer 0.
        engine::generateInsets(&layers[L], L == 0 ? c.layer0extrusionWidth : c.extrusionWidth, walls,
                               L > 0 && c.simpleMode != 0);
        // The outer wall runs half a line inside the outline. Grown by one and a half lines, 600
        // um for a 400 um line, it covers the outline wherever a wall could be laid, and what is
        // left over is too thin. Layer 0 and parts without walls are not measured. The flag is
        // only ever raised, so it adds up over several models.
        for (const SliceLayerPart& part : layers[L].parts)
            if (L > 0 && !part.insets.empty() &&
                part.outline.difference(part.insets[0].offset(int32_t(1.5 * c.extrusionWidth), ClipperLib::jtMiter))
                        .size() > 0)
                thin = true;
    }
    // A second loop, because the skin and sparse areas of a layer are worked out from the whole
    // list of layers. All walls have to be there before the first of them is made.
    for (int L = 0; L < count; ++L) {
        // Above the bottom skin layers a spiralized model stays hollow and gets neither skin nor
        // sparse area.
        if (c.spiralizeMode != 0 && L >= c.downSkinCount)
            continue;
        const int w = L == 0 ? c.layer0extrusionWidth : c.extrusionWidth;
        engine::generateSkins(L, layers, w, c.downSkinCount, c.upSkinCount, c.infillOverlap);
        engine::generateSparse(L, layers, w, c.downSkinCount, c.upSkinCount);
    }
    return layers;
}

struct RepeatCase {
    const char* name;
    int spiralize;
    int threads;
};

class RepeatedLayers : public Processor, public ::testing::WithParamInterface<RepeatCase> {};

// Prisms repeat the same layer many times; the stages may share one result
// between equal layers, but every layer must still hold what working it out
// on its own gives, next to layers that differ, on any thread count.
TEST_P(RepeatedLayers, HoldWhatEachLayerWorkedOutAloneGives)
{
    const RepeatCase& k = GetParam();
    // A stepped tower: 20 layers of a wide square, 20 of a narrow one, then
    // 10 of an overhanging one.
    addModel(fixtures::joined({fixtures::box(0, 0, 0, 20000, 20000, 6000),
                               fixtures::box(5000, 5000, 6000, 15000, 15000, 12000),
                               fixtures::box(2000, 2000, 12000, 18000, 18000, 15000)}));
    // A prism with a stem thinner than a line, and a box that starts in the air.
    addModel(fixtures::swapYZ(fixtures::tShape(30000, 39850, 40150, 50000, 10000, 20000, 0, 9000)));
    // The planes up to layer 9, at 2850 um, lie below this box and cut nothing. Layer 10, at 3150
    // um, is the first with a part, so empty layers come before full ones.
    addModel(fixtures::box(60000, 0, 3000, 70000, 10000, 9000));
    // A slab bridging two pillars: only its first layer takes a bridge direction.
    addModel(fixtures::joined({fixtures::box(100000, 0, 0, 104000, 20000, 3000),
                               fixtures::box(116000, 0, 0, 120000, 20000, 3000),
                               fixtures::box(100000, 0, 3000, 120000, 20000, 6000)}));
    // No two layers of a sphere are the same.
    addModel(fixtures::sphere(85000, 10000, 5000, 5000, 16, 32));
    ConfigSettings c = baseConfig();
    c.spiralizeMode = k.spiralize;
    // The two counts differ so that swapping bottom and top anywhere would show in the comparison.
    c.downSkinCount = 5;
    c.upSkinCount = 3;

    bool ok = false;
    {
        testsupport::OmpThreads on(k.threads);
        ok = run(c, false);
    }
    ASSERT_TRUE(ok);

    // Shared by all calls below: it ends up true if any model has a thin part, just as the
    // processor keeps one flag for the whole plate.
    bool thin = false;
    int compared = 0;
    for (zoltVolume& model : plate.volumes) {
        const std::vector<SliceLayer> expected = layerByLayer(model, c, thin);
        ASSERT_EQ(expected.size(), model.layers.size());
        for (size_t L = 0; L < expected.size(); ++L) {
            SCOPED_TRACE(L);
            const std::vector<SliceLayerPart>& got = model.layers[L].parts;
            const std::vector<SliceLayerPart>& want = expected[L].parts;
            // Stops the test on a mismatch, since the loop below reads both lists at the same
            // index.
            ASSERT_EQ(got.size(), want.size());
            EXPECT_EQ(model.layers[L].openPolylines.paths(), expected[L].openPolylines.paths());
            for (size_t p = 0; p < got.size(); ++p) {
                EXPECT_EQ(got[p].outline.paths(), want[p].outline.paths());
                EXPECT_EQ(got[p].combBoundary.paths(), want[p].combBoundary.paths());
                ASSERT_EQ(got[p].insets.size(), want[p].insets.size());
                for (size_t i = 0; i < got[p].insets.size(); ++i)
                    EXPECT_EQ(got[p].insets[i].paths(), want[p].insets[i].paths());
                EXPECT_EQ(got[p].skinOutline.paths(), want[p].skinOutline.paths());
                ASSERT_EQ(got[p].skinParts.size(), want[p].skinParts.size());
                for (size_t i = 0; i < got[p].skinParts.size(); ++i)
                    EXPECT_EQ(got[p].skinParts[i].paths(), want[p].skinParts[i].paths());
                EXPECT_EQ(got[p].bridgeAngles, want[p].bridgeAngles);
                EXPECT_EQ(got[p].sparseOutline.paths(), want[p].sparseOutline.paths());
                ++compared;
            }
        }
    }
    // Layers without parts compare as equal without checking anything, so this makes sure that a
    // good number of parts was really compared.
    EXPECT_GT(compared, 100);
    // The slab on its pillars was added fourth, hence the step of three from the first model.
    const std::vector<SliceLayer>& slab = std::next(plate.volumes.begin(), 3)->layers;
    ASSERT_GT(slab.size(), 11u);
    if (k.spiralize == 0) { // spiralized, layer 10 is hollow
        // The pillars end at 3000 um and layer 10 is cut at 3150, so it is the first layer of the
        // slab and spans the gap. At least one of its skin parts must have an angle other than -1.
        EXPECT_NE(slab[10].parts.at(0).bridgeAngles, std::vector<int32_t>(slab[10].parts[0].bridgeAngles.size(), -1));
    }
    EXPECT_EQ(processor.thinPartFound, thin);
    EXPECT_TRUE(thin) << "the T's 0.3 mm stem is thinner than a line";
}

// Both modes run with one thread and with eight, so a difference caused by threads can be told
// from one caused by spiralizing.
INSTANTIATE_TEST_SUITE_P(Plates, RepeatedLayers,
                         ::testing::Values(RepeatCase{"OneThread", 0, 1}, RepeatCase{"EightThreads", 0, 8},
                                           RepeatCase{"ThreeThreads", 0, 3},
                                           RepeatCase{"SpiralizeOneThread", 1, 1},
                                           RepeatCase{"SpiralizeEightThreads", 1, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

// Layers of equal keys, where the hash is coarser than the key (so kinds share
// a hash) and, as for walls, layer 0 equals none: each layer must name the
// first layer of its kind, on any thread count.
struct FirstCase {
    const char* name;
    // One number for each layer, standing for its content: equal numbers mean equal layers.
    std::vector<int> keys;
    // The hash is the key modulo this number. A small value makes different keys collide, so that
    // only the comparison can tell them apart.
    int hashBuckets;
    // Layer 0 then matches no other layer, even one with the same key, and no layer may name it
    // but itself.
    bool zeroAlone;
};

class FirstOfEach : public ::testing::TestWithParam<FirstCase> {};

TEST_P(FirstOfEach, NamesTheFirstLayerOfEachKind)
{
    const FirstCase& k = GetParam();
    const int count = int(k.keys.size());
    // Works the answer out by plain search, as a check independent of hashing and threads. A layer
    // names itself unless an earlier equal one exists.
    std::vector<int> expected(k.keys.size());
    for (int L = 0; L < count; ++L) {
        expected[size_t(L)] = L;
        // With zeroAlone the search starts at layer 1. The keys 3, 5, 3, 5, 8, 3 then give 0, 1,
        // 2, 1, 4, 2: the third layer can't name layer 0 and becomes the first of its kind for the
        // later ones.
        for (int R = k.zeroAlone ? 1 : 0; R < L && L > 0; ++R) {
            if (k.keys[size_t(R)] == k.keys[size_t(L)]) {
                expected[size_t(L)] = R;
                break;
            }
        }
    }
    for (int threads : {1, 3, 8}) {
        SCOPED_TRACE(threads);
        testsupport::OmpThreads on(threads);
        // The first function gives the hash and the second decides whether two layers are really
        // equal. Equal layers must have equal hashes, while different layers may share one. The
        // rule for layer 0 sits in the comparison alone, on both sides, so its hash may still
        // match others.
        const std::vector<int> got = layerrepeats::firstOfEach(
            count, [&](int L) { return uint64_t(k.keys[size_t(L)] % k.hashBuckets); },
            [&](int a, int b) { return (!k.zeroAlone || (a > 0 && b > 0)) && k.keys[size_t(a)] == k.keys[size_t(b)]; });
        EXPECT_EQ(got, expected);
    }
}

// Builds runs of equal keys, as a stepped tower has them: stepped(2, 3) gives 0, 0, 0, 1, 1, 1.
std::vector<int> stepped(int kinds, int each)
{
    std::vector<int> keys;
    for (int kind = 0; kind < kinds; ++kind)
        keys.insert(keys.end(), size_t(each), kind);
    return keys;
}

// The six steps with two buckets put kinds 0, 2 and 4 under one hash and 1, 3 and 5 under the
// other. With one bucket every layer shares a hash, and the twelve distinct keys in three buckets
// check that a shared hash alone never joins layers.
INSTANTIATE_TEST_SUITE_P(
    Keys, FirstOfEach,
    ::testing::Values(FirstCase{"AllAlike", std::vector<int>(40, 7), 1000, false},
                      FirstCase{"AllAlikeZeroAlone", std::vector<int>(40, 7), 1000, true},
                      FirstCase{"StepsOwnHashes", stepped(6, 9), 1000, false},
                      FirstCase{"StepsSharingHashes", stepped(6, 9), 2, false},
                      FirstCase{"InterleavedSharingOneHash", {3, 5, 3, 5, 8, 3, 8, 5, 5, 3, 1, 3}, 1, true},
                      FirstCase{"NoneAlike", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 3, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Processor, PositioningCentresThePlateOrShiftsByThePosition)
{
    zoltVolume& m = addModel(fixtures::box(10000, 20000, 0, 30000, 60000, 15000));
    // Taken before the first run as the reference for all shifts below, which are measured from
    // the mesh as written.
    const Point3 unpositioned = m.vertices[7].point;
    ConfigSettings c = baseConfig();
    c.autoCenter = 1;
    c.objectPosition.X = 100000;
    c.objectPosition.Y = 100000;
    ASSERT_TRUE(run(c, true));
    // The offset is in millimetres and is subtracted from the vertices. The box is centred on (20,
    // 40) mm and has to go to (100, 100), which gives 20 - 100 = -80 and 40 - 100 = -60.
    EXPECT_DOUBLE_EQ(processor.positionOffset.x, -80.0);
    EXPECT_DOUBLE_EQ(processor.positionOffset.y, -60.0);
    EXPECT_DOUBLE_EQ(processor.positionOffset.z, 0.0);
    EXPECT_EQ(plate.modelMin, Point3(90000, 80000, 0));
    EXPECT_EQ(plate.modelMax, Point3(110000, 120000, 15000));

    // Without centring every vertex lies minus the position and sink from
    // where the mesh was written, however often the plate is positioned.
    c.autoCenter = 0;
    c.objectPosition.X = 5000;
    c.objectPosition.Y = -3000;
    c.objectSink = 700;
    processor.setConfig(&c);
    // The centring of the run above is still in the vertices at the first pass, and the shift of
    // the pass before at the later ones. Each call has to replace the old shift, not add to it.
    for (int run = 0; run < 3; ++run) {
        ::testing::internal::CaptureStdout();
        processor.positioning();
        ::testing::internal::GetCapturedStdout();
        // The position is subtracted, so the negative y of -3000 moves the vertex up by 3000, and
        // the sink of 700 lowers it.
        EXPECT_EQ(m.vertices[7].point,
                  Point3(unpositioned.x - 5000, unpositioned.y + 3000, unpositioned.z - 700)) << run;
        EXPECT_DOUBLE_EQ(processor.positionOffset.y, -3.0);
        EXPECT_EQ(m.minPoint, Point3(10000 - 5000, 20000 + 3000, -700)) << "the corners follow the vertices";
        EXPECT_EQ(plate.modelMax, Point3(30000 - 5000, 60000 + 3000, 15000 - 700)) << "and the plate's bounds";
    }
}

// The window slices an unchanged plate again without writing its meshes
// anew: centred or not, sinking then gives the positions of the first run,
// and a mesh written anew from the display starts from its own place again.
TEST_F(Processor, PositioningAgainGivesTheSamePlate)
{
    zoltVolume& m = addModel(fixtures::box(10000, 20000, 0, 30000, 60000, 15000));
    // A second model off to one side, so that centring goes by the bounds of the whole plate and
    // not by those of the first box: x runs from 10000 to 50000, with its middle at 30000.
    addModel(fixtures::box(40000, 20000, 0, 50000, 30000, 5000));
    const Point3 unpositioned = m.vertices[7].point;
    // Calls processing() without the steps that run() takes before it, so the processor works with
    // the models and settings it already has.
    auto again = [this] {
        ::testing::internal::CaptureStdout();
        const bool ok = processor.processing(true);
        ::testing::internal::GetCapturedStdout();
        return ok;
    };
    // Back where the meshes were written, as the transfer leaves them.
    auto writeAnew = [this] {
        for (zoltVolume& model : plate.volumes) {
            for (VolumeVertex& v : model.vertices)
                v.point = Point3(v.point.x + model.positionedBy.x, v.point.y + model.positionedBy.y,
                                 v.point.z + model.positionedBy.z);
            // Has to go to zero along with the vertices. Left as it was, the next positioning
            // would undo a shift that is no longer in them.
            model.positionedBy = Point3(0, 0, 0);
            // Called for their effect on the stored corners, which must follow the moved vertices;
            // the returned values are not needed.
            model.min();
            model.max();
        }
    };
    for (const int centred : {0, 1}) {
        ConfigSettings c = baseConfig();
        c.autoCenter = centred;
        c.objectPosition.X = 100000;
        c.objectPosition.Y = 100000;
        c.objectSink = 500;
        ASSERT_TRUE(run(c, true));
        const Point3 first = m.vertices[7].point;
        const Point3 low = plate.modelMin;
        // The sink lowers the plate in the same way with and without centring: the bottom at 0
        // goes to -500.
        EXPECT_EQ(low.z, -500) << centred;
        for (int round = 0; round < 3; ++round) {
            ASSERT_TRUE(again());
            EXPECT_EQ(m.vertices[7].point, first) << centred << " " << round;
            EXPECT_EQ(plate.modelMin, low) << centred << " " << round;
        }
        // A changed sink moves the plate by the difference only.
        c.objectSink = 200;
        processor.setConfig(&c);
        ASSERT_TRUE(again());
        // Going from a sink of 500 to one of 200 raises the vertices by 300, while x and y stay.
        EXPECT_EQ(m.vertices[7].point, Point3(first.x, first.y, first.z + 300)) << centred;

        // Written anew (as the transfer does), it is positioned from scratch.
        writeAnew();
        EXPECT_EQ(m.vertices[7].point, unpositioned);
        plate.updateDataChange();
        ASSERT_TRUE(again());
        EXPECT_EQ(m.vertices[7].point, Point3(first.x, first.y, first.z + 300)) << centred;
        // Puts the mesh back for the next turn of the loop, so that the centred case also starts
        // from the written coordinates.
        writeAnew();
    }
}

// A rebuild is recognised by two signs that must agree: the supporting time is printed, and an
// edit made by hand in the grid is lost.
TEST_F(Processor, GridIsRebuiltOnlyWhenModelsAngleModeOrOriginChange)
{
    addModel(fixtures::box(0, 0, 0, 20000, 20000, 20000));
    ConfigSettings c = baseConfig();
    c.supportAngle = 50;
    c.machineCenterIsZero = 0;
    std::string out;
    ASSERT_TRUE(run(c, true, &out));
    EXPECT_TRUE(hasLine(out, "supporting time : "));
    // The editor starts at a third of the model's height, in whole micrometres: 20000 / 3 = 6666.
    EXPECT_EQ(processor.supportEditor.getZ(), 20000 / 3);
    SupportStorage& grid = plate.support;
    ASSERT_TRUE(grid.generated);
    // A hand edit: it lasts until the next rebuild.
    const size_t cell = size_t(grid.cellIndex(10, 10));
    // The edit below goes to the last entry of this cell, so the list must have one.
    ASSERT_FALSE(grid.enabled[cell].empty());
    grid.enabled[cell].back() = true;

    // The changes add up, as each step alters the same settings. The step named "same again" thus
    // repeats the run with the centre at zero already in place, and must not rebuild a second
    // time.
    const struct {
        const char* what;
        void (*change)(ConfigSettings&);
        bool rebuilds;
    } steps[] = {
        {"nothing", [](ConfigSettings&) {}, false},
        {"xy distance", [](ConfigSettings& k) { k.supportXYDistance += 300; }, false},
        {"z distance", [](ConfigSettings& k) { k.supportZDistance += 100; }, false},
        {"centre is zero", [](ConfigSettings& k) { k.machineCenterIsZero = 1; }, true},
        {"same again", [](ConfigSettings&) {}, false},
        {"angle", [](ConfigSettings& k) { k.supportAngle = 60; }, true},
        {"mode", [](ConfigSettings& k) { k.supportEverywhere = 1; }, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(c);
        // Set again in each step, because a rebuild in the step before has cleared it.
        grid.enabled[cell].back() = true;
        ASSERT_TRUE(run(c, true, &out));
        EXPECT_EQ(hasLine(out, "supporting time : "), step.rebuilds);
        EXPECT_TRUE(hasLine(out, "positioning time : "));
        EXPECT_EQ(bool(grid.enabled[cell].back()), !step.rebuilds) << "hand edit";
    }
    // Removing a model rebuilds too.
    addModel(fixtures::box(30000, 0, 0, 35000, 5000, 5000));
    // The plate is back to its single box, the same as in the last run. What calls for the rebuild
    // is the deletion itself, not a difference in shape.
    processor.deleteVolume(1);
    EXPECT_EQ(window.clears, 1);
    ASSERT_TRUE(run(c, true, &out));
    EXPECT_TRUE(hasLine(out, "supporting time : "));
}

TEST_F(Processor, OverhangIsReportedForTheRunAndRaftLiftsEveryLayer)
{
    addModel(fixtures::tShape(0, 10000, 20000, 30000, 20000, 30000, 0, 10000));
    ConfigSettings c = baseConfig();
    c.raftBaseThickness = 300;
    c.raftInterfaceThickness = 250;
    c.raftSurfaceThickness = 200;
    c.raftSurfaceLayers = 2;
    c.raftAirGapLayer0 = 400;
    c.raftAirGap = 100;
    std::string out;
    ASSERT_TRUE(run(c, false, &out)); // support off: the bar overhangs unsupported
    EXPECT_TRUE(processor.overhangFound);
    EXPECT_TRUE(hasLine(out, "there is overhang"));
    const zoltVolume& t = plate.volumes.front();
    // Layer 0 is lifted by base, interface, two surface layers and its own air gap: 300 + 250 + 2
    // * 200 + 400 = 1350.
    EXPECT_EQ(t.layers[0].printZ, t.layers[0].sliceZ + 1350);
    // The layers above use the other air gap: 300 + 250 + 2 * 200 + 100 = 1050.
    EXPECT_EQ(t.layers[5].printZ, t.layers[5].sliceZ + 1050);

    c.supportAngle = 60;
    ASSERT_TRUE(run(c, false, &out));
    // With support switched on, the same overhang counts as handled. The flag of the run before
    // must be gone, and the need shows in the support grid instead.
    EXPECT_FALSE(processor.overhangFound);
    EXPECT_TRUE(plate.support.supportNeeded);
}

TEST_F(Processor, SimpleModeKeepsWalllessPartsAndLaterStagesSkipThem)
{
    // Two islands: a block and a strip too narrow for any wall.
    zoltVolume& m = addModel(fixtures::box(0, 0, 0, 10000, 10000, 3000));
    // The strip is 300 um wide, less than one 400 um line, so no wall fits in it.
    zoltVolume& s = addModel(fixtures::box(20000, 0, 0, 20300, 10000, 3000));
    ConfigSettings c = baseConfig();
    c.simpleMode = 1;
    ASSERT_TRUE(run(c, false));
    EXPECT_TRUE(s.layers[0].parts.empty()) << "layer 0 always drops them";
    ASSERT_EQ(s.layers[3].parts.size(), 1u);
    // The part survives with an empty wall list. Later stages have to check for that before they
    // read the first wall.
    EXPECT_TRUE(s.layers[3].parts[0].insets.empty());
    EXPECT_TRUE(s.layers[3].parts[0].skinOutline.empty());
    EXPECT_TRUE(s.layers[3].parts[0].sparseOutline.empty());
    // The block beside it must be unaffected by the mode.
    EXPECT_FALSE(m.layers[3].parts[0].insets.empty());
    EXPECT_FALSE(processor.thinPartFound) << "a part without walls is not measured";
}

TEST_F(Processor, ShorterModelTakesPartOnlyInItsOwnLayers)
{
    zoltVolume& low = addModel(fixtures::box(0, 0, 0, 10000, 10000, 3000));
    zoltVolume& high = addModel(fixtures::box(20000, 0, 0, 30000, 10000, 15000));
    ASSERT_TRUE(run(baseConfig(), false));
    // The count comes from the tallest model, whose last plane lies at 150 + 300 * 49 = 14850 um.
    // The low one ends with layer 9 at 2850.
    EXPECT_EQ(processor.layerCount, 50);
    EXPECT_EQ(plate.layerCount, 50);
    // Each model's list is only as long as the model is high. A stage that runs over the plate's
    // 50 layers therefore has to check this size before it reads a layer.
    ASSERT_EQ(low.layers.size(), 10u);
    ASSERT_EQ(high.layers.size(), 50u);
    EXPECT_EQ(low.layers[9].parts.size(), 1u);
    EXPECT_FALSE(low.layers[9].parts[0].skinOutline.empty()) << "the short model's top is skin";
    EXPECT_FALSE(high.layers[49].parts[0].skinOutline.empty());
    // Layer 20 is farther than four layers from the bottom and from the top, so it has a sparse
    // area.
    EXPECT_FALSE(high.layers[20].parts[0].sparseOutline.empty());
}

TEST_F(Processor, FirstPlaneSitsHalfALayerBelowTheFirstLayerTop)
{
    zoltVolume& cube = addModel(fixtures::box(0, 0, 0, 10000, 10000, 10000));
    ConfigSettings c = baseConfig();
    c.initialLayerThickness = 300;
    c.layerThickness = 200;
    ASSERT_TRUE(run(c, false));
    ASSERT_GE(cube.layers.size(), 2u);
    // Half of the normal layer is taken off the first layer's thickness: 300 - 200 / 2 = 200. The
    // next plane follows one normal layer higher, at 400.
    EXPECT_EQ(cube.layers[0].sliceZ, 200);
    EXPECT_EQ(cube.layers[1].sliceZ, 400);
    // This comes to 9800 / 200 + 1 = 50 layers.
    EXPECT_EQ(int(cube.layers.size()), (10000 - 200) / 200 + 1);
}

TEST_F(Processor, SpiralizeThickensLowOddLayersAndLeavesUpperLayersHollow)
{
    zoltVolume& cube = addModel(fixtures::box(0, 0, 0, 20000, 20000, 6000));
    ConfigSettings c = baseConfig();
    c.spiralizeMode = 1;
    c.downSkinCount = 4;
    c.upSkinCount = 4;
    c.insetCount = 2;
    ASSERT_TRUE(run(c, false));
    ASSERT_EQ(cube.layers.size(), 20u);
    // Two walls by the settings, and five more on layers 1 and 3, the odd ones above layer 0 and
    // below downSkinCount.
    const size_t walls[] = {2, 7, 2, 7, 2, 2, 2};
    for (size_t L = 0; L < 7; ++L)
        EXPECT_EQ(cube.layers[L].parts[0].insets.size(), walls[L]) << "layer " << L;
    for (size_t L = 0; L < cube.layers.size(); ++L) {
        SCOPED_TRACE(L);
        const SliceLayerPart& part = cube.layers[L].parts[0];
        if (L < 4) {
            EXPECT_FALSE(part.skinParts.empty());
        } else {
            // This holds up to the very top: although upSkinCount is 4, the upper layers get no
            // skin when spiralizing.
            EXPECT_TRUE(part.skinParts.empty());
            EXPECT_TRUE(part.skinOutline.empty());
            EXPECT_TRUE(part.sparseOutline.empty());
        }
    }
}

// A 20 mm block with a 0.3 mm fin 5 mm long beside it (two overlapping shells
// of one model, united by the non-zero rule): a fin on layer 0 alone is never
// measured, and a cancel keeps what the layers done so far found.
struct FinCase {
    const char* name;
    int32_t finBottom, finTop;
    int cancelAt; // wall layer in hand when cancelled; -1 runs through
    bool thin;
};

class ThinParts : public Processor, public ::testing::WithParamInterface<FinCase> {};

TEST_P(ThinParts, FinThinnerThanALineIsFoundAboveTheFirstLayer)
{
    const FinCase& k = GetParam();
    fixtures::Mesh mesh = fixtures::box(0, 0, 0, 20000, 20000, 3000);
    // The fin is 10150 - 9850 = 300 um wide. It starts 1000 um inside the block, so the two
    // overlap and 5 mm of it stick out.
    const fixtures::Mesh fin = fixtures::box(19000, 9850, k.finBottom, 25000, 10150, k.finTop);
    // Taken before the fin's points are appended. Its faces count their points from 0 and have to
    // be moved up by the number of points in the block.
    const int32_t base = int32_t(mesh.points.size());
    mesh.points.insert(mesh.points.end(), fin.points.begin(), fin.points.end());
    for (const auto& f : fin.faces)
        mesh.faces.push_back({f[0] + base, f[1] + base, f[2] + base});
    addModel(mesh);
    ConfigSettings c = baseConfig();
    c.fixHorrible = 0x1;
    if (k.cancelAt >= 0) {
        window.progress.cancelLabel = "Generating Inset..";
        window.progress.cancelAtPoll = k.cancelAt - 1; // the wall stage starts at layer 1
    }
    // Only a cancelled run returns false.
    EXPECT_EQ(run(c, false), k.cancelAt < 0);
    // A cancel at layer 6, cut at 1950 um, ends the stage below the fin, which starts at 2000. At
    // layer 7, cut at 2250, the layer in hand is still finished and measured, so the fin is found
    // although the run fails. A fin up to 300 um is cut by layer 0 alone, and one up to 1400 also
    // by layers 1 to 4.
    EXPECT_EQ(processor.thinPartFound, k.thin);
}

// The raised fin spans the layers at 2250, 2550 and 2850 um (7 to 9).
INSTANTIATE_TEST_SUITE_P(Fins, ThinParts,
                         ::testing::Values(FinCase{"OnlyOnLayerZero", 0, 300, -1, false},
                                           FinCase{"UpToLayerFour", 0, 1400, -1, true},
                                           FinCase{"CancelBeforeTheFin", 2000, 2900, 6, false},
                                           FinCase{"CancelOnTheFin", 2000, 2900, 7, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Processor, SetConfigCopiesSettingsAndTracksSupportChanges)
{
    ConfigSettings c = baseConfig();
    c.printSpeed = 50;
    c.inset0Speed = 25;
    c.insetXSpeed = 40;
    c.infillSpeed = 60;
    c.skinSpeed = 30;
    c.extrusionWidth = 450;
    c.gcodeFlavor = 2;
    c.startCode = "G28";
    c.machineCenterIsZero = 0;
    processor.setConfig(&c);
    EXPECT_TRUE(processor.settingsChanged) << "support off differs from the defaults";
    EXPECT_EQ(processor.config.startCode, "G28");
    EXPECT_EQ(processor.gcode.getFlavor(), 2);
    // Each row refers to the processor's own path settings, not to a copy. Skirt and support take
    // the general print speed, and infill and skin share a name but have their own speeds.
    const struct {
        const engine::GCodePathConfig& config;
        int speed;
        const char* name;
    } paths[] = {{processor.skirtConfig, 50, "SKIRT"},      {processor.inset0Config, 25, "WALL-OUTER"},
                 {processor.insetXConfig, 40, "WALL-INNER"}, {processor.infillConfig, 60, "FILL"},
                 {processor.skinConfig, 30, "FILL"},         {processor.supportConfig, 50, "SUPPORT"}};
    for (const auto& p : paths) {
        EXPECT_EQ(p.config.speed, p.speed) << p.name;
        EXPECT_EQ(p.config.lineWidth, 450) << p.name;
        EXPECT_STREQ(p.config.name, p.name);
    }

    // settingsChanged compares with the call before and is set anew each time, so passing the same
    // settings again takes it back to false. The support distance does not count, while the
    // support mode and angle do. The changes add up from step to step.
    const struct {
        void (*change)(ConfigSettings&);
        bool changed;
    } steps[] = {{[](ConfigSettings&) {}, false},
                 {[](ConfigSettings& k) { k.supportXYDistance = 900; }, false},
                 {[](ConfigSettings& k) { k.supportEverywhere = 1; }, true},
                 {[](ConfigSettings& k) { k.supportAngle = 30; }, true}};
    for (const auto& step : steps) {
        step.change(c);
        processor.setConfig(&c);
        EXPECT_EQ(processor.settingsChanged, step.changed);
    }
    // A new origin is reported through the plate's flag, so that flag is lowered first to show
    // that this call raises it.
    plate.supportChanged = false;
    c.machineCenterIsZero = 1;
    processor.setConfig(&c);
    EXPECT_TRUE(plate.supportChanged);
    EXPECT_TRUE(processor.lastCenterIsZero);
}

TEST_F(Processor, DeleteIgnoresBadIndicesAndClearsTheLayerView)
{
    addModel(fixtures::box(0, 0, 0, 1000, 1000, 1000));
    // With one model, index 1 and index -1 both land on the end position, which holds no model.
    // Nothing is deleted, and the layer view must not be cleared for nothing.
    processor.deleteVolume(1);
    processor.deleteVolume(-1);
    EXPECT_EQ(plate.volumes.size(), 1u);
    EXPECT_EQ(window.clears, 0);
    processor.deleteVolumeAll();
    EXPECT_TRUE(plate.volumes.empty());
    // One clear for the whole deletion, not one for each model or for the two misses above.
    EXPECT_EQ(window.clears, 1);
}

} // namespace
