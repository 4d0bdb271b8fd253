// Files the user keeps on a full disk: every writer of the profiles library
// says it failed, leaves the old file byte for byte and no temporary behind.
#include "profiles/MachineProfile.h"
#include "profiles/PathFinder.h"
#include "profiles/ProfileToConfig.h"
#include "profiles/SafeFileWriter.h"
#include "profiles/SliceProfile.h"

#include "common/FullFolder.h"
#include "common/SocketFile.h"
#include "common/TestSupport.h"

#include "engine/ConfigSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testsupport::FullFolder;

// Larger than the stand-in file-size limit, smaller than Qt's write buffer:
// the write that a buffered QSaveFile loses without a word.
std::string oldContents()
{
    // Each line added is 20 bytes, so the loop stops after 30 of them at exactly 600 bytes. The
    // result is the same on each call, which lets a test write it once and compare against a
    // second call later.
    std::string s;
    while (s.size() < 600)
        s += "the user's old file\n";
    return s;
}

struct WriterCase {
    const char* name;
    // `source`: a 5000-byte file outside the full folder, for the copy.
    std::function<bool(const QString& path, const QString& source)> write;
    // An empty text switches off the check for the message and also the check that exactly one
    // line was printed.
    const char* stderrText; // part of the one line on standard error; "" for none
};

// GoogleTest finds this by argument-dependent lookup and shows the case name in its output, where
// it would otherwise dump the raw bytes of the struct.
void PrintTo(const WriterCase& c, std::ostream* os) { *os << c.name; }

// GoogleTest builds a new fixture for each test, so each case gets its own source folder, removed
// with the fixture.
class FullDisk : public ::testing::TestWithParam<WriterCase> {
protected:
    void SetUp() override { testsupport::writeFile(source(), std::string(5000, 's')); }
    QString source() const { return sourceDir.filePath("exported.ini"); }
    QTemporaryDir sourceDir;
};

// The old file has to be written before fill(), while there is still room for it. The writer then
// runs wholly inside the full folder, including whatever it does to clean up, and unfill() comes
// after it has returned.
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
    // The whole listing is compared, so a stray file under any name that files() reports fails the
    // test, and so does the loss of kept.ini itself.
    EXPECT_EQ(folder.files(), QStringList{"kept.ini"}) << "no temporary left";
    const std::string expected = GetParam().stderrText;
    if (!expected.empty()) {
        EXPECT_NE(err.find(expected), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

// Keeps the failure test honest: a writer that returned false every time would pass that one, but
// not this one. None of the cases produces the old text, so a changed file shows that new bytes
// arrived.
TEST_P(FullDisk, WritesWhenThereIsRoom)
{
    FullFolder folder;
    const QString path = folder.filePath("kept.ini");
    testsupport::writeFile(path, oldContents());
    ASSERT_TRUE(GetParam().write(path, source()));
    EXPECT_NE(testsupport::readFile(path), oldContents());
    EXPECT_EQ(folder.files(), QStringList{"kept.ini"});
}

// Repeats the alphabet, so byte 25 is 'z' and byte 26 is 'a' again. The size is narrowed to int,
// so n must fit in one.
QByteArray bytesOf(qint64 n)
{
    QByteArray b(int(n), 'x');
    for (int i = 0; i < b.size(); ++i)
        b[i] = char('a' + i % 26);
    return b;
}

// The two plain sizes lie on either side of the 600-byte old file: 300 bytes is shorter, 64 << 10
// = 65536 bytes is far longer. The profile writers take a C string; the temporary from toUtf8()
// lives until the full call has ended, so the pointer stays valid while they run.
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
        // GoogleTest accepts only letters, digits and underscores in a parameter name, so "slicing
        // profile" becomes "slicing_profile".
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
    // Opened while there is room, so that the failure under test comes from write() and not from
    // open().
    ASSERT_TRUE(file.open());
    folder.fill();
    EXPECT_FALSE(file.write(bytesOf(4096)));
    folder.unfill();
    // The folder has room again here, so this refusal can only come from the writer remembering
    // the earlier failure. If it accepted these bytes, commit() could put a file with a gap in
    // place of the old one.
    EXPECT_FALSE(file.write(QByteArray("more"))) << "the file already misses bytes";
    EXPECT_FALSE(file.commit());
    EXPECT_FALSE(file.errorString().isEmpty());
    EXPECT_EQ(testsupport::readFile(path), oldContents());
    // `file` is still in scope, so the temporary has to be gone through the calls above and not
    // through the destructor.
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
    // The checks that follow run while the writer still exists, so cancel() itself must remove the
    // temporary. The later commit() has to report failure, as there is nothing left to put in
    // place.
    file.cancel();
    EXPECT_EQ(testsupport::readFile(path), oldContents());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.ini"});
    EXPECT_FALSE(file.commit());
}

// A place made of an open descriptor is written as the descriptor is open:
// a file opened to append keeps what it held, and the file is never replaced
// by its name; one open for reading only is refused and left as it was.
TEST(SafeFileWriter, WritesADescriptorAsItIsOpen)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("appended.gcode");
    testsupport::writeFile(path, "held\n");
    // `after` follows from the flags. With O_APPEND the three bytes land behind "held\n"; without
    // it they overwrite from offset 0, so "hel" becomes "new" and the remaining "d\n" stays.
    const struct {
        const char* name;
        int flags;
        bool writes;
        const char* after;
    } cases[] = {
        {"opened to append", O_WRONLY | O_APPEND, true, "held\nnew"},
        {"opened to write from the start", O_WRONLY, true, "newd\n"},
        {"opened to read only", O_RDONLY, false, "held\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case changed the file, so it is reset before its inode is recorded.
        testsupport::writeFile(path, "held\n");
        struct stat before {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
        // No O_TRUNC here: the bytes the writer does not overwrite must survive for the comparison
        // with `after`.
        const int fd = ::open(QFile::encodeName(path).constData(), c.flags | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        {
            // The inner scope destroys the writer before the test closes its own descriptor.
            SafeFileWriter file(FilePlace::descriptor(fd, QStringLiteral("the descriptor")));
            // The chain stops at the first step that fails, so the read-only descriptor may be
            // refused at any of the three.
            const bool written = file.open() && file.write(QByteArray("new")) && file.commit();
            EXPECT_EQ(written, c.writes) << file.errorString().toStdString();
        }
        ::close(fd);
        EXPECT_EQ(testsupport::readFile(path), c.after);
        struct stat after {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
        // A temporary renamed over the path would show the right name but a different inode.
        EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {"appended.gcode"});
    }
}

// What stands at the path before a write of "new" and after it. Only a
// regular file is replaced; a device or a pipe someone reads is written
// through; anything else is refused with a reason and left as it stands.
struct Target {
    const char* name;
    // Makes the target in `dir`; false when this machine does not allow it.
    std::function<bool(const QDir& dir, const QString& path, int* reader)> make;
    bool written;           // the writer reports success
    // 0 means the same type as before the write. The device case needs this, since it may be a
    // real node or a symbolic link.
    mode_t type;            // what stands at the path afterwards, as lstat sees it
    const char* contents;   // read through the path afterwards; nullptr: not read
    // A zero owner skips the group check as well.
    uid_t owner = 0;        // with `group`, kept from the file replaced; 0: not checked
    gid_t group = 0;
    const char* otherName = nullptr; // another name in the folder, and whether it holds the old file afterwards
    bool otherKeepsOld = false;
};

void PrintTo(const Target& t, std::ostream* os) { *os << t.name; }

// The returned array owns the bytes, so constData() on it is good only within the same full
// expression, as in the system calls here.
QByteArray nameOf(const QString& path) { return QFile::encodeName(path); }

bool makeOld(const QString& path)
{
    // The mode is set explicitly because the one a new file gets depends on the umask. The test
    // later expects exactly 0640 on the replacement.
    testsupport::writeFile(path, oldContents());
    return ::chmod(nameOf(path).constData(), 0640) == 0;
}

// A character device like /dev/null. Where nodes cannot be made, a link to
// /dev/null stands in, but never for root: a faulty writer would replace the
// machine's /dev/null.
bool makeNullDevice(const QString& path)
{
    return ::mknod(nameOf(path).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0 ||
           (::geteuid() != 0 && ::symlink("/dev/null", nameOf(path).constData()) == 0);
}

// Fields left out of a row keep their defaults, which turn off the owner and other-name checks.
const Target kTargets[] = {
    {"nothing", [](const QDir&, const QString&, int*) { return true; }, true, S_IFREG, "new"},
    {"a file", [](const QDir&, const QString& path, int*) { return makeOld(path); }, true, S_IFREG, "new"},
    {"a link to a file",
     [](const QDir& dir, const QString& path, int*) {
         // The link text is relative and so resolves inside the link's own folder. The link must
         // survive as a link while target.gcode receives the new bytes.
         return makeOld(dir.filePath("target.gcode")) && ::symlink("target.gcode", nameOf(path).constData()) == 0;
     },
     true, S_IFLNK, "new", 0, 0, "target.gcode", false},
    {"a device node", [](const QDir&, const QString& path, int*) { return makeNullDevice(path); }, true, 0, nullptr},
    {"a pipe nobody reads",
     [](const QDir&, const QString& path, int*) { return ::mkfifo(nameOf(path).constData(), 0600) == 0; }, false,
     S_IFIFO, nullptr},
    {"a pipe someone reads",
     [](const QDir&, const QString& path, int* reader) {
         // O_NONBLOCK lets the read end open at once; without it the open would wait for a writer
         // that does not exist yet.
         if (::mkfifo(nameOf(path).constData(), 0600) != 0)
             return false;
         *reader = ::open(nameOf(path).constData(), O_RDONLY | O_NONBLOCK);
         return *reader >= 0;
     },
     true, S_IFIFO, nullptr},
    {"another user's file",
     [](const QDir&, const QString& path, int*) {
         // Giving a file away needs root, so under another user this returns false and the case is
         // skipped.
         return ::geteuid() == 0 && makeOld(path) && ::chown(nameOf(path).constData(), 4321, 4322) == 0;
     },
     true, S_IFREG, "new", 4321, 4322},
    {"a hard link",
     [](const QDir& dir, const QString& path, int*) {
         // Both names share one inode at first. Replacing by name gives the path a new inode, so
         // other.gcode keeps the old bytes.
         return makeOld(dir.filePath("other.gcode")) &&
                ::link(nameOf(dir.filePath("other.gcode")).constData(), nameOf(path).constData()) == 0;
     },
     true, S_IFREG, "new", 0, 0, "other.gcode", true},
    {"a socket", [](const QDir&, const QString& path, int*) { return testsupport::makeSocketFile(path); }, false, S_IFSOCK, nullptr},
    {"a folder", [](const QDir& dir, const QString&, int*) { return dir.mkdir(QStringLiteral("kept.gcode")); },
     false, S_IFDIR, nullptr},
};

class WhatStandsAtThePath : public ::testing::TestWithParam<Target> {};

// In a child with a deadline: no target may hold the writer.
TEST_P(WhatStandsAtThePath, IsReplacedOnlyWhenARegularFile)
{
    const Target& t = GetParam();
    QTemporaryDir folder;
    const QDir dir(folder.path());
    const QString path = dir.filePath(QStringLiteral("kept.gcode"));
    int reader = -1;
    if (!t.make(dir, path, &reader))
        GTEST_SKIP() << "this machine does not let the test make " << t.name;
    struct stat before {};
    // lstat describes a symbolic link itself and not its target. When nothing stands at the path,
    // `before` stays zeroed.
    const bool existed = ::lstat(nameOf(path).constData(), &before) == 0;
    // QDir::System is needed for pipes, sockets and devices to be listed. The snapshot is taken
    // before the fork and serves as the expected listing at the end, with the new name added if
    // the path was empty.
    QStringList entries = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    if (!existed)
        entries << QStringLiteral("kept.gcode");

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // _exit runs no destructors, so the child does not delete the parent's temporary folder.
        // The writer's destructor does not run either: a refusal in open() or write() must already
        // have left no temporary.
        SafeFileWriter file(path);
        const bool ok = file.open() && file.write(QByteArray("new")) && file.commit();
        _exit(ok ? 0 : file.errorString().isEmpty() ? 2 : 1);
    }
    int status = 0;
    pid_t done = 0;
    // WNOHANG makes waitpid return 0 while the child runs. 12000 rounds of 10 ms give the 120
    // seconds.
    for (int waited = 0; waited < 12000 && done == 0; ++waited) { // two minutes: only a hang is left
        done = waitpid(child, &status, WNOHANG);
        if (done == 0)
            usleep(10000);
    }
    if (done == 0) {
        // The killed child is reaped before FAIL() returns from the test, so no zombie remains.
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the writer did not return";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), t.written ? 0 : 1) << "0: written, 1: refused with a reason, 2: refused without one";

    struct stat after;
    ASSERT_EQ(::lstat(nameOf(path).constData(), &after), 0);
    EXPECT_EQ(after.st_mode & S_IFMT, t.type ? t.type : before.st_mode & S_IFMT);
    // A symbolic link falls under this check too: its own inode must not change, which shows that
    // the write went to the target.
    if (existed && !S_ISREG(before.st_mode)) {
        EXPECT_EQ(after.st_ino, before.st_ino) << "replaced";
        EXPECT_EQ(after.st_rdev, before.st_rdev);
    }
    if (t.contents) {
        EXPECT_EQ(testsupport::readFile(path), t.contents);
        // stat follows a link, so the checks below concern the file that holds the data. One link
        // means the new file is not shared with the old hard link.
        struct stat file;
        ASSERT_EQ(::stat(nameOf(path).constData(), &file), 0);
        EXPECT_EQ(file.st_nlink, nlink_t(1));
        // Each target that existed and has contents to compare was made by makeOld(), hence the
        // fixed 0640.
        if (existed) {
            EXPECT_EQ(file.st_mode & 07777, mode_t(0640)) << "the mode of the file replaced";
        }
        if (t.owner) {
            EXPECT_EQ(file.st_uid, t.owner);
            EXPECT_EQ(file.st_gid, t.group);
        }
    }
    if (t.otherName) {
        EXPECT_EQ(testsupport::readFile(dir.filePath(QLatin1String(t.otherName))),
                  t.otherKeepsOld ? oldContents() : std::string("new"));
    }
    // The parent's read end stayed open, so the three bytes remain in the pipe after the child has
    // exited. The descriptor is non-blocking, so an empty pipe fails the check instead of hanging,
    // and the zeroed buffer ends the string.
    if (reader >= 0) {
        char got[16] = {};
        EXPECT_EQ(::read(reader, got, sizeof(got)), 3);
        EXPECT_STREQ(got, "new");
        ::close(reader);
    }
    EXPECT_EQ(dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System), entries)
        << "a temporary was left behind or a name was lost";
}

INSTANTIATE_TEST_SUITE_P(Targets, WhatStandsAtThePath, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<Target>& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             // The apostrophe is not allowed in a test name either: "another
                             // user's file" becomes "another_users_file".
                             name.erase(std::remove(name.begin(), name.end(), '\''), name.end());
                             return name;
                         });

// A reader that leaves the pipe before the write: the write fails with the
// reason, the program lives on, and SIGPIPE is neither pending nor blocked after.
TEST(SafeFileWriter, APipeWhoseReaderLeftFailsTheWrite)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("kept.gcode");
    ASSERT_EQ(::mkfifo(nameOf(path).constData(), 0600), 0);
    // SIGPIPE kills a process by default. In a child that shows up as a failed WIFEXITED check
    // instead of ending the whole test run.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The reader must exist before file.open(), because a pipe nobody reads is refused.
        // Closing it afterwards leaves write() as the step that fails; exit code 3 marks a setup
        // that did not get that far.
        const int reader = ::open(nameOf(path).constData(), O_RDONLY | O_NONBLOCK);
        SafeFileWriter file(path);
        if (reader < 0 || !file.open())
            _exit(3);
        ::close(reader);
        if (file.write(QByteArray("new")) || file.errorString().isEmpty())
            _exit(1);
        // With a null new set, pthread_sigmask changes nothing and just reports the current mask.
        sigset_t pending, blocked;
        sigpending(&pending);
        pthread_sigmask(SIG_SETMASK, nullptr, &blocked);
        _exit(sigismember(&pending, SIGPIPE) || sigismember(&blocked, SIGPIPE) ? 2 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: written or no reason, 2: SIGPIPE left pending or blocked";
    struct stat after;
    ASSERT_EQ(::lstat(nameOf(path).constData(), &after), 0);
    EXPECT_TRUE(S_ISFIFO(after.st_mode));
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

    // Entries in /proc/self/fd are links to the open files, and stat through them works even for a
    // file that no longer has a name. Inode numbers are unique only within one file system, so the
    // device is compared as well.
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
    // The release may come some time after commit(), so the test polls for up to 6000 × 10 ms = 60
    // seconds. The writer is still in scope, so its destruction cannot be what lets the file go.
    for (int waited = 0; waited < 6000 && held; ++waited) {
        held = holdsOld();
        if (held)
            usleep(10000);
    }
    EXPECT_FALSE(held) << "the replaced file is still open";
}

TEST(SafeFileWriter, AFolderThatCannotBeWrittenFailsAtOpen)
{
    QTemporaryDir dir;
    // A regular file used as a folder makes the path unusable for root too, whom permission bits
    // would not stop. After the failed open(), write() and commit() must fail as well.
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
    // The signal setting and the limit apply to the child alone; the hard limit could not be
    // raised again without privilege.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // By default SIGXFSZ ends the process. When it is ignored, a write beyond the limit fails
        // with EFBIG, which the writer can report.
        std::signal(SIGXFSZ, SIG_IGN); // as every program does at start
        // The 8192 bytes cannot fit under 1024, so exit code 3 is expected; 0 would mean the
        // writer claimed success.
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

// Checks the helper that the disk-full tests rest on. Creating a file must still work in a filled
// folder. Unbuffered mode sends the bytes straight to the file system, since a buffered write
// could report 4096 before any had been stored; both a short count and -1 pass.
TEST(FullFolder, TakesNoMoreBytesOnceFilled)
{
    FullFolder folder;
    folder.fill();
    QFile f(folder.filePath("probe"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    EXPECT_NE(f.write(bytesOf(4096)), 4096);
}

} // namespace
