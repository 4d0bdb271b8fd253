// The G-code reader on files written by the program's own writer and job
// assembly, and on small hand-written bodies that pin down the word rules.
#include "slicer/GCodeReader.h"

#include "harness/slicer/QuietWindow.h"
#include "harness/slicer/ShippedPlate.h"
#include "common/NotRegularFiles.h"
#include "common/TestSupport.h"
#include "engine/GCodeExport.h"
#include "engine/GCodePlanner.h"
#include "engine/Polygons.h"
#include "job/GCodeFile.h"
#include "profiles/SliceProfile.h"
#include "slicer/ZOLTfffProcessor.h"
#include "slicer/zoltDataStorage.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Keeps everything the reader tells the window.
class RecordingWindow : public QuietWindow {
public:
    void updateLayerPaths(engine::GCodeExport& gcode) override { layers.push_back(gcode.layerPaths); }
    void clearLayerPaths() override
    {
        layers.clear();
        ++clears;
    }
    void setGcodeModel(const QString& m) override { model = m; }
    void setGcodeMaterial(int m) override { material = m; }
    void setGcodePrintTime(double s) override { printTime = s; }
    void setGcodeFilament(double mm) override { filament = mm; }
    void setGcodeMass(double g) override { mass = g; }
    void setPrintString() override { ++summaries; }

    std::vector<engine::LayerPathG> layers;
    int clears = 0;
    int summaries = 0;
    QString model = QStringLiteral("untouched");
    int material = -1;
    double printTime = -1, filament = -1, mass = -1;
};

struct Run {
    int type;
    std::vector<std::array<double, 3>> points;
};
using Layer = std::vector<Run>;

std::vector<Layer> runsOf(const std::vector<engine::LayerPathG>& layers)
{
    std::vector<Layer> out;
    for (const engine::LayerPathG& l : layers) {
        Layer layer;
        for (const engine::PathG& p : l) {
            Run r{int(p.type), {}};
            for (const FPoint3& q : p.points)
                r.points.push_back({q.x, q.y, q.z});
            layer.push_back(r);
        }
        out.push_back(layer);
    }
    return out;
}

bool operator==(const Run& a, const Run& b) { return a.type == b.type && a.points == b.points; }

std::ostream& operator<<(std::ostream& os, const Run& r)
{
    os << "{type " << r.type << ":";
    for (const auto& p : r.points)
        os << " (" << p[0] << "," << p[1] << "," << p[2] << ")";
    return os << "}";
}

class GCodeReaderTest : public ::testing::Test {
protected:
    QString put(const std::string& name, const std::string& text)
    {
        const QString path = dir.filePath(QString::fromStdString(name));
        testsupport::writeFile(path, text);
        return path;
    }
    bool read(const QString& path) { return processor.loadPathfromGCode(QFile::encodeName(path).constData()); }

    void SetUp() override
    {
        processor.window = &window;
        processor.storage = &plate;
    }

    QTemporaryDir dir;
    RecordingWindow window;
    zoltDataStorage plate;
    ZOLTfffProcessor processor;
};

// ---- The body's word rules, on small hand-written bodies ----

const std::array<double, 3> O{0, 0, 0};

struct BodyCase {
    const char* name;
    const char* body;
    std::vector<Layer> layers;
};

class BodyWords : public GCodeReaderTest, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(BodyWords, GiveTheseRunsPerLayer)
{
    // Ten blank lines first: no header, and the reader starts the body at the top.
    ASSERT_TRUE(read(put("body.gcode", GetParam().body)));
    const std::vector<Layer> got = runsOf(window.layers);
    ASSERT_EQ(got.size(), GetParam().layers.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], GetParam().layers[i]) << "layer " << i;
    EXPECT_TRUE(processor.gcode.layerPaths.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BodyWords,
    ::testing::Values(
        // The first G word commits the untouched start point as a travel. The last move is
        // committed at the end of the file, under its type.
        BodyCase{"TravelThenWall",
                 "G0 X10 Y10\n;TYPE:WALL-OUTER\nG1 X20 Y10 E1\nG1 X20 Y20 E2\n",
                 {{{0, {O, O, {10, 10, 0}}}, {4, {{10, 10, 0}, {20, 10, 0}, {20, 20, 0}}}}}},
        // The move before a layer mark is committed after it, so it belongs to the next layer.
        BodyCase{"MoveBeforeLayerMarkGoesToNextLayer",
                 ";LAYER:0\n;TYPE:FILL\nG1 X1 Y0 Z0.2\nG1 X2 Y0\n;LAYER:1\nG1 X3 Y0 Z0.4\n",
                 {{{0, {O, O}}, {5, {O, {1, 0, 0.2}}}},
                  {{5, {{1, 0, 0.2}, {2, 0, 0.2}, {3, 0, 0.4}}}}}},
        // Two marks with nothing between give an empty layer; raft marks count like any other.
        BodyCase{"EmptyLayerAndRaftMarks",
                 ";LAYER:-3\n;TYPE:SUPPORT\nG1 X5 Y5\n;LAYER:-2_1\n;LAYER:-1_2\nG1 X6 Y5\n",
                 {{{0, {O, O}}}, {}, {{6, {O, {5, 5, 0}, {6, 5, 0}}}}}},
        // A G0 inside an over-move keeps extruding; an unknown type word changes nothing.
        BodyCase{"OverMoveKeepsItsType",
                 ";TYPE:OVERMOVE0\nG1 X1 Y1\nG0 X2 Y2\n;TYPE:NOZZLE\nG0 X3 Y3\n",
                 {{{0, {O, O}}, {8, {O, {1, 1, 0}, {2, 2, 0}, {3, 3, 0}}}}}},
        // Before any type word extruding moves are not recorded, travels are; a closing travel stays one.
        BodyCase{"NoTypeYetAndClosingTravel",
                 "G1 X1 Y1 E1\nG0 X2 Y2\n;TYPE:SKIN\nG1 X3 Y2\nG0 X50 Y50\n",
                 {{{0, {O, O, {2, 2, 0}}}, {2, {{2, 2, 0}, {3, 2, 0}}}, {0, {{3, 2, 0}, {50, 50, 0}}}}}},
        // Letters count in any word (M117's X9 moves the pending point); a letter without a
        // number reads 0; E and other words are ignored.
        BodyCase{"LettersInAnyWord",
                 ";TYPE:SKIRT\nG1 X4 Y4\nM117 X9\nG1 Y E3 F1200\nG1 Z-0.2\n",
                 {{{0, {O, O}}, {1, {O, {9, 4, 0}, {9, 0, 0}, {9, 0, -0.2}}}}}},
        // Numbers beyond any printer, or not finite, leave the coordinate as it was.
        BodyCase{"OutOfRangeNumbersAreIgnored",
                 ";TYPE:FILL\nG1 X5 Y6\nG1 X1e15 Y1e400\nG1 Xnan Y-2e6\n",
                 {{{0, {O, O}}, {5, {O, {5, 6, 0}, {5, 6, 0}, {0, 6, 0}}}}}},
        // Leading numeric part: signs, fractions and exponents as written; text after it is ignored.
        BodyCase{"LeadingNumericPart",
                 ";TYPE:FILL\nG1 X+1.5e1mm Y.25\nG1 X-3. Y2e\n",
                 {{{0, {O, O}}, {5, {O, {15, 0.25, 0}, {-3, 2, 0}}}}}},
        // The shipped end code after a wall: the lift is a G1, 5 mm up from the
        // wall under G91, but the point the homing command moved last ends the
        // file as a travel, not as a wall.
        BodyCase{"EndCodeHomingStaysTravel",
                 ";TYPE:WALL-OUTER\nG1 X10 Y10 Z2 E1\nG1 X20 Y10 E2\nM104 S0\nM107\nG91\nG1 E-1 F300\n"
                 "G1 Z5 F600\nG90\nG28 X0 Y0\t;park the head\nM84\n",
                 {{{0, {O, O}},
                   {4, {O, {10, 10, 2}, {20, 10, 2}, {20, 10, 2}}},
                   {0, {{20, 10, 2}, {0, 0, 7}}}}}},
        // Under G91 a move's coordinates are steps from where the head is, until G90.
        BodyCase{"RelativeMovesUntilG90",
                 ";TYPE:FILL\nG1 X10 Y10 Z1\nG91\nG1 X5\nG1 Y-2 Z0.5\nG90\nG1 X1 Y1\n",
                 {{{0, {O, O}}, {5, {O, {10, 10, 1}, {15, 10, 1}, {15, 8, 1.5}, {1, 1, 1.5}}}}}},
        // G92 renames the place the head is at: it does not move, later
        // absolute moves are shifted, and relative ones are not.
        BodyCase{"SetPositionShiftsLaterMoves",
                 ";TYPE:FILL\nG1 X10 Y10 Z1\nG92 X0 Y0 E0\nG1 X5 Y5\nG91\nG1 X1\nG90\nG92 Z0\nG1 Z2\n",
                 {{{0, {O, O}}, {5, {O, {10, 10, 1}, {15, 15, 1}, {16, 15, 1}, {16, 15, 3}}}}}},
        // The priming move from home, begun before the first type word, is a travel.
        BodyCase{"PrimingBeforeTheFirstTypeIsTravel",
                 "G1 F2400 E-6\nG0 F9000 Z0.3\nG1 X90 Y80 E0\n;TYPE:SUPPORT\nG1 F1200 X120 Y80 E3\nG1 X120 Y90 E4\n",
                 {{{0, {O, O, {0, 0, 0.3}, {90, 80, 0.3}}}, {6, {{90, 80, 0.3}, {120, 80, 0.3}, {120, 90, 0.3}}}}}},
        // A G1 closed by the end of the file stays printed when no other command moved its point.
        BodyCase{"EndAfterACommandWithoutCoordinates",
                 ";TYPE:FILL\nG1 X3 Y3 E1\nM107\n",
                 {{{0, {O, O}}, {5, {O, {3, 3, 0}}}}}}),
    [](const ::testing::TestParamInfo<BodyCase>& info) { return std::string(info.param.name); });

TEST_F(GCodeReaderTest, ExtentCoversThePrintedPointsOnly)
{
    ASSERT_TRUE(read(put("e.gcode", "G0 X-50 Y-60 Z0.3\n;TYPE:FILL\nG1 X-10.5 Y-20\nG1 X-30 Y-40.25 Z0.5\n"
                                   "G0 X100 Y100 Z9\n")));
    // The travel to (100, 100, 9) is not printed; the points of the printed run are, its start included.
    EXPECT_EQ(plate.modelMin, Point3(-50000, -60000, 300));
    EXPECT_EQ(plate.modelMax, Point3(-10500, -20000, 500));
    EXPECT_EQ(plate.modelSize, Point3(39500, 40000, 200));
}

TEST_F(GCodeReaderTest, TheEndCodeLeavesTheExtentOfTheBody)
{
    const std::string body = ";LAYER:0\n;TYPE:WALL-OUTER\nG0 X30 Y40 Z0.2\nG1 X60 Y40 E1\nG1 X60 Y70 E2\n"
                             ";LAYER:1\nG0 Z0.4\nG1 X30 Y70 E3\n";
    const std::string endCode = "\nM104 S0\t\t;nozzle heater off\nM140 S0\nM107\nG91\nG1 E-1 F300\n"
                                "G1 Z5 F600\nG90\nG28 X0 Y0\t;park the head\nM84\t\t;motors off\n";
    ASSERT_TRUE(read(put("body.gcode", body)));
    const Point3 min = plate.modelMin, max = plate.modelMax;
    EXPECT_EQ(min, Point3(30000, 40000, 200));
    EXPECT_EQ(max, Point3(60000, 70000, 400));
    ASSERT_TRUE(read(put("job.gcode", body + endCode)));
    EXPECT_EQ(plate.modelMin, min);
    EXPECT_EQ(plate.modelMax, max);
    // No printed run reaches the bed corner; the parking is a travel.
    for (const Layer& layer : runsOf(window.layers)) {
        for (const ::Run& run : layer) {
            for (const auto& p : run.points) {
                if (run.type != 0) {
                    EXPECT_FALSE(p[0] == 0 && p[1] == 0) << run;
                }
            }
        }
    }
    ASSERT_FALSE(window.layers.empty());
    const Layer last = runsOf(window.layers).back();
    ASSERT_FALSE(last.empty());
    // Parked 5 mm above the last layer, where the lift under G91 took the head.
    EXPECT_EQ(last.back(), (::Run{0, {{30, 70, 0.4}, {0, 0, 5.4}}}));
}

TEST_F(GCodeReaderTest, AFileWithoutPrintedPointFailsAndLeavesTheViewEmpty)
{
    plate.modelMin = Point3(1, 2, 3);
    plate.modelMax = Point3(4, 5, 6);
    EXPECT_FALSE(read(put("travel.gcode", ";LAYER:0\nG0 X1 Y1\n;LAYER:1\nG0 X5 Y5\n")));
    EXPECT_TRUE(window.layers.empty());
    EXPECT_EQ(plate.modelMin, Point3(1, 2, 3));
    EXPECT_EQ(plate.modelMax, Point3(4, 5, 6));
    EXPECT_FALSE(read(put("empty.gcode", "")));
}

TEST_F(GCodeReaderTest, FilesThatCannotBeOpenedChangeNothing)
{
    for (const QString& path : {dir.filePath("missing.gcode"), dir.path()}) {
        EXPECT_FALSE(read(path));
        EXPECT_EQ(window.clears, 0);
        EXPECT_EQ(window.model, "untouched");
    }
    EXPECT_FALSE(processor.loadPathfromGCode(nullptr));
}

// A G-code file to view that is a pipe, a folder or a device: refused at once
// with the reason (a blocking open of the pipe would hold the window for ever).
TEST_F(GCodeReaderTest, NoRegularFileIsRefusedAtOnceWithTheReason)
{
    for (const testsupport::NotRegular& kind : testsupport::notRegularKinds()) {
        SCOPED_TRACE(kind.kind);
        const QString path = dir.filePath(QString(kind.kind) + ".gcode");
        ASSERT_TRUE(testsupport::makeNotRegular(kind.kind, path));
        engine::GCodeExport gcode;
        std::string failure;
        EXPECT_FALSE(readGCodeFile(QFile::encodeName(path).constData(), gcode, &window, &plate, &failure));
        EXPECT_EQ(failure, std::string("the file cannot be opened: ") + kind.reason);
        EXPECT_EQ(window.clears, 0);
        EXPECT_EQ(window.model, "untouched");
    }
}

TEST_F(GCodeReaderTest, HugeWordsAreCutWithoutHarm)
{
    // A 30,000-byte comment word, a 20,000-digit coordinate and a long line piece in the probe.
    std::string text = std::string(12000, 'k') + "\n;" + std::string(30000, 'c') + "\n;TYPE:FILL\nG1 X" +
                       std::string(20000, '9') + " Y2\nG1 X3 Y4\n";
    ASSERT_TRUE(read(put("long.gcode", text)));
    const std::vector<Layer> got = runsOf(window.layers);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (Layer{{0, {O, O}}, {5, {O, {0, 2, 0}, {3, 4, 0}}}}));
}

// ---- Header ----

// A header in the job assembly's layout with a body from the exporter.
std::string headerFile(const GCodeFileInputs& in, const std::string& body)
{
    return in.settingsBlock + in.imageText + headerSummary(in) + in.startCode + body + in.endCode;
}

GCodeFileInputs inputs()
{
    GCodeFileInputs in;
    in.settingsBlock = currentProfileOutput(SliceProfile());
    in.imageText = ";IMAGE[1/1] WFlaRQ==\n";
    in.emailText = "\n;EMAIL_CHECKCOUNT: [0]";
    in.printerModel = QStringLiteral("KV522");
    in.totalPrintTime = 3725.9;
    in.filamentUsed = 4321.7;
    in.plateSize = Point3(20000, 20000, 5000);
    in.filamentMaterial = 3;
    in.material = 3;
    in.startCode = "\nG21\nG90\nM82\nG28 X0 Y0\nG1 Z15.0 F9000\nG92 E0\n";
    in.endCode = "\nM104 S0\nG91\nG1 Z+0.5 E-5 X-20 Y-20 F9000\nG90\nM84\n";
    return in;
}

const char* const kSmallBody = ";LAYER:0\nG0 X10 Y10 Z0.3\n;TYPE:WALL-OUTER\nG1 X20 Y10 E1\n;LAYER:1\nG1 X20 Y20 Z0.5 E2\n";

TEST_F(GCodeReaderTest, HeaderValuesOfTheJobAssemblyReachTheWindow)
{
    const GCodeFileInputs in = inputs();
    ASSERT_TRUE(read(put("job.gcode", headerFile(in, kSmallBody))));
    EXPECT_EQ(window.model, "KV521");
    EXPECT_EQ(window.material, 3);
    EXPECT_EQ(window.printTime, 3725.0);
    EXPECT_EQ(window.filament, 4321.0);
    EXPECT_NEAR(window.mass, double(filamentMass(in.filamentUsed, in.filamentMaterial)), 0.05);
    EXPECT_GT(window.mass, 0.0);
    EXPECT_EQ(window.summaries, 1);
    ASSERT_EQ(window.layers.size(), 2u);
}

TEST_F(GCodeReaderTest, HeaderEndsAtTheFirstMoveWhichIsReadAsBody)
{
    // No time line and no layer mark: the travel is the first body line and must
    // still move the pen, and the type word after it belongs to the body.
    window.printTime = window.filament = window.mass = 77;
    ASSERT_TRUE(read(put("moves.gcode", "\n;PLOVA Vorezov Version : 1.1.3\n;PRINTER_MODEL: [KV520]\n"
                                        ";MATERIAL: [ABS]\nG0 X10 Y10 Z0.3\n;TYPE:WALL-OUTER\nG1 X20 Y10 E1\n")));
    EXPECT_EQ(window.model, "KV520");
    EXPECT_EQ(window.material, 1);
    EXPECT_EQ(window.printTime, 0.0);
    EXPECT_EQ(window.filament, 0.0);
    EXPECT_EQ(window.mass, 0.0);
    const std::vector<Layer> got = runsOf(window.layers);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (Layer{{0, {O, O, {10, 10, 0.3}}}, {4, {{10, 10, 0.3}, {20, 10, 0.3}}}}));
    EXPECT_EQ(plate.modelMin, Point3(10000, 10000, 300));
    EXPECT_EQ(plate.modelMax, Point3(20000, 10000, 300));
}

struct HeaderCase {
    const char* name;
    std::string text;
    const char* model;
    int material;
    double time, filament, mass;
    size_t layers;
};

class HeaderLines : public GCodeReaderTest, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(HeaderLines, GiveTheseWindowValues)
{
    // Values of an earlier load must never show through.
    window.material = 3;
    window.printTime = window.filament = window.mass = 77;
    const HeaderCase& c = GetParam();
    ASSERT_TRUE(read(put("h.gcode", c.text)));
    EXPECT_EQ(window.model, c.model);
    EXPECT_EQ(window.material, c.material);
    EXPECT_EQ(window.printTime, c.time);
    EXPECT_EQ(window.filament, c.filament);
    EXPECT_EQ(window.mass, c.mass);
    EXPECT_EQ(window.layers.size(), c.layers);
    EXPECT_EQ(window.summaries, 1);
}

std::string lines(int n) { return std::string(size_t(n), '\n'); }

const std::string kValues = ";PRINTER_MODEL: [KV520]\n;ESTIMATION_TIME: [0002:00:30]\n;ESTIMATION_FILAMENT: [1500]\n"
                            ";DIMENSION: [1:2:3]\n;MASS: [4.5]\n;MATERIAL: [ABS]\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderLines,
    ::testing::Values(
        HeaderCase{"MarkerOnLineTen", lines(9) + ";PLOVA Vorezov Version : 1.1.3\n" + kValues + kSmallBody, "KV520", 1,
                   7230, 1500, 4.5, 2},
        // On line eleven the marker is body text: no header, yet the moves are read.
        HeaderCase{"MarkerOnLineEleven", lines(10) + ";PLOVA Vorezov Version : 1.1.3\n" + kValues + kSmallBody, "NONE",
                   9, 0, 0, 0, 2},
        // Moves within the first ten lines of a file without header are read too.
        HeaderCase{"NoHeaderMovesFromTheTop", kSmallBody, "NONE", 9, 0, 0, 0, 2},
        HeaderCase{"ImageMarker", ";IMAGE[1/1] AAAA\n" + kValues + kSmallBody, "KV520", 1, 7230, 1500, 4.5, 2},
        // Without a time line the header ends where the body begins, and the file is still shown.
        HeaderCase{"NoTimeLine", "\n;PLOVA Vorezov Version : 1.1.3\n;PRINTER_MODEL: [KV521]\n;MATERIAL: [WOOD]\nG28\n" +
                                     std::string(kSmallBody),
                   "KV521", 2, 0, 0, 0, 2},
        // Unknown model and material words: "NONE", and the material index as it was.
        HeaderCase{"UnknownModelAndMaterial",
                   "\n;PLOVA\n;PRINTER_MODEL: [KV630]\n;ESTIMATION_TIME: [0000:01:02]\n;MASS: [1.0]\n"
                   ";MATERIAL: [NYLON]\n" + std::string(kSmallBody),
                   "NONE", 3, 62, 0, 1.0, 2},
        // Missing fields store 0; numbers beyond the int range and bad masses store 0 as well.
        HeaderCase{"MissingAndBadFields",
                   "\n;PLOVA\n;ESTIMATION_TIME: [12]\n;ESTIMATION_FILAMENT:\n;MASS: [abc]\n;MATERIAL: [PLA]\n" +
                       std::string(kSmallBody),
                   "NONE", 0, 0, 0, 0, 2},
        HeaderCase{"HugeNumbers",
                   "\n;PLOVA\n;ESTIMATION_TIME: [99999999999:00:01]\n;ESTIMATION_FILAMENT: [99999999999]\n"
                   ";MASS: [1e999]\n;MATERIAL: [HIPS]\n" + std::string(kSmallBody),
                   "NONE", 4, 1, 0, 0, 2},
        // No mass line: the scan ends ten lines after the time line and the mass stays 0.
        HeaderCase{"NoMassLine",
                   "\n;PLOVA\n;ESTIMATION_TIME: [0000:00:05]\n;MATERIAL: [PLA]\n" + lines(20) + kSmallBody, "NONE", 0,
                   5, 0, 0, 2}),
    [](const ::testing::TestParamInfo<HeaderCase>& info) { return std::string(info.param.name); });

// ---- Bodies written by the exporter and the layer planner ----

struct WrittenBody {
    int layerMarks = 0;
    Point3 lo{0, 0, 0}, hi{0, 0, 0};
};

// Extent, in micrometres, of the printed (non-travel) points of layer paths.
struct PrintedExtent {
    bool any = false;
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};

    void add(const engine::LayerPathG& layer)
    {
        for (const engine::PathG& run : layer) {
            if (run.type == engine::PATH_TRAVEL)
                continue;
            for (const FPoint3& p : run.points) {
                const double v[3] = {p.x * 1000.0, p.y * 1000.0, p.z * 1000.0};
                for (int k = 0; k < 3; ++k) {
                    lo[k] = any ? std::min(lo[k], v[k]) : v[k];
                    hi[k] = any ? std::max(hi[k], v[k]) : v[k];
                }
                any = true;
            }
        }
    }
    Point3 min() const { return Point3(int32_t(lo[0]), int32_t(lo[1]), int32_t(lo[2])); }
    Point3 max() const { return Point3(int32_t(hi[0]), int32_t(hi[1]), int32_t(hi[2])); }
};

// Writes `layers` layers of two nested squares and a diagonal fill through
// the planner and records the extent of everything the writer printed.
WrittenBody writeBody(const QString& path, int layers)
{
    engine::GCodeExport gcode;
    EXPECT_TRUE(gcode.setFilename(QFile::encodeName(path).constData()));
    gcode.setExtrusion(200, 1750, 100);
    gcode.setRetractionSettings(4500, 40, 14500, 100, 0, 0);
    engine::GCodePathConfig wallOuter(30, 400, "WALL-OUTER"), wallInner(50, 400, "WALL-INNER"), fill(60, 400, "FILL");
    WrittenBody out;
    PrintedExtent printed;
    for (int layer = 0; layer < layers; ++layer) {
        gcode.writeComment("LAYER:%d", layer);
        ++out.layerMarks;
        gcode.setZ(300 + 200 * layer);
        engine::Polygons squares;
        for (int inset = 0; inset < 2; ++inset) {
            const int64_t a = 10000 + inset * 400 + layer * 37, b = 30000 - inset * 400;
            squares.paths().push_back(ClipperLib::Path{{a, a}, {b, a}, {b, b}, {a, b}});
        }
        engine::GCodePlanner planner(gcode, 150, 1500);
        engine::Polygons outer, inner;
        outer.add(squares[0]);
        inner.add(squares[1]);
        planner.addPolygonsByOptimizer(inner, &wallInner);
        planner.addPolygonsByOptimizer(outer, &wallOuter);
        planner.addTravel(ClipperLib::IntPoint(11000, 11000));
        planner.addExtrusionMove(ClipperLib::IntPoint(29000 - layer * 13, 29000), &fill);
        planner.writeGCode(false, 200);
        printed.add(gcode.layerPaths);
    }
    gcode.writeRetraction();
    EXPECT_TRUE(gcode.close());
    out.lo = printed.min();
    out.hi = printed.max();
    return out;
}

TEST_F(GCodeReaderTest, BodyOfThePlannerReadsBackLayerByLayer)
{
    const QString bodyPath = dir.filePath("body.tmp");
    const WrittenBody written = writeBody(bodyPath, 12);
    const GCodeFileInputs in = inputs();
    GCodeFileInputs noEndMoves = in;
    noEndMoves.endCode = "\nM104 S0\nM84\n";
    const std::string file = headerFile(noEndMoves, testsupport::readFile(bodyPath));
    ASSERT_TRUE(read(put("planned.gcode", file)));
    ASSERT_EQ(int(window.layers.size()), written.layerMarks);
    EXPECT_EQ(plate.modelMin, written.lo);
    EXPECT_EQ(plate.modelMax, written.hi);
    EXPECT_EQ(plate.modelSize, written.hi - written.lo);
    // Every layer has its walls and its fill, and every run starts where the one before ended.
    for (const engine::LayerPathG& layer : window.layers) {
        std::vector<int> types;
        for (const engine::PathG& run : layer) {
            ASSERT_GE(run.points.size(), 2u);
            types.push_back(run.type);
        }
        for (int t : {int(engine::PATH_WALL_INNER), int(engine::PATH_WALL_OUTER)})
            EXPECT_NE(std::find(types.begin(), types.end(), t), types.end()) << t;
        for (size_t i = 1; i < layer.size(); ++i) {
            const FPoint3 &a = layer[i - 1].points.back(), &b = layer[i].points.front();
            EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z);
        }
    }

    // A second load starts from nothing: same layers, same extent.
    const size_t firstCount = window.layers.size();
    ASSERT_TRUE(read(put("planned.gcode", file)));
    EXPECT_EQ(window.layers.size(), firstCount);
    EXPECT_EQ(plate.modelMax, written.hi);
}


// The processor's own layer writer, with support and with or without a raft:
// one view layer per ";LAYER:" line (raft marks included) and the extent of
// every point the writer itself handed to the layer view as printed.
class LayerWriterBody : public GCodeReaderTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LayerWriterBody, ReadsBackLayerByLayer)
{
    const bool raft = GetParam();
    fixtures::ShippedPlate shipped("KV520");
    ASSERT_TRUE(shipped.loaded);
    shipped.add(fixtures::tShape(0, 6000, 12000, 18000, 6000, 9000, 0, 8000));
    shipped.convert(raft, true);
    ASSERT_TRUE(shipped.prepare());
    const QString bodyPath = dir.filePath("layers.gcode");
    ASSERT_TRUE(shipped.processor.gcode.setFilename(QFile::encodeName(bodyPath).constData()));
    ASSERT_TRUE(shipped.processor.writeGCode(shipped.plate));
    ASSERT_TRUE(shipped.processor.gcode.close());

    std::istringstream in(testsupport::readFile(bodyPath));
    std::string line;
    int marks = 0, raftMarks = 0;
    while (std::getline(in, line))
        if (line.rfind(";LAYER:", 0) == 0) {
            ++marks;
            raftMarks += line.rfind(";LAYER:-", 0) == 0 ? 1 : 0;
        }
    EXPECT_EQ(raftMarks > 0, raft);
    ASSERT_EQ(int(shipped.window.layers.size()), marks);

    PrintedExtent printed;
    for (const engine::LayerPathG& layer : shipped.window.layers)
        printed.add(layer);
    ASSERT_TRUE(printed.any);

    ASSERT_TRUE(read(bodyPath));
    EXPECT_EQ(int(window.layers.size()), marks);
    EXPECT_EQ(window.model, "NONE");
    EXPECT_EQ(window.material, 9);
    EXPECT_EQ(plate.modelMax, printed.max());
    // The raft preamble reaches its first corner from the home corner with an
    // extrusion move of E0 begun before any path type: a travel, outside the extent.
    EXPECT_EQ(plate.modelMin, printed.min());
    bool support = false;
    for (const engine::LayerPathG& layer : window.layers)
        for (const engine::PathG& run : layer)
            support = support || run.type == engine::PATH_SUPPORT;
    EXPECT_TRUE(support);
}

INSTANTIATE_TEST_SUITE_P(Plates, LayerWriterBody, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "WithRaft" : "WithoutRaft");
                         });

} // namespace
