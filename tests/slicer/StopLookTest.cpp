// A stop sent at each place where a stage looks for it: the stage has to
// end there, after a handful of further looks, whatever is left of its work.
// The plate keeps every look busy: four hundred boxes (parts and walls by
// the hundred on each layer), two thousand loose slanted triangles (open
// pieces for loop building to link and close) and a finely cut sphere (tens
// of thousands of faces for the support grid). Steps are counted, never time:
// the looks after the stop, and the units of work begun after it (a loop
// that looks and ignores the answer looks no more than one that stops).
#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>
#include <cstring>
#include <optional>
#include <mutex>
#include <string>
#include <thread>

#include "harness/slicer/ShippedPlate.h"
#include "common/OmpThreads.h"
#include "common/TestSupport.h"
#include "engine/StopLook.h"

namespace {

using Stage = ZOLTfffProcessor;

// The plate as one model, or as three (boxes, triangles, sphere): a G-code
// layer then plans three models, and may stop between them.
std::vector<fixtures::Mesh> busyPlate(bool apart)
{
    std::vector<fixtures::Mesh> parts;
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j)
            parts.push_back(fixtures::box(i * 3000, j * 3000, 0, i * 3000 + 2000, j * 3000 + 2000, 4000));
    fixtures::Mesh loose;
    for (int k = 0; k < 2000; ++k) {
        const int32_t x = 65000 + (k % 40) * 700, y = (k / 40) * 1100;
        const int32_t at = int32_t(loose.points.size());
        loose.points.emplace_back(x, y, 0);
        loose.points.emplace_back(x + 500, y + 300, 4000);
        loose.points.emplace_back(x + 100, y + 600, 4000);
        loose.faces.push_back({at, at + 1, at + 2});
    }
    const fixtures::Mesh boxes = fixtures::joined(parts);
    const fixtures::Mesh sphere = fixtures::sphere(30000, 80000, 12000, 12000, 100, 200);
    if (apart)
        return {boxes, loose, sphere};
    return {fixtures::joined({boxes, loose, sphere})};
}

// Sends the stop at the nth look of one place, from another thread as the
// window does, and counts every look and every unit of work begun from then on.
class StopAtLook : public engine::StopWatcher {
public:
    StopAtLook(ZOLTfffProcessor& processor, const char* stage, const char* place, int nth)
        : m_processor(processor), m_stage(stage), m_place(place), m_left(nth)
    {
    }
    void look(const char* stage, const char* place) override
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        if (sent) {
            ++after;
            if (std::strcmp(stage, m_stage) == 0 && std::strcmp(place, m_place) == 0)
                ++samePlaceAfter;
            if (std::strcmp(stage, m_stage) != 0)
                otherStage = std::string(stage) + "/" + place;
            return;
        }
        if (std::strcmp(stage, m_stage) != 0 || std::strcmp(place, m_place) != 0 || --m_left > 0)
            return;
        std::thread([this] { m_processor.requestStop(); }).join();
        sent = true;
    }
    void began(const char* stage, const char* unit) override
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        if (!sent)
            return;
        if (++begunAfter <= 8)
            begunUnits += std::string(stage) + "/" + unit + " ";
    }

    bool sent = false;
    int after = 0;          // looks after the one the stop was sent at
    int samePlaceAfter = 0; // of them, looks at the place the stop was sent at
    std::string otherStage; // a look of another stage after the stop
    int begunAfter = 0;     // units of work begun after the stop was sent
    std::string begunUnits; // the first of them

private:
    ZOLTfffProcessor& m_processor;
    const char* m_stage;
    const char* m_place;
    int m_left;
    std::mutex m_lock;
};

class BusyPlate : public fixtures::ShippedPlate {
public:
    explicit BusyPlate(bool apart = false) : ShippedPlate("KV520")
    {
        EXPECT_TRUE(loaded);
        for (const fixtures::Mesh& model : busyPlate(apart))
            add(model);
        convert(false, true);
    }
    // The stages and the body; false when either stopped.
    bool slice()
    {
        if (!prepare())
            return false;
        // As the job does: the exporter starts each body afresh.
        processor.gcode.clear();
        processor.applyExporterSettings();
        const QString path = dir.path() + "/body.gcode";
        EXPECT_TRUE(processor.gcode.setFilename(path.toUtf8().constData()));
        const bool written = processor.writeGCode(plate);
        processor.gcode.close();
        body = testsupport::readFile(path);
        return written;
    }
    // The same with the watcher at every look, the stages' log kept off the output.
    bool sliceWatched(engine::StopWatcher& watcher)
    {
        processor.stopWatcher = &watcher;
        testing::internal::CaptureStdout();
        const bool sliced = slice();
        testing::internal::GetCapturedStdout();
        processor.stopWatcher = nullptr;
        return sliced;
    }
    QTemporaryDir dir;
    std::string body;
};

struct LookCase {
    const char* name;
    const char* stage;
    const char* place;
    int nth;
    int threads;
    bool apart = false; // the plate as three models
};

// The case's plate, on the case's threads, sliced with the stop sent at the case's look.
class StoppedAtTheLook : public ::testing::TestWithParam<LookCase> {
protected:
    void stopAtTheLook()
    {
        const LookCase& k = GetParam();
        threads.emplace(k.threads);
        plate.emplace(k.apart);
        watcher.emplace(plate->processor, k.stage, k.place, k.nth);
        const bool sliced = plate->sliceWatched(*watcher);
        ASSERT_TRUE(watcher->sent) << "the slice never came to look " << k.nth << " at " << k.stage << "/"
                                   << k.place;
        EXPECT_FALSE(sliced);
    }

    std::optional<testsupport::OmpThreads> threads;
    std::optional<BusyPlate> plate;
    std::optional<StopAtLook> watcher;
};

class StopLook : public StoppedAtTheLook {};

TEST_P(StopLook, AStopSentAtTheLookEndsTheStageThere)
{
    const LookCase& k = GetParam();
    ASSERT_NO_FATAL_FAILURE(stopAtTheLook());
    // Each thread at work sees the stop at its next look and unwinds through
    // at most the looks of the calls it is in.
    EXPECT_LE(watcher->after, 4 * k.threads) << "the stage went on after the stop";
    // A unit is begun only after a look that let it: the thread that sent the
    // stop sees it at that look, and each other thread can have passed its
    // look just before the stop came, and no more.
    EXPECT_LE(watcher->begunAfter, k.threads - 1) << "work begun after the stop: " << watcher->begunUnits;
    EXPECT_EQ(watcher->otherStage, "") << "a later stage ran after the stop";
    if (std::strcmp(k.stage, Stage::kSupportStage) == 0) {
        EXPECT_FALSE(plate->plate.support.generated) << "a half-built grid stood as the plate's";
        EXPECT_EQ(plate->plate.support.gridWidth, 0);
    }

    // Nothing of the stopped run is left to change the next one.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(plate->slice());
    testing::internal::GetCapturedStdout();
    const std::string again = plate->body;
    BusyPlate fresh(k.apart);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(fresh.slice());
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(again == fresh.body) << "the run after a stop wrote another body than a fresh plate";
}

// A grid rebuilt for a new support angle alone, the plate unchanged, and
// stopped: the next run with that angle builds the grid again, as the first
// run with it would.
class OverhangPlate : public fixtures::ShippedPlate {
public:
    OverhangPlate() : ShippedPlate("KV520")
    {
        EXPECT_TRUE(loaded);
        add(fixtures::sphere(0, 0, 10000, 10000, 24, 48));
        convert(false, true);
    }
    bool slice()
    {
        testing::internal::CaptureStdout();
        const bool done = prepare();
        testing::internal::GetCapturedStdout();
        return done;
    }
};

TEST(StopLookSupport, AGridStoppedAfterASettingsChangeIsBuiltOnTheNextRun)
{
    testsupport::OmpThreads threads(2);
    OverhangPlate p;
    ASSERT_TRUE(p.slice());
    ASSERT_TRUE(p.plate.support.generated);
    p.config.supportAngle += 10;
    StopAtLook watcher(p.processor, Stage::kSupportStage, "column", 1);
    p.processor.stopWatcher = &watcher;
    EXPECT_FALSE(p.slice());
    p.processor.stopWatcher = nullptr;
    ASSERT_TRUE(watcher.sent);
    EXPECT_FALSE(p.plate.support.generated);

    ASSERT_TRUE(p.slice());
    EXPECT_TRUE(p.plate.support.generated) << "the plate was sliced without its grid";
    OverhangPlate fresh;
    fresh.config.supportAngle = p.config.supportAngle;
    ASSERT_TRUE(fresh.slice());
    EXPECT_EQ(p.plate.support.gridWidth, fresh.plate.support.gridWidth);
    EXPECT_EQ(p.plate.support.angle, fresh.plate.support.angle);
    EXPECT_EQ(p.plate.support.occupied, fresh.plate.support.occupied);
    EXPECT_TRUE(p.plate.support.enabled == fresh.plate.support.enabled) << "another grid than the angle gives";
}

// The body's calling thread alone looks once a round, and once a layer
// taken: the look that sees the stop is its last, whatever is in hand then.
// Another round, or another layer, after it is work the user has cancelled.
class StopLookOnce : public StoppedAtTheLook {};

TEST_P(StopLookOnce, TheBodyLooksNoMoreAtThatPlace)
{
    ASSERT_NO_FATAL_FAILURE(stopAtTheLook());
    EXPECT_EQ(watcher->samePlaceAfter, 0) << "the body went on past the " << GetParam().place << " that saw the stop";
}

INSTANTIATE_TEST_SUITE_P(
    Looks, StopLookOnce,
    ::testing::Values(LookCase{"FirstRound", Stage::kGCodeStage, "round", 1, 4},
                      LookCase{"LaterRound", Stage::kGCodeStage, "round", 20, 4},
                      LookCase{"FirstRoundOneThread", Stage::kGCodeStage, "round", 1, 1},
                      LookCase{"LaterRoundOneThread", Stage::kGCodeStage, "round", 20, 1},
                      LookCase{"Layer", Stage::kGCodeStage, "layer", 3, 4}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Looks, StopLook,
    ::testing::Values(LookCase{"SupportFacesOneThread", Stage::kSupportStage, "faces", 3, 1},
                      LookCase{"SupportFiling", Stage::kSupportStage, "filing", 1, 4},
                      LookCase{"SupportBands", Stage::kSupportStage, "band", 3, 4},
                      LookCase{"SupportColumns", Stage::kSupportStage, "column", 5, 4},
                      LookCase{"SupportRows", Stage::kSupportStage, "row", 5, 4},
                      LookCase{"LoopsFiling", Stage::kLoopsStage, "filing", 2, 4},
                      LookCase{"LoopsModel", Stage::kLoopsStage, "model", 1, 4},
                      LookCase{"LoopsLayer", Stage::kLoopsStage, "layer", 3, 4},
                      LookCase{"LoopsLinking", Stage::kLoopsStage, "linking", 3, 4},
                      LookCase{"LoopsLinkingOneThread", Stage::kLoopsStage, "linking", 3, 1},
                      LookCase{"LoopsGapEnds", Stage::kLoopsStage, "gap ends", 3, 4},
                      LookCase{"LoopsGapClosing", Stage::kLoopsStage, "gap closing", 3, 4},
                      LookCase{"Parts", Stage::kPartsStage, "layer", 3, 4},
                      // Within the first batch of layers let out to the threads,
                      // none of them begun yet.
                      LookCase{"PartsLetOut", Stage::kPartsStage, "layer", 12, 4},
                      LookCase{"WallsLetOut", Stage::kWallsStage, "layer", 12, 4},
                      LookCase{"FirstLayerWalls", Stage::kFirstWallsStage, "part", 5, 4},
                      LookCase{"WallsRepeats", Stage::kWallsStage, "repeats", 3, 4},
                      LookCase{"WallsLayer", Stage::kWallsStage, "layer", 3, 4},
                      LookCase{"WallsPart", Stage::kWallsStage, "part", 5, 4},
                      LookCase{"WallsThinTest", Stage::kWallsStage, "thin test", 5, 4},
                      LookCase{"WallsPartOneThread", Stage::kWallsStage, "part", 5, 1},
                      LookCase{"SkinRepeats", Stage::kSkinStage, "repeats", 3, 4},
                      LookCase{"SkinLayer", Stage::kSkinStage, "layer", 3, 4},
                      LookCase{"SkinPart", Stage::kSkinStage, "part", 5, 4},
                      LookCase{"GCodeLayer", Stage::kGCodeStage, "layer", 3, 4},
                      LookCase{"GCodeModel", Stage::kGCodeStage, "model", 20, 4},
                      LookCase{"GCodeRound", Stage::kGCodeStage, "round", 20, 4},
                      LookCase{"GCodeModelOneThread", Stage::kGCodeStage, "model", 5, 1, true},
                      LookCase{"GCodeLayerOneThread", Stage::kGCodeStage, "layer", 3, 1}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
