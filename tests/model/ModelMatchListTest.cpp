/*
 * Builds profile folders in a temporary directory, lets ModelMatchList read them, and checks the
 * pairs it collects, a line of a folder's list.ini followed by that folder's name. The
 * parameterised test takes a file tree and the exact entries it must give, in order, and the plain
 * tests cover lists that cannot be opened, an absent profile folder and the shipped lists.
 * Refusals go to standard output, so capturing has to start before setMatchList() and end before
 * the text is searched.
 */
#include "model/ModelMatchList.h"
#include "common/NotRegularFiles.h"
#include "common/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

typedef std::pair<QString, QString> Entry;

// The order of expected counts, because the whole list is compared at once. openFailures is the
// exact number of "open failed..." reports, so 0 also demands that none is printed.
struct MatchCase {
    const char* name;
    std::vector<std::pair<const char*, std::string>> files; // path under "profile", bytes
    std::vector<Entry> expected;
    int openFailures;
};

// googletest finds this overload by argument lookup and prints the case's name in a failure
// instead of the raw bytes of the struct.
void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.name; }

class MatchListFiles : public ::testing::TestWithParam<MatchCase> {};

TEST_P(MatchListFiles, ReadsEveryLineWithItsFolder)
{
    const MatchCase& c = GetParam();
    QTemporaryDir dir;
    const QString profile = QDir(dir.path()).filePath("profile");
    for (const auto& f : c.files) {
        const QString p = QDir(profile).filePath(QString::fromUtf8(f.first));
        // A path ending in a slash makes a bare folder. "B2/" thus gives a B2 without a list.ini,
        // which is how a case asks for a failed open; its bytes are ignored.
        if (p.endsWith('/'))
            QDir().mkpath(p);
        else
            testsupport::writeFile(p, f.second);
    }
    ModelMatchList list;
    testing::internal::CaptureStdout();
    list.setMatchList(profile);
    const std::string out = testing::internal::GetCapturedStdout();

    std::vector<Entry> got;
    for (const auto& e : list.matchList)
        got.emplace_back(e.first, e.second);
    EXPECT_EQ(got, c.expected);

    int failures = 0;
    // The search resumes one character past the last hit, so the loop moves on and counts separate
    // reports.
    for (std::size_t at = out.find("open failed..."); at != std::string::npos; at = out.find("open failed...", at + 1))
        ++failures;
    EXPECT_EQ(failures, c.openFailures) << out;
    // The reason must follow the dots directly and end the line, so a report without the system's
    // text does not pass.
    if (c.openFailures > 0) {
        EXPECT_NE(out.find("open failed...No such file or directory\n"), std::string::npos) << out;
    }
}

// In the first case "KV520\n KV520\n\n" gives three entries: the leading blank stays in the
// second, the empty third line counts, and the last line end opens no fourth. In the folder order
// case a plain byte comparison would put "Beta" before "alpha", since 'B' is less than 'a'.
INSTANTIATE_TEST_SUITE_P(
    Cases, MatchListFiles,
    ::testing::Values(
        MatchCase{"BlanksAndEmptyLinesAreEntries",
                  {{"KV520/list.ini", "KV520\n KV520\n\n"}},
                  {{"KV520", "KV520"}, {" KV520", "KV520"}, {"", "KV520"}},
                  0},
        MatchCase{"CrLfEndsLinesButInnerCarriageReturnStays",
                  {{"KV410/list.ini", "KV410\r\nPLOVA KV410\r\nodd\rname\r\n"}},
                  {{"KV410", "KV410"}, {"PLOVA KV410", "KV410"}, {"odd\rname", "KV410"}},
                  0},
        MatchCase{"LastLineWithoutLineEnd",
                  {{"KV630/list.ini", "KV630\nPLOVA KV630"}},
                  {{"KV630", "KV630"}, {"PLOVA KV630", "KV630"}},
                  0},
        MatchCase{"FoldersInNameOrderIgnoringCase",
                  {{"Beta/list.ini", "same\n"}, {"alpha/list.ini", "same\n"}},
                  {{"same", "alpha"}, {"same", "Beta"}},
                  0},
        MatchCase{"MissingListIsReportedAndLaterFoldersStillLoad",
                  {{"A1/list.ini", "one\n"}, {"B2/", ""}, {"C3/list.ini", "three\n"}},
                  {{"one", "A1"}, {"three", "C3"}},
                  1},
        MatchCase{"FilesBesideTheFoldersAndEmptyListsAddNothing",
                  {{"list.ini", "stray\n"}, {"KV521/list.ini", ""}, {"KV522/list.ini", "KV522\n"}},
                  {{"KV522", "KV522"}},
                  0}),
    [](const ::testing::TestParamInfo<MatchCase>& info) { return std::string(info.param.name); });

// A list that is a pipe, a folder or a device is passed over at once with the reason.
TEST(MatchList, AListThatIsNoRegularFileIsSkippedWithTheReason)
{
    for (const testsupport::NotRegular& kind : testsupport::notRegularKinds()) {
        SCOPED_TRACE(kind.kind);
        QTemporaryDir dir;
        const QString profile = QDir(dir.path()).filePath("profile");
        // A1 sorts before B2, so finding B2's entry shows that reading went on after the refusal.
        ASSERT_TRUE(QDir().mkpath(profile + "/A1"));
        ASSERT_TRUE(testsupport::makeNotRegular(kind.kind, profile + "/A1/list.ini"));
        testsupport::writeFile(profile + "/B2/list.ini", "two\n");
        ModelMatchList list;
        testing::internal::CaptureStdout();
        list.setMatchList(profile);
        const std::string out = testing::internal::GetCapturedStdout();
        // An assertion that stops the test, as the next line reads element 0.
        ASSERT_EQ(list.matchList.size(), 1);
        EXPECT_EQ(list.matchList[0], qMakePair(QString("two"), QString("B2")));
        EXPECT_NE(out.find(std::string("open failed...") + kind.reason + "\n"), std::string::npos) << out;
    }
}

TEST(MatchList, NoProfileFolderAddsAndPrintsNothing)
{
    QTemporaryDir dir;
    ModelMatchList list;
    // An entry put in beforehand tells appending apart from starting afresh.
    list.matchList.append(qMakePair(QString("kept"), QString("X")));
    testing::internal::CaptureStdout();
    list.setMatchList(QDir(dir.path()).filePath("profile"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // Appends, never empties first.
    ASSERT_EQ(list.matchList.size(), 1);
    EXPECT_EQ(list.matchList[0].first, "kept");
}

// The shipped lists: every printer model answers to its own code and long
// name, and no string leads to two folders.
TEST(MatchList, ShippedListsNameEachPrinterModel)
{
    ModelMatchList list;
    list.setMatchList();
    for (const char* code : {"KV410", "KV520", "KV521", "KV522", "KV630"}) {
        for (const QString& reported : {QString(code), QString("PLOVA ") + code}) {
            // The first entry whose text matches decides the folder. "No Model" remains when
            // nothing matches, and then the comparison with the code fails.
            QString folder = "No Model";
            for (const auto& e : list.matchList)
                if (e.first == reported) {
                    folder = e.second;
                    break;
                }
            EXPECT_EQ(folder, QString(code)) << reported.toStdString();
        }
    }
    // Starting j at i + 1 compares each pair once and no entry with itself.
    for (int i = 0; i < list.matchList.size(); ++i)
        for (int j = i + 1; j < list.matchList.size(); ++j)
            EXPECT_NE(list.matchList[i].first, list.matchList[j].first);
}

} // namespace
