// Files the user keeps on a full disk: every writer of the profiles library
// says it failed, leaves the old file byte for byte and no temporary behind.
#include "profiles/MachineProfile.h"
#include "profiles/PathFinder.h"
#include "profiles/ProfileToConfig.h"
#include "profiles/SafeFileWriter.h"
#include "profiles/SliceProfile.h"

#include "common/FullFolder.h"
#include "common/TestSupport.h"

#include "engine/ConfigSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testsupport::FullFolder;

// Larger than the stand-in file-size limit, smaller than Qt's write buffer:
// the write that a buffered QSaveFile loses without a word.
std::string oldContents()
{
    std::string s;
    while (s.size() < 600)
        s += "the user's old file\n";
    return s;
}

struct WriterCase {
    const char* name;
    // `source`: a 5000-byte file outside the full folder, for the copy.
    std::function<bool(const QString& path, const QString& source)> write;
    const char* stderrText; // part of the one line on standard error; "" for none
};

void PrintTo(const WriterCase& c, std::ostream* os) { *os << c.name; }

class FullDisk : public ::testing::TestWithParam<WriterCase> {
protected:
    void SetUp() override { testsupport::writeFile(source(), std::string(5000, 's')); }
    QString source() const { return sourceDir.filePath("exported.ini"); }
    QTemporaryDir sourceDir;
};

TEST_P(FullDisk, FailsAndKeepsTheOldFile)
{
    FullFolder folder;
    const QString path = folder.filePath("kept.ini");
    testsupport::writeFile(path, oldContents());
    folder.fill();

    testing::internal::CaptureStderr();
    const bool written = GetParam().write(path, source());
    const std::string err = testing::internal::GetCapturedStderr();
    folder.unfill();

    EXPECT_FALSE(written);
    EXPECT_EQ(testsupport::readFile(path), oldContents());
    EXPECT_EQ(folder.files(), QStringList{"kept.ini"}) << "no temporary left";
    const std::string expected = GetParam().stderrText;
    if (!expected.empty()) {
        EXPECT_NE(err.find(expected), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

TEST_P(FullDisk, WritesWhenThereIsRoom)
{
    FullFolder folder;
    const QString path = folder.filePath("kept.ini");
    testsupport::writeFile(path, oldContents());
    ASSERT_TRUE(GetParam().write(path, source()));
    EXPECT_NE(testsupport::readFile(path), oldContents());
    EXPECT_EQ(folder.files(), QStringList{"kept.ini"});
}

QByteArray bytesOf(qint64 n)
{
    QByteArray b(int(n), 'x');
    for (int i = 0; i < b.size(); ++i)
        b[i] = char('a' + i % 26);
    return b;
}

INSTANTIATE_TEST_SUITE_P(Writers, FullDisk, ::testing::Values(
    WriterCase{"small", [](const QString& p, const QString&) { return writeFileSafely(p, bytesOf(300)); }, ""},
    WriterCase{"large", [](const QString& p, const QString&) { return writeFileSafely(p, bytesOf(64 << 10)); }, ""},
    WriterCase{"slicing profile",
               [](const QString& p, const QString&) {
                   SliceProfile profile;
                   profile.SetProfileDataDefault();
                   profile.SetSliceProfileFromDefaultAll();
                   return profile.SaveSliceProfile(p.toUtf8().constData());
               },
               "SaveSliceProfile: cannot write"},
    WriterCase{"machine profile",
               [](const QString& p, const QString&) {
                   MachineProfile machine;
                   machine.SetMachineDataDefault();
                   machine.SetMachineProfileFromDefaultAll();
                   return machine.SaveMachineProfile(p.toUtf8().constData());
               },
               "SaveMachineProfile: cannot write"},
    WriterCase{"engine settings",
               [](const QString& p, const QString&) {
                   ConfigSettings settings;
                   return ProfileToConfig().ExportConfigSettingValue(&settings, p.toUtf8().constData());
               },
               "ExportConfigSettingValue: cannot write"},
    WriterCase{"profile copy",
               [](const QString& p, const QString& source) { return Utilities::CopyTofile(source, p); },
               "PathFinder::CopyTofile cannot write"}),
    [](const ::testing::TestParamInfo<WriterCase>& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(SafeFileWriter, AFailedWriteStopsEveryLaterOneAndCommitRemovesTheTemporary)
{
    FullFolder folder;
    const QString path = folder.filePath("kept.ini");
    testsupport::writeFile(path, oldContents());
    SafeFileWriter file(path);
    ASSERT_TRUE(file.open());
    folder.fill();
    EXPECT_FALSE(file.write(bytesOf(4096)));
    folder.unfill();
    EXPECT_FALSE(file.write(QByteArray("more"))) << "the file already misses bytes";
    EXPECT_FALSE(file.commit());
    EXPECT_FALSE(file.errorString().isEmpty());
    EXPECT_EQ(testsupport::readFile(path), oldContents());
    EXPECT_EQ(folder.files(), QStringList{"kept.ini"});
}

TEST(SafeFileWriter, CancelKeepsTheOldFileAtOnce)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("kept.ini");
    testsupport::writeFile(path, oldContents());
    SafeFileWriter file(path);
    ASSERT_TRUE(file.open());
    ASSERT_TRUE(file.write(QByteArray("new")));
    file.cancel();
    EXPECT_EQ(testsupport::readFile(path), oldContents());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.ini"});
    EXPECT_FALSE(file.commit());
}

// Whatever stands where the file goes is replaced without waiting on it: a
// pipe nobody writes to must not hold the commit.
TEST(SafeFileWriter, ReplacesWhatStandsAtThePathWithoutWaitingOnIt)
{
    struct Standing {
        const char* name;
        std::function<void(const QString& path)> make;
    };
    const Standing cases[] = {
        {"nothing", [](const QString&) {}},
        {"a file", [](const QString& path) { testsupport::writeFile(path, oldContents()); }},
        {"a pipe", [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); }},
    };
    for (const Standing& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath("kept.gcode");
        c.make(path);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SafeFileWriter file(path);
            _exit(file.open() && file.write(QByteArray("new")) && file.commit() ? 0 : 1);
        }
        int status = 0;
        pid_t done = 0;
        for (int waited = 0; waited < 1000 && done == 0; ++waited) {
            done = waitpid(child, &status, WNOHANG);
            if (done == 0)
                usleep(10000);
        }
        if (done == 0) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            ADD_FAILURE() << "the commit over " << c.name << " did not return";
            continue;
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name;
        EXPECT_EQ(testsupport::readFile(path), "new") << c.name;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                  QStringList{"kept.gcode"})
            << c.name;
    }
}

// The file replaced is let go soon after, not held for the life of the program.
TEST(SafeFileWriter, HoldsNothingOfTheReplacedFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("kept.gcode");
    testsupport::writeFile(path, oldContents());
    struct stat old;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &old), 0);
    SafeFileWriter file(path);
    ASSERT_TRUE(file.open());
    ASSERT_TRUE(file.write(QByteArray("new")));
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(testsupport::readFile(path), "new");

    auto holdsOld = [&old] {
        for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files | QDir::System)) {
            struct stat held;
            if (::stat(QFile::encodeName(fd.filePath()).constData(), &held) == 0 && held.st_ino == old.st_ino &&
                held.st_dev == old.st_dev)
                return true;
        }
        return false;
    };
    bool held = true;
    for (int waited = 0; waited < 500 && held; ++waited) {
        held = holdsOld();
        if (held)
            usleep(10000);
    }
    EXPECT_FALSE(held) << "the replaced file is still open";
}

TEST(SafeFileWriter, AFolderThatCannotBeWrittenFailsAtOpen)
{
    QTemporaryDir dir;
    testsupport::writeFile(dir.filePath("blocker"), "a file where a folder belongs");
    SafeFileWriter file(dir.filePath("blocker/kept.ini"));
    EXPECT_FALSE(file.open());
    EXPECT_FALSE(file.write(QByteArray("x")));
    EXPECT_FALSE(file.commit());
}

// A write past the process file-size limit: an ordinary failure, not a killed process.
TEST(FileSizeLimit, IgnoredSignalMakesATooLargeWriteAFailure)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("kept.ini");
    testsupport::writeFile(path, oldContents());
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN); // as every program does at start
        rlimit limit{1024, 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        _exit(writeFileSafely(path, bytesOf(8192)) ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_EQ(testsupport::readFile(path), oldContents());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.ini"});
}

TEST(FullFolder, TakesNoMoreBytesOnceFilled)
{
    FullFolder folder;
    folder.fill();
    QFile f(folder.filePath("probe"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    EXPECT_NE(f.write(bytesOf(4096)), 4096);
}

} // namespace
