// Layers written apart: the job's writer carries the state through a pass
// without text, each layer is written by a copy of that state, and the job's
// writer takes the copies in order. The file, the layer records and every
// total must be those of writing the layers one after another.
#include "engine/GCodePlanner.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "LayerShapes.h"
#include "common/TestSupport.h"

namespace {

using ClipperLib::IntPoint;
using engine::GCodeExport;
using engine::GCodePathConfig;
using engine::GCodePlanner;
using engine::Polygons;

struct WriterCase {
    const char* name;
    int flavour;
    int zHop;
    int prime;
};

void PrintTo(const WriterCase& c, std::ostream* os) { *os << c.name; }

Polygons square(int64_t x, int64_t y, int64_t side)
{
    Polygons p;
    layershapes::addRect(p, x, y, x + side, y + side);
    return p;
}

// Six layers that use what carries from layer to layer: retractions, an
// extruder switch and back, support filament, fan changes, spiralized walls,
// small-layer lifts and dwells, single-point runs that merge, and enough
// filament to pass the E reset.
struct Layers {
    // Each layer's own configurations: runs point at them until written.
    struct Configs {
        GCodePathConfig wall{30, 400, "WALL-OUTER"};
        GCodePathConfig fill{50, 400, "FILL"};
        GCodePathConfig support{40, 400, "SUPPORT"};
    };
    Configs configs[6];

    void configure(GCodeExport& g, const WriterCase& c)
    {
        g.setFlavor(c.flavour);
        g.setRetractionSettings(4500, 40, 14500, 100, c.zHop, c.prime);
        g.setSwitchExtruderCode("M400", "G4 P1");
        g.setExtruderOffset(1, IntPoint(18000, 0));
    }

    void plan(GCodePlanner& p, int layer)
    {
        GCodePathConfig& wall = configs[layer].wall;
        GCodePathConfig& fill = configs[layer].fill;
        GCodePathConfig& support = configs[layer].support;
        wall.spiralize = layer == 4;
        Polygons big = square(10000 + 1000 * layer, 10000, 100000 + 5000 * layer);
        p.addPolygonsByOptimizer(big, &wall);
        p.forceRetract();
        Polygons small = square(150000, 20000 + 3000 * layer, 4000);
        p.addPolygonsByOptimizer(small, &fill);
        if (layer == 2 || layer == 3)
            p.setExtruder(layer == 2 ? 1 : 0);
        Polygons tower = square(160000, 160000 - 2000 * layer, 6000);
        p.addPolygonsByOptimizer(tower, &support);
        // Close single points of one configuration: merged into averaged moves.
        for (int k = 0; k < 5; ++k)
            p.addExtrusionMove(IntPoint(166000 + 300 * k, 150000), &fill), p.forceNewPathStart();
        // Two long layers, whose text goes to the file without a copy.
        if (layer == 1 || layer == 5) {
            Polygons lines;
            for (int k = 0; k < 400; ++k) {
                lines.paths().push_back({IntPoint(30000 + 200 * k, 120000), IntPoint(30000 + 200 * k, 140000 + k)});
            }
            p.addPolygonsByOptimizer(lines, &fill);
        }
        p.addTravel(IntPoint(20000 + 7000 * layer, 90000));
        p.forceMinimalLayerTime(layer % 2 ? 120.0 : 1.0, 5);
    }

    // The writer's calls of one layer, as the layer writer makes them.
    void write(GCodeExport& g, GCodePlanner& p, int layer)
    {
        g.writeComment("LAYER:%d", layer);
        g.setExtrusion(layer == 0 ? 300 : 200, 1750, 100);
        g.setZ(300 + 200 * layer);
        g.resetStartPosition();
        const double fans[] = {0, 12.5, 50, 50, 100, 12.5};
        g.writeFanCommand(fans[layer]);
        p.useWriter(g);
        if (layer == 0)
            p.writeGcode_extrusionPathLength(true, 200, true);
        else
            p.writeGCode(true, 200, false);
    }
};

struct Written {
    std::string text;
    std::vector<engine::LayerPathG> layers;
    double time = 0, filament0 = 0, filament1 = 0, support = 0;
    int64_t size = 0;
};

// The file and the totals once the last layer is in; closes the writer.
void finish(Written& out, GCodeExport& g, const std::string& path)
{
    out.size = g.getFileSize();
    out.time = g.getTotalPrintTime();
    out.filament0 = g.getTotalFilamentUsed(0);
    out.filament1 = g.getTotalFilamentUsed(1);
    out.support = g.supportFilamentUsed;
    EXPECT_TRUE(g.close());
    out.text = testsupport::readFile(QString::fromStdString(path));
}

Written oneAfterAnother(const WriterCase& c, const std::string& path)
{
    Layers layers;
    GCodeExport g;
    layers.configure(g, c);
    EXPECT_TRUE(g.setFilename(path.c_str()));
    g.writeComment("before the layers");
    Written out;
    for (int layer = 0; layer < 6; ++layer) {
        GCodePlanner p(g, 150, 1500);
        layers.plan(p, layer);
        layers.write(g, p, layer);
        out.layers.push_back(g.layerPaths);
        g.layerPaths.clear();
    }
    finish(out, g, path);
    return out;
}

// Every layer planned and carried first; the copies written afterwards in
// reverse order, so no copy can lean on one written before it. In halves,
// the writer takes every copy's times and records first and their texts to
// the file afterwards, as when another thread writes the file. With lent
// room, the copies write in two threads' buffers taken in turn, which start
// with another job's leftovers and keep whatever room the layers before grew.
Written apart(const WriterCase& c, const std::string& path, bool inHalves, bool lentRoom = false)
{
    GCodeExport::LayerBuffers rooms[2];
    for (GCodeExport::LayerBuffers& room : rooms) {
        room.text = "G1 X999 Y999 E999\n;left over\n";
        room.moves.resize(5);
    }
    Layers layers;
    GCodeExport g;
    layers.configure(g, c);
    EXPECT_TRUE(g.setFilename(path.c_str()));
    g.writeComment("before the layers");
    const int64_t before = g.getFileSize();
    std::vector<std::unique_ptr<GCodePlanner>> planners;
    std::vector<std::unique_ptr<GCodeExport>> copies;
    for (int layer = 0; layer < 6; ++layer) {
        planners.push_back(std::make_unique<GCodePlanner>(g, 150, 1500));
        layers.plan(*planners.back(), layer);
        copies.push_back(std::make_unique<GCodeExport>());
        copies.back()->startLayerCopy(g);
        g.setStatePass(true);
        layers.write(g, *planners.back(), layer);
        g.setStatePass(false);
        EXPECT_TRUE(g.layerPaths.empty());
    }
    EXPECT_EQ(g.getFileSize(), before);
    for (int layer = 5; layer >= 0; --layer) {
        GCodeExport& copy = *copies[size_t(layer)];
        GCodeExport::LayerBuffers& room = rooms[layer % 2];
        if (lentRoom)
            copy.borrowLayerBuffers(room, size_t(layer) * 7);
        layers.write(copy, *planners[size_t(layer)], layer);
        if (lentRoom)
            copy.returnLayerBuffers(room);
    }
    if (lentRoom) {
        for (const GCodeExport::LayerBuffers& room : rooms) {
            EXPECT_TRUE(room.text.empty());
            EXPECT_TRUE(room.moves.empty());
        }
        EXPECT_GT(std::max(rooms[0].text.capacity(), rooms[1].text.capacity()), size_t(1) << 14)
            << "the room a long layer grew stays for the next";
    }
    Written out;
    for (int layer = 0; layer < 6; ++layer) {
        if (inHalves)
            g.takeLayerCopyApart(*copies[size_t(layer)]);
        else
            g.appendLayerCopy(*copies[size_t(layer)]);
        out.layers.push_back(g.layerPaths);
        g.layerPaths.clear();
    }
    for (int layer = 0; inHalves && layer < 6; ++layer)
        g.writeLayerCopyText(*copies[size_t(layer)]);
    finish(out, g, path);
    return out;
}

// The longest layer's text, from its LAYER comment to the next.
size_t longestLayer(const std::string& text)
{
    size_t longest = 0;
    for (size_t at = text.find(";LAYER:"); at != std::string::npos;) {
        const size_t next = text.find(";LAYER:", at + 1);
        longest = std::max(longest, (next == std::string::npos ? text.size() : next) - at);
        at = next;
    }
    return longest;
}

class LayerCopy : public ::testing::TestWithParam<WriterCase> {};

void expectSame(const Written& copied, const Written& serial)
{
    EXPECT_EQ(copied.text, serial.text);
    EXPECT_EQ(copied.size, serial.size);
    EXPECT_EQ(copied.time, serial.time);
    EXPECT_EQ(copied.filament0, serial.filament0);
    EXPECT_EQ(copied.filament1, serial.filament1);
    EXPECT_EQ(copied.support, serial.support);
    ASSERT_EQ(copied.layers.size(), serial.layers.size());
    for (size_t l = 0; l < serial.layers.size(); ++l) {
        ASSERT_EQ(copied.layers[l].size(), serial.layers[l].size()) << "layer " << l;
        for (size_t r = 0; r < serial.layers[l].size(); ++r) {
            EXPECT_EQ(copied.layers[l][r].type, serial.layers[l][r].type);
            ASSERT_EQ(copied.layers[l][r].points.size(), serial.layers[l][r].points.size());
            for (size_t k = 0; k < serial.layers[l][r].points.size(); ++k) {
                EXPECT_EQ(copied.layers[l][r].points[k].x, serial.layers[l][r].points[k].x);
                EXPECT_EQ(copied.layers[l][r].points[k].y, serial.layers[l][r].points[k].y);
                EXPECT_EQ(copied.layers[l][r].points[k].z, serial.layers[l][r].points[k].z);
            }
        }
    }
}

TEST_P(LayerCopy, SameTextRecordsAndTotalsAsOneAfterAnother)
{
    QTemporaryDir dir;
    const Written serial = oneAfterAnother(GetParam(), dir.filePath("serial.gcode").toStdString());

    // The layers really use what carries over.
    if (GetParam().flavour != engine::GCODE_FLAVOR_BFB) {
        ASSERT_NE(serial.text.find("T1\n"), std::string::npos);
    }
    ASSERT_NE(serial.text.find("Small layer"), std::string::npos);
    ASSERT_GT(serial.support, 0);
    ASSERT_GT(serial.time, 0);
    ASSERT_GT(longestLayer(serial.text), size_t(1) << 14);
    if (GetParam().flavour == 0) {
        ASSERT_NE(serial.text.find("G92 E0"), std::string::npos);
    }

    for (const bool inHalves : {false, true}) {
        for (const bool lentRoom : {false, true}) {
            SCOPED_TRACE(std::string(inHalves ? "in halves" : "appended") + (lentRoom ? ", lent room" : ""));
            expectSame(apart(GetParam(), dir.filePath("apart.gcode").toStdString(), inHalves, lentRoom), serial);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Flavours, LayerCopy,
                         ::testing::Values(WriterCase{"RepRap", 0, 0, 0}, WriterCase{"RepRapHopAndPrime", 0, 600, 200},
                                           WriterCase{"FirmwareRetract", 1, 600, 0},
                                           WriterCase{"MakerBot", 2, 0, 0}, WriterCase{"Bfb", 3, 0, 0},
                                           WriterCase{"Mach3", 4, 0, 300}),
                         [](const ::testing::TestParamInfo<WriterCase>& info) { return std::string(info.param.name); });

} // namespace
