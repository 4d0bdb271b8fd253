#include "job/SlicingRun.h"

#include "common/OmpThreads.h"
#include "common/TestSupport.h"
#include "slicer/ProgressSink.h"
#include "harness/slicer/ShippedPlate.h"
#include "PlateJob.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sstream>
#include <malloc.h>
#include <sys/resource.h>
#include <string>

namespace {

// Cancels the stage with the given label at its first poll.
class CancelStage : public ProgressSink {
public:
    explicit CancelStage(QString label) : m_cancel(std::move(label)) {}
    void begin(const QString& label, int) override { m_label = label; }
    void setValue(int) override {}
    bool wasCanceled() const override { return m_label == m_cancel; }
    void end() override { m_label.clear(); }

private:
    QString m_cancel;
    QString m_label;
};

class SlicingRun : public ::testing::Test {
protected:
    QTemporaryDir dir;
    fixtures::ShippedPlate plate{"KV520"};
    SlicingJob job;

    void SetUp() override
    {
        ASSERT_TRUE(plate.loaded);
        plate.add(fixtures::box(0, 0, 0, 10000, 10000, 10000));
        plate.profile.platform_adhesion.value = 0;
        plate.profile.support.value = 0;
        platejob::aimAt(job, plate, dir, "/models/cube.stl");
    }

    // The moves after the first layer line.
    std::string bodyMoves()
    {
        const std::string all = testsupport::readFile(job.finalPath);
        const size_t at = all.find(";LAYER:0\n");
        EXPECT_NE(at, std::string::npos);
        std::istringstream in(all.substr(at == std::string::npos ? all.size() : at));
        std::string moves, line;
        while (std::getline(in, line))
            if (line.rfind("G1 ", 0) == 0)
                moves += line + '\n';
        return moves;
    }
};

struct FlavourCase { int flavour; const char* extruding; const char* absent; };
class SlicingRunFlavour : public SlicingRun, public ::testing::WithParamInterface<FlavourCase> {};

// The exporter's clear() resets the flavour: the job must put the user's back.
TEST_P(SlicingRunFlavour, BodyIsWrittenInTheProfilesFlavour)
{
    plate.profile.gcode_flavor.value = GetParam().flavour;
    ASSERT_EQ(runSlicing(job), SlicingResult::Done);
    EXPECT_FALSE(QFile::exists(job.bodyPath));
    const std::string moves = bodyMoves();
    EXPECT_NE(moves.find(GetParam().extruding), std::string::npos);
    EXPECT_EQ(moves.find(GetParam().absent), std::string::npos);
}
INSTANTIATE_TEST_SUITE_P(Cases, SlicingRunFlavour, ::testing::Values(
    FlavourCase{0, " E", " A"}, FlavourCase{4, " A", " E"}));

TEST_F(SlicingRun, FinalFileCarriesHeaderStartBodyAndEnd)
{
    ASSERT_EQ(runSlicing(job), SlicingResult::Done);
    const std::string all = testsupport::readFile(job.finalPath);
    EXPECT_EQ(all.rfind("\n;PLOVA Vorezov Version : 1.1.3\n\n;Layer_Height(mm) : ", 0), 0u);
    EXPECT_NE(all.find(";FILENAME[1/1] Y3ViZQ==\n"), std::string::npos);
    EXPECT_NE(all.find(";PRINTER_MODEL: [KV520]"), std::string::npos);
    EXPECT_NE(all.find(";DIMENSION: [10:10:10]\n"), std::string::npos);
    EXPECT_NE(all.find(";MATERIAL: [PLA]\n"), std::string::npos);
    EXPECT_LT(all.find(";TOTAL_RAFTLAYER: [0]"), all.find(";LAYER:0\n"));
    ASSERT_FALSE(plate.config.endCode.empty());
    EXPECT_EQ(all.substr(all.size() - plate.config.endCode.size()), plate.config.endCode);
}

// What stands at the final path is replaced by a whole job or not at all: for
// slice_bench it is the user's own file.
TEST_F(SlicingRun, CancelledWritingLeavesNoBodyAndTheEarlierFile)
{
    testsupport::writeFile(job.finalPath, "earlier job\n");
    CancelStage cancel("Generating GCode..");
    plate.window.progress = &cancel;
    EXPECT_EQ(runSlicing(job), SlicingResult::Cancelled);
    EXPECT_FALSE(QFile::exists(job.bodyPath));
    EXPECT_EQ(testsupport::readFile(job.finalPath), "earlier job\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QFileInfo(job.finalPath).fileName()});
}

TEST_F(SlicingRun, CancelledStageClearsResultsAndMarksModels)
{
    testsupport::writeFile(job.finalPath, "earlier job\n");
    CancelStage cancel("Generating Inset..");
    plate.window.progress = &cancel;
    EXPECT_EQ(runSlicing(job), SlicingResult::Stopped);
    EXPECT_EQ(testsupport::readFile(job.finalPath), "earlier job\n");
    for (const zoltVolume& model : plate.plate.volumes)
        EXPECT_TRUE(model.modified);
}

// A stop that reaches the processor once the run has begun but before its
// stages look (the window's Cancel while the settings are taken over) ends
// the run before any stage: cleared as the stages began, it was lost, and the
// support step, which shows no progress of its own, ran to its end.
TEST_F(SlicingRun, AStopBeforeTheStagesLookEndsTheRun)
{
    struct Stages : ProgressSink {
        QStringList begun;
        void begin(const QString& label, int) override { begun << label; }
        void setValue(int) override {}
        bool wasCanceled() const override { return false; }
        void end() override {}
    } stages;
    plate.window.progress = &stages;
    testsupport::writeFile(job.finalPath, "earlier job\n");
    job.prepare = [this](const std::function<bool()>&) { plate.processor.requestStop(); };
    EXPECT_EQ(runSlicing(job), SlicingResult::Stopped);
    EXPECT_EQ(stages.begun.join(", ").toStdString(), "") << "stages ran after the stop";
    EXPECT_TRUE(testsupport::readFile(job.finalPath) == "earlier job\n") << "the run wrote a job";

    // The next run begins afresh.
    job.prepare = nullptr;
    EXPECT_EQ(runSlicing(job), SlicingResult::Done);
}

TEST_F(SlicingRun, BodyWriteFailureIsReportedAndTheEarlierFileKept)
{
    // The body opens but every write fails, as on a full disk.
    if (!QFileInfo::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    ASSERT_TRUE(QFile::link("/dev/full", job.bodyPath));
    testsupport::writeFile(job.finalPath, "earlier job\n");
    QString error;
    EXPECT_EQ(runSlicing(job, nullptr, &error), SlicingResult::Failed);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(testsupport::readFile(job.finalPath), "earlier job\n");
    EXPECT_FALSE(QFileInfo(job.bodyPath).isSymLink()) << "the failed body is removed";
    EXPECT_TRUE(QFileInfo::exists("/dev/full"));
}

TEST_F(SlicingRun, UnwritableBodyIsAFailureNotASuccess)
{
    job.bodyPath = dir.filePath("no/such/folder/job.tempGcod2");
    QString error;
    EXPECT_EQ(runSlicing(job, nullptr, &error), SlicingResult::Failed);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(job.finalPath));
}

} // namespace

namespace {

long addressSpaceKiB()
{
    const std::string status = testsupport::readFile("/proc/self/status");
    const size_t at = status.find("VmSize:");
    return at == std::string::npos ? -1 : std::atol(status.c_str() + at + 7);
}

constexpr const char* kLowMemoryChild = "PLOVA_LOW_MEMORY_CHILD";

} // namespace

// The half of the test below that runs in the child: under a low address-space
// limit the job ends with the message, the plate keeps its models, the job
// already at the output path stays, and once the limit is lifted the same
// plate slices.
TEST(SlicingRunLowMemory, Child)
{
    if (!qEnvironmentVariableIsSet(kLowMemoryChild))
        GTEST_SKIP() << "runs in the child of SlicingRunLowMemory.JobEndsWithTheMessageAndTheProgramLives";
    QTemporaryDir dir;
    fixtures::ShippedPlate plate{"KV520"};
    ASSERT_TRUE(plate.loaded);
    plate.profile.platform_adhesion.value = 0;
    plate.profile.support.value = 0;
    SlicingJob job;
    platejob::aimAt(job, plate, dir, "/models/sphere.stl");
    // A first slice of a small cube starts every thread of the team before
    // the limit, so what fails is the job's own memory.
    testsupport::OmpThreads threads(4);
    plate.add(fixtures::box(0, 0, 0, 5000, 5000, 2000));
    ASSERT_EQ(runSlicing(job), SlicingResult::Done);
    const std::string earlier = testsupport::readFile(job.finalPath);
    ASSERT_FALSE(earlier.empty());
    plate.processor.deleteVolumeAll();
    plate.add(fixtures::sphere(0, 0, 30000, 30000.0, 180, 360));
    const size_t vertices = plate.plate.volumes.front().vertices.size();
    malloc_trim(0);
    {
        rlimit before {};
        ASSERT_EQ(getrlimit(RLIMIT_AS, &before), 0);
        rlimit low = before;
        low.rlim_cur = rlim_t(addressSpaceKiB()) * 1024;
        ASSERT_EQ(setrlimit(RLIMIT_AS, &low), 0);
        QString error;
        const SlicingResult result = runSlicing(job, nullptr, &error);
        ASSERT_EQ(setrlimit(RLIMIT_AS, &before), 0);
        EXPECT_EQ(result, SlicingResult::OutOfMemory);
        EXPECT_EQ(error, "not enough memory");
    }
    // The earlier job at the output path is kept as it was.
    EXPECT_EQ(testsupport::readFile(job.finalPath), earlier);
    EXPECT_FALSE(QFile::exists(job.bodyPath));
    ASSERT_EQ(plate.plate.volumes.size(), 1u);
    EXPECT_EQ(plate.plate.volumes.front().vertices.size(), vertices);
    EXPECT_TRUE(plate.plate.volumes.front().modified);
    EXPECT_EQ(runSlicing(job), SlicingResult::Done);
}

// An allocation that fails inside the parallel stages must not end the
// program; in a child process, since the limit holds for the whole process.
TEST(SlicingRunLowMemory, JobEndsWithTheMessageAndTheProgramLives)
{
    if (qEnvironmentVariableIsSet(kLowMemoryChild))
        return;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kLowMemoryChild, "1");
    // One heap: no thread's reserved arena holds room the limit does not see.
    env.insert("MALLOC_ARENA_MAX", "1");
    child.setProcessEnvironment(env);
    child.start(QFileInfo("/proc/self/exe").symLinkTarget(), {"--gtest_filter=SlicingRunLowMemory.Child"});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray out = child.readAllStandardOutput() + child.readAllStandardError();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << out.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("slicing: not enough memory")) << out.toStdString();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
}
