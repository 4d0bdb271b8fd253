// Names and answers from printers and servers set inside a sentence: a
// right-to-left override in them turns only themselves, never the words
// around them, and every character of theirs is kept.
#include "common/RecordingPresenter.h"
#include "common/Shots.h"
#include "common/StreamingHttpServer.h"
#include "dialogs/InsertedText.h"
#include "dialogs/MessagePresenter.h"
#include "dialogs/checkVersion.h"

#include "GuiWait.h"
#include "WhenModal.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTextLayout>
#include <QTranslator>

namespace {

const QString FSI = QString(QChar(0x2068));
const QString PDI = QString(QChar(0x2069));
const QString RLO = QString(QChar(0x202E));

struct IsolateCase {
    const char* name;
    QString text;
    QString shown;
};

void PrintTo(const IsolateCase& c, std::ostream* os)
{
    *os << c.name;
}

class Isolate : public ::testing::TestWithParam<IsolateCase> {};

TEST_P(Isolate, WrapsWhatCouldTurnTheSentenceAndKeepsEveryCharacter)
{
    const QString shown = isolatedText(GetParam().text);
    EXPECT_TRUE(shown == GetParam().shown) << shown.toUcs4().size() << " code points";
    QString kept = shown;
    kept.remove(QChar(0x2068)).remove(QChar(0x2069));
    QString own = GetParam().text;
    own.remove(QChar(0x2068)).remove(QChar(0x2069));
    EXPECT_TRUE(kept == own);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Isolate,
    ::testing::Values(
        IsolateCase{"PlainName", "KV520 office", "KV520 office"}, IsolateCase{"Version", "1.1.4", "1.1.4"},
        IsolateCase{"Korean", QString::fromUtf8("사무실 프린터"), QString::fromUtf8("사무실 프린터")},
        IsolateCase{"Empty", "", ""},
        IsolateCase{"Override", RLO + "P8-cba", FSI + RLO + "P8-cba" + PDI},
        IsolateCase{"Hebrew", QString::fromUtf8("מדפסת 3"), FSI + QString::fromUtf8("מדפסת 3") + PDI},
        IsolateCase{"ArabicDigits", QString::fromUtf8("٣٤"), FSI + QString::fromUtf8("٣٤") + PDI},
        // A close of its own would end our isolate early; an open one would take our close.
        IsolateCase{"StrayClose", "a" + PDI + RLO + "b", FSI + FSI + "a" + PDI + RLO + "b" + PDI},
        IsolateCase{"LeftOpen", "a" + QString(QChar(0x2067)) + "b",
                    FSI + "a" + QString(QChar(0x2067)) + "b" + PDI + PDI},
        IsolateCase{"Balanced", QString(QChar(0x2067)) + "b" + PDI, FSI + QString(QChar(0x2067)) + "b" + PDI + PDI},
        // A line break ends every isolate: each line has its own.
        IsolateCase{"TwoLines", "x\n" + RLO + "y", FSI + "x" + PDI + "\n" + FSI + RLO + "y" + PDI},
        IsolateCase{"WindowsLineEnd", RLO + "a\r\nb", FSI + RLO + "a" + PDI + "\r\n" + FSI + "b" + PDI},
        // Right-to-left letters beyond the first plane.
        IsolateCase{"Phoenician", QString::fromUcs4(U"\U00010900\U00010901"),
                    FSI + QString::fromUcs4(U"\U00010900\U00010901") + PDI}),
    [](const ::testing::TestParamInfo<IsolateCase>& info) { return std::string(info.param.name); });

// Whether the characters in [from, to) of `text` are drawn left to right in
// the order they are written, laid out in one line as a label lays it out.
bool drawnInOrder(const QString& text, const QFont& font, int from, int to)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    for (int i = from; i + 1 < to; ++i)
        if (!(line.cursorToX(i) < line.cursorToX(i + 1)))
            return false;
    return true;
}

// The words before and after a value read in the order written, whatever the
// value holds; each line of the text is laid out on its own, as a label does.
bool sentenceInOrder(const QString& value, const QFont& font)
{
    const QString text = fillMessageArgs("Cannot reach %1 (127.0.0.5) now", {isolatedText(value)});
    const int at = text.indexOf(isolatedText(value));
    const int end = at + isolatedText(value).size();
    const int lastLine = text.lastIndexOf('\n', end - 1) + 1;
    return drawnInOrder(text.left(text.indexOf('\n') < 0 ? text.size() : text.indexOf('\n')), font, 0, at)
        && drawnInOrder(text.mid(lastLine), font, end - lastLine, text.size() - lastLine);
}

class Sentence : public ::testing::TestWithParam<IsolateCase> {};

TEST_P(Sentence, KeepsItsOrderAroundTheValue)
{
    EXPECT_TRUE(sentenceInOrder(GetParam().text, QApplication::font()));
}

INSTANTIATE_TEST_SUITE_P(
    Values, Sentence,
    ::testing::Values(IsolateCase{"Override", RLO + "P8-cba", {}},
                      IsolateCase{"Hebrew", QString::fromUtf8("מדפסת 3"), {}},
                      IsolateCase{"StrayClose", "a" + PDI + RLO + "b", {}},
                      IsolateCase{"LeftOpen", "a" + QString(QChar(0x2067)) + RLO + "b", {}},
                      IsolateCase{"TwoLines", "x\n" + RLO + "y", {}}),
    [](const ::testing::TestParamInfo<IsolateCase>& info) { return std::string(info.param.name); });

class InsertedInSentence : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(english.load("morvap_en", QCoreApplication::applicationDirPath() + "/languages"));
        QCoreApplication::installTranslator(&english);
    }
    void TearDown() override
    {
        QCoreApplication::removeTranslator(&english);
        qputenv("PLOVA_SERVER", "127.0.0.1:9");
    }
    // Takes the message dialog's text and picture when it comes up, and answers No.
    void catchMessage(const QString& shot)
    {
        whenModal([this, shot](commonDialog* d) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(d, 60000));
            shown = d->ui.Message->text();
            font = d->ui.Message->font();
            testsupport::saveShot(d, shot, "dialogs");
            (d->ui.buttonNo->isVisible() ? d->ui.buttonNo : d->ui.buttonOK)->click();
        });
    }
    // The sentence around `value` in `text` reads in the order written.
    void expectSentenceInOrder(const QString& text, const QString& value)
    {
        const int at = text.indexOf(value);
        ASSERT_GE(at, 0) << text.toStdString();
        EXPECT_TRUE(drawnInOrder(text, font, 0, at)) << "before the value";
        // What follows the value, up to the end of its line.
        const int from = at + value.size();
        const int lineEnd = text.indexOf('\n', from);
        EXPECT_TRUE(drawnInOrder(text, font, from, lineEnd < 0 ? text.size() : lineEnd))
            << "after the value: " << text.mid(from).toStdString();
    }
    QTranslator english;
    QString shown;
    QFont font;
};

TEST_F(InsertedInSentence, APrintersNameWithAnOverrideTurnsOnlyItself)
{
    const QString name = RLO + "P8-cba";
    catchMessage("printer_name_override");
    showMessage(nullptr, "morvaP", "MainMsgJ", MsgAlert, BtnOk, {name, "127.0.0.5"});
    ASSERT_FALSE(shown.isEmpty());
    const QString sentence = "Cannot connect to the printer %1 (127.0.0.5). Check that it is switched on and "
                             "connected to the network.";
    EXPECT_EQ(shown.toStdString(), QString(sentence).replace("%1", FSI + name + PDI).toStdString());
    expectSentenceInOrder(shown, FSI + name + PDI);
    // The same sentence with the name set in as it stands turns round after it:
    // the check above sees what the reader sees.
    const QString bare = QString(sentence).replace("%1", name);
    EXPECT_FALSE(drawnInOrder(bare, font, bare.indexOf(name) + name.size(), bare.size()));
}

TEST_F(InsertedInSentence, ALongNameCutInItsMiddleStillTurnsOnlyItself)
{
    const QString name = RLO + "P8-" + QString(300, 'c') + "-end";
    catchMessage("long_printer_name_override");
    showMessage(nullptr, "morvaP", "MainMsgJ", MsgAlert, BtnOk, {name, "127.0.0.5"});
    ASSERT_FALSE(shown.isEmpty());
    ASSERT_TRUE(shown.startsWith("Cannot connect to the printer " + FSI + RLO + "P8-")) << shown.toStdString();
    const int after = shown.indexOf(PDI + " (127.0.0.5)");
    ASSERT_GT(after, 0) << "the isolate is closed before the sentence goes on: " << shown.toStdString();
    EXPECT_LT(shown.size(), 200) << "the name was cut";
    EXPECT_TRUE(drawnInOrder(shown.left(shown.indexOf('\n') < 0 ? shown.size() : shown.indexOf('\n')), font,
                             after + 1, shown.indexOf(". Check")));
}

TEST_F(InsertedInSentence, ANewerVersionWithAnOverrideTurnsOnlyItself)
{
    const QString version = "2.0." + RLO + "beta";
    catchMessage("version_override");
    askQuestion(nullptr, "checkVersion", "CheckVersionMsgC", {version});
    ASSERT_FALSE(shown.isEmpty()) << "no question was asked";
    const QString value = FSI + version + PDI;
    EXPECT_EQ(shown.toStdString(),
              ("A new version " + value + " is available. Open the download page?").toStdString());
    expectSentenceInOrder(shown, value);
}

// The server's text reaches the sentence only as a dotted version: one with an
// override in it is no answer, and the message says so without it.
TEST_F(InsertedInSentence, AServerVersionWithAnOverrideIsNoAnswer)
{
    // Newer than 1.1.3 by its first part; the rest is the server's.
    const QByteArray version = "2.0." + RLO.toUtf8() + "beta";
    StreamingHttpServer server("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: "
                                   + QByteArray::number(version.size()),
                               version, version.size());
    qputenv("PLOVA_SERVER", server.hostAndPort().toLatin1());
    catchMessage("version_override_no_answer");
    QObject owner;
    auto* check = new checkVersion(nullptr, "1.1.3", true, &owner);
    QSignalSpy answered(check, &checkVersion::answeredSig);
    ASSERT_TRUE(answered.wait(20000));
    EXPECT_EQ(shown.toStdString(), "Cannot reach the update server. Please try again later.");
}

} // namespace
