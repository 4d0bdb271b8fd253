// The slicing benchmark places every model onto the plate on its own: an
// object that floats in its file is sliced exactly as if it rested on the plate.
#include "common/TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

namespace {

// Returns one AMF object holding a closed box between two opposite corners, in the millimetres
// that plate() declares; each object on a plate needs its own id.
std::string box(double x0, double y0, double z0, double x1, double y1, double z1, int id)
{
    auto n = [](double v) { return std::to_string(v); };
    std::string out = "  <object id=\"" + std::to_string(id) + "\">\n    <mesh>\n      <vertices>\n";
    // The bits of i choose the corner: bit 0 takes x1, bit 1 y1, bit 2 z1, so i = 5 is (x1, y0,
    // z1). The triangle table relies on this numbering.
    for (int i = 0; i < 8; ++i)
        out += "        <vertex><coordinates><x>" + n((i & 1) ? x1 : x0) + "</x><y>" + n((i & 2) ? y1 : y0)
            + "</y><z>" + n((i & 4) ? z1 : z0) + "</z></coordinates></vertex>\n";
    out += "      </vertices>\n      <volume>\n";
    // Two triangles a face, wound counter-clockwise seen from outside so that the normals point
    // outwards.
    const int tris[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                             {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
    for (const auto& t : tris)
        out += "        <triangle><v1>" + std::to_string(t[0]) + "</v1><v2>" + std::to_string(t[1]) + "</v2><v3>"
            + std::to_string(t[2]) + "</v3></triangle>\n";
    return out + "      </volume>\n    </mesh>\n  </object>\n";
}

// Only the second box is lifted, at unchanged height: 0.5 puts it from 0.5 to 10.5. The first
// stays at 0, so lowering the plate as a whole would leave the second floating.
std::string plate(double secondLift)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<amf unit=\"millimeter\">\n" + box(0, 0, 0, 10, 10, 10, 0)
        + box(30, 0, secondLift, 40, 10, 10 + secondLift, 1) + "</amf>\n";
}

std::string slice(const QString& model, const QString& out)
{
    QProcess run;
    run.start(testsupport::binDir() + "/slice_bench", {"KV410", "PLA", out, model});
    EXPECT_TRUE(run.waitForFinished(300000));
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    return testsupport::readFile(out);
}

TEST(SliceBenchPlacing, AFloatingObjectIsSlicedAsIfItRestedOnThePlate)
{
    QTemporaryDir dir;
    // The same file name in two folders: the header names the file, nothing else differs.
    QDir(dir.path()).mkpath("resting");
    QDir(dir.path()).mkpath("floating");
    const QString resting = dir.filePath("resting/plate.amf");
    const QString floating = dir.filePath("floating/plate.amf");
    testsupport::writeFile(resting, plate(0.0));
    testsupport::writeFile(floating, plate(0.5));

    const std::string a = slice(resting, dir.filePath("resting.gcode"));
    const std::string b = slice(floating, dir.filePath("floating.gcode"));
    // Two empty results would compare equal below.
    ASSERT_FALSE(a.empty());
    // Compared as a bool so that a failure does not print both G-code files.
    EXPECT_TRUE(a == b) << "the floating object was sliced elsewhere (or not at all)";
}

} // namespace
