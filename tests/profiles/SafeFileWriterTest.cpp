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

#include <QTemporaryDir>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <sys/resource.h>
#include <sys/wait.h>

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
    WriterCase{"appended file",
               [](const QString& p, const QString& source) {
                   QFile in(source);
                   SafeFileWriter file(p);
                   return in.open(QIODevice::ReadOnly | QIODevice::Unbuffered) && file.open() && file.write(QByteArray("head"))
                          && file.append(in.handle()) == in.size() && file.commit();
               },
               ""},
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

// Appending another file: a regular file goes through the kernel's copy, a
// pipe (which that copy refuses) through the plain path; both give the same bytes.
struct AppendCase {
    const char* name;
    bool pipe;
    qint64 skip;   // bytes of the source read before the append
    qint64 limit;  // -1: to the end
};

void PrintTo(const AppendCase& c, std::ostream* os) { *os << c.name; }

class Append : public ::testing::TestWithParam<AppendCase> {};

TEST_P(Append, CopiesTheSourceFromItsPositionBetweenTheWrites)
{
    const AppendCase& c = GetParam();
    // Over the plain path's buffer, and not a multiple of it.
    const QByteArray source = bytesOf((3 << 20) + 123);
    QTemporaryDir dir;
    int fd = -1;
    std::thread feeder;
    if (c.pipe) {
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        fd = ends[0];
        feeder = std::thread([&source, in = ends[1]] {
            for (qint64 at = 0; at < source.size();) {
                const ssize_t n = ::write(in, source.constData() + at, size_t(source.size() - at));
                if (n <= 0)
                    break;
                at += n;
            }
            ::close(in);
        });
    } else {
        const QString path = dir.filePath("body");
        testsupport::writeFile(path, source.toStdString());
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
        ASSERT_GE(fd, 0);
    }
    std::vector<char> skipped(size_t(c.skip) + 1);
    for (qint64 at = 0; at < c.skip;)
        at += ::read(fd, skipped.data(), size_t(c.skip - at));

    const QString path = dir.filePath("kept.gcode");
    SafeFileWriter file(path);
    ASSERT_TRUE(file.open());
    ASSERT_TRUE(file.write(QByteArray("head\n")));
    const qint64 copied = file.append(fd, c.limit);
    ASSERT_TRUE(file.write(QByteArray("tail\n")));
    ASSERT_TRUE(file.commit()) << file.errorString().toStdString();
    char next = 0;
    const ssize_t after = ::read(fd, &next, 1);
    if (feeder.joinable()) {
        // Drained, so the feeder finishes its writes.
        std::vector<char> rest(1 << 16);
        while (::read(fd, rest.data(), rest.size()) > 0) {
        }
        feeder.join();
    }
    ::close(fd);

    const qint64 left = source.size() - c.skip;
    const qint64 expected = c.limit < 0 ? left : std::min(c.limit, left);
    EXPECT_EQ(copied, expected);
    EXPECT_EQ(testsupport::readFile(path), "head\n" + source.mid(int(c.skip), int(expected)).toStdString() + "tail\n");
    if (c.skip + expected < source.size()) {
        ASSERT_EQ(after, 1) << "the source goes on where the append stopped";
        EXPECT_EQ(next, source[int(c.skip + expected)]);
    } else {
        EXPECT_EQ(after, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, Append, ::testing::Values(
    AppendCase{"file_whole", false, 0, -1},
    AppendCase{"file_after_a_read", false, 7, -1},
    AppendCase{"file_part", false, 7, (1 << 20) + 5},
    AppendCase{"file_limit_past_the_end", false, 0, 8 << 20},
    AppendCase{"pipe_whole", true, 0, -1},
    AppendCase{"pipe_part", true, 7, (1 << 20) + 5}),
    [](const ::testing::TestParamInfo<AppendCase>& info) { return std::string(info.param.name); });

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
