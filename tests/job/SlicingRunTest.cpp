#include "job/SlicingRun.h"

#include "common/TestSupport.h"
#include "slicer/ProgressSink.h"
#include "slicer/ShippedPlate.h"
#include "PlateJob.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sstream>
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
