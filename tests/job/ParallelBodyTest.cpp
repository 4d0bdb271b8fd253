// The G-code body is planned ahead on several threads from guessed starts,
// taken or planned again in layer order, and written on several threads:
// the final file, the layer view's record and the totals must be the same
// bytes and numbers on any number of threads, cancel must still stop after
// the layer in hand, and a failed write must still fail the job.
#include "job/SlicingRun.h"

#include "common/TestSupport.h"
#include "slicer/InfillVoxel.h"
#include "slicer/ProgressSink.h"
#include "harness/slicer/ShippedPlate.h"
#include "PlateJob.h"
#include "common/OmpThreads.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using fixtures::Mesh;

// The plates are moved near the middle of the bed, which is at 0.
constexpr int32_t kAt = -16000;

Mesh shifted(Mesh mesh, int32_t dx, int32_t dy)
{
    for (Point3& p : mesh.points) {
        p.x += dx;
        p.y += dy;
    }
    return mesh;
}

// A torus lying on the plate: major radius R, minor radius r, micrometres.
Mesh torus(double R, double r, int around, int tube)
{
    Mesh m;
    const double pi = 3.141592653589793;
    for (int i = 0; i < around; ++i) {
        const double u = 2 * pi * i / around;
        for (int j = 0; j < tube; ++j) {
            const double v = 2 * pi * j / tube;
            const double d = R + r * std::cos(v);
            m.points.emplace_back(int32_t(d * std::cos(u)), int32_t(d * std::sin(u)), int32_t(r + r * std::sin(v)));
        }
    }
    auto at = [&](int i, int j) { return int32_t((i % around) * tube + (j % tube)); };
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < tube; ++j) {
            m.faces.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            m.faces.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    return m;
}

// A shell facing inwards: the wall of a cavity.
Mesh inverted(Mesh mesh)
{
    for (auto& f : mesh.faces)
        std::swap(f[1], f[2]);
    return mesh;
}

struct PlateCase {
    const char* name;
    std::function<std::vector<Mesh>()> models;
    bool raft = false;
    bool support = false;
    int infillPattern = 0;
    // Small layers slowed to a long minimal time, the head lifted aside after each.
    bool headLift = false;
};

std::vector<PlateCase> plateCases()
{
    return {
        {"Torus", [] { return std::vector<Mesh>{torus(14000, 4000, 48, 16)}; }},
        // A box with a cavity, and a block standing inside the cavity.
        {"MultiShell",
         [] {
             return std::vector<Mesh>{fixtures::joined({fixtures::box(0, 0, 0, 24000, 24000, 8000),
                                                        inverted(fixtures::box(4000, 4000, 1000, 20000, 20000, 7000)),
                                                        fixtures::box(9000, 9000, 1000, 15000, 15000, 7000)})};
         }},
        {"RaftAndSupport",
         [] { return std::vector<Mesh>{fixtures::tShape(0, 6000, 12000, 18000, 6000, 9000, 0, 8000)}; },
         true, true},
        {"VoxelInfill", [] { return std::vector<Mesh>{fixtures::sphere(8000, 8000, 8000, 8000, 12, 24)}; }, false,
         false, 4},
        // Pattern 5 cuts the other walls of the lattice; two models, each with its own.
        {"VoxelInfillPattern5",
         [] {
             return std::vector<Mesh>{fixtures::sphere(8000, 8000, 8000, 8000, 12, 24),
                                      fixtures::box(20000, 0, 0, 30000, 10000, 9000)};
         },
         false, false, 5},
        {"SeveralModels",
         [] {
             return std::vector<Mesh>{fixtures::box(0, 0, 0, 8000, 8000, 6000),
                                      fixtures::sphere(22000, 4000, 5000, 5000, 10, 20),
                                      shifted(torus(6000, 2000, 32, 12), 8000, 24000),
                                      fixtures::box(20000, 18000, 0, 23000, 30000, 9000)};
         }},
        {"SmallLayersLiftTheHead",
         [] {
             return std::vector<Mesh>{fixtures::box(0, 0, 0, 3000, 3000, 6000),
                                      fixtures::box(12000, 0, 0, 15000, 3000, 4000)};
         },
         false, false, 0, true},
    };
}

// What one slicing run leaves: the final file, the layer view and the totals.
struct Sliced {
    SlicingResult result = SlicingResult::Failed;
    std::string file;
    std::vector<engine::LayerPathG> layers;
    double printTime = 0;
    double filament = 0;
};

Sliced sliceOn(const PlateCase& c, int threads, bool linesAhead = true)
{
    testsupport::OmpThreads on(threads);
    QTemporaryDir dir;
    fixtures::ShippedPlate plate("KV520");
    EXPECT_TRUE(plate.loaded);
    for (const Mesh& m : c.models())
        plate.add(shifted(m, kAt, kAt));
    plate.profile.platform_adhesion.value = c.raft ? 2 : 0;
    plate.profile.support.value = c.support ? 2 : 0;
    plate.profile.infill_pattern.value = c.infillPattern;
    plate.profile.layer_height.value = 0.3;
    if (c.headLift) {
        plate.profile.cool_head_lift.value = true;
        plate.profile.cool_min_layer_time.value = 20;
    }
    plate.window.adhesion = plate.profile.platform_adhesion.value;
    plate.processor.linesAhead = linesAhead;

    SlicingJob job;
    platejob::aimAt(job, plate, dir, "/models/plate.stl");

    Sliced out;
    testing::internal::CaptureStdout();
    out.result = runSlicing(job);
    testing::internal::GetCapturedStdout();
    out.file = testsupport::readFile(job.finalPath);
    // The voxel plates are sliced with their lattices, not the line infill a refused one falls back to.
    if (c.infillPattern == 4 || c.infillPattern == 5) {
        EXPECT_EQ(plate.processor.voxelInfills.size(), c.models().size());
        for (const InfillVoxel& voxel : plate.processor.voxelInfills)
            EXPECT_TRUE(voxel.hasLattice());
    }
    out.layers = plate.window.layers;
    out.printTime = plate.processor.gcode.getTotalPrintTime();
    out.filament = plate.processor.gcode.getTotalFilamentUsed(0);
    return out;
}

// Index of the first differing line, for a readable failure.
std::string firstDifference(const std::string& a, const std::string& b)
{
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    const size_t from = a.rfind('\n', i == 0 ? 0 : i - 1);
    const size_t start = from == std::string::npos ? 0 : from + 1;
    return "at byte " + std::to_string(i) + ": \"" + a.substr(start, 80) + "\" vs \"" + b.substr(start, 80) + "\"";
}

bool sameLayers(const std::vector<engine::LayerPathG>& a, const std::vector<engine::LayerPathG>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t l = 0; l < a.size(); ++l) {
        if (a[l].size() != b[l].size())
            return false;
        for (size_t r = 0; r < a[l].size(); ++r) {
            const engine::PathG& x = a[l][r];
            const engine::PathG& y = b[l][r];
            if (x.type != y.type || x.points.size() != y.points.size())
                return false;
            for (size_t k = 0; k < x.points.size(); ++k)
                if (x.points[k].x != y.points[k].x || x.points[k].y != y.points[k].y || x.points[k].z != y.points[k].z)
                    return false;
        }
    }
    return true;
}

void PrintTo(const PlateCase& c, std::ostream* os) { *os << c.name; }

class ParallelBody : public ::testing::TestWithParam<PlateCase> {};

TEST_P(ParallelBody, SameFileViewAndTotalsOnEveryThreadCount)
{
    const Sliced serial = sliceOn(GetParam(), 1);
    ASSERT_EQ(serial.result, SlicingResult::Done);
    ASSERT_NE(serial.file.find(";LAYER:3\n"), std::string::npos);
    ASSERT_NE(serial.file.find(";ESTIMATION_TIME: ["), std::string::npos);
    ASSERT_GT(serial.printTime, 0);
    ASSERT_GT(serial.filament, 0);
    ASSERT_FALSE(serial.layers.empty());
    if (GetParam().headLift) {
        ASSERT_NE(serial.file.find(";Small layer, adding delay"), std::string::npos);
    }

    struct Run {
        int threads;
        bool linesAhead;
    };
    for (Run run : {Run{2, true}, Run{3, true}, Run{8, true}, Run{8, false}}) {
        SCOPED_TRACE("threads " + std::to_string(run.threads) + (run.linesAhead ? "" : ", lines made in place"));
        const Sliced other = sliceOn(GetParam(), run.threads, run.linesAhead);
        ASSERT_EQ(other.result, SlicingResult::Done);
        EXPECT_TRUE(other.file == serial.file) << firstDifference(serial.file, other.file);
        EXPECT_TRUE(sameLayers(other.layers, serial.layers));
        EXPECT_EQ(other.printTime, serial.printTime);
        EXPECT_EQ(other.filament, serial.filament);
    }
}

INSTANTIATE_TEST_SUITE_P(Plates, ParallelBody, ::testing::ValuesIn(plateCases()),
                         [](const ::testing::TestParamInfo<PlateCase>& info) { return std::string(info.param.name); });

// Cancels the layer writer at its poll after layer cancelAt.
class CancelAfter : public ProgressSink {
public:
    explicit CancelAfter(int layer) : cancelAt(layer) {}
    int cancelAt;
    std::vector<int> values;

    void begin(const QString& text, int) override
    {
        writing = text == QLatin1String("Generating GCode..");
        polls = 0;
    }
    void setValue(int value) override
    {
        if (writing)
            values.push_back(value);
    }
    bool wasCanceled() const override { return writing && polls++ >= cancelAt; }
    void end() override { writing = false; }

private:
    bool writing = false;
    mutable int polls = 0;
};

// The processor's stages and body, straight into a file of the test's choice.
struct BodyPlate : fixtures::ShippedPlate {
    explicit BodyPlate(const Mesh& mesh) : ShippedPlate("KV520")
    {
        EXPECT_TRUE(loaded);
        add(shifted(mesh, kAt, kAt));
        profile.layer_height.value = 0.1;
        convert(false, false);
    }
};

std::string fullBody(const Mesh& mesh, const QString& path)
{
    BodyPlate plate(mesh);
    EXPECT_TRUE(plate.prepare());
    EXPECT_TRUE(plate.processor.gcode.setFilename(path.toUtf8().constData()));
    testing::internal::CaptureStdout();
    EXPECT_TRUE(plate.processor.writeGCode(plate.plate));
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(plate.processor.gcode.close());
    return testsupport::readFile(path);
}

TEST(ParallelBodyCancel, StopsAfterTheLayerInHandOnAnyThreadCount)
{
    QTemporaryDir dir;
    const Mesh cylinderish = fixtures::sphere(6000, 6000, 6000, 6000, 8, 12);
    const std::string whole = fullBody(cylinderish, dir.filePath("whole.gcode"));
    ASSERT_NE(whole.find(";LAYER:60\n"), std::string::npos);

    // Before, inside and just past the first batch of layers in hand.
    for (int threads : {1, 8}) {
        for (int k : {0, 5, 33}) {
            SCOPED_TRACE("threads " + std::to_string(threads) + ", cancel after layer " + std::to_string(k));
            testsupport::OmpThreads on(threads);
            BodyPlate plate(cylinderish);
            CancelAfter progress(k);
            plate.window.progress = &progress;
            ASSERT_TRUE(plate.prepare());
            const QString path = dir.filePath("cancelled.gcode");
            ASSERT_TRUE(plate.processor.gcode.setFilename(path.toUtf8().constData()));
            testing::internal::CaptureStdout();
            EXPECT_FALSE(plate.processor.writeGCode(plate.plate));
            EXPECT_NE(testing::internal::GetCapturedStdout().find("canceled!\n"), std::string::npos);

            // Layers 0 to k and nothing after, exactly as the whole run wrote them.
            const std::string body = testsupport::readFile(path);
            const size_t next = whole.find(";LAYER:" + std::to_string(k + 1) + "\n");
            ASSERT_NE(next, std::string::npos);
            EXPECT_TRUE(body == whole.substr(0, next)) << firstDifference(whole, body);
            EXPECT_EQ(int(plate.window.layers.size()), k + 1);
            std::vector<int> values = {0};
            for (int l = 0; l < k; ++l)
                values.push_back(l);
            EXPECT_EQ(progress.values, values);
            EXPECT_EQ(plate.processor.gcode.getFileSize(), 0);
        }
    }
}

TEST(ParallelBodyFailure, AFailedWriteFailsTheBodyOnAnyThreadCount)
{
    for (int threads : {1, 8}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        testsupport::OmpThreads on(threads);
        BodyPlate plate(fixtures::box(0, 0, 0, 20000, 20000, 6000));
        ASSERT_TRUE(plate.prepare());
        // Every write to this device fails for want of space.
        ASSERT_TRUE(plate.processor.gcode.setFilename("/dev/full"));
        testing::internal::CaptureStdout();
        plate.processor.writeGCode(plate.plate);
        const bool finished = plate.processor.gcode.finalize();
        testing::internal::GetCapturedStdout();
        EXPECT_FALSE(finished);
        EXPECT_TRUE(plate.processor.gcode.hasFailed());
    }
}

} // namespace
