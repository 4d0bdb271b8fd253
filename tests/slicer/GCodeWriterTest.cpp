// The G-code body of whole plates, sliced headless with the shipped profiles:
// preamble and raft, every layer, fans, speeds, the layer view hand-off and
// cancel, each body also checked by an independent reader of the moves.
#include "slicer/ZOLTfffProcessor.h"

#include "harness/slicer/ShippedPlate.h"
#include "common/TestSupport.h"
#include "engine/ConfigSettings.h"
#include "engine/TextFormat.h"
#include "slicer/ProgressSink.h"
#include "slicer/zoltDataStorage.h"
#include "common/OmpThreads.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <list>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The fake below compares this with the text passed to begin(). If the writer announces itself
// under another text, no value is recorded and no cancel fires.
const QString kWriterLabel = "Generating GCode..";

using Commands = std::vector<std::string>;

// Cancels the layer writer once it has polled after layer cancelAt.
class ScriptedProgress : public ProgressSink {
public:
    // Counts polls from 0: with 3, the first three polls under the writer's label return false and
    // the fourth returns true. A negative value never cancels.
    int cancelAt = -1;
    std::vector<int> writerValues;

    // The poll count restarts with every stage, so cancelAt counts from the start of the body
    // writer, however often earlier stages polled.
    void begin(const QString& text, int) override
    {
        label = text;
        polls = 0;
    }
    void setValue(int value) override
    {
        if (label == kWriterLabel)
            writerValues.push_back(value);
    }
    // The order of the tests matters: polls++ must run only under the writer's label with a cancel
    // planned. Once the limit is reached the answer stays true, because the count keeps growing
    // until the next begin().
    bool wasCanceled() const override { return label == kWriterLabel && cancelAt >= 0 && polls++ >= cancelAt; }
    // Without a label, values and polls that arrive between two stages are ignored.
    void end() override { label.clear(); }

private:
    QString label;
    // Mutable because wasCanceled() is const and still has to count its calls.
    mutable int polls = 0;
};

// A 10 mm cube, and a T whose bar overhangs its stem on both sides.
fixtures::Mesh cube() { return fixtures::box(0, 0, 0, 10000, 10000, 10000); }
fixtures::Mesh overhang()
{
    return fixtures::tShape(0, 6000, 12000, 18000, 6000, 9000, 0, 8000);
}

// One plate: shipped profiles of a printer model, converted into settings,
// the processor's stages, and the body written into a real file.
class Plate : public fixtures::ShippedPlate {
public:
    ScriptedProgress progress;
    QTemporaryDir dir;
    // Filled by slice() alone, so a test that drives the writer itself must read the file on its
    // own.
    std::string body;

    explicit Plate(const QString& model, const char* material = "PLA") : ShippedPlate(model, material)
    {
        // EXPECT and not ASSERT, since a fatal assertion returns from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(loaded) << model.toStdString();
        // The window holds the address of a member of this object, so a Plate has to stay where it
        // was built for as long as it slices.
        window.progress = &progress;
    }

    // The shipped profiles with one model on the plate, converted.
    Plate(const QString& model, const fixtures::Mesh& mesh, bool raft, bool support, const char* material = "PLA")
        : Plate(model, material)
    {
        // The model goes on the plate before the conversion. Tests that need other settings change
        // config after this constructor and before slice(), so the stages see their values.
        add(mesh);
        convert(raft, support);
    }

    // The stages, then the body; false when a stage failed. written tells
    // what the writer returned.
    bool slice(bool* written = nullptr)
    {
        // On a failed stage no file is opened and body keeps its earlier text.
        if (!prepare())
            return false;
        const QString path = dir.path() + "/body.gcode";
        // The writer needs its output file first, so this precedes writeGCode().
        EXPECT_TRUE(processor.gcode.setFilename(path.toUtf8().constData()));
        const bool ok = processor.writeGCode(plate);
        if (written)
            *written = ok;
        // Closing comes before the read, so that buffered text has reached the disk.
        EXPECT_TRUE(processor.gcode.close());
        body = testsupport::readFile(path);
        // True means that the stages ran, even when the writer itself returned false. A test that
        // cares about the latter passes written.
        return true;
    }

    // A raft needs both a base and an interface thickness; with either at 0 the count is 0.
    // Otherwise it is base, interface and the surface layers, so 2 surface layers make 4.
    // checkBody() also uses the result to tell whether there is a raft.
    int raftLayers() const
    {
        return config.raftBaseThickness > 0 && config.raftInterfaceThickness > 0 ? 2 + config.raftSurfaceLayers : 0;
    }

    // Positioned bounds of every model, micrometres.
    void bounds(int64_t& minX, int64_t& minY, int64_t& maxX, int64_t& maxY)
    {
        // The limits start inverted so that the first vertex replaces all four. The plate must
        // hold at least one vertex, or they stay inverted and cannot be subtracted by the caller.
        minX = minY = INT64_MAX;
        maxX = maxY = INT64_MIN;
        for (const zoltVolume& v : plate.volumes)
            for (const VolumeVertex& p : v.vertices) {
                minX = std::min<int64_t>(minX, p.point.x);
                maxX = std::max<int64_t>(maxX, p.point.x);
                minY = std::min<int64_t>(minY, p.point.y);
                maxY = std::max<int64_t>(maxY, p.point.y);
            }
    }
};

// Splits at line feeds and drops a carriage return before them, so comparisons hold for both kinds
// of line ending. A final line feed adds no empty line at the end.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        out.push_back(line);
    }
    return out;
}

// Text shorter than the prefix compares as different, so no length check is needed.
bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// Matches the whole line, not a part of it, so ";LAYER:1" does not find ";LAYER:10". The search
// includes the line at from, and the result is -1 when nothing matches.
int indexOf(const std::vector<std::string>& ls, const std::string& line, int from = 0)
{
    for (int i = from; i < int(ls.size()); ++i)
        if (ls[size_t(i)] == line)
            return i;
    return -1;
}

// What an independent reader of the moves sees of one layer.
struct LayerFacts {
    std::vector<double> z;                            // height of every extruding move
    std::map<std::string, std::vector<int>> feeds;    // feed rate in force (mm/min) per ";TYPE:"
    // Inverted start values, so the first extruded point sets all four bounds.
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300; // extruded points
    int alongX = 0, alongY = 0, slanted = 0; // extruding moves longer than 1 mm, by direction
};

struct BodyFacts {
    std::vector<std::string> errors;
    // The keys are labels as written, such as "-3", "-1_2" or "0". An entry appears with the first
    // extrusion under its label, so a layer that prints nothing is absent.
    std::map<std::string, LayerFacts> layers; // by the text after ";LAYER:"
    int extrusions = 0;
};

// Reads every move: numbers finite, E only falls by a retraction (no X/Y)
// or a reset, extrusions inside the box.
BodyFacts readBody(const std::string& body, double minX, double minY, double maxX, double maxY)
{
    BodyFacts facts;
    // Position, E and feed rate carry over from line to line, because a move names only the words
    // that change.
    double x = 0, y = 0, z = 0, e = 0;
    int feed = 0;
    std::string layer, type;
    int lineNr = 0;
    for (const std::string& line : lines(body)) {
        ++lineNr;
        if (startsWith(line, ";LAYER:")) {
            layer = line.substr(7);
            continue;
        }
        // The type stays in force until the next type comment, also across a layer change.
        if (startsWith(line, ";TYPE:")) {
            type = line.substr(6);
            continue;
        }
        if (line.empty() || line[0] == ';')
            continue;
        // Lower case lets one search catch every spelling of the non-finite numbers. The cast to
        // unsigned char is required, since tolower() is undefined for negative values.
        std::string lower = line;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (lower.find("nan") != std::string::npos || lower.find("inf") != std::string::npos)
            facts.errors.push_back("line " + std::to_string(lineNr) + " not finite: " + line);
        // After a reset E starts again at 0; without this the next, smaller E would be reported as
        // running backwards.
        if (startsWith(line, "G92")) {
            if (line.find('E') != std::string::npos)
                e = 0;
            continue;
        }
        // The start point is saved before the words overwrite x and y, as the length and direction
        // below need both ends.
        const double fromX = x, fromY = y;
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command != "G0" && command != "G1")
            continue;
        bool hasXY = false, hasE = false;
        double newE = e;
        for (std::string w; words >> w;) {
            if (w[0] == ';')
                break;
            double v = 0;
            // A word that does not parse is reported and skipped, so the previous value of that
            // axis stays in force.
            if (!engine::parseDouble(w.substr(1), v) || !std::isfinite(v)) {
                facts.errors.push_back("line " + std::to_string(lineNr) + " bad number: " + line);
                continue;
            }
            switch (w[0]) {
            case 'X': x = v; hasXY = true; break;
            case 'Y': y = v; hasXY = true; break;
            case 'Z': z = v; break;
            case 'E': newE = v; hasE = true; break;
            case 'F': feed = int(v); break;
            default: break;
            }
        }
        // Only moves with X or Y are held to this rule, so a retraction such as "G1 F2700
        // E-6.000000" passes. The small tolerance keeps equal values from being reported.
        if (hasE && hasXY && newE < e - 1e-9)
            facts.errors.push_back("line " + std::to_string(lineNr) + " E runs backwards on a move: " + line);
        const bool extrudes = hasE && hasXY && newE > e;
        // E is taken over even when it fell. After a retraction to -6, a return to 0 without X or
        // Y raises e again but does not count as an extrusion.
        if (hasE)
            e = newE;
        if (!extrudes)
            continue;
        ++facts.extrusions;
        // Tests the end point of the move; the limits themselves still count as inside.
        if (x < minX || x > maxX || y < minY || y > maxY)
            facts.errors.push_back("line " + std::to_string(lineNr) + " extrudes outside the plate: " + line);
        LayerFacts& l = facts.layers[layer];
        // Moves of 1 mm or less are left out, since short pieces at corners say little about the
        // line direction. An unchanged Y counts as along X, an unchanged X as along Y, anything
        // else as slanted. The conditional picks the counter that is incremented.
        if (std::hypot(x - fromX, y - fromY) > 1.0)
            (std::fabs(y - fromY) < 1e-6 ? l.alongX : std::fabs(x - fromX) < 1e-6 ? l.alongY : l.slanted)++;
        l.z.push_back(z);
        l.feeds[type].push_back(feed);
        l.minX = std::min(l.minX, x);
        l.maxX = std::max(l.maxX, x);
        l.minY = std::min(l.minY, y);
        l.maxY = std::max(l.maxY, y);
    }
    return facts;
}

// Limits of a million metres switch the plate check off, for tests that look at heights, feed
// rates or directions.
BodyFacts readBody(const std::string& body) { return readBody(body, -1e9, -1e9, 1e9, 1e9); }

// The independent check every whole-plate slice passes.
void checkBody(Plate& p)
{
    int64_t minX, minY, maxX, maxY;
    p.bounds(minX, minY, maxX, maxY);
    const ConfigSettings& c = p.config;
    // Skirt loops (more of them when the minimal length asks), the raft margin
    // with the loops around the raft, and a line width of slack.
    const int64_t width = std::max({c.extrusionWidth, c.layer0extrusionWidth, c.raftBaseLinewidth});
    // Twice the longer side is less than the real length of a loop around the box. For the 10 mm
    // cube it gives 20000 where the outline measures 40000, so the loop count below errs on the
    // high side.
    const int64_t perimeter = 2 * std::max(maxX - minX, maxY - minY);
    // The last loop makes up for the rounding down of the division: with a perimeter of 20000, a
    // minimal length of 150000 adds 7 loops and then 1. The lower limit of 1 prevents a division
    // by zero.
    const int64_t loops = c.skirtLineCount + c.skirtMinLength / std::max<int64_t>(perimeter, 1) + 1;
    const int64_t margin = c.skirtDistance + c.raftMargin + c.raftBaseLinewidth + (loops + 1) * width;
    // Model coordinates are micrometres and the body is in millimetres, hence the division.
    const BodyFacts facts = readBody(p.body, (minX - margin) / 1000.0, (minY - margin) / 1000.0,
                                     (maxX + margin) / 1000.0, (maxY + margin) / 1000.0);
    // One mistake can repeat on thousands of moves, so at most five are reported.
    for (size_t i = 0; i < std::min<size_t>(facts.errors.size(), 5); ++i)
        ADD_FAILURE() << facts.errors[i];
    EXPECT_GT(facts.extrusions, 0);

    // Every layer prints at one height: the first above the raft and its air
    // gap, each next one a layer thickness higher.
    const bool raft = p.raftLayers() > 0;
    // Height of the raft itself, without the air gap: base, interface and every surface layer.
    // With 0 surface layers the first model layer rests on the interface.
    const int64_t stack = raft ? int64_t(c.raftBaseThickness) + c.raftInterfaceThickness +
                                     int64_t(c.raftSurfaceLayers) * c.raftSurfaceThickness
                               : 0;
    int checked = 0;
    for (int layer = 0; layer < p.processor.layerCount; ++layer) {
        // Layer 0 has its own air gap, and all later layers use the other one. Where the two
        // differ, the step from layer 0 to layer 1 is not exactly one layer thickness.
        const int64_t gap = raft ? (layer == 0 ? c.raftAirGapLayer0 : c.raftAirGap) : 0;
        // Without a raft, an initial layer of 300 and a layer thickness of 200 put layer 2 at (300
        // + 2 * 200) / 1000 = 0.7 mm.
        const double expected = (c.initialLayerThickness + int64_t(layer) * c.layerThickness + stack + gap) / 1000.0;
        auto it = facts.layers.find(std::to_string(layer));
        // A layer without extrusions is skipped here and shows up as a missing count after the
        // loop.
        if (it == facts.layers.end())
            continue;
        ++checked;
        // A fatal assertion leaves this helper at the first wrong height, but the calling test
        // goes on.
        for (double z : it->second.z)
            ASSERT_NEAR(z, expected, 1e-6) << "layer " << layer;
    }
    EXPECT_EQ(checked, p.processor.layerCount) << "every layer extrudes";
}

// ---------------------------------------------------------------------------

struct WholePlate {
    const char* model;
    bool raft;
    bool support;
    bool withOverhang;
};

// GoogleTest finds this by the parameter's type and prints it in failure messages; otherwise it
// would dump the raw bytes.
void PrintTo(const WholePlate& w, std::ostream* os)
{
    *os << w.model << (w.raft ? " raft" : "") << (w.support ? " support" : "") << (w.withOverhang ? " T" : " cube");
}

// Test names may hold only letters, digits and underscores and must differ from each other, so
// this spells out all four fields instead of reusing the printed text.
std::string plateName(const ::testing::TestParamInfo<WholePlate>& info)
{
    return std::string(info.param.model) + (info.param.raft ? "_Raft" : "_NoRaft") +
           (info.param.support ? "_Support" : "_NoSupport") + (info.param.withOverhang ? "_T" : "_Cube");
}

class EveryPrinter : public ::testing::TestWithParam<WholePlate> {};

TEST_P(EveryPrinter, WritesTheWholeBody)
{
    const WholePlate& w = GetParam();
    Plate p(w.model, w.withOverhang ? overhang() : cube(), w.raft, w.support);
    // 45 mm/s is 45 * 60 = 2700 mm/min, the F2700 expected in the start lines below.
    p.config.retractionSpeed = 45;
    bool written = false;
    ASSERT_TRUE(p.slice(&written));
    ASSERT_TRUE(written);
    const int layerCount = p.processor.layerCount;
    // Enough layers for the later checks on infill and on the fan reaching full speed.
    ASSERT_GT(layerCount, 20);

    const std::vector<std::string> ls = lines(p.body);
    ASSERT_EQ(indexOf(ls, ";Layer count: " + std::to_string(layerCount)), 0) << "flavour 0 starts with the count";

    // Raft layers, then the model layers in order, each exactly once.
    int at = 0;
    if (w.raft) {
        for (const char* l : {";LAYER:-3", ";RAFT BASE", ";LAYER:-2", ";RAFT INTERFACE"}) {
            const int next = indexOf(ls, l, at);
            // A missing line gives -1, which fails this even while at is 0. The search starts at
            // the previous hit, so the four lines have to appear in this order.
            ASSERT_GT(next, at - 1) << l;
            at = next;
        }
        for (int k = 1; k <= p.config.raftSurfaceLayers; ++k) {
            const int next = indexOf(ls, ";LAYER:-1_" + std::to_string(k), at);
            ASSERT_GT(next, at) << k;
            // The surface comment must follow directly on its layer line, with nothing between
            // them.
            ASSERT_EQ(ls[size_t(next + 1)], ";RAFT SURFACE_" + std::to_string(k));
            at = next;
        }
    } else {
        EXPECT_EQ(indexOf(ls, ";RAFT BASE"), -1);
    }
    for (int layer = 0; layer < layerCount; ++layer) {
        const int next = indexOf(ls, ";LAYER:" + std::to_string(layer), at);
        // Searching from the previous layer's position proves the order: a layer written too early
        // is not found and gives -1.
        ASSERT_GT(next, at) << "layer " << layer;
        at = next;
    }
    EXPECT_EQ(indexOf(ls, ";LAYER:" + std::to_string(layerCount)), -1);

    // The printer's start line, before the first move: retract on the KV520
    // family, E0 on the KV521 family, nothing on the KV630.
    const std::string model = w.model;
    const Commands startLine = model == "KV520" || model == "KV410"   ? Commands{"G1 F2700 E-6.000000"}
                               : model == "KV521" || model == "KV522" ? Commands{"G1 F2700 E0.000000"}
                                                                      : Commands{};
    Commands beforeFirstMove;
    for (const std::string& l : ls) {
        const bool move = startsWith(l, "G0 ") || startsWith(l, "G1 ");
        // Stops at the first move in the plane. Moves with only E or Z are still collected, which
        // is how the start line gets in.
        if (move && (l.find(" X") != std::string::npos || l.find(" Y") != std::string::npos))
            break;
        if (startsWith(l, "G"))
            beforeFirstMove.push_back(l);
    }
    // The raft base may first rise to its height.
    beforeFirstMove.erase(std::remove_if(beforeFirstMove.begin(), beforeFirstMove.end(),
                                         [](const std::string& l) { return startsWith(l, "G0 "); }),
                          beforeFirstMove.end());
    // An empty list is a real expectation for the KV630: no G command other than G0 may come
    // before the first move in the plane.
    EXPECT_EQ(beforeFirstMove, startLine);
    // The test for empty comes first, because front() on an empty vector is undefined.
    const int start = startLine.empty() ? -1 : indexOf(ls, startLine.front());
    if (w.raft && start >= 0) {
        EXPECT_GT(start, indexOf(ls, ";RAFT BASE"));
    }

    auto has = [&](const std::string& l) { return indexOf(ls, l) >= 0; };
    EXPECT_TRUE(has(";TYPE:WALL-OUTER"));
    EXPECT_TRUE(has(";TYPE:WALL-INNER"));
    EXPECT_TRUE(has(";TYPE:SKIN"));
    EXPECT_TRUE(has(";TYPE:FILL"));
    EXPECT_EQ(has(";TYPE:SKIRT"), !w.raft) << "with a raft the skirt runs on the raft base";
    // A raft is written under the support type too, so the type is expected with a raft even on a
    // plate without support. A cube with support and no raft is left open, as neither this check
    // nor the next covers it.
    if (w.raft || (w.support && w.withOverhang)) {
        EXPECT_TRUE(has(";TYPE:SUPPORT"));
    }
    if (!w.raft && !w.support) {
        EXPECT_FALSE(has(";TYPE:SUPPORT"));
    }
    EXPECT_TRUE(has("M106 S255")) << "the fan is full on in the upper layers";

    // The layer view got every layer, the raft's included, and the store is empty.
    EXPECT_EQ(int(p.window.layers.size()), p.raftLayers() + layerCount);
    // Layers are moved out to the window as they are finished; one left behind here was not handed
    // over.
    EXPECT_TRUE(p.processor.gcode.layerPaths.empty());
    EXPECT_EQ(p.window.clears, 1);
    for (const engine::LayerPathG& layer : p.window.layers)
        EXPECT_FALSE(layer.empty());

    checkBody(p);
}

// Five models, each with and without raft, support and overhang: 5 * 2 * 2 * 2 = 40 plates.
std::vector<WholePlate> everyPrinter()
{
    std::vector<WholePlate> out;
    for (const char* model : {"KV410", "KV520", "KV521", "KV522", "KV630"})
        for (bool raft : {false, true})
            for (bool support : {false, true})
                for (bool t : {false, true})
                    out.push_back({model, raft, support, t});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Plates, EveryPrinter, ::testing::ValuesIn(everyPrinter()), plateName);

// ---------------------------------------------------------------------------
// Threads of the body writer: all of them unless the plate's layers are large.

struct ThreadsCase {
    const char* name;
    std::vector<int> wallPointsOfModel; // a layer's wall points in each model, two parts of half each
    int layers;
    int available;
    int expected;
};

void PrintTo(const ThreadsCase& c, std::ostream* os) { *os << c.name; }

class BodyThreads : public ::testing::TestWithParam<ThreadsCase> {};

TEST_P(BodyThreads, FollowTheLayersSize)
{
    const ThreadsCase& c = GetParam();
    std::list<zoltVolume> volumes(c.wallPointsOfModel.size());
    auto points = c.wallPointsOfModel.begin();
    for (zoltVolume& volume : volumes) {
        // Spread over 2 parts with 2 walls each, so a ring gets a quarter: 1600 points become four
        // rings of 400.
        const int perLayer = *points++;
        volume.layers.resize(size_t(c.layers));
        for (SliceLayer& layer : volume.layers) {
            layer.parts.resize(2);
            for (SliceLayerPart& part : layer.parts) {
                // An outer and an inner wall, each a ring of a quarter of the points.
                part.insets.resize(2);
                for (engine::Polygons& wall : part.insets) {
                    ClipperLib::Path ring;
                    // Only the number of points matters here, so the ring need not be a sensible
                    // outline. With 0 points the walls exist but are empty, the "NoWalls" case.
                    for (int k = 0; k < perLayer / 4; ++k)
                        ring.emplace_back(k, k % 2);
                    wall.paths().push_back(ring);
                }
            }
        }
    }
    EXPECT_EQ(ZOLTfffProcessor::bodyThreads(volumes, c.layers, c.available), c.expected);
}

// Small layers use every available thread, whether 8 or 3. At 1600 points per layer 5 of 8 remain,
// and two models of 800 give the same because their points add up. Huge layers keep two threads if
// there are two, and the result stays at least 1 even when no core is reported.
INSTANTIATE_TEST_SUITE_P(
    Plates, BodyThreads,
    ::testing::Values(ThreadsCase{"NoModel", {}, 0, 8, 8}, ThreadsCase{"NoWalls", {0}, 40, 8, 8},
                      ThreadsCase{"SmallLayers", {400}, 100, 8, 8}, ThreadsCase{"SmallLayersFewCores", {400}, 100, 3, 3},
                      ThreadsCase{"LargeLayers", {1600}, 20, 8, 5},
                      ThreadsCase{"TwoModelsCountTogether", {800, 800}, 20, 8, 5},
                      ThreadsCase{"HugeLayersKeepTwo", {100000}, 4, 8, 2},
                      ThreadsCase{"HugeLayersOneCore", {100000}, 4, 1, 1},
                      ThreadsCase{"NoCoreCountedIsOne", {100000}, 4, 0, 1}),
    [](const ::testing::TestParamInfo<ThreadsCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Speeds of the first layers.

struct SpeedCase {
    const char* name;
    // Speeds are in mm/s, while the body holds mm/min.
    int speedupLayers, initialSpeed, printSpeed, outerWallSpeed;
    // Expected mm/s of every extrusion per layer 0..5, for the outer wall and the rest.
    std::vector<int> outerWall, others;
};

void PrintTo(const SpeedCase& c, std::ostream* os) { *os << c.name; }

class FirstLayerSpeeds : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(FirstLayerSpeeds, BlendTowardsTheBaseSpeed)
{
    const SpeedCase& c = GetParam();
    Plate p("KV520", cube(), false, false);
    ConfigSettings& s = p.config;
    s.initialSpeedupLayers = c.speedupLayers;
    s.initialLayerSpeed = c.initialSpeed;
    // One common value for everything but the outer wall, so a single list of expected speeds
    // covers all other types.
    s.printSpeed = s.insetXSpeed = s.infillSpeed = s.skinSpeed = c.printSpeed;
    s.inset0Speed = c.outerWallSpeed;
    s.minimalLayerTime = 0; // no slow-down: the feed rates are the configured speeds
    ASSERT_TRUE(p.slice());

    const BodyFacts facts = readBody(p.body);
    // Six layers, the length of the expected lists.
    for (int layer = 0; layer < 6; ++layer) {
        const auto it = facts.layers.find(std::to_string(layer));
        ASSERT_NE(it, facts.layers.end()) << layer;
        for (const auto& [type, feeds] : it->second.feeds) {
            // For example, 27 mm/s is expected as 27 * 60 = 1620 mm/min.
            const int expected = (type == "WALL-OUTER" ? c.outerWall : c.others)[size_t(layer)] * 60;
            for (int f : feeds)
                ASSERT_EQ(f, expected) << "layer " << layer << " " << type;
        }
        // Makes sure that the skirt was among the types compared above; a missing type would
        // otherwise pass unnoticed.
        if (layer == 0) {
            EXPECT_EQ(it->second.feeds.count("SKIRT"), 1u);
        }
    }
}

// Blend rises in a straight line from 20 to 50 over 4 layers: 20 + 30 * 1 / 4 = 27.5 is cut to 27,
// then 35, 42.5 cut to 42, and 50 from layer 4 on. An initial speed above the base speed has no
// effect, and with 0 speedup layers the base speed holds from layer 0.
INSTANTIATE_TEST_SUITE_P(
    Speeds, FirstLayerSpeeds,
    ::testing::Values(SpeedCase{"Blend", 4, 20, 50, 50, {20, 27, 35, 42, 50, 50}, {20, 27, 35, 42, 50, 50}},
                      SpeedCase{"SlowBaseStays", 4, 60, 50, 30, {30, 30, 30, 30, 30, 30}, {50, 50, 50, 50, 50, 50}},
                      SpeedCase{"NoSpeedup", 0, 20, 50, 40, {40, 40, 40, 40, 40, 40}, {50, 50, 50, 50, 50, 50}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Fans and raft temperatures.

// Fan and temperature commands of each block, from its ";LAYER:" line to the next.
std::map<std::string, std::vector<std::string>> commandsByLayer(const std::string& body)
{
    std::map<std::string, std::vector<std::string>> out;
    // Collects what comes before the first layer line. Blocks without fan or temperature commands
    // get no entry in the result.
    std::string layer = "preamble";
    for (const std::string& line : lines(body)) {
        if (startsWith(line, ";LAYER:"))
            layer = line.substr(7);
        else if (startsWith(line, "M106") || startsWith(line, "M107") || startsWith(line, "M104") ||
                 startsWith(line, "M109"))
            out[layer].push_back(line);
    }
    return out;
}

struct FanCase {
    const char* name;
    const char* model;
    const char* material;
    bool raft;
    // May be empty, in which case the shipped settings are used as converted.
    std::function<void(ConfigSettings&)> tweak;
    // Labels not listed are not checked. To demand that a layer has no commands, list it with an
    // empty set.
    std::map<std::string, Commands> expected; // by layer label
};

void PrintTo(const FanCase& c, std::ostream* os) { *os << c.name; }

class FansAndTemperatures : public ::testing::TestWithParam<FanCase> {};

TEST_P(FansAndTemperatures, FollowThePrinterAndTheRaft)
{
    const FanCase& c = GetParam();
    Plate p(c.model, cube(), c.raft, false, c.material);
    // Set before the tweak, so a case can still choose its own value.
    p.config.minimalLayerTime = 0;
    if (c.tweak)
        c.tweak(p.config);
    ASSERT_TRUE(p.slice());
    const auto got = commandsByLayer(p.body);
    for (const auto& [layer, commands] : c.expected) {
        const auto it = got.find(layer);
        // A layer missing from the result counts as an empty list, which lets it match an expected
        // {}.
        EXPECT_EQ(it == got.end() ? Commands{} : it->second, commands) << "layer " << layer;
    }
}

// Full from layer 2 with equal limits gives 0, 50 and 100 percent on layers 0 to 2. Half of 255 is
// 127.5 and is written as S127.
auto kv520Fans = [](ConfigSettings& s) {
    s.fanSpeedMin = 100;
    s.fanSpeedMax = 100;
    s.fanFullOnLayerNr = 2;
};
auto noTemperatureControl = [](ConfigSettings& s) { s.raftTemperatureControl = 0; };
// Two surface layers, to match the labels "-1_1" and "-1_2" in the expected temperatures.
auto temperatureControl = [](ConfigSettings& s) {
    s.raftTemperatureControl = 1;
    s.raftSurfaceLayers = 2;
};

// Percentages become S values by 255 * percent / 100, cut to a whole number: 12.5 gives 31, 25
// gives 63, 40 gives 102. In the raft fan case S102 lands under "preamble" because it precedes the
// first layer line, and the empty lists after it show that an unchanged speed is not repeated.
INSTANTIATE_TEST_SUITE_P(
    Cases, FansAndTemperatures,
    ::testing::Values(
        // 0, 50 and 100 percent: off, then half, then full, written only on change.
        FanCase{"KV520RisesToFull", "KV520", "PLA", false, kv520Fans,
                {{"0", {"M107"}}, {"1", {"M106 S127"}}, {"2", {"M106 S255"}}, {"3", {}}}},
        // 12.5, 25, 100, 100 percent on a raft; 12.5 is written again after the raft's own 50.
        FanCase{"KV521Raft", "KV521", "PLA", true, noTemperatureControl,
                {{"-3", {"M106 S31"}}, {"-2", {"M106 S63"}}, {"-1_1", {"M106 S127", "M104 S210"}},
                 {"-1_2", {"M104 S210"}}, {"0", {"M106 S31"}}, {"1", {"M106 S63"}}, {"2", {"M106 S255"}},
                 {"3", {}}}},
        FanCase{"KV521NoRaft", "KV521", "PLA", false, nullptr,
                {{"0", {"M106 S31"}}, {"1", {"M106 S63"}}, {"2", {"M106 S127"}}, {"3", {"M106 S255"}}, {"4", {}}}},
        // PLA raft temperatures 240, 223, 215, 210.
        FanCase{"PlaRaftTemperatures", "KV520", "PLA", true, temperatureControl,
                {{"-3", {"M109 S240"}}, {"-2", {"M104 S223"}}, {"-1_1", {"M104 S215"}}, {"-1_2", {"M104 S210"}}}},
        // ABS: 260 and 253 capped at 250, then 245 and 240.
        FanCase{"AbsRaftTemperatures", "KV520", "ABS", true, temperatureControl,
                {{"-3", {"M104 S250"}}, {"-2", {"M104 S250"}}, {"-1_1", {"M104 S245"}}, {"-1_2", {"M104 S240"}}}},
        // A raft fan setting comes before each lower raft layer's comment.
        FanCase{"RaftFanSetting", "KV520", "PLA", true,
                [](ConfigSettings& s) { s.raftFanSpeed = 40; s.raftTemperatureControl = 0; },
                {{"preamble", {"M106 S102"}}, {"-3", {}}, {"-2", {}}, {"-1_1", {"M104 S210"}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Preamble and raft structure.

// The lines before layer 0 other than moves, retractions and type comments.
Commands preamble(const std::string& body)
{
    Commands out;
    for (const std::string& line : lines(body)) {
        if (line == ";LAYER:0")
            break;
        // Of the G lines only "G1 F2400 E" is kept, because the position of that move among the
        // raft commands is part of the expected order.
        if (startsWith(line, ";TYPE:") || (startsWith(line, "G") && !startsWith(line, "G1 F2400 E")))
            continue;
        out.push_back(line);
    }
    return out;
}

TEST(RaftPreamble, KV521FlavourOneInOrder)
{
    Plate p("KV521", cube(), true, false);
    p.config.gcodeFlavor = 1;
    p.config.raftTemperatureControl = 0;
    // The expected list below names exactly two surface layers, so a profile with another count
    // has to stop the test here.
    ASSERT_EQ(p.config.raftSurfaceLayers, 2);
    ASSERT_TRUE(p.slice());
    const Commands expected = {";FLAVOR:FwGCode", ";TIME:<__TIME__>", ";MATERIAL:<FILAMENT>", ";MATERIAL2:<FILAMEN2>",
                               ";Layer count: " + std::to_string(p.processor.layerCount),
                               ";LAYER:-3", ";RAFT BASE", "M106 S31", "G1 F2400 E0.000000",
                               ";LAYER:-2", ";RAFT INTERFACE", "M106 S63",
                               ";LAYER:-1_1", ";RAFT SURFACE_1", "M106 S127", "M104 S210",
                               ";LAYER:-1_2", ";RAFT SURFACE_2", "M104 S210"};
    EXPECT_EQ(preamble(p.body), expected);
    // The first raft move brings E back from the start line.
    checkBody(p);

    // Interface lines at 45 degrees, the surface ones turned by 90 each layer.
    const BodyFacts facts = readBody(p.body);
    // at() throws if the layer printed nothing, which fails the test instead of comparing empty
    // counters.
    const LayerFacts& interface = facts.layers.at("-2");
    const LayerFacts& surface1 = facts.layers.at("-1_1");
    const LayerFacts& surface2 = facts.layers.at("-1_2");
    // A factor of four leaves room for some moves in other directions while still fixing the main
    // one.
    EXPECT_GT(interface.slanted, 4 * (interface.alongX + interface.alongY));
    EXPECT_GT(surface1.alongX, 4 * (surface1.alongY + surface1.slanted));
    EXPECT_GT(surface2.alongY, 4 * (surface2.alongX + surface2.slanted));
}

TEST(RaftPreamble, BfbAutoRetractionAndNoRaftWithoutInterface)
{
    Plate p("KV520", cube(), true, false);
    p.config.gcodeFlavor = 3;
    p.config.retractionAmount = 6000;
    p.config.retractionSpeed = 45;
    p.config.raftInterfaceThickness = 0; // no raft then, and nothing lifts layer 0
    ASSERT_TRUE(p.slice());
    // Searches the raw body and not split lines, because the line endings of this flavour are part
    // of what is tested.
    ASSERT_NE(p.body.find(";enable auto-retraction\r\nM227 S15360 P15360\r\n;Layer count: "), std::string::npos);
    EXPECT_EQ(p.body.find(";enable auto-retraction"), 0u);
    EXPECT_EQ(p.body.find("RAFT"), std::string::npos);
    EXPECT_NE(p.body.find("G1 F2700 E-6.000000\r\n;LAYER:0"), std::string::npos);
    // With no raft the window gets the model layers alone.
    EXPECT_EQ(int(p.window.layers.size()), p.processor.layerCount);
    const BodyFacts facts = readBody(p.body);
    // Guards front() on the next line against an empty list.
    ASSERT_FALSE(facts.layers.at("0").z.empty());
    EXPECT_NEAR(facts.layers.at("0").z.front(), p.config.initialLayerThickness / 1000.0, 1e-9);
}

TEST(RaftPreamble, InclineWidensTheRaftLayerByLayer)
{
    Plate p("KV520", cube(), true, false);
    p.config.raftIncline = 1;
    // Divided by 3 as a whole number this makes steps of 333, so the interface lies 3 * 333 = 999
    // inside the full outline and not 1000.
    p.config.raftBaseLinewidth = 1000;
    p.config.raftSurfaceLayers = 3;
    ASSERT_TRUE(p.slice());
    BoundingBox box;
    // Read after slicing, since the raft outline is a result of the stages.
    box.compute(p.plate.raftOutline);
    const BodyFacts facts = readBody(p.body);
    // Each layer's outline lies a third of the base width further out than
    // the one below (999, 666, 333, 0 inside the full outline); fill lines
    // may reach past it by their overlap.
    const int width = std::max(p.config.raftInterfaceLinewidth, p.config.raftSurfaceLinewidth);
    // Overlap is a percentage of the line width; the result is in millimetres with 1.5 micrometres
    // of slack.
    const double overlap = width * p.config.infillOverlap / 100 / 1000.0 + 0.0015;
    const std::vector<std::pair<std::string, int>> insets = {{"-2", 999}, {"-1_1", 666}, {"-1_2", 333}, {"-1_3", 0}};
    for (const auto& [layer, inset] : insets) {
        const LayerFacts& l = facts.layers.at(layer);
        // Each pair of checks brackets one side: the fill must reach the layer's outline and may
        // pass it by the overlap at most. Right and front sides are tested.
        EXPECT_GE(l.maxX, (box.max.X - inset) / 1000.0 - 0.0015) << layer;
        EXPECT_LE(l.maxX, (box.max.X - inset) / 1000.0 + overlap) << layer;
        EXPECT_LE(l.minY, (box.min.Y + inset) / 1000.0 + 0.0015) << layer;
        EXPECT_GE(l.minY, (box.min.Y + inset) / 1000.0 - overlap) << layer;
    }
}

TEST(RaftPreamble, NoSurfaceLayersPutsLayerZeroOnTheInterface)
{
    Plate p("KV521", cube(), true, false);
    p.config.raftSurfaceLayers = 0;
    ASSERT_TRUE(p.slice());
    EXPECT_NE(p.body.find(";RAFT INTERFACE"), std::string::npos);
    // With no surface layers no label starting with "-1_" may appear, so the raft counts as two
    // layers in the window.
    EXPECT_EQ(p.body.find(";LAYER:-1_"), std::string::npos);
    EXPECT_EQ(int(p.window.layers.size()), 2 + p.processor.layerCount);
    checkBody(p); // layer 0 right above the interface and its air gap
}

// ---------------------------------------------------------------------------
// Support before or after the models.

TEST(SupportOrder, FirstOnlyWhenTheLayerStartsOnTheSupportExtruder)
{
    struct Case {
        int supportExtruder;
        bool alternates; // support first on every other layer
    };
    for (const Case c : {Case{-1, false}, Case{0, false}, Case{1, true}}) {
        Plate p("KV520", overhang(), false, true);
        p.config.supportExtruder = c.supportExtruder;
        ASSERT_TRUE(p.slice());
        // Per layer: does the support come before the walls?
        std::map<int, bool> supportFirst;
        // Lines before the first layer are ignored while this is negative. The plate has no raft,
        // so all labels are plain numbers that stoi() reads in full.
        int layer = -1;
        for (const std::string& line : lines(p.body)) {
            if (startsWith(line, ";LAYER:"))
                layer = std::stoi(line.substr(7));
            else if (layer >= 0 && !supportFirst.count(layer) && line == ";TYPE:SUPPORT")
                supportFirst[layer] = true;
            else if (layer >= 0 && !supportFirst.count(layer) && startsWith(line, ";TYPE:WALL"))
                supportFirst[layer] = false;
        }
        int first = 0, after = 0;
        // The first support or wall comment of a layer decides. A layer with walls and no support
        // therefore counts as "after", too.
        for (const auto& [l, isFirst] : supportFirst)
            (isFirst ? first : after)++;
        ASSERT_GT(after, 0) << c.supportExtruder;
        if (c.alternates) {
            // A layer that ended on the support extruder starts with the support.
            EXPECT_GT(first, 0);
        } else {
            EXPECT_EQ(first, 0) << c.supportExtruder;
        }
        checkBody(p);
    }
}

// ---------------------------------------------------------------------------
// Voxel infill lattices.

TEST(VoxelInfill, EveryWritingBuildsOneLatticePerModel)
{
    // The lattice leaves a diagnostic dump in the working folder.
    QTemporaryDir work;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    for (int pattern : {2, 4, 5}) {
        Plate p("KV520");
        p.add(cube());
        fixtures::Mesh t = overhang();
        // Moves the T 30 mm along X, away from the cube, so the plate holds two separate models.
        for (Point3& v : t.points)
            v.x += 30000;
        p.add(t);
        p.convert(false, false);
        p.config.infillPattern = pattern;
        testing::internal::CaptureStdout();
        ASSERT_TRUE(p.slice());
        testing::internal::GetCapturedStdout();
        // Patterns below 4 use no lattice, so the list must stay empty.
        if (pattern < 4) {
            EXPECT_TRUE(p.processor.voxelInfills.empty());
            continue;
        }
        // One lattice for each of the two models. The mode counts from pattern 4, so pattern 4 has
        // mode 0 and pattern 5 mode 1.
        ASSERT_EQ(p.processor.voxelInfills.size(), 2u) << pattern;
        for (const InfillVoxel& voxel : p.processor.voxelInfills) {
            EXPECT_TRUE(voxel.hasLattice());
            EXPECT_EQ(voxel.mode, pattern - 4);
        }
        checkBody(p);
    }
    // The process has to leave the temporary folder before its object goes out of scope and
    // deletes it.
    QDir::setCurrent(before);
}

// ---------------------------------------------------------------------------
// The raft base length check.

TEST(RaftPathLength, ShortOnlyOnSmallKV521FamilyRafts)
{
    struct Case {
        const char* model;
        fixtures::Mesh mesh;
        bool raft;
        bool shortRaft;
    };
    // The cubes have a short raft base line and the 70 mm plate a long one, on either side of the
    // 780 limit. The KV520 entry shows that a small raft on another family raises no warning.
    const std::vector<Case> cases = {
        {"KV521", cube(), true, true},
        {"KV522", cube(), true, true},
        {"KV521", fixtures::box(0, 0, 0, 70000, 70000, 1000), true, false},
        {"KV520", cube(), true, false},
    };
    for (const Case& c : cases) {
        Plate p(c.model, c.mesh, c.raft, false);
        testing::internal::CaptureStdout();
        ASSERT_TRUE(p.slice());
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(p.processor.raftPathShort, c.shortRaft) << c.model;
        // The length is printed only for the families that are checked, so for the KV520 the
        // output must not mention it.
        const bool measured = std::string(c.model) != "KV520";
        EXPECT_EQ(out.find("raftPathLength = ") != std::string::npos, measured) << c.model;
        if (measured) {
            EXPECT_NE(out.find(c.shortRaft ? "raftPathLength limit (<780)" : "raftPathLength limit (>=780)"),
                      std::string::npos);
        }
    }
}

TEST(RaftPathLength, ASliceWithoutRaftClearsAnEarlierWarning)
{
    Plate p("KV521", cube(), true, false);
    ASSERT_TRUE(p.slice());
    ASSERT_TRUE(p.processor.raftPathShort);
    // Converting again on the same plate switches the raft off while the processor keeps its
    // state, so a warning left over from the first slice would show.
    p.convert(false, false);
    ASSERT_TRUE(p.slice());
    EXPECT_EQ(p.body.find("RAFT"), std::string::npos);
    EXPECT_FALSE(p.processor.raftPathShort);
}

// ---------------------------------------------------------------------------
// Cancel and empty plates.

TEST(Cancel, DuringLayerKLeavesLayersZeroToKClosedOnDisk)
{
    for (bool raft : {false, true}) {
        for (int k : {0, 3}) {
            Plate p("KV520", cube(), raft, false);
            // Runs the stages directly, since slice() closes the file itself and would hide
            // whether the writer had done so.
            ASSERT_TRUE(p.prepare());
            const QString path = p.dir.path() + "/body.gcode";
            ASSERT_TRUE(p.processor.gcode.setFilename(path.toUtf8().constData()));
            // The poll after layer k is the one that answers true: k = 0 stops after one layer, k
            // = 3 after four.
            p.progress.cancelAt = k;
            testing::internal::CaptureStdout();
            EXPECT_FALSE(p.processor.writeGCode(p.plate));
            EXPECT_NE(testing::internal::GetCapturedStdout().find("canceled!\n"), std::string::npos);

            // Everything written is on disk already: the writer closed the file.
            const std::string body = testsupport::readFile(path);
            // A size of 0 shows that no file is open any more.
            EXPECT_EQ(p.processor.gcode.getFileSize(), 0);
            const Commands ls = lines(body);
            EXPECT_GE(indexOf(ls, ";LAYER:" + std::to_string(k)), 0);
            EXPECT_EQ(indexOf(ls, ";LAYER:" + std::to_string(k + 1)), -1);
            ASSERT_FALSE(body.empty());
            // The last line is complete; the cancel did not cut it off.
            EXPECT_EQ(body.back(), '\n');
            EXPECT_EQ(int(p.window.layers.size()), p.raftLayers() + k + 1);
            // The writer reports 0 at the start and then each layer that was not followed by a
            // cancel. For k = 3 that makes 0, 0, 1, 2, without layer 3 itself.
            std::vector<int> values = {0};
            for (int l = 0; l < k; ++l)
                values.push_back(l);
            EXPECT_EQ(p.progress.writerValues, values);

            // The job's own close afterwards finds nothing left to close or write.
            EXPECT_TRUE(p.processor.gcode.close());
            EXPECT_EQ(testsupport::readFile(path), body);
        }
    }
}

// Part lines are made ahead on several threads while the planner takes them
// in order: the body must be the one planned part by part on one thread.
class Threads : public ::testing::TestWithParam<int> {};

std::string bodyOnThreads(int threads, bool linesAhead, int pattern)
{
    // In place before the plate is built, so the stages run with this number of threads as well as
    // the writer.
    testsupport::OmpThreads on(threads);
    Plate p("KV520");
    p.add(overhang());
    // Two islands in one model, so one layer has several parts to match up.
    fixtures::Mesh pair = fixtures::box(30000, 0, 0, 36000, 12000, 6000);
    const fixtures::Mesh second = fixtures::box(40000, 0, 0, 52000, 8000, 6000);
    // Taken before the points are appended: the second box's faces count from 0 and have to be
    // shifted past the first box's points to join the same mesh.
    const int32_t offset = int32_t(pair.points.size());
    pair.points.insert(pair.points.end(), second.points.begin(), second.points.end());
    for (std::array<int32_t, 3> f : second.faces)
        pair.faces.push_back({f[0] + offset, f[1] + offset, f[2] + offset});
    p.add(pair);
    p.convert(true, true);
    p.config.infillPattern = pattern;
    // False plans part by part and gives the reference body; true makes the lines ahead.
    p.processor.linesAhead = linesAhead;
    EXPECT_TRUE(p.slice());
    return p.body;
}

TEST_P(Threads, BodyIsTheOnePlannedPartByPart)
{
    const std::string inline1 = bodyOnThreads(1, false, GetParam());
    // Without fill and skin lines in the reference, equal bodies would prove nothing about the
    // lines made ahead.
    ASSERT_NE(inline1.find(";TYPE:FILL"), std::string::npos);
    ASSERT_NE(inline1.find(";TYPE:SKIN"), std::string::npos);
    // Compared as a plain condition, so a mismatch does not print two whole bodies. One thread
    // with lines ahead is tested before four, which separates a fault in the method from one in
    // the threading.
    EXPECT_TRUE(inline1 == bodyOnThreads(1, true, GetParam()));
    EXPECT_TRUE(inline1 == bodyOnThreads(4, true, GetParam()));
}

// The patterns below 4, which need no voxel lattice.
INSTANTIATE_TEST_SUITE_P(InfillPatterns, Threads, ::testing::Values(0, 1, 2, 3));

TEST(EmptyPlate, NoLayersWritesOnlyThePreamble)
{
    for (bool raft : {false, true}) {
        Plate p("KV520", cube(), raft, false);
        ASSERT_TRUE(p.prepare());
        // Overwritten after the stages have run, so the models and the raft outline are there
        // while the writer finds no layers to write.
        p.processor.layerCount = 0;
        const QString path = p.dir.path() + "/body.gcode";
        ASSERT_TRUE(p.processor.gcode.setFilename(path.toUtf8().constData()));
        // No layers is a success, not a failure; the raft is still written when there is one.
        EXPECT_TRUE(p.processor.writeGCode(p.plate));
        ASSERT_TRUE(p.processor.gcode.close());
        const std::string body = testsupport::readFile(path);
        EXPECT_EQ(body.find(";LAYER:0"), std::string::npos);
        EXPECT_EQ(body.find(";Layer count: 0\n"), 0u);
        EXPECT_EQ(body.find(";RAFT BASE") != std::string::npos, raft);
        // The window gets the raft's layers alone, and none at all without a raft.
        EXPECT_EQ(int(p.window.layers.size()), p.raftLayers());
    }
}

} // namespace
