// "myPrinters.ini": one reader, one writer that replaces the file whole.
#include "printers/PrinterListFile.h"
#include "common/FullFolder.h"
#include "common/NotRegularFiles.h"
#include "common/TestSupport.h"

#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <future>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace printerlist;

namespace {

// A record is five lines: connection type, name, model, address and default flag. The address line
// of a USB printer holds its serial. The second name has Korean letters as UTF-8 bytes, so the
// encoding is tested along with the layout.
const std::string twoPrinters = "Network\nLab printer\nKV520\n127.0.9.5\nY\n"
                                "USB\n\xEC\x82\xBC\xEC\xB8\xB5 printer\nKV630\nSN0042\nN\n";

TEST(PrinterListFile, RoundTripIsByteExactWithLineFeeds)
{
    QTemporaryDir dir;
    const QString in = dir.filePath("in.ini");
    const QString out = dir.filePath("out.ini");
    testsupport::writeFile(in, twoPrinters);
    const auto records = readRecords(in);
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[1].name, QString::fromUtf8("\xEC\x82\xBC\xEC\xB8\xB5 printer"));
    EXPECT_EQ(records[1].address, "SN0042");
    // The whole path in both directions: lines to records, records to lines, lines to bytes.
    // Comparing bytes also catches a missing last line feed or a carriage return added on writing.
    ASSERT_TRUE(writeLines(out, toLines(records)));
    EXPECT_EQ(testsupport::readFile(out), twoPrinters);
}

TEST(PrinterListFile, CarriageReturnLineFeedReadsTheSame)
{
    QTemporaryDir dir;
    std::string crlf;
    // Only the line ends differ between the two files, so any difference in the lists comes from
    // how the ends are stripped.
    for (char c : twoPrinters)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    testsupport::writeFile(dir.filePath("lf.ini"), twoPrinters);
    testsupport::writeFile(dir.filePath("crlf.ini"), crlf);
    EXPECT_EQ(readLines(dir.filePath("crlf.ini")), readLines(dir.filePath("lf.ini")));
}

struct LinesCase {
    std::string bytes;
    QStringList lines;
};
class ReadLines : public ::testing::TestWithParam<LinesCase> {};
TEST_P(ReadLines, SplitsAtLineFeeds)
{
    QTemporaryDir dir;
    testsupport::writeFile(dir.filePath("f.ini"), GetParam().bytes);
    EXPECT_EQ(readLines(dir.filePath("f.ini")), GetParam().lines);
}
// A line feed ends a line and does not start another, so "a\n\nb\n" is three lines and "\n" is one
// empty line, while an empty file has none. Just one carriage return directly before the line feed
// is dropped: "a\r\r\n" keeps the other, and one in the middle of a line stays.
INSTANTIATE_TEST_SUITE_P(Cases, ReadLines, ::testing::Values(
    LinesCase{"", {}},
    LinesCase{"\n", {""}},
    LinesCase{"a\nb", {"a", "b"}},
    LinesCase{"a\n\nb\n", {"a", "", "b"}},
    LinesCase{"a\rb\n", {"a\rb"}},
    LinesCase{"a\r\r\n", {"a\r"}}));

TEST(PrinterListFile, AMissingFileIsAnEmptyList)
{
    QTemporaryDir dir;
    // Starts as true, so the false expected below must have been written by readLines.
    bool opened = true;
    EXPECT_TRUE(readLines(dir.filePath("none.ini"), &opened).isEmpty());
    EXPECT_FALSE(opened);
    EXPECT_TRUE(readRecords(dir.filePath("none.ini")).isEmpty());
}

TEST(PrinterListFile, ElevenLinesGiveTheTwoWholeRecords)
{
    QTemporaryDir dir;
    // Eleven lines are two records of five and one line over. The rest is dropped without losing
    // the records before it, and the default is still found in the second.
    const std::string eleven = "Network\nFirst\nKV520\n127.0.9.1\nN\n"
                               "Network\nSecond\nKV630\n127.0.9.2\nY\n"
                               "Network\n";
    testsupport::writeFile(dir.filePath("f.ini"), eleven);
    const auto records = readRecords(dir.filePath("f.ini"));
    ASSERT_EQ(records.size(), 2);
    PrinterListRecord chosen;
    ASSERT_TRUE(findDefault(records, &chosen));
    EXPECT_EQ(chosen.name, "Second");
    EXPECT_EQ(chosen.address, "127.0.9.2");
}

TEST(PrinterListFile, OnlyAnExactYMarksTheDefault)
{
    // "y" and "Y " are near misses that come first and must be passed over. Of the two exact
    // matches the earlier wins, so "c" is chosen and "d" is not; the first two records alone have
    // no default.
    QVector<PrinterListRecord> records = {{"Network", "a", "KV520", "127.0.9.1", "y"},
                                          {"Network", "b", "KV520", "127.0.9.2", "Y "},
                                          {"Network", "c", "KV520", "127.0.9.3", "Y"},
                                          {"Network", "d", "KV520", "127.0.9.4", "Y"}};
    PrinterListRecord chosen;
    ASSERT_TRUE(findDefault(records, &chosen));
    EXPECT_EQ(chosen.name, "c");
    EXPECT_FALSE(findDefault(records.mid(0, 2), &chosen));
}

TEST(PrinterListFile, ControlCharactersInAFieldCannotSplitARecord)
{
    QTemporaryDir dir;
    // A sysName with a line feed would otherwise forge a record flagged "Y".
    QVector<PrinterListRecord> records = {
        {"Network", "evil\nNetwork\nx\nKV520\n10.0.0.1\rY\t\x7f", "KV520", "127.0.9.5", "N"}};
    ASSERT_TRUE(writeLines(dir.filePath("f.ini"), toLines(records)));
    const QStringList lines = readLines(dir.filePath("f.ini"));
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[1], "evil Network x KV520 10.0.0.1 Y  ");
    EXPECT_EQ(lines[4], "N");
    EXPECT_FALSE(findDefault(readRecords(dir.filePath("f.ini")), nullptr));
    // Characters other than controls pass unchanged. The bytes are one Korean letter here, not
    // three separate characters.
    EXPECT_EQ(singleLine(QString::fromUtf8("\xEC\x82\xBC")), QString::fromUtf8("\xEC\x82\xBC"));
}

TEST(PrinterListFile, AFailedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("myPrinters.ini");
    testsupport::writeFile(path, twoPrinters);
    // Each record takes at least 36 bytes, so 5000 of them need over 180,000, far past the 4096
    // allowed in the child.
    QStringList many;
    for (int i = 0; i < 5000; ++i)
        many << "Network" << QString("Printer %1").arg(i) << "KV520" << "127.0.9.5" << "N";

    // The file-size limit makes the write fail part way; run it in a child so
    // the limit stays there (a chmod would not stop root).
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // By default SIGXFSZ kills the process at the limit. Ignored, it lets the write return an
        // error, so writeLines can report it and the child can end normally, as WIFEXITED
        // requires.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        // Leaves the child at once. Returning from the test body instead would destroy its copy of
        // dir, which deletes the folder the parent is about to inspect. Code 3 stands for a write
        // that returned false.
        _exit(writeLines(path, many) ? 0 : 3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3) << "the writer reports the failure";
    EXPECT_EQ(testsupport::readFile(path), twoPrinters);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"myPrinters.ini"}) << "no temporary left";

    // The same lines succeed in the parent, where no limit was set, so the failure above came from
    // the limit and not from the content.
    ASSERT_TRUE(writeLines(path, many));
    EXPECT_EQ(readRecords(path).size(), 5000);
}

// Lists no real user keeps: refused before they are read whole, left on disk as they are.
struct ListCase {
    // Used as the test's name by the generator at the end of the table, so it must be unique and
    // hold only letters, digits and underscores.
    const char* name;
    // Puts the file, pipe, folder or device at the given path before the reader runs.
    std::function<void(const QString& path)> make;
    int records;  // what the readers give
    bool refused;
};

// GoogleTest finds this by its name and shows the case name in messages; otherwise it would print
// the struct as raw bytes.
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

// Records are kept tiny, at most 21 bytes for 10,001 of them, so such a list is refused for its
// number of printers and not for its size.
std::string records(int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += "USB\nP\nKV520\nS" + std::to_string(i) + "\nN\n";
    return out;
}

// The first bytes only: the 100 MB case is never read whole, here either.
QByteArray head(const QString& path)
{
    // Opening a pipe here would wait as the reader must not.
    if (!QFileInfo(path).isFile())
        return QByteArray();
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(4096) : QByteArray();
}

class ListLimits : public ::testing::TestWithParam<ListCase> {};

TEST_P(ListLimits, RefusedListsAreEmptyUntouchedAndSaidOnce)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("myPrinters.ini");
    GetParam().make(path);
    const QFileInfo before(path);
    const QByteArray first = head(path);

    // Held up by nothing (a pipe would keep it waiting) and never read whole:
    // seen in what it read, not in how long that took.
    bool refused = !GetParam().refused;
    testing::internal::CaptureStderr();
    // The reader's share is the difference of two counts. The second is taken before the captured
    // text is fetched, so fetching it cannot add to the result.
    const long long readBefore = testsupport::bytesReadSoFar();
    // The async policy forces a separate thread. A deferred call would not start until get, and
    // wait_for would never report it ready.
    std::future<QVector<PrinterListRecord>> reading =
        std::async(std::launch::async, [&] { return readRecords(path, &refused); });
    ASSERT_EQ(reading.wait_for(std::chrono::seconds(120)), std::future_status::ready) << "the reader waits";
    const QVector<PrinterListRecord> list = reading.get();
    const long long readBytes = testsupport::bytesReadSoFar() - readBefore;
    const std::string err = testing::internal::GetCapturedStderr();
    // The 65536 bytes leave room for other reads and buffering; reading the 100,000,000-byte file
    // whole would be far beyond it.
    EXPECT_LE(readBytes, maxFileBytes + 65536) << "a list is read no further than its limit";

    EXPECT_EQ(list.size(), GetParam().records);
    EXPECT_EQ(refused, GetParam().refused);
    // Each message ends in a line feed, so counting them shows one line for a refused list and
    // silence for an accepted one.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), GetParam().refused ? 1 : 0) << err;
    const QFileInfo after(path);
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(after.lastModified(), before.lastModified());
    EXPECT_EQ(head(path), first);
}

INSTANTIATE_TEST_SUITE_P(Cases, ListLimits, ::testing::Values(
    ListCase{"sparse_100_MB",
             [](const QString& p) {
                 // The file begins with two good records, so an empty result can only mean that
                 // the list was refused, not that nothing was found in it.
                 testsupport::writeFile(p, twoPrinters);
                 QFile f(p);
                 // Growing the file by resize fills it with zero bytes without writing 100 MB.
                 ASSERT_TRUE(f.resize(100LL * 1000 * 1000));
             },
             0, true},
    ListCase{"one_byte_over_1_MB",
             [](const QString& p) {
                 std::string s = twoPrinters;
                 // Pads with 'x' to the first size over the limit, so an off-by-one in the size
                 // check shows.
                 s.resize(size_t(maxFileBytes) + 1, 'x');
                 testsupport::writeFile(p, s);
             },
             0, true},
    ListCase{"records_10001", [](const QString& p) { testsupport::writeFile(p, records(maxPrinters + 1)); }, 0, true},
    ListCase{"records_10000", [](const QString& p) { testsupport::writeFile(p, records(maxPrinters)); }, maxPrinters,
             false},
    ListCase{"two_printers", [](const QString& p) { testsupport::writeFile(p, twoPrinters); }, 2, false},
    // Neither waited on nor read, and never replaced by an empty list.
    ListCase{"named_pipe", [](const QString& p) { ASSERT_TRUE(testsupport::makeNotRegular("NamedPipe", p)); }, 0, true},
    ListCase{"folder", [](const QString& p) { ASSERT_TRUE(testsupport::makeNotRegular("Folder", p)); }, 0, true},
    ListCase{"device", [](const QString& p) { ASSERT_TRUE(testsupport::makeNotRegular("Device", p)); }, 0, true}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

TEST(PrinterListFile, AFullDiskKeepsTheOldList)
{
    testsupport::FullFolder folder;
    const QString path = folder.filePath("myPrinters.ini");
    testsupport::writeFile(path, twoPrinters);
    QStringList ten;
    for (int i = 0; i < 10; ++i)
        ten << "Network" << QString("Printer %1").arg(i) << "KV520" << QString("127.0.9.%1").arg(i) << "N";
    // The disk is filled only now, because writing the old list above needed space itself.
    folder.fill();
    testing::internal::CaptureStderr();
    const bool written = writeLines(path, ten);
    const std::string err = testing::internal::GetCapturedStderr();
    folder.unfill();

    EXPECT_FALSE(written);
    EXPECT_NE(err.find("the printer list was not saved"), std::string::npos) << err;
    EXPECT_EQ(testsupport::readFile(path), twoPrinters);
    EXPECT_EQ(folder.files(), QStringList{"myPrinters.ini"}) << "no temporary left";
}

} // namespace
