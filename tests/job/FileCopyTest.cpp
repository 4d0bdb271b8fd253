// Copying a job file where the user keeps it: whole or not at all.
#include "job/FileCopy.h"
#include "slicer/ProgressSink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

// A file that can't be opened reads as empty, so a test that expects an empty file must also check
// that it exists.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The ASSERT macros need a void function and leave only this helper, so the calling test goes on
// after a failure here.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The i / 251 term shifts the sequence so that it doesn't repeat every 256 bytes: byte 0 is 0,
// byte 256 is (1792 + 1) & 0xff = 1. A block copied twice, skipped or put in the wrong place
// therefore shows up in the comparison.
QByteArray pattern(int size)
{
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 7 + i / 251) & 0xff);
    return b;
}

// Records the percentages and presses Cancel once a chosen one is reached.
class ScriptedProgress : public ProgressSink {
public:
    // Percentages end at 100, so the default never cancels.
    int cancelAt = 1000;
    std::vector<int> values;
    void begin(const QString&, int) override {}
    void setValue(int v) override { values.push_back(v); }
    // Looks at the latest value only, so a copy can't be cancelled before it has reported some
    // progress.
    bool wasCanceled() const override { return !values.empty() && values.back() >= cancelAt; }
    void end() override {}
};

class FileCopy : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // Everything in the folder but the named files.
    QStringList strays(const QStringList& expected) const
    {
        // Hidden files are listed too, so a temporary whose name starts with a dot is caught.
        QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        for (const QString& e : expected)
            left.removeAll(e);
        return left;
    }
};

TEST_F(FileCopy, CopiesByteForByteWithRisingPercentagesEachOnce)
{
    // The odd 17 bytes make the last block a short one.
    const QByteArray bytes = pattern(5 * 1024 * 1024 + 17);
    writeAll(path("job.tempGcod"), bytes);
    ScriptedProgress progress;
    EXPECT_EQ(copyFileWhole(path("job.tempGcod"), path("part.gcode"), &progress), CopyResult::Copied);
    EXPECT_EQ(readAll(path("part.gcode")), bytes);
    ASSERT_FALSE(progress.values.empty());
    EXPECT_EQ(progress.values.back(), 100);
    for (size_t i = 1; i < progress.values.size(); ++i)
        EXPECT_LT(progress.values[i - 1], progress.values[i]) << "the dialog only moves when the percentage does";
    EXPECT_TRUE(strays({"job.tempGcod", "part.gcode"}).isEmpty());
}

TEST_F(FileCopy, AnEmptySourceGivesAnEmptyFile)
{
    writeAll(path("empty.tempGcod"), QByteArray());
    EXPECT_EQ(copyFileWhole(path("empty.tempGcod"), path("out.gcode"), nullptr), CopyResult::Copied);
    EXPECT_TRUE(QFile::exists(path("out.gcode")));
    EXPECT_EQ(QFileInfo(path("out.gcode")).size(), 0);
}

TEST_F(FileCopy, CancelHalfWayLeavesTheOldFileAndNoTemporary)
{
    writeAll(path("job.tempGcod"), pattern(8 * 1024 * 1024));
    writeAll(path("part.gcode"), "the user's earlier file");
    ScriptedProgress progress;
    // By 50 percent part of the data has been handled, so this covers giving up a copy under way
    // and not one that never began.
    progress.cancelAt = 50;
    EXPECT_EQ(copyFileWhole(path("job.tempGcod"), path("part.gcode"), &progress), CopyResult::Cancelled);
    EXPECT_EQ(readAll(path("part.gcode")), QByteArray("the user's earlier file"));
    EXPECT_TRUE(strays({"job.tempGcod", "part.gcode"}).isEmpty()) << strays({}).join(",").toStdString();
}

TEST_F(FileCopy, MissingSourceTouchesNothing)
{
    writeAll(path("part.gcode"), "kept");
    EXPECT_EQ(copyFileWhole(path("gone.tempGcod"), path("part.gcode"), nullptr), CopyResult::SourceUnreadable);
    EXPECT_EQ(readAll(path("part.gcode")), QByteArray("kept"));
}

TEST_F(FileCopy, DestinationInAMissingFolderFails)
{
    writeAll(path("job.tempGcod"), "G1 X1\n");
    EXPECT_EQ(copyFileWhole(path("job.tempGcod"), path("no/such/part.gcode"), nullptr), CopyResult::WriteFailed);
}

TEST_F(FileCopy, AFullDiskKeepsTheOldFile)
{
    // A file-size limit makes writes past it fail as on a full disk.
    writeAll(path("job.tempGcod"), pattern(3 * 1024 * 1024));
    writeAll(path("part.gcode"), "old job");
    struct rlimit before {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // Going over the limit raises SIGXFSZ, which by default ends the process. It must be ignored
    // before the limit is set, so that the write returns an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = before;
    // Only the soft limit is lowered, since an unprivileged process can raise that again but not
    // the hard one. The 3 MiB source is written beforehand because it would not fit under 1 MiB
    // either.
    limited.rlim_cur = 1024 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const CopyResult result = copyFileWhole(path("job.tempGcod"), path("part.gcode"), nullptr);
    // Both process-wide settings are put back before the checks, limit first, so that neither
    // affects later tests or their output.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(result, CopyResult::WriteFailed);
    EXPECT_EQ(readAll(path("part.gcode")), QByteArray("old job"));
    EXPECT_TRUE(strays({"job.tempGcod", "part.gcode"}).isEmpty()) << strays({}).join(",").toStdString();
}

} // namespace
