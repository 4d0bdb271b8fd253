// Runs the slicing benchmark program on a small corpus of models written here,
// for every printer model: the whole road from model file to G-code file.
#include "common/BinaryStl.h"
#include "common/FullFolder.h"
#include "common/SocketFile.h"
#include "common/TestSupport.h"
#include "tests/model/ModelFileFixtures.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <map>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <linux/capability.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using Tri = binarystl::Triangle;

void addBox(std::vector<Tri>& out, float x0, float y0, float z0, float x1, float y1, float z1)
{
    const float c[8][3] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                           {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
    // Outward-facing, counter-clockwise seen from outside.
    const int f[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                          {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (const auto& t : f)
        out.push_back({{{c[t[0]][0], c[t[0]][1], c[t[0]][2]},
                        {c[t[1]][0], c[t[1]][1], c[t[1]][2]},
                        {c[t[2]][0], c[t[2]][1], c[t[2]][2]}}});
}

void addSphere(std::vector<Tri>& out, float radius, int rings, int segments)
{
    auto at = [&](int r, int s) {
        const double theta = M_PI * r / rings, phi = 2 * M_PI * s / segments;
        return std::array<float, 3>{static_cast<float>(radius * std::sin(theta) * std::cos(phi)),
                                    static_cast<float>(radius * std::sin(theta) * std::sin(phi)),
                                    static_cast<float>(radius * std::cos(theta))};
    };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const auto a = at(r, s), b = at(r + 1, s), c = at(r + 1, s + 1), d = at(r, s + 1);
            if (r != 0)
                out.push_back({a, b, d});
            if (r != rings - 1)
                out.push_back({b, c, d});
        }
}

void writeBinaryStl(const QString& path, const std::vector<Tri>& tris)
{
    testsupport::writeFile(path, binarystl::bytes(tris));
}

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

RunResult runProgram(const QString& program, const QStringList& args, const QString& folder = QString())
{
    QProcess run;
    if (!folder.isEmpty())
        run.setWorkingDirectory(folder);
    run.start(testsupport::binDir() + "/" + program, args);
    RunResult result;
    if (!run.waitForFinished(300000)) {
        run.kill();
        run.waitForFinished(5000);
        result.err = "timed out";
        return result;
    }
    result.exitCode = run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1;
    result.out = run.readAllStandardOutput().toStdString();
    result.err = run.readAllStandardError().toStdString();
    return result;
}

RunResult sliceBench(const QStringList& args)
{
    return runProgram(QStringLiteral("slice_bench"), args);
}

class SliceBench : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString cube, overhang, twoShells;

    void SetUp() override
    {
        std::vector<Tri> t;
        addBox(t, 0, 0, 0, 20, 20, 20);
        writeBinaryStl(cube = dir.filePath("cube.stl"), t);
        t.clear();
        // A column with an arm sticking out at the top: needs support.
        addBox(t, 0, 0, 0, 10, 10, 20);
        addBox(t, 10, 0, 15, 30, 10, 20);
        writeBinaryStl(overhang = dir.filePath("overhang.stl"), t);
        t.clear();
        addBox(t, 0, 0, 0, 10, 10, 10);
        addBox(t, 20, 0, 0, 30, 10, 10);
        writeBinaryStl(twoShells = dir.filePath("two shells.stl"), t);
    }

    // A shipped profile file switched to support everywhere and no bed adhesion.
    static std::string withSupportAndNoRaft(std::string profile)
    {
        const std::pair<std::string, std::string> swaps[] = {
            {"support(0=None,1=Touching_buildplate,2=Everywhere):", " 2"},
            {"platform_adhesion(0=None,1=Brim,2=Raft):", " 0"}};
        for (const auto& [key, value] : swaps) {
            const size_t at = profile.find(key);
            EXPECT_NE(at, std::string::npos) << key;
            if (at == std::string::npos)
                continue;
            const size_t from = at + key.size();
            const size_t end = profile.find_first_of(" \r\n", from + 1);
            profile.replace(from, end - from, value);
        }
        return profile;
    }

    // Header checks that hold for every job.
    static void expectWholeJob(const std::string& gcode, const char* printerModel)
    {
        EXPECT_EQ(gcode.rfind("\n;PLOVA Vorezov Version : 1.1.3\n", 0), 0u);
        EXPECT_NE(gcode.find(";ESTIMATION_TIME: ["), std::string::npos);
        // Every header line up to the raft-layer line ends in a single line feed.
        const size_t headerEnd = gcode.find(";TOTAL_RAFTLAYER: [");
        ASSERT_NE(headerEnd, std::string::npos);
        EXPECT_EQ(gcode.find('\r'), gcode.find('\r', headerEnd));
        // The summary lines the layer view reads back, in their order.
        size_t at = 0;
        for (const char* line : {"\n;PRINTER_MODEL: [", "\n;EMAIL_CHECKCOUNT: [", "\n\n;ESTIMATION_TIME: [",
                                 "]\n;ESTIMATION_FILAMENT: [", "]\n;DIMENSION: [", "]\n;MASS: [", "]\n;MATERIAL: [",
                                 "]\n;TOTAL_RAFTLAYER: [", "]\n\n"}) {
            const size_t next = gcode.find(line, at);
            ASSERT_NE(next, std::string::npos) << line;
            at = next;
        }
        EXPECT_NE(gcode.find(";LAYER:0\n"), std::string::npos);
        EXPECT_EQ(gcode.find("nan"), std::string::npos);
        EXPECT_EQ(gcode.find(";IMAGE["), std::string::npos) << "no thumbnail in a private data folder";
        (void)printerModel;
    }
};

TEST_F(SliceBench, SlicesTheCubeForEveryPrinterModel)
{
    for (const char* model : {"KV410", "KV520", "KV521", "KV522", "KV630"}) {
        SCOPED_TRACE(model);
        const QString out = dir.filePath(QStringLiteral("cube_%1.gcode").arg(model));
        const RunResult r = sliceBench({model, "PLA", out, cube});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find("layers"), std::string::npos);
        EXPECT_NE(r.out.find("peak memory"), std::string::npos);
        const std::string gcode = testsupport::readFile(out);
        expectWholeJob(gcode, model);
        EXPECT_NE(gcode.find(";FILENAME[1/1] Y3ViZQ==\n"), std::string::npos);
        EXPECT_NE(gcode.find(";DIMENSION: [20:20:20]\n"), std::string::npos);
    }
}

// Each printer model with another material, so five runs cover both lists.
TEST_F(SliceBench, SlicesTheOverhangAndTwoShellsOnEveryPrinterWithEveryMaterial)
{
    const char* models[] = {"KV410", "KV520", "KV521", "KV522", "KV630"};
    const char* materials[] = {"PLA", "ABS", "WOOD", "PETG", "HIPS"};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(std::string(models[i]) + " " + materials[i]);
        const QString out = dir.filePath(QStringLiteral("plate_%1.gcode").arg(i));
        const RunResult r = sliceBench({models[i], materials[i], out, overhang, twoShells});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::string gcode = testsupport::readFile(out);
        expectWholeJob(gcode, models[i]);
        EXPECT_NE(gcode.find(std::string(";MATERIAL: [") + materials[i] + "]\n"), std::string::npos);
        // The file name lines name the first model file.
        EXPECT_NE(gcode.find(";FILENAME[1/1] b3Zlcmhhbmc=\n"), std::string::npos);

        // The same plate with support everywhere and no raft, from a profile file.
        const QString supportProfile = dir.filePath(QStringLiteral("support_%1.ini").arg(i));
        testsupport::writeFile(supportProfile, withSupportAndNoRaft(testsupport::readFile(
                                                   QStringLiteral("%1/profile/%2/profile_setting_value_PLA.ini")
                                                       .arg(testsupport::binDir(), models[i]))));
        const RunResult s = sliceBench({models[i], "PLA", out, overhang, twoShells, "--profile", supportProfile});
        ASSERT_EQ(s.exitCode, 0) << s.err;
        const std::string supported = testsupport::readFile(out);
        expectWholeJob(supported, models[i]);
        EXPECT_NE(supported.find(";TYPE:SUPPORT\n"), std::string::npos);
        EXPECT_EQ(supported.find(";RAFT BASE"), std::string::npos);
        EXPECT_NE(supported.find(";TOTAL_RAFTLAYER: [0]"), std::string::npos);
    }
}

TEST_F(SliceBench, RefusesBadArgumentsAndFilesWithAMessage)
{
    RunResult r = sliceBench({"KV999", "PLA", dir.filePath("x.gcode"), cube});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("usage"), std::string::npos);

    // The reason is on standard error; standard output keeps the progress lines.
    testsupport::writeFile(dir.filePath("broken.stl"), std::string(90, 'x'));
    r = sliceBench({"KV520", "PLA", dir.filePath("x.gcode"), dir.filePath("broken.stl")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("slice_bench: cannot load " + dir.filePath("broken.stl").toStdString() + ": no triangle found\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.out.find("no triangle found"), std::string::npos) << r.out;
    EXPECT_FALSE(QFile::exists(dir.filePath("x.gcode")));
}

// A zipped AMF that inflates far past its packed size is refused; its reason
// is said where errors go, not among the progress lines.
TEST_F(SliceBench, AZipBombSaysWhyOnStandardError)
{
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<amf unit=\"millimeter\">\n"
        + std::string(size_t(16) << 20, ' ') + "</amf>\n";
    const QString bomb = dir.filePath("bomb.amf");
    modelfixture::writeZip(bomb, {{"bomb.amf", text}});
    ASSERT_LT(QFileInfo(bomb).size(), qint64(text.size() / 200));
    const RunResult r = sliceBench({"KV520", "PLA", dir.filePath("x.gcode"), bomb});
    EXPECT_EQ(r.exitCode, 1);
    const std::string said = "slice_bench: cannot load " + bomb.toStdString() + ": ";
    const size_t at = r.err.find(said);
    ASSERT_NE(at, std::string::npos) << r.err;
    const std::string reason = r.err.substr(at + said.size(), r.err.find('\n', at) - at - said.size());
    EXPECT_GT(reason.size(), 10u) << r.err;
    EXPECT_EQ(r.out.find(reason), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("not loaded"), std::string::npos) << r.out;
    EXPECT_FALSE(QFile::exists(dir.filePath("x.gcode")));
}

TEST_F(SliceBench, RefusesAProfileFileThatDoesNotFitThePrinter)
{
    const std::string shipped =
        testsupport::readFile(QStringLiteral("%1/profile/KV520/profile_setting_value_PLA.ini").arg(testsupport::binDir()));
    std::string hot = shipped;
    hot.replace(hot.find("print_temperature: 210"), 22, "print_temperature: 9999");
    // Sliced as written, these would be 1 mm layers and a job without extrusion.
    std::string thinLayers = shipped;
    thinLayers.replace(0, thinLayers.find(" 0.05 "), "layer_height(mm): 0.0005");
    std::string thinFilament = shipped;
    const size_t diameter = thinFilament.find("filament_diameter(mm): 1.75");
    thinFilament.replace(diameter, 27, "filament_diameter(mm): 0.0001");
    const std::pair<std::string, std::string> cases[] = {
        {shipped.substr(0, shipped.find("print_temperature2")), "the file holds 8 of 88 lines"},
        {hot, "print_temperature 9999 lies outside 0 to 300"},
        {thinLayers, "layer_height(mm) 0.0005 is below 0.01, the least the engine slices as written"},
        {thinFilament, "filament_diameter(mm) 0.0001 is below 0.5, the least the engine slices as written"}};
    for (const auto& [content, reason] : cases) {
        SCOPED_TRACE(reason);
        const QString profile = dir.filePath("bad.ini");
        testsupport::writeFile(profile, content);
        const QString out = dir.filePath("refused.gcode");
        const RunResult r = sliceBench({"KV520", "PLA", out, cube, "--profile", profile});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("slice_bench: cannot use the profile file " + profile.toStdString() + ": " + reason),
                  std::string::npos)
            << r.err;
        EXPECT_FALSE(QFile::exists(out));
        EXPECT_EQ(testsupport::readFile(profile), content);
    }
}

// A named pipe given as the profile or a model ends the run at once with the
// reason; a blocking open would wait for a writer for ever.
TEST_F(SliceBench, ANamedPipeForTheProfileOrAModelEndsTheRunAtOnce)
{
    const QString pipe = dir.filePath("pipe.ini");
    const QString pipeModel = dir.filePath("pipe.stl");
    ASSERT_TRUE(testsupport::makeNotRegular("NamedPipe", pipe));
    ASSERT_TRUE(testsupport::makeNotRegular("NamedPipe", pipeModel));
    const QString out = dir.filePath("never.gcode");
    RunResult r = sliceBench({"KV520", "PLA", out, cube, "--profile", pipe});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("slice_bench: cannot use the profile file " + pipe.toStdString()
                         + ": the file cannot be opened: it is a named pipe, not a regular file"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(QFile::exists(out));

    r = sliceBench({"KV520", "PLA", out, pipeModel});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("it is a named pipe, not a regular file"), std::string::npos) << r.err;
    EXPECT_FALSE(QFile::exists(out));
}

// A shipped profile file of `model` with whole lines replaced, keyed by their key word.
std::string shippedWith(const char* model, const char* material,
                        const std::vector<std::pair<std::string, std::string>>& lines)
{
    std::string text = testsupport::readFile(
        QStringLiteral("%1/profile/%2/profile_setting_value_%3.ini").arg(testsupport::binDir(), model, material));
    for (const auto& [key, line] : lines) {
        const size_t at = text.find(key + " ");
        EXPECT_NE(at, std::string::npos) << key;
        if (at != std::string::npos)
            text.replace(at, text.find('\n', at) - at, line);
    }
    return text;
}

const std::string kPatternKey = "infill_pattern(0=Automatic,1=Grid,2=Lines,3=Concentric):";

RunResult sliceBenchOn(int threads, const QStringList& args)
{
    qputenv("OMP_NUM_THREADS", QByteArray::number(threads));
    RunResult r = sliceBench(args);
    qunsetenv("OMP_NUM_THREADS");
    return r;
}

// Files the program writes or ships are taken on any printer model.
TEST_F(SliceBench, TakesAProfileOfAnotherModelOrMaterialSwitch)
{
    struct Case {
        const char* name;
        const char* printer;
        const char* material;
        std::string profile;
    };
    const Case cases[] = {
        {"WOOD's limits with PLA's nozzle of 0.3", "KV410", "WOOD",
         shippedWith("KV410", "WOOD", {{"nozzle_size(mm):", "nozzle_size(mm): 0.3 0.4 0.8"}})},
        {"KV410's ABS file on a KV521", "KV521", "ABS", shippedWith("KV410", "ABS", {})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString profile = dir.filePath("taken.ini");
        testsupport::writeFile(profile, c.profile);
        const QString out = dir.filePath("taken.gcode");
        const RunResult r = sliceBench({c.printer, c.material, out, cube, "--profile", profile});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        expectWholeJob(testsupport::readFile(out), c.printer);
    }

    // Reversed lines are still a fault.
    std::string reversed;
    const std::string shipped = shippedWith("KV410", "ABS", {});
    for (size_t end = shipped.size(); end > 0;) {
        const size_t start = shipped.rfind('\n', end - 2);
        const size_t from = start == std::string::npos ? 0 : start + 1;
        reversed += shipped.substr(from, end - from);
        end = from;
    }
    const QString profile = dir.filePath("reversed.ini");
    testsupport::writeFile(profile, reversed);
    const RunResult r = sliceBench({"KV521", "ABS", dir.filePath("reversed.gcode"), cube, "--profile", profile});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("cannot use the profile file " + profile.toStdString()
                         + ": line 1 is \"filament_material(0=PLA,1=ABS,2=WOOD,3=PETG,4=HIPS):\" where "
                           "\"layer_height(mm):\" belongs"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(QFile::exists(dir.filePath("reversed.gcode")));
}

// Codes 4 and 5 are reached through a profile file: the voxel infill, said
// so, other than line infill, and the same file on any number of threads.
TEST_F(SliceBench, VoxelInfillFromAProfileOnAnyThreadCount)
{
    const QString lines = dir.filePath("lines.ini");
    testsupport::writeFile(lines, shippedWith("KV520", "PLA", {{kPatternKey, kPatternKey + " 2"}}));
    const RunResult lineRun = sliceBench({"KV520", "PLA", dir.filePath("lines.gcode"), cube, "--profile", lines});
    ASSERT_EQ(lineRun.exitCode, 0) << lineRun.err;
    EXPECT_NE(lineRun.out.find("infill pattern     : 2\n"), std::string::npos) << lineRun.out;
    const std::string lineFile = testsupport::readFile(dir.filePath("lines.gcode"));

    for (int pattern : {4, 5}) {
        SCOPED_TRACE(pattern);
        const QString profile = dir.filePath(QStringLiteral("voxel%1.ini").arg(pattern));
        testsupport::writeFile(profile,
                               shippedWith("KV520", "PLA", {{kPatternKey, kPatternKey + " " + std::to_string(pattern)}}));
        std::string serial;
        for (int threads : {1, 2, 3, 8}) {
            SCOPED_TRACE(threads);
            const QString out = dir.filePath(QStringLiteral("voxel%1_%2.gcode").arg(pattern).arg(threads));
            const RunResult r = sliceBenchOn(threads, {"KV520", "PLA", out, cube, "--profile", profile});
            ASSERT_EQ(r.exitCode, 0) << r.err;
            EXPECT_NE(r.out.find("infill pattern     : " + std::to_string(pattern) + ", voxel infill in 1 of 1 models\n"),
                      std::string::npos)
                << r.out;
            const std::string gcode = testsupport::readFile(out);
            if (threads == 1) {
                expectWholeJob(gcode, "KV520");
                EXPECT_NE(gcode.find(";TYPE:FILL\n"), std::string::npos);
                // The same plate with line infill: only the infill and what follows from it differ.
                EXPECT_NE(gcode, lineFile);
                serial = gcode;
            } else {
                EXPECT_TRUE(gcode == serial) << "differs from the serial run";
            }
        }
    }
}

// A plate the window would refuse (a model outside the printable area) is
// refused with a line, and the file already at the output path stays.
TEST_F(SliceBench, APlateTheWindowRefusesLeavesTheEarlierFile)
{
    struct Case {
        const char* printer;
        const char* name;
        float x, y, z;
    };
    const Case cases[] = {{"KV520", "a 1 m cube", 1000, 1000, 1000},
                          {"KV630", "a 300 mm tower", 20, 20, 300},
                          {"KV520", "a plate wider than the bed", 250, 20, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Tri> t;
        addBox(t, 0, 0, 0, c.x, c.y, c.z);
        const QString model = dir.filePath("refused.stl");
        writeBinaryStl(model, t);
        const QString out = dir.filePath("out.gcode");
        testsupport::writeFile(out, "; the earlier job\n");
        const QStringList before = QDir(dir.path()).entryList(QDir::Files);
        const RunResult r = sliceBench({c.printer, "PLA", out, model});
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_NE(r.err.find("slice_bench: a model of " + model.toStdString() + " lies outside the printable area"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(testsupport::readFile(out), "; the earlier job\n");
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), before) << "nothing left beside it";
    }
    // At the edge of what the machine takes it slices: the room is the window's.
    std::vector<Tri> t;
    addBox(t, 0, 0, 0, 20, 20, 240);
    writeBinaryStl(dir.filePath("tall.stl"), t);
    const RunResult tall = sliceBench({"KV630", "PLA", dir.filePath("out.gcode"), dir.filePath("tall.stl")});
    EXPECT_EQ(tall.exitCode, 0) << tall.err;
}

TEST_F(SliceBench, AnswersHelpAndRefusesUnknownOptions)
{
    for (const char* help : {"--help", "-h"}) {
        const RunResult r = runProgram(QStringLiteral("slice_bench"), {help}, dir.path());
        EXPECT_EQ(r.exitCode, 0) << help;
        EXPECT_EQ(r.out.rfind("usage: slice_bench ", 0), 0u) << r.out;
        EXPECT_TRUE(r.err.empty()) << r.err;
    }
    const QString out = dir.filePath("job.gcode");
    const struct {
        QStringList args;
        const char* said;
    } refused[] = {{{"KV520", "PLA", out, cube, "--bogus"}, "slice_bench: unknown option: --bogus"},
                   {{"--fast", "KV520", "PLA", out, cube}, "slice_bench: unknown option: --fast"},
                   {{"KV520", "PLA", out, cube, "--profile"}, "slice_bench: missing the file after: --profile"}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.said);
        const RunResult r = runProgram(QStringLiteral("slice_bench"), c.args, dir.path());
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("usage: slice_bench "), std::string::npos) << r.err;
        EXPECT_FALSE(QFile::exists(out));
    }
    // A model whose name starts with '-' comes after "--".
    ASSERT_TRUE(QFile::copy(cube, dir.filePath("-cube.stl")));
    const RunResult dashed = runProgram(QStringLiteral("slice_bench"), {"KV520", "PLA", out, "--", "-cube.stl"}, dir.path());
    EXPECT_EQ(dashed.exitCode, 0) << dashed.err;
    EXPECT_NE(testsupport::readFile(out).find(";LAYER:0\n"), std::string::npos);
}

// The inputs' writer takes no option for its folder: --help answers, and
// writes nothing.
TEST_F(SliceBench, TheInputsWriterAnswersHelpAndRefusesUnknownOptions)
{
    const RunResult help = runProgram(QStringLiteral("slice_bench_inputs"), {"--help"}, dir.path());
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("usage: slice_bench_inputs ", 0), 0u) << help.out;
    const RunResult unknown = runProgram(QStringLiteral("slice_bench_inputs"), {"--bogus"}, dir.path());
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.err.find("slice_bench_inputs: unknown option: --bogus"), std::string::npos) << unknown.err;
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList()) << "a folder was written";
}

// Under a process file-size limit a write past it is a failure the program
// reports, not a SIGXFSZ that kills it.
TEST_F(SliceBench, AFileSizeLimitIsAWriteErrorNotAKill)
{
    const QString out = dir.filePath("limited.gcode");
    testsupport::writeFile(out, "; the earlier job\n");
    QProcess run;
    // 16 blocks of 512 or 1024 bytes, as the shell counts them: far below one job.
    run.start("/bin/sh", {"-c", "ulimit -f 16 && exec \"$0\" \"$@\"", testsupport::binDir() + "/slice_bench",
                          "KV520", "PLA", out, cube});
    ASSERT_TRUE(run.waitForFinished(300000));
    const std::string err = run.readAllStandardError().toStdString();
    ASSERT_EQ(run.exitStatus(), QProcess::NormalExit) << "killed: " << err;
    EXPECT_EQ(run.exitCode(), 1) << err;
    EXPECT_NE(err.find("slice_bench: slicing did not finish: cannot write"), std::string::npos) << err;
    EXPECT_EQ(testsupport::readFile(out), "; the earlier job\n");
    EXPECT_EQ(QDir(dir.path()).entryList({"limited.gcode*"}, QDir::Files), QStringList{"limited.gcode"});
}

// The million-triangle sphere takes a while: run it by hand with SLICE_BENCH_FULL=1.
TEST_F(SliceBench, SlicesAMillionTriangleSphere)
{
    if (!qEnvironmentVariableIsSet("SLICE_BENCH_FULL"))
        GTEST_SKIP() << "set SLICE_BENCH_FULL=1 to slice the million-triangle sphere";
    std::vector<Tri> t;
    addSphere(t, 50, 708, 708);
    const QString sphere = dir.filePath("sphere.stl");
    writeBinaryStl(sphere, t);
    for (const char* model : {"KV410", "KV520", "KV521", "KV522", "KV630"}) {
        SCOPED_TRACE(model);
        const RunResult r = sliceBench({model, "PLA", dir.filePath("sphere.gcode"), sphere});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        std::printf("%s", r.out.c_str());
    }
}

// A child whose address space is capped, as `ulimit -v` caps it; with a
// stack size, each thread it starts takes that much of the space.
class CappedProcess : public QProcess {
public:
    CappedProcess(rlim_t bytes, rlim_t stack) : m_bytes(bytes), m_stack(stack) {}

protected:
    void setupChildProcess() override
    {
        const rlimit cap {m_bytes, m_bytes};
        setrlimit(RLIMIT_AS, &cap);
        if (m_stack != 0) {
            const rlimit stack {m_stack, m_stack};
            setrlimit(RLIMIT_STACK, &stack);
        }
    }

private:
    rlim_t m_bytes;
    rlim_t m_stack;
};

// Runs of their own: a folder for the models, another as TMPDIR, so what a
// run leaves behind shows.
class SliceBenchEnds : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QTemporaryDir temp;
    const std::string earlier = "; the earlier job\n";

    QString sphere(const QString& name, int rings)
    {
        std::vector<Tri> t;
        addSphere(t, 40, rings, rings);
        const QString path = dir.filePath(name);
        writeBinaryStl(path, t);
        return path;
    }
    // The 20 mm cube, written as cube.stl.
    QString writeCube()
    {
        std::vector<Tri> t;
        addBox(t, 0, 0, 0, 20, 20, 20);
        const QString path = dir.filePath("cube.stl");
        writeBinaryStl(path, t);
        return path;
    }
    QString output()
    {
        const QString out = dir.filePath("out.gcode");
        testsupport::writeFile(out, earlier);
        return out;
    }
    // Set in the environment of every run start() starts.
    std::map<QString, QString> environment;

    void start(QProcess& run, const QStringList& args, int threads = 8,
               const QString& program = testsupport::binDir() + "/slice_bench")
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", temp.path());
        env.insert("OMP_NUM_THREADS", QString::number(threads));
        for (const auto& [name, value] : environment)
            env.insert(name, value);
        run.setProcessEnvironment(env);
        run.start(program, args);
        ASSERT_TRUE(run.waitForStarted(60000)) << run.errorString().toStdString();
    }
    // Waits until the run says on its standard output that it has read its
    // models: its data folder and its signal handling stand by then.
    static bool loaded(QProcess& run)
    {
        QByteArray said;
        const QDeadlineTimer patience(300000);
        while (!said.contains(" is loaded\n") && !patience.hasExpired()) {
            if (run.state() != QProcess::Running && run.bytesAvailable() == 0)
                return false;
            run.waitForReadyRead(int(std::max<qint64>(patience.remainingTime(), 1)));
            said += run.readAllStandardOutput();
        }
        return said.contains(" is loaded\n");
    }
    // A run whose output (args[2]) is one of its inputs: refused before any
    // model is read, saying so, and nothing left behind.
    void expectRefusedAsAnInput(const QStringList& args,
                                const QString& program = testsupport::binDir() + "/slice_bench")
    {
        QProcess run;
        start(run, args, 8, program);
        ASSERT_TRUE(run.waitForFinished(300000));
        const std::string err = run.readAllStandardError().toStdString();
        EXPECT_EQ(run.exitCode(), 1) << err;
        EXPECT_NE(err.find("slice_bench: the output " + args.at(2).toStdString() + " is the input "), std::string::npos)
            << err;
        EXPECT_EQ(run.readAllStandardOutput().toStdString().find("is loaded"), std::string::npos) << "a model was read";
        EXPECT_EQ(leftInTemp(), QStringList());
    }
    QStringList leftInTemp() const
    {
        return QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    QStringList besideTheOutput() const
    {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    }
};

// Out of memory anywhere (reading, welding and linking the mesh on all
// threads, slicing, writing) the run says so and ends, never aborts; the
// earlier job and nothing else stands at the output path.
struct MemoryCap {
    int megabytes;
    enum { NotEnough, Either, Done } ends;
    int stackMegabytes = 0; // for each thread; 0 leaves the default
};

void PrintTo(const MemoryCap& c, std::ostream* os)
{
    *os << c.megabytes << " MB";
    if (c.stackMegabytes)
        *os << ", " << c.stackMegabytes << " MB a thread";
}

class SliceBenchUnderACap : public SliceBenchEnds, public ::testing::WithParamInterface<MemoryCap> {};

TEST_P(SliceBenchUnderACap, EndsWithTheJobOrItsOwnLine)
{
    const QString model = sphere("sphere.stl", 400);
    const QString out = output();
    const QStringList before = besideTheOutput();
    CappedProcess run(rlim_t(GetParam().megabytes) << 20, rlim_t(GetParam().stackMegabytes) << 20);
    start(run, {"KV520", "PLA", out, model});
    ASSERT_TRUE(run.waitForFinished(600000));
    const std::string err = run.readAllStandardError().toStdString();
    ASSERT_EQ(run.exitStatus(), QProcess::NormalExit) << "killed: " << err;
    const bool done = run.exitCode() == 0;
    if (!done) {
        EXPECT_EQ(run.exitCode(), 1) << err;
        EXPECT_NE(err.find("slice_bench: not enough memory\n"), std::string::npos) << err;
        EXPECT_EQ(testsupport::readFile(out), earlier);
    }
    EXPECT_EQ(err.find("terminate called"), std::string::npos) << err;
    if (GetParam().ends == MemoryCap::NotEnough) {
        EXPECT_FALSE(done);
    }
    if (GetParam().ends == MemoryCap::Done) {
        EXPECT_TRUE(done) << err;
    }
    // Eight stacks larger than the cap: not all threads start, which the
    // run finds out itself and goes on with fewer.
    if (GetParam().stackMegabytes * 8 > GetParam().megabytes) {
        EXPECT_NE(err.find("slice_bench: only "), std::string::npos) << err;
        EXPECT_EQ(err.find("libgomp"), std::string::npos) << err;
    }
    EXPECT_EQ(besideTheOutput(), before);
    EXPECT_EQ(leftInTemp(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Caps, SliceBenchUnderACap,
                         ::testing::Values(MemoryCap {150, MemoryCap::NotEnough}, MemoryCap {300, MemoryCap::Either},
                                           MemoryCap {450, MemoryCap::Either}, MemoryCap {550, MemoryCap::Either},
                                           MemoryCap {600, MemoryCap::Either}, MemoryCap {620, MemoryCap::Either},
                                           MemoryCap {640, MemoryCap::Either}, MemoryCap {2048, MemoryCap::Done},
                                           MemoryCap {400, MemoryCap::Either, 128},
                                           MemoryCap {900, MemoryCap::Either, 128}));

// The output named as an input, by the same path or by another name of the
// same file, is refused before anything is read: nothing is written.
TEST_F(SliceBenchEnds, RefusesAnOutputThatIsAnInput)
{
    const QString cube = writeCube();
    const std::string cubeBytes = testsupport::readFile(cube);
    const QString profile = dir.filePath("mine.ini");
    testsupport::writeFile(profile, testsupport::readFile(QStringLiteral("%1/profile/KV520/profile_setting_value_PLA.ini")
                                                              .arg(testsupport::binDir())));
    const std::string profileBytes = testsupport::readFile(profile);
    ASSERT_EQ(::link(QFile::encodeName(cube).constData(), QFile::encodeName(dir.filePath("hard.stl")).constData()), 0);
    ASSERT_TRUE(QFile::link(cube, dir.filePath("soft.stl")));
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));

    const struct {
        const char* name;
        QString output;
        QStringList inputs;
    } cases[] = {
        {"the model's own path", cube, {cube}},
        {"the second model", cube, {dir.filePath("hard.stl"), cube}},
        {"a path through another folder", dir.filePath("sub/../cube.stl"), {cube}},
        {"a hard link", dir.filePath("hard.stl"), {cube}},
        {"a symbolic link", dir.filePath("soft.stl"), {cube}},
        {"the profile", profile, {cube, "--profile", profile}},
        {"a model not yet there", dir.filePath("missing.stl"), {dir.filePath("missing.stl")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = besideTheOutput();
        expectRefusedAsAnInput(QStringList {"KV520", "PLA", c.output} + c.inputs);
        EXPECT_EQ(testsupport::readFile(cube), cubeBytes);
        EXPECT_EQ(testsupport::readFile(profile), profileBytes);
        EXPECT_EQ(besideTheOutput(), before);
    }
}

// Ctrl-C, kill, a closed terminal, Ctrl-\\ and the other signals that would
// end the program stop the run under way: its files go, the earlier job stays
// and the exit status is 128 + the signal. A crash or an abort still ends the
// program as it would have, its data folder gone too.
struct SignalCase {
    int signal;
    // What shows the run under way: "loaded", the run's own line that it has
    // read its models; "folder", its data folder; or a file the run writes there.
    const char* waitFor;
    bool fatal = false; // the program dies of it rather than stopping
};

void PrintTo(const SignalCase& c, std::ostream* os)
{
    *os << strsignal(c.signal) << " once " << c.waitFor << " is there";
}

class SliceBenchSignal : public SliceBenchEnds, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(SliceBenchSignal, StopsAndLeavesNothingBehind)
{
    const QString model = sphere("sphere.stl", 700);
    const QString out = output();
    const QStringList before = besideTheOutput();
    QProcess run;
    start(run, {"KV520", "PLA", out, model}, 2);
    const QString waitFor = QString::fromLatin1(GetParam().waitFor);
    if (waitFor == "loaded") {
        ASSERT_TRUE(loaded(run)) << run.readAllStandardError().toStdString();
    } else {
        QDeadlineTimer patience(300000);
        auto seen = [&] {
            const QStringList folders = QDir(temp.path()).entryList({"qt_temp-*"}, QDir::Dirs);
            if (folders.isEmpty())
                return false;
            return waitFor == "folder" || QFile::exists(QDir(temp.filePath(folders.first())).filePath(waitFor));
        };
        while (!seen() && run.state() == QProcess::Running && !patience.hasExpired())
            QThread::msleep(5);
        ASSERT_TRUE(seen()) << run.readAllStandardError().toStdString();
    }
    ASSERT_EQ(::kill(pid_t(run.processId()), GetParam().signal), 0);
    ASSERT_TRUE(run.waitForFinished(300000));
    const std::string err = run.readAllStandardError().toStdString();
    if (GetParam().fatal) {
        EXPECT_EQ(run.exitStatus(), QProcess::CrashExit) << err;
    } else {
        ASSERT_EQ(run.exitStatus(), QProcess::NormalExit) << err;
        EXPECT_EQ(run.exitCode(), 128 + GetParam().signal) << err;
    }
    EXPECT_EQ(testsupport::readFile(out), earlier);
    EXPECT_EQ(besideTheOutput(), before);
    EXPECT_EQ(leftInTemp(), QStringList());
}

// Under nohup the hang-up was ignored before the run began: it stays ignored
// and the run goes on to its job.
TEST_F(SliceBenchEnds, AHangUpIgnoredBeforeTheRunStaysIgnored)
{
    const QString model = sphere("sphere.stl", 400);
    const QString out = output();
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", temp.path());
    run.setProcessEnvironment(env);
    run.start("/bin/sh", {"-c", "trap '' HUP && exec \"$0\" \"$@\"", testsupport::binDir() + "/slice_bench", "KV520",
                          "PLA", out, model});
    ASSERT_TRUE(run.waitForStarted(60000));
    QDeadlineTimer patience(300000);
    while (QDir(temp.path()).entryList({"qt_temp-*"}, QDir::Dirs).isEmpty() && run.state() == QProcess::Running
           && !patience.hasExpired())
        QThread::msleep(5);
    ASSERT_EQ(::kill(pid_t(run.processId()), SIGHUP), 0);
    ASSERT_TRUE(run.waitForFinished(300000));
    const std::string err = run.readAllStandardError().toStdString();
    ASSERT_EQ(run.exitStatus(), QProcess::NormalExit) << err;
    EXPECT_EQ(run.exitCode(), 0) << err;
    EXPECT_NE(testsupport::readFile(out).find(";LAYER:0\n"), std::string::npos);
    EXPECT_EQ(leftInTemp(), QStringList());
}

// A child whose standard output is the write end of a pipe the test made, or
// closed outright (-1).
class StdoutTo : public QProcess {
public:
    explicit StdoutTo(int fd) : m_fd(fd) {}

protected:
    void setupChildProcess() override
    {
        if (m_fd >= 0)
            ::dup2(m_fd, STDOUT_FILENO);
        else
            ::close(STDOUT_FILENO);
    }

private:
    int m_fd;
};

// Reads `bytes` bytes, or up to the first line end when 0, from `fd` within the deadline.
std::string readFromPipe(int fd, size_t bytes)
{
    std::string got;
    const QDeadlineTimer patience(300000);
    while (!patience.hasExpired() && (bytes ? got.size() < bytes : got.find('\n') == std::string::npos)) {
        pollfd ready {fd, POLLIN, 0};
        if (::poll(&ready, 1, int(std::max<qint64>(patience.remainingTime(), 1))) <= 0)
            continue;
        char c;
        if (::read(fd, &c, 1) != 1)
            break;
        got += c;
    }
    return got;
}

// A standard output nobody reads any more (`| head -1`, a reader gone before
// the run, or none at all) costs the timing lines, never the job: the run
// ends as it would have and its G-code is the same. G-code written to that
// standard output fails with a line on standard error, not a silent death.
struct ClosedOutput {
    const char* name;
    enum { GoneBefore, TakesSome, ClosedOutright } reader;
    size_t takes;      // with TakesSome: bytes read before the reader goes; 0 for one line
    bool gcodeThrough; // the G-code goes to /dev/stdout
    // With gcodeThrough: what standard error says.
    const char* said = "slice_bench: slicing did not finish: cannot ";
};

void PrintTo(const ClosedOutput& c, std::ostream* os) { *os << c.name; }

class SliceBenchClosedOutput : public SliceBenchEnds, public ::testing::WithParamInterface<ClosedOutput> {};

TEST_P(SliceBenchClosedOutput, NeverEndsTheRun)
{
    const ClosedOutput& c = GetParam();
    const QString cube = writeCube();
    const QString reference = dir.filePath("reference.gcode");
    {
        QProcess run;
        start(run, {"KV520", "PLA", reference, cube});
        ASSERT_TRUE(run.waitForFinished(300000));
        ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    }
    const QString out = c.gcodeThrough ? QStringLiteral("/dev/stdout") : output();

    int ends[2] = {-1, -1};
    if (c.reader != ClosedOutput::ClosedOutright) {
        ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    }
    if (c.reader == ClosedOutput::GoneBefore)
        ::close(ends[0]);
    StdoutTo run(ends[1]);
    start(run, {"KV520", "PLA", out, cube});
    if (ends[1] >= 0)
        ::close(ends[1]);
    if (c.reader == ClosedOutput::TakesSome) {
        EXPECT_FALSE(readFromPipe(ends[0], c.takes).empty());
        ::close(ends[0]);
    }
    ASSERT_TRUE(run.waitForFinished(300000));
    const std::string err = run.readAllStandardError().toStdString();
    ASSERT_EQ(run.exitStatus(), QProcess::NormalExit) << "killed: " << err;
    if (c.gcodeThrough) {
        EXPECT_EQ(run.exitCode(), 1) << err;
        EXPECT_NE(err.find(c.said), std::string::npos) << err;
        EXPECT_NE(err.find("/dev/stdout"), std::string::npos) << err;
    } else {
        EXPECT_EQ(run.exitCode(), 0) << err;
        EXPECT_TRUE(testsupport::readFile(out) == testsupport::readFile(reference)) << "not the same job";
    }
    EXPECT_EQ(leftInTemp(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Readers, SliceBenchClosedOutput,
    ::testing::Values(ClosedOutput {"gone before the run", ClosedOutput::GoneBefore, 0, false},
                      ClosedOutput {"head -1", ClosedOutput::TakesSome, 0, false},
                      ClosedOutput {"closed outright", ClosedOutput::ClosedOutright, 0, false},
                      ClosedOutput {"G-code into a pipe gone before the run", ClosedOutput::GoneBefore, 0, true},
                      ClosedOutput {"G-code into head -c 10", ClosedOutput::TakesSome, 10, true},
                      ClosedOutput {"G-code into a closed standard output", ClosedOutput::ClosedOutright, 0, true,
                                    "slice_bench: cannot write the output /dev/stdout: it is standard output, which "
                                    "was closed when the run began; refused"}));

// A socket or a folder named as a model, the profile or the output: refused
// at once, saying it is not a regular file, on standard error.
struct NotAFile {
    const char* name;
    enum { Model, Profile, Output } role;
    const char* kind;
    const char* reason;
};

void PrintTo(const NotAFile& c, std::ostream* os) { *os << c.name; }

class SliceBenchNotAFile : public SliceBenchEnds, public ::testing::WithParamInterface<NotAFile> {};

TEST_P(SliceBenchNotAFile, IsRefusedWithTheReason)
{
    const NotAFile& c = GetParam();
    QString model = writeCube();
    QString out = dir.filePath("out.gcode");
    QStringList more;
    const QString named = dir.filePath(c.role == NotAFile::Model ? "named.stl" : c.role == NotAFile::Profile ? "named.ini" : "named.gcode");
    ASSERT_TRUE(testsupport::makeNotRegularOrSocket(c.kind, named));
    if (c.role == NotAFile::Model)
        model = named;
    else if (c.role == NotAFile::Profile)
        more << "--profile" << named;
    else
        out = named;
    QProcess run;
    start(run, QStringList {"KV520", "PLA", out, model} + more);
    ASSERT_TRUE(run.waitForFinished(300000));
    const std::string err = run.readAllStandardError().toStdString();
    EXPECT_EQ(run.exitCode(), 1) << err;
    const std::string said = named.toStdString() + ": " + (c.role == NotAFile::Output ? "" : "the file cannot be opened: ")
        + c.reason;
    EXPECT_NE(err.find(said), std::string::npos) << err;
    EXPECT_EQ(err.find("No such device or address"), std::string::npos) << err;
    EXPECT_EQ(run.readAllStandardOutput().toStdString().find("not a regular file"), std::string::npos);
    if (c.role != NotAFile::Output) {
        EXPECT_FALSE(QFile::exists(out));
    }
    EXPECT_EQ(leftInTemp(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Roles, SliceBenchNotAFile,
    ::testing::Values(NotAFile {"a socket as the model", NotAFile::Model, "Socket", "it is a socket, not a regular file"},
                      NotAFile {"a socket as the profile", NotAFile::Profile, "Socket", "it is a socket, not a regular file"},
                      NotAFile {"a device as the profile", NotAFile::Profile, "Device", "it is a device, not a regular file"},
                      NotAFile {"a socket as the output", NotAFile::Output, "Socket", "it is a socket, not a regular file"},
                      NotAFile {"a folder as the output", NotAFile::Output, "Folder", "it is a folder, not a regular file"}),
    [](const ::testing::TestParamInfo<NotAFile>& info) { return std::to_string(info.index); });

// A copy of the program beside its own shipped files (every printer folder,
// the translations and the shaders) and another of its programs, so that a
// run writing over one spoils no other test's.
class SliceBenchShippedFiles : public SliceBenchEnds {
protected:
    QTemporaryDir install;
    const QString folder = install.filePath("profile/KV630");

    void SetUp() override
    {
        const QString bin = testsupport::binDir();
        for (const char* program : {"slice_bench", "slice_bench_inputs"}) {
            ASSERT_TRUE(QFile::copy(bin + "/" + program, install.filePath(program)));
            ASSERT_TRUE(QFile::setPermissions(install.filePath(program), QFile::permissions(bin + "/" + program)));
        }
        ASSERT_TRUE(QFile::copy(bin + "/Config.xml", install.filePath("Config.xml")));
        for (const char* shipped : {"profile", "languages", "shader"}) {
            QDirIterator files(bin + "/" + shipped, QDir::Files, QDirIterator::Subdirectories);
            while (files.hasNext()) {
                const QString from = files.next();
                const QString to = install.filePath(QDir(bin).relativeFilePath(from));
                ASSERT_TRUE(QDir().mkpath(QFileInfo(to).path()));
                ASSERT_TRUE(QFile::copy(from, to)) << to.toStdString();
            }
        }
        ASSERT_TRUE(QFile::exists(install.filePath("languages/morvap_en.qm")));
        ASSERT_TRUE(QFile::exists(install.filePath("shader/outline.frag")));
        ASSERT_TRUE(QFile::exists(install.filePath("profile/KV520/machine_setting_value.ini")));
    }
    QString program() const { return install.filePath("slice_bench"); }
    // Every file of the copy, the programs too, with its bytes.
    std::map<QString, std::string> installed() const
    {
        std::map<QString, std::string> files;
        QDirIterator all(install.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (all.hasNext()) {
            const QString path = all.next();
            files[QDir(install.path()).relativeFilePath(path)] = testsupport::readFile(path);
        }
        return files;
    }
    // Every shipped file of the copy, with its bytes.
    std::map<QString, std::string> shipped() const
    {
        std::map<QString, std::string> files {{"Config.xml", testsupport::readFile(install.filePath("Config.xml"))}};
        for (const QString& name : QDir(folder).entryList(QDir::Files))
            files[name] = testsupport::readFile(folder + "/" + name);
        return files;
    }
};

// The printer's own files are read by every later run: an output that is one
// of them, by any name, is refused as a model or the profile is.
TEST_F(SliceBenchShippedFiles, RefusesAnOutputThatIsOne)
{
    const QString cube = writeCube();
    const QString mine = dir.filePath("mine.ini");
    testsupport::writeFile(mine, testsupport::readFile(folder + "/profile_setting_value_PLA.ini"));
    const QString material = folder + "/profile_setting_value_PLA.ini";
    const QString machine = folder + "/machine_setting_value.ini";
    const QString code = folder + "/profile_start_end_code.ini";
    ASSERT_TRUE(QFile::link(machine, dir.filePath("soft.gcode")));
    ASSERT_EQ(::link(QFile::encodeName(code).constData(), QFile::encodeName(dir.filePath("hard.gcode")).constData()), 0);
    const std::map<QString, std::string> before = shipped();

    const struct {
        const char* name;
        QString output;
        QStringList more;
    } cases[] = {
        {"the material's profile", material, {}},
        {"the material's profile, another given", material, {"--profile", mine}},
        {"the machine file", machine, {}},
        {"the start and end code", code, {}},
        {"the configuration file", install.filePath("Config.xml"), {}},
        {"a path through another folder", install.filePath("profile/../profile/KV630/machine_setting_value.ini"), {}},
        {"a symbolic link to the machine file", dir.filePath("soft.gcode"), {}},
        {"a hard link to the start and end code", dir.filePath("hard.gcode"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectRefusedAsAnInput(QStringList {"KV630", "PLA", c.output, cube} + c.more, program());
        EXPECT_TRUE(shipped() == before) << "a shipped file changed";
    }
    // The printer's files as they were: the next run slices.
    QProcess run;
    start(run, {"KV630", "PLA", dir.filePath("job.gcode"), cube}, 8, program());
    ASSERT_TRUE(run.waitForFinished(300000));
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    EXPECT_NE(testsupport::readFile(dir.filePath("job.gcode")).find(";LAYER:0\n"), std::string::npos);
}

// The program's shipped data and its programs, whether or not the run reads
// the file, by any name: refused before anything is read, saying why.
TEST_F(SliceBenchShippedFiles, RefusesAnOutputInItsDataOrOverItsPrograms)
{
    const QString cube = writeCube();
    ASSERT_TRUE(QFile::link(folder, dir.filePath("linked")));
    // Other names of a shipped file and of a program, outside the program's folder.
    ASSERT_EQ(::link(QFile::encodeName(folder + "/profile_setting_value_ABS.ini").constData(),
                     QFile::encodeName(dir.filePath("abs.gcode")).constData()),
              0);
    ASSERT_EQ(::link(QFile::encodeName(install.filePath("slice_bench_inputs")).constData(),
                     QFile::encodeName(dir.filePath("inputs.gcode")).constData()),
              0);
    // The printer's folder mounted elsewhere, in a mount space of the run's own.
    // Root makes one; anyone else maps themselves to root in a user space
    // first. Where neither may mount (a container without the right), the
    // hard links above still reach the shipped files by another path.
    const QString bound = dir.filePath("bound");
    ASSERT_TRUE(QDir().mkpath(bound));
    const QString mountSpace = geteuid() == 0 ? "-m" : "-rm";
    QProcess probe;
    probe.start("/usr/bin/unshare", {mountSpace, "/bin/sh", "-c", "mount --bind \"$1\" \"$1\"", "sh", bound});
    const bool canMount = probe.waitForFinished(60000) && probe.exitStatus() == QProcess::NormalExit
        && probe.exitCode() == 0;
    if (!canMount)
        std::printf("unshare %s cannot mount here: the bound-folder cases are left out\n",
                    mountSpace.toLocal8Bit().constData());
    const std::map<QString, std::string> before = installed();
    const struct {
        const char* name;
        QString output;
        const char* reason;
        bool bind = false; // run with `folder` bound at `bound`
    } cases[] = {
        {"the ABS profile while slicing PLA", folder + "/profile_setting_value_ABS.ini", "shipped profile folder"},
        {"an easy-mode profile", folder + "/profile_setting_easy_standard_PLA.ini", "shipped profile folder"},
        {"the model list", folder + "/list.ini", "shipped profile folder"},
        {"another printer's machine file", install.filePath("profile/KV520/machine_setting_value.ini"),
         "shipped profile folder"},
        {"a new file in the printer's folder", folder + "/job.gcode", "shipped profile folder"},
        {"a new file through a link to that folder", dir.filePath("linked/job.gcode"), "shipped profile folder"},
        {"a translation", install.filePath("languages/morvap_ko.qm"), "shipped languages folder"},
        {"a shader", install.filePath("shader/outline.frag"), "shipped shader folder"},
        {"the shader folder itself", install.filePath("shader"), "it is a folder"},
        {"the program", program(), "it is this program"},
        {"the program as /proc/self/exe", "/proc/self/exe", "it is this program"},
        {"another program beside it", install.filePath("slice_bench_inputs"), "one of the program's own programs"},
        {"a hard link to a profile the run does not read", dir.filePath("abs.gcode"), "shipped profile folder"},
        {"a hard link to another program", dir.filePath("inputs.gcode"), "one of the program's own programs"},
        {"a new file in the printer's folder bound elsewhere", bound + "/job.gcode", "shipped profile folder", true},
        {"a profile through that mount", bound + "/profile_setting_value_ABS.ini", "shipped profile folder", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.bind && !canMount)
            continue;
        QProcess run;
        if (c.bind)
            start(run,
                  {mountSpace, "/bin/sh", "-c", "mount --bind \"$1\" \"$2\" && shift 2 && exec \"$@\"",
                   "sh", folder, bound, program(), "KV630", "PLA", c.output, cube},
                  8, QStringLiteral("/usr/bin/unshare"));
        else
            start(run, {"KV630", "PLA", c.output, cube}, 8, program());
        ASSERT_TRUE(run.waitForFinished(300000));
        const std::string err = run.readAllStandardError().toStdString();
        EXPECT_EQ(run.exitCode(), 1) << err;
        EXPECT_NE(err.find("slice_bench: cannot write the output " + c.output.toStdString() + ": "), std::string::npos)
            << err;
        EXPECT_NE(err.find(c.reason), std::string::npos) << err;
        EXPECT_NE(err.find("; refused, nothing was written"), std::string::npos) << err;
        EXPECT_EQ(run.readAllStandardOutput().toStdString().find("is loaded"), std::string::npos) << "a model was read";
        EXPECT_TRUE(installed() == before) << "a file of the program changed";
        EXPECT_EQ(leftInTemp(), QStringList());
    }
}

// slice_bench with the write hold preloaded: it stops at the step asked for
// until the test lets it go on.
class HeldRun : public QProcess {
public:
    HeldRun() { m_ready = ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_ends) == 0; }
    ~HeldRun() override
    {
        if (state() != QProcess::NotRunning) {
            kill();
            waitForFinished(60000);
        }
        for (int fd : m_ends)
            if (fd >= 0)
                ::close(fd);
    }
    bool ready() const { return m_ready; }
    // Starts `program` with the hold and `hold` (the hold's settings) in its
    // environment, its temporaries in `tmp`; true once it stands at `step`.
    bool startTo(const char* step, const QString& program, const QStringList& args, const QString& tmp,
                 const std::map<QString, QString>& hold)
    {
        return startHeld(program, args, tmp, hold) && reached(step);
    }
    // Starts `program` held as startTo() does; the steps it stands at come by nextStep().
    bool startHeld(const QString& program, const QStringList& args, const QString& tmp,
                   const std::map<QString, QString>& hold)
    {
        if (!m_ready)
            return false;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", tmp);
        env.insert("LD_PRELOAD", WRITE_HOLD_LIBRARY);
        env.insert("WRITE_HOLD_FD", "3");
        for (const auto& [name, value] : hold)
            env.insert(name, value);
        setProcessEnvironment(env);
        start(program, args);
        return waitForStarted(60000);
    }
    // Waits until the run stands at `step`; false when it ended first.
    bool reached(const char* step)
    {
        for (std::string line; !(line = nextStep()).empty();)
            if (line == step)
                return true;
        return false;
    }
    // The next step the run stands at; empty when it ended first.
    std::string nextStep()
    {
        std::string line;
        const QDeadlineTimer patience(300000); // only a hang is that slow
        while (!patience.hasExpired()) {
            pollfd ready {m_ends[0], POLLIN, 0};
            if (::poll(&ready, 1, 100) <= 0)
                continue;
            char c;
            if (::read(m_ends[0], &c, 1) != 1)
                return {};
            if (c == '\n')
                return line;
            line += c;
        }
        return {};
    }
    void letGo()
    {
        const char go = 1;
        ASSERT_EQ(::write(m_ends[0], &go, 1), 1);
    }
    // Reads standard error until it holds `text`; all of it read so far.
    std::string waitForError(const std::string& text)
    {
        const QDeadlineTimer patience(300000);
        while (m_err.find(text) == std::string::npos && !patience.hasExpired() && state() == QProcess::Running) {
            waitForReadyRead(100);
            m_err += readAllStandardError().toStdString();
        }
        return m_err;
    }
    std::string err()
    {
        m_err += readAllStandardError().toStdString();
        return m_err;
    }

protected:
    void setupChildProcess() override { ::dup2(m_ends[1], 3); }

private:
    int m_ends[2] = {-1, -1};
    bool m_ready = false;
    std::string m_err;
};

// The output's folder swapped for a link into the printer's folder while the
// run reads its model: the job still goes to the folder that was checked.
TEST_F(SliceBenchShippedFiles, AFolderSwappedDuringTheRunDoesNotMoveTheJob)
{
    const QString cube = writeCube();
    const QString outFolder = dir.filePath("out");
    ASSERT_TRUE(QDir().mkpath(outFolder));
    const QString out = outFolder + "/job.gcode";
    testsupport::writeFile(out, earlier);
    const std::map<QString, std::string> before = installed();

    HeldRun run;
    ASSERT_TRUE(run.startTo("open", program(), {"KV630", "PLA", out, cube}, temp.path(), {{"WRITE_HOLD_OPEN", cube}}))
        << run.err();
    ASSERT_TRUE(QDir().rename(outFolder, dir.filePath("moved")));
    ASSERT_TRUE(QFile::link(folder, outFolder));
    run.letGo();
    ASSERT_TRUE(run.waitForFinished(300000));
    EXPECT_EQ(run.exitCode(), 0) << run.err();
    EXPECT_TRUE(installed() == before) << "the job went into the printer's folder";
    EXPECT_NE(testsupport::readFile(dir.filePath("moved/job.gcode")).find(";LAYER:0\n"), std::string::npos);
    EXPECT_EQ(QDir(dir.filePath("moved")).entryList(QDir::Files | QDir::Hidden), QStringList {"job.gcode"});
    EXPECT_EQ(leftInTemp(), QStringList());
}

// The output's folder swapped for a link while the run opens it: the output
// is checked as the folder opened, so a model or a shipped file that the link
// leads to is refused, and nothing is written.
TEST_F(SliceBenchShippedFiles, AFolderSwappedAsItIsOpenedIsCheckedAsOpened)
{
    const QString models = dir.filePath("models");
    ASSERT_TRUE(QDir().mkpath(models));
    std::vector<Tri> t;
    addBox(t, 0, 0, 0, 20, 20, 20);
    const QString cube = models + "/cube.stl";
    writeBinaryStl(cube, t);
    const std::string cubeBytes = testsupport::readFile(cube);
    const std::map<QString, std::string> before = installed();
    const struct {
        const char* name;
        QString swappedFor; // what the output's folder becomes
        const char* file;   // the output's name in it
        const char* said;
    } cases[] = {
        {"the model's folder", models, "cube.stl", " is the input "},
        {"the printer's folder", folder, "profile_setting_value_ABS.ini", "shipped profile folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString outFolder = dir.filePath("out");
        ASSERT_TRUE(QDir().mkpath(outFolder));
        const QString out = outFolder + "/" + c.file;
        HeldRun run;
        ASSERT_TRUE(run.startTo("open", program(), {"KV630", "PLA", out, cube}, temp.path(),
                                {{"WRITE_HOLD_OPEN", outFolder}}))
            << run.err();
        ASSERT_TRUE(QDir(outFolder).removeRecursively());
        ASSERT_TRUE(QFile::link(c.swappedFor, outFolder));
        run.letGo();
        ASSERT_TRUE(run.waitForFinished(300000));
        const std::string err = run.err();
        EXPECT_EQ(run.exitCode(), 1) << err;
        EXPECT_NE(err.find(c.said), std::string::npos) << err;
        EXPECT_NE(err.find("refused, nothing was written"), std::string::npos) << err;
        EXPECT_EQ(testsupport::readFile(cube), cubeBytes) << "the model was written over";
        EXPECT_EQ(QDir(models).entryList(QDir::Files | QDir::Hidden), QStringList {"cube.stl"});
        EXPECT_TRUE(installed() == before) << "the job went into the printer's folder";
        EXPECT_EQ(leftInTemp(), QStringList());
        ASSERT_TRUE(QFile::remove(outFolder));
    }
}

// A child with descriptors of the test's set at the numbers asked for, as a
// shell's `3>>f` gives them.
class WithDescriptors : public QProcess {
public:
    // `fd` (the test's, closed on exec) becomes `number` in the child.
    void give(int number, int fd) { m_given.push_back({number, fd}); }

protected:
    void setupChildProcess() override
    {
        // Out of the way first: a descriptor may stand at another's number, or at its own.
        int moved[8];
        for (size_t i = 0; i < m_given.size() && i < 8; ++i)
            moved[i] = ::fcntl(m_given[i].second, F_DUPFD, 100);
        for (size_t i = 0; i < m_given.size() && i < 8; ++i)
            ::dup2(moved[i], m_given[i].first);
    }

private:
    std::vector<std::pair<int, int>> m_given;
};

// A descriptor that closes with the scope.
struct HeldFd {
    int fd = -1;
    explicit HeldFd(int opened = -1) : fd(opened) {}
    ~HeldFd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    HeldFd(const HeldFd&) = delete;
    HeldFd& operator=(const HeldFd&) = delete;
};

// All of a file read through its descriptor, whatever its name became.
std::string readThrough(int fd)
{
    std::string got;
    char buffer[65536];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n <= 0)
            return got;
        got.append(buffer, size_t(n));
        at += n;
    }
}

// What comes out of `fd` (not blocking) until `run` has ended and nothing is left.
std::string drainWhileRunning(int fd, QProcess& run)
{
    std::string got;
    const QDeadlineTimer patience(300000);
    for (bool ended = false;;) {
        pollfd ready {fd, POLLIN, 0};
        ::poll(&ready, 1, 100);
        char buffer[65536];
        ssize_t n;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
            got.append(buffer, size_t(n));
        if (ended || patience.hasExpired())
            return got;
        ended = run.waitForFinished(0) || run.state() == QProcess::NotRunning;
    }
}

// Outputs a user names, each written where it points, the same job every time.
// A descriptor open when the run began ("-", /dev/stdout, /dev/fd/N,
// /proc/self/fd/N, with a trailing slash or not) takes the job as it is open:
// a file opened to append keeps what it held, one removed since is written
// all the same and no file takes its name, the timing lines go to standard
// error. What the rule refuses is refused, saying why.
class SliceBenchOutputs : public SliceBenchEnds {
protected:
    QString cube;
    std::string job; // the cube's job, written to a plain file

    void SetUp() override
    {
        cube = writeCube();
        QProcess run;
        start(run, {"KV520", "PLA", dir.filePath("reference.gcode"), cube});
        ASSERT_TRUE(run.waitForFinished(300000));
        ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
        job = testsupport::readFile(dir.filePath("reference.gcode"));
        ASSERT_NE(job.find(";LAYER:0\n"), std::string::npos);
    }
};

TEST_F(SliceBenchOutputs, GoWhereTheyPoint)
{
    ASSERT_TRUE(QDir().mkpath(dir.filePath("sub")));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("kept")));
    ASSERT_TRUE(QFile::link(dir.filePath("kept/real.gcode"), dir.filePath("link.gcode")));
    ASSERT_TRUE(QFile::link("/dev/fd/3", dir.filePath("to3.gcode")));
    ASSERT_TRUE(testsupport::makeNotRegular("NamedPipe", dir.filePath("fifo.gcode")));
    // Another file system where there is one: a memory-backed folder.
    QTemporaryDir elsewhere(QStringLiteral("/dev/shm/slice-bench-XXXXXX"));
    const QString other = elsewhere.isValid() ? elsewhere.filePath("job.gcode") : dir.filePath("other.gcode");
    const std::string held = "; what the file held before\n";
    enum Open {
        ByName,   // the job lands at `lands`
        Nowhere,  // a device that keeps nothing
        Fifo,     // `lands` is a named pipe the test reads
        Pipe,     // descriptor `fd` is a pipe the test reads
        Append,   // descriptor `fd` is `lands` opened to append
        Truncate, // descriptor `fd` is `lands` opened afresh
        Removed,  // descriptor `fd` is a file opened to append, removed before the run
    };
    const struct {
        const char* name;
        QString output;
        Open open;
        QString lands = QString(); // where the job is then, for a file
        int fd = -1;               // the descriptor the run gets
    } cases[] = {
        {"a bare name", "bare.gcode", ByName, dir.filePath("bare.gcode")},
        {"a relative path", "sub/relative.gcode", ByName, dir.filePath("sub/relative.gcode")},
        {"an absolute path", dir.filePath("sub/absolute.gcode"), ByName, dir.filePath("sub/absolute.gcode")},
        {"a link the user made", dir.filePath("link.gcode"), ByName, dir.filePath("kept/real.gcode")},
        {"another file system", other, ByName, other},
        {"/dev/null", "/dev/null", Nowhere},
        {"a named pipe", dir.filePath("fifo.gcode"), Fifo, dir.filePath("fifo.gcode")},
        {"/dev/stdout to a pipe", "/dev/stdout", Pipe, {}, 1},
        {"- to a pipe", "-", Pipe, {}, 1},
        {"/dev/stdout >> f", "/dev/stdout", Append, dir.filePath("f.gcode"), 1},
        {"- >> f", "-", Append, dir.filePath("f.gcode"), 1},
        {"/dev/stdout > f", "/dev/stdout", Truncate, dir.filePath("f.gcode"), 1},
        {"/proc/self/fd/1/ >> f", "/proc/self/fd/1/", Append, dir.filePath("f.gcode"), 1},
        {"/dev/fd/3 with 3>>f", "/dev/fd/3", Append, dir.filePath("f.gcode"), 3},
        {"/dev/fd/3/ with 3>>f", "/dev/fd/3/", Append, dir.filePath("f.gcode"), 3},
        {"a link the user made to /dev/fd/3, 3>>f", "to3.gcode", Append, dir.filePath("f.gcode"), 3},
        {"/proc/self/fd/6 on a removed file", "/proc/self/fd/6", Removed, dir.filePath("c.gcode"), 6},
        {"/proc/thread-self/fd/4 with 4>f", "/proc/thread-self/fd/4", Truncate, dir.filePath("f.gcode"), 4},
        {"/dev/fd/7 into a pipe", "/dev/fd/7", Pipe, {}, 7},
        // Numbers of two digits and more, as a shell's 12>>f or a program's own gives them.
        {"/dev/fd/12 with 12>>f", "/dev/fd/12", Append, dir.filePath("f.gcode"), 12},
        {"/proc/self/fd/10/ into a pipe", "/proc/self/fd/10/", Pipe, {}, 10},
        {"/dev/fd/123 with 123>f", "/dev/fd/123", Truncate, dir.filePath("f.gcode"), 123},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.open != ByName && !c.lands.isEmpty() && c.open != Fifo)
            testsupport::writeFile(c.lands, held);
        HeldFd file, reading, writing;
        WithDescriptors run;
        if (c.open == Append || c.open == Removed || c.open == Truncate) {
            const int flags = c.open == Truncate ? O_TRUNC : O_APPEND;
            file.fd = ::open(QFile::encodeName(c.lands).constData(), O_RDWR | O_CLOEXEC | flags);
            ASSERT_GE(file.fd, 0);
            run.give(c.fd, file.fd);
            if (c.open == Removed) {
                ASSERT_TRUE(QFile::remove(c.lands));
            }
        } else if (c.open == Pipe && c.fd != STDOUT_FILENO) {
            int ends[2];
            ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
            reading.fd = ends[0];
            ASSERT_EQ(::fcntl(reading.fd, F_SETFL, O_NONBLOCK), 0);
            writing.fd = ends[1];
            run.give(c.fd, writing.fd);
        } else if (c.open == Fifo) {
            reading.fd = ::open(QFile::encodeName(c.lands).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            ASSERT_GE(reading.fd, 0);
        }
        const QStringList before = besideTheOutput();
        run.setWorkingDirectory(dir.path());
        start(run, {"KV520", "PLA", c.output, cube});
        // The run holds its own end now: the pipe ends with it.
        if (writing.fd >= 0)
            ::close(std::exchange(writing.fd, -1));
        std::string got;
        if (reading.fd >= 0)
            got = drainWhileRunning(reading.fd, run);
        ASSERT_TRUE(run.state() == QProcess::NotRunning || run.waitForFinished(300000));
        const std::string err = run.readAllStandardError().toStdString();
        EXPECT_EQ(run.exitCode(), 0) << err;
        const bool kept = c.open == Append || c.open == Removed;
        if (c.open == Pipe && c.fd == STDOUT_FILENO)
            got = run.readAllStandardOutput().toStdString();
        else if (file.fd >= 0)
            got = readThrough(file.fd);
        else if (c.open == ByName)
            got = testsupport::readFile(c.lands);
        if (c.open != Nowhere) {
            EXPECT_TRUE(got == (kept ? held : std::string()) + job) << "not what it held, then the job alone";
        }
        if (c.fd == STDOUT_FILENO) {
            // The timing lines go beside the job, not into it.
            EXPECT_NE(err.find("layers             : "), std::string::npos) << err;
        }
        // A descriptor gives no file a name: not "-", not "c.gcode (deleted)".
        if (c.open != ByName) {
            EXPECT_EQ(besideTheOutput(), before);
        }
        EXPECT_EQ(leftInTemp(), QStringList());
    }
    EXPECT_TRUE(QFileInfo(dir.filePath("link.gcode")).isSymLink()) << "the user's link was replaced";
    EXPECT_TRUE(QFileInfo(dir.filePath("to3.gcode")).isSymLink()) << "the user's link was replaced";
}

// A descriptor the rule refuses: one open on a file the run reads, one of
// another process, one the run was not given. Nothing is read or written.
TEST_F(SliceBenchOutputs, ADescriptorTheRuleRefusesIsToldWhy)
{
    const std::string cubeBytes = testsupport::readFile(cube);
    const QString f = dir.filePath("f.gcode");
    testsupport::writeFile(f, "; what the file held before\n");
    // The test's own descriptor on f: another process's, to the run.
    const HeldFd mine(::open(QFile::encodeName(f).constData(), O_WRONLY | O_APPEND | O_CLOEXEC));
    ASSERT_GE(mine.fd, 0);
    const QString others = QStringLiteral("/proc/%1/fd/%2").arg(::getpid()).arg(mine.fd);
    const std::string another = "it is a descriptor of another process (" + std::to_string(::getpid()) + ")";
    // The lowest number the run is not given: the run's own files take it.
    int notGiven = 3;
    for (int flags; (flags = ::fcntl(notGiven, F_GETFD)) >= 0 && !(flags & FD_CLOEXEC);)
        ++notGiven;
    const QString notGivenName = QStringLiteral("/dev/fd/%1").arg(notGiven);
    const struct {
        const char* name;
        QString output;
        int fd;         // the descriptor the run gets open on `on`, to append; -1 for none
        QString on;
        std::string said;
    } cases[] = {
        {"- >> the model", "-", 1, cube, "is the input " + cube.toStdString()},
        {"/dev/stdout >> the model", "/dev/stdout", 1, cube, "is the input " + cube.toStdString()},
        {"/dev/fd/3 with 3>> the model", "/dev/fd/3", 3, cube, "is the input " + cube.toStdString()},
        {"/proc/self/fd/6/ with 6>> the model", "/proc/self/fd/6/", 6, cube, "is the input " + cube.toStdString()},
        {"/dev/fd/11 with 11>> the model", "/dev/fd/11", 11, cube, "is the input " + cube.toStdString()},
        {"another process's descriptor on f", others, -1, {}, another},
        {"another process's descriptor on f, a trailing slash", others + "/", -1, {}, another},
        {"a descriptor the run was not given", "/dev/fd/200", -1, {},
         "it is descriptor 200, which was closed when the run began"},
        {"one the run was not given, at a number it opens", notGivenName, -1, {},
         "it is descriptor " + std::to_string(notGiven) + ", which was closed when the run began"},
        {"a name in /dev/fd that is no descriptor", "/dev/fd/03", -1, {}, "it names no descriptor"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = besideTheOutput();
        const std::string fBefore = testsupport::readFile(f);
        HeldFd on;
        WithDescriptors run;
        if (c.fd >= 0) {
            on.fd = ::open(QFile::encodeName(c.on).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
            ASSERT_GE(on.fd, 0);
            run.give(c.fd, on.fd);
        }
        start(run, {"KV520", "PLA", c.output, cube});
        ASSERT_TRUE(run.waitForFinished(300000));
        const std::string err = run.readAllStandardError().toStdString();
        EXPECT_EQ(run.exitCode(), 1) << err;
        EXPECT_NE(err.find("slice_bench: "), std::string::npos) << err;
        EXPECT_NE(err.find(c.output.toStdString()), std::string::npos) << err;
        EXPECT_NE(err.find(c.said), std::string::npos) << err;
        EXPECT_NE(err.find("refused, nothing was written"), std::string::npos) << err;
        EXPECT_EQ(run.readAllStandardOutput().toStdString().find("is loaded"), std::string::npos) << "a model was read";
        EXPECT_EQ(testsupport::readFile(cube), cubeBytes) << "the model was written over";
        EXPECT_EQ(testsupport::readFile(f), fBefore) << "f was written";
        EXPECT_EQ(besideTheOutput(), before);
        EXPECT_EQ(leftInTemp(), QStringList());
    }
}

// The ways an output folder comes to take no new job, each stopping root too.
struct UnwritableFolder {
    const char* name;
    enum { Mode, ReadOnlyMount, Immutable, AppendOnly } how;
    bool earlier;                // a job from before stands at the output
    bool noUnnamedFiles = false; // the file system has no O_TMPFILE
};

void PrintTo(const UnwritableFolder& c, std::ostream* os) { *os << c.name; }

// Runs its child without the right to pass over a file's mode, which root
// has: a folder of mode 555 then stops it as it stops anyone else.
class WithoutModeOverride : public QProcess {
protected:
    void setupChildProcess() override
    {
        if (::geteuid() == 0
            && (::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) != 0
                || ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) != 0))
            ::_exit(111);
    }
};

class SliceBenchUnwritableFolder : public SliceBenchEnds, public ::testing::WithParamInterface<UnwritableFolder> {
protected:
    QString folder;
    QString attribute; // the one set on the folder, "i" or "a"

    void TearDown() override
    {
        if (!attribute.isEmpty())
            QProcess::execute("chattr", {"-" + attribute, folder});
        if (!folder.isEmpty())
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // `args` of `program` run with the folder as the case makes it.
    void startIn(QProcess& run, const QString& program, const QStringList& args)
    {
        if (GetParam().how != UnwritableFolder::ReadOnlyMount) {
            start(run, args, 8, program);
            return;
        }
        // In a mount space of the run's own; anyone but root maps themselves to root in it first.
        start(run,
              QStringList {geteuid() == 0 ? "-m" : "-rm", "/bin/sh", "-c",
                           "mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" && shift && exec \"$@\"",
                           "sh", folder, program}
                  + args,
              8, QStringLiteral("/usr/bin/unshare"));
    }
};

// A folder that takes no new job (its mode, a read-only mount, the immutable
// or the append-only flag, where the file system has unnamed files and where
// it has none) is told at once: before the model, a hundred thousand
// triangles, is read, as the run's own line about it shows; the earlier job
// stays as it was and nothing is left beside it.
TEST_P(SliceBenchUnwritableFolder, IsRefusedBeforeTheModelIsRead)
{
    const UnwritableFolder& c = GetParam();
    const QString model = sphere("sphere.stl", 225);
    folder = dir.filePath("out");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString out = folder + "/job.gcode";
    if (c.earlier)
        testsupport::writeFile(out, earlier);
    if (c.noUnnamedFiles)
        environment = {{"LD_PRELOAD", WRITE_HOLD_LIBRARY}, {"WRITE_HOLD_NO_TMPFILE", "1"}};
    if (c.how == UnwritableFolder::Mode) {
        ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup
                                                      | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    } else if (c.how == UnwritableFolder::Immutable || c.how == UnwritableFolder::AppendOnly) {
        const QString flag = c.how == UnwritableFolder::Immutable ? "i" : "a";
        QProcess chattr;
        chattr.start("chattr", {"+" + flag, folder});
        if (chattr.waitForFinished(60000) && chattr.exitStatus() == QProcess::NormalExit && chattr.exitCode() == 0)
            attribute = flag;
        else
            GTEST_SKIP() << "chattr +" << flag.toStdString()
                         << " cannot be set here: " << chattr.readAllStandardError().toStdString();
    }
    const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    // Where no mount space can be made (a chroot, a container without the
    // right), the mount case is left out rather than taken for a refusal.
    if (c.how == UnwritableFolder::ReadOnlyMount) {
        WithoutModeOverride setUp;
        startIn(setUp, "/bin/true", {});
        ASSERT_TRUE(setUp.waitForFinished(60000));
        if (setUp.exitStatus() != QProcess::NormalExit || (setUp.exitCode() != 0 && setUp.exitCode() != 111))
            GTEST_SKIP() << "no read-only mount here: " << setUp.readAllStandardError().toStdString();
    }

    // The folder stops a plain shell as it is made: the case is what it says.
    // An append-only one takes a new file but lets none be renamed or removed.
    WithoutModeOverride shell;
    const bool appendOnly = c.how == UnwritableFolder::AppendOnly;
    startIn(shell, "/bin/sh",
            {"-c", appendOnly ? "mv \"$0/job.gcode\" \"$0/probe\"" : ": > \"$0/probe\"", folder});
    ASSERT_TRUE(shell.waitForFinished(60000));
    ASSERT_NE(shell.exitCode(), 111) << "the run cannot be kept from passing over the folder's mode";
    ASSERT_NE(shell.exitCode(), 0) << (appendOnly ? "the folder lets a file be renamed" : "the folder takes a new file");
    ASSERT_FALSE(QFile::exists(folder + "/probe"));

    WithoutModeOverride run;
    startIn(run, testsupport::binDir() + "/slice_bench", {"KV520", "PLA", out, model});
    ASSERT_TRUE(run.waitForFinished(300000));
    const std::string err = run.readAllStandardError().toStdString();
    const std::string said = run.readAllStandardOutput().toStdString();
    ASSERT_EQ(run.exitStatus(), QProcess::NormalExit) << err;
    EXPECT_EQ(run.exitCode(), 1) << err;
    const std::string refused = "slice_bench: cannot write the output " + out.toStdString() + ": ";
    EXPECT_NE(err.find(refused + "its folder takes no new file: "), std::string::npos) << err;
    EXPECT_NE(err.find("; refused, nothing was written"), std::string::npos) << err;
    EXPECT_EQ(said.find("is loaded"), std::string::npos) << "the model was read first:\n" << said;
    if (c.earlier) {
        EXPECT_TRUE(testsupport::readFile(out) == earlier) << "the earlier job changed";
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    EXPECT_EQ(leftInTemp(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SliceBenchUnwritableFolder,
    ::testing::Values(UnwritableFolder {"mode 555 over an earlier job", UnwritableFolder::Mode, true},
                      UnwritableFolder {"mode 555, a new file", UnwritableFolder::Mode, false},
                      UnwritableFolder {"a read-only mount", UnwritableFolder::ReadOnlyMount, true},
                      UnwritableFolder {"the immutable flag", UnwritableFolder::Immutable, true},
                      UnwritableFolder {"the append-only flag", UnwritableFolder::AppendOnly, true},
                      UnwritableFolder {"mode 555, no unnamed files", UnwritableFolder::Mode, true, true},
                      UnwritableFolder {"a read-only mount, no unnamed files", UnwritableFolder::ReadOnlyMount, true,
                                        true},
                      UnwritableFolder {"the immutable flag, no unnamed files", UnwritableFolder::Immutable, true,
                                        true},
                      UnwritableFolder {"the append-only flag, no unnamed files", UnwritableFolder::AppendOnly, true,
                                        true}),
    [](const ::testing::TestParamInfo<UnwritableFolder>& info) { return std::to_string(info.index); });

// An output folder on a full disk is told before the model is read, where
// the file system says so by its count of free blocks, with unnamed files or
// without. The earlier job stays,
// nothing is left beside it, and the refusal says "cannot create" once.
class SliceBenchFullFolder : public SliceBenchEnds, public ::testing::WithParamInterface<bool> {};

TEST_P(SliceBenchFullFolder, IsRefusedBeforeTheModelIsRead)
{
    testsupport::FullFolder full;
    if (!full.mounted())
        GTEST_SKIP() << "no small file system of its own to fill here";
    const QString model = sphere("sphere.stl", 225);
    const QString out = full.filePath("job.gcode");
    testsupport::writeFile(out, earlier);
    full.fill();
    if (GetParam())
        environment = {{"LD_PRELOAD", WRITE_HOLD_LIBRARY}, {"WRITE_HOLD_NO_TMPFILE", "1"}};
    const QStringList before = QDir(full.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    QProcess run;
    start(run, {"KV520", "PLA", out, model});
    ASSERT_TRUE(run.waitForFinished(300000));
    const std::string err = run.readAllStandardError().toStdString();
    const std::string said = run.readAllStandardOutput().toStdString();
    ASSERT_EQ(run.exitStatus(), QProcess::NormalExit) << err;
    EXPECT_EQ(run.exitCode(), 1) << err;
    const std::string refused = "slice_bench: cannot write the output " + out.toStdString()
                                + ": its folder takes no new file: cannot create a file beside " + out.toStdString()
                                + ": " + std::strerror(ENOSPC) + "; refused, nothing was written\n";
    EXPECT_EQ(err, refused);
    EXPECT_EQ(said.find("is loaded"), std::string::npos) << "the model was read first:\n" << said;
    EXPECT_TRUE(testsupport::readFile(out) == earlier) << "the earlier job changed";
    EXPECT_EQ(QDir(full.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    EXPECT_EQ(leftInTemp(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(FileSystems, SliceBenchFullFolder, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "NoUnnamedFiles" : "UnnamedFiles");
                         });

// A create the folder's file system refuses though its kernel side allowed
// it (a file server's refusal, where there are no unnamed files to try it
// with) shows only at the job's end: the earlier job stays, and each line
// says "cannot create" once.
TEST_F(SliceBenchEnds, ARefusedCreateIsSaidOnce)
{
    const QString out = output();
    environment = {{"LD_PRELOAD", WRITE_HOLD_LIBRARY}, {"WRITE_HOLD_NO_TMPFILE", "1"}, {"WRITE_HOLD_REFUSE_CREATE", "1"}};
    QProcess run;
    start(run, {"KV520", "PLA", out, writeCube()});
    ASSERT_TRUE(run.waitForFinished(300000));
    const QString err = QString::fromLocal8Bit(run.readAllStandardError());
    EXPECT_EQ(run.exitCode(), 1) << err.toStdString();
    const QString said = "slice_bench: slicing did not finish: cannot write " + out + ": cannot create a file beside "
                         + out + ": " + QString::fromLocal8Bit(std::strerror(EPERM)) + "\n";
    EXPECT_TRUE(err.endsWith(said)) << err.toStdString();
    for (const QString& line : err.split('\n'))
        EXPECT_LE(line.count("cannot create"), 1) << line.toStdString();
    EXPECT_TRUE(testsupport::readFile(out) == earlier) << "the earlier job changed";
    EXPECT_EQ(leftInTemp(), QStringList());
}

// What a user or a watcher sees of a folder: every name with what it holds,
// and the folder's own modification and change times.
std::string folderState(const QString& folder)
{
    std::string state;
    for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        state += name.toStdString() + ": " + testsupport::readFile(QDir(folder).filePath(name)) + "\n";
    struct stat status {};
    if (::stat(QFile::encodeName(folder).constData(), &status) != 0)
        return state + "cannot be looked at\n";
    for (const timespec& t : {status.st_mtim, status.st_ctim})
        state += std::to_string(t.tv_sec) + "." + std::to_string(t.tv_nsec) + "\n";
    return state;
}

// The output's folder check, where the file system has unnamed files
// (O_TMPFILE) and where it has none: it gives no name, so nothing of it
// stays or shows.
class SliceBenchFolderCheck : public SliceBenchEnds, public ::testing::WithParamInterface<bool> {
protected:
    QString folder, out;
    std::string before;

    void SetUp() override
    {
        folder = dir.filePath("out");
        ASSERT_TRUE(QDir().mkpath(folder));
        out = folder + "/job.gcode";
        testsupport::writeFile(out, earlier);
        // Apart from the folder's making, whose times a kill's would otherwise hide in.
        timespec times[2] = {{0, UTIME_NOW}, {1000000000, 123456789}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), times, 0), 0);
        before = folderState(folder);
    }
    std::map<QString, QString> preloaded() const
    {
        std::map<QString, QString> env {{"WRITE_HOLD_DIR", QDir(folder).canonicalPath()}};
        if (GetParam())
            env["WRITE_HOLD_NO_TMPFILE"] = "1";
        return env;
    }
};

// Killed at each step it is held at before its model is read (an unnamed
// file made in the folder, a name given there, the model's open), a run
// leaves the folder as it was: the earlier job alone, the folder's times
// unchanged. A name given before the model is read fails the test.
TEST_P(SliceBenchFolderCheck, AKillBeforeTheModelIsReadLeavesTheFolderAsItWas)
{
    const QString model = writeCube();
    std::map<QString, QString> hold = preloaded();
    hold["WRITE_HOLD_AT"] = "unnamed,named";
    hold["WRITE_HOLD_OPEN"] = model;
    std::vector<std::string> steps; // where each run was killed
    while (steps.empty() || (steps.back() != "open" && steps.size() < 4)) {
        HeldRun run;
        ASSERT_TRUE(run.startHeld(testsupport::binDir() + "/slice_bench", {"KV520", "PLA", out, model}, temp.path(),
                                  hold));
        std::string step;
        for (size_t i = 0; i <= steps.size(); ++i) {
            if (i > 0)
                run.letGo();
            step = run.nextStep();
            ASSERT_FALSE(step.empty()) << "the run ended first:\n" << run.err();
        }
        steps.push_back(step);
        ASSERT_EQ(::kill(pid_t(run.processId()), SIGKILL), 0);
        ASSERT_TRUE(run.waitForFinished(300000));
        EXPECT_EQ(folderState(folder), before) << "killed at " << step;
    }
    std::string order;
    for (const std::string& step : steps)
        order += step + " ";
    EXPECT_EQ(steps.back(), "open") << "killed at " << order;
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "named"), 0) << "a name was given first: " << order;
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "unnamed"), GetParam() ? 0 : 1) << order;
}

// A run that fails on a missing model changes nothing of the folder: its
// times stay, and a watcher sees no name made, changed, moved or removed.
TEST_P(SliceBenchFolderCheck, AMissingModelLeavesNoSignInTheFolder)
{
    environment = preloaded();
    environment["LD_PRELOAD"] = WRITE_HOLD_LIBRARY;
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    const HeldFd watching(watch);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(folder).constData(),
                                  IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_MODIFY),
              0);
    QProcess run;
    start(run, {"KV520", "PLA", out, dir.filePath("missing.stl")});
    ASSERT_TRUE(run.waitForFinished(300000));
    const std::string err = run.readAllStandardError().toStdString();
    EXPECT_EQ(run.exitCode(), 1) << err;
    EXPECT_NE(err.find("slice_bench: cannot load " + dir.filePath("missing.stl").toStdString()), std::string::npos)
        << err;
    EXPECT_EQ(folderState(folder), before);
    // Every event of the run is queued by the time it has ended.
    alignas(inotify_event) char events[4096];
    std::string seen;
    for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;)
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            seen += std::to_string(event->mask) + " " + (event->len ? event->name : "") + "\n";
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    EXPECT_EQ(seen, "");
    EXPECT_EQ(leftInTemp(), QStringList());
}

// A user's file at a name the run picks for itself, planted just before
// the first create, link and rename of each kind, where renames cannot
// refuse to replace: the run never renames over it nor removes it, and
// the job still goes in place.
TEST_P(SliceBenchFolderCheck, APlantedNameIsNeitherRenamedOverNorRemoved)
{
    const QString model = writeCube();
    environment = preloaded();
    environment["LD_PRELOAD"] = WRITE_HOLD_LIBRARY;
    environment["WRITE_HOLD_PLANT"] = "job.gcode";
    environment["WRITE_HOLD_NO_NOREPLACE"] = "1";
    const QString list = dir.filePath("planted");
    environment["WRITE_HOLD_PLANTED"] = list;
    QProcess run;
    start(run, {"KV520", "PLA", out, model});
    ASSERT_TRUE(run.waitForFinished(300000));
    const std::string err = run.readAllStandardError().toStdString();
    EXPECT_EQ(run.exitCode(), 0) << err;
    EXPECT_NE(testsupport::readFile(out).find(";LAYER:0\n"), std::string::npos);
    const QStringList planted =
        QString::fromStdString(testsupport::readFile(list)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(planted.isEmpty()) << "no name was planted: the case shows nothing";
    for (const QString& name : planted)
        EXPECT_EQ(testsupport::readFile(QDir(folder).filePath(name)), "planted\n") << name.toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(),
              planted.size() + 1);
}

INSTANTIATE_TEST_SUITE_P(FileSystems, SliceBenchFolderCheck, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "WithoutUnnamedFiles" : "WithUnnamedFiles");
                         });

// A signal during the last steps: before the new job is in place the earlier
// one stays and the run ends stopped; once it is in place the run ends as
// done and says so. A flush that never ends is cut by the program after its
// ten seconds, its temporary removed even where it has a name.
struct LastStep {
    const char* name;
    const char* holdAt;   // "fsync": the job flushed, not in place; "renamed": in place
    bool noUnnamedFiles;  // the file system has no O_TMPFILE
    bool hangs;           // the step is never let go
    int exitCode;
    bool newJob;
    const char* said;
};

void PrintTo(const LastStep& c, std::ostream* os) { *os << c.name; }

class SliceBenchLastStep : public SliceBenchEnds, public ::testing::WithParamInterface<LastStep> {};

TEST_P(SliceBenchLastStep, EndsAsTheOutputStands)
{
    const LastStep& c = GetParam();
    const QString cube = writeCube();
    const QString out = output();
    const QStringList before = besideTheOutput();
    std::map<QString, QString> hold{{"WRITE_HOLD_DIR", QDir(dir.path()).canonicalPath()}, {"WRITE_HOLD_AT", c.holdAt}};
    if (c.noUnnamedFiles)
        hold["WRITE_HOLD_NO_TMPFILE"] = "1";
    HeldRun run;
    ASSERT_TRUE(run.startTo(c.holdAt, testsupport::binDir() + "/slice_bench", {"KV520", "PLA", out, cube}, temp.path(),
                            hold))
        << run.err();
    if (c.noUnnamedFiles) {
        EXPECT_EQ(besideTheOutput().size(), before.size() + 1) << "the temporary has a name";
    }
    ASSERT_EQ(::kill(pid_t(run.processId()), SIGTERM), 0);
    // Taken by the run before it goes on: the step's outcome is then certain.
    run.waitForError("slice_bench: Terminated: stopping\n");
    if (!c.hangs)
        run.letGo();
    ASSERT_TRUE(run.waitForFinished(300000));
    const std::string err = run.err();
    ASSERT_EQ(run.exitStatus(), QProcess::NormalExit) << err;
    EXPECT_EQ(run.exitCode(), c.exitCode) << err;
    EXPECT_NE(err.find(c.said), std::string::npos) << err;
    const std::string job = testsupport::readFile(out);
    if (c.newJob)
        EXPECT_NE(job.find(";LAYER:0\n"), std::string::npos);
    else
        EXPECT_TRUE(job == earlier) << "the earlier job was replaced";
    EXPECT_EQ(besideTheOutput(), before) << "a temporary was left";
    EXPECT_EQ(leftInTemp(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Steps, SliceBenchLastStep,
    ::testing::Values(LastStep {"flushed, not in place", "fsync", false, false, 128 + SIGTERM, false,
                                "slice_bench: stopped by Terminated; the output stays as it was"},
                      LastStep {"flushed without O_TMPFILE", "fsync", true, false, 128 + SIGTERM, false,
                                "slice_bench: stopped by Terminated"},
                      LastStep {"in place", "renamed", false, false, 0, true,
                                "slice_bench: the new job was in place when Terminated came; it stays"},
                      LastStep {"a flush that hangs, without O_TMPFILE", "fsync", true, true, 128 + SIGTERM, false,
                                "slice_bench: did not stop within 10 s of the signal"}),
    [](const ::testing::TestParamInfo<LastStep>& info) { return std::to_string(info.index); });

INSTANTIATE_TEST_SUITE_P(
    Signals, SliceBenchSignal,
    ::testing::Values(SignalCase {SIGINT, "folder"}, SignalCase {SIGTERM, "folder"}, SignalCase {SIGHUP, "folder"},
                      SignalCase {SIGINT, "job.tempGcod2"}, SignalCase {SIGTERM, "job.tempGcod2"},
                      SignalCase {SIGHUP, "job.tempGcod2"}, SignalCase {SIGQUIT, "job.tempGcod2"},
                      SignalCase {SIGINT, "loaded"}, SignalCase {SIGTERM, "loaded"}, SignalCase {SIGHUP, "loaded"},
                      SignalCase {SIGQUIT, "loaded"}, SignalCase {SIGUSR1, "loaded"},
                      SignalCase {SIGABRT, "loaded", true}, SignalCase {SIGSEGV, "loaded", true}));

} // namespace
