// The version check against a server of the test's own on loopback, from the
// menu and at start-up, and the pages it and the help command open.
#include "LocalWebServer.h"
#include "MenuInput.h"
#include "WindowFixture.h"

#include "harness/common/FormPart.h"
#include "common/StreamingHttpServer.h"
#include "dialogs/checkVersion.h"
#include "dialogs/webControl.h"

#include <QSignalSpy>
#include <QUrlQuery>

using namespace windowtest;

namespace {

// Waits for `c` to handle its reply.
void awaitAnswer(checkVersion* c)
{
    ASSERT_NE(c, nullptr);
    if (!c->isAnswered()) {
        QSignalSpy answered(c, &checkVersion::answeredSig);
        // Far past any deadline a test sets: a check that never ends fails here.
        ASSERT_TRUE(answered.wait(60000));
    }
}

class VersionCheck : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        qputenv("PLOVA_SERVER", server.hostAndPort().toLatin1());
    }
    void TearDown() override
    {
        WindowTest::TearDown();
        qputenv("PLOVA_SERVER", "127.0.0.1:9");
    }
    // Opens the window and waits for the answer of the check it starts.
    void openAndAwaitStartupCheck()
    {
        morvaP& w = open();
        ASSERT_NO_FATAL_FAILURE(awaitAnswer(w.findChild<checkVersion*>()));
    }
    // Help > Update through the window, then waits for that check's answer;
    // `deadlineMs` above 0 shortens its deadline.
    void updateFromMenuAndAwait(int deadlineMs = 0)
    {
        const int before = window->findChildren<checkVersion*>().size();
        ASSERT_NO_FATAL_FAILURE(chooseFromMenu(*window, "menuHelp", "actionUpdate"));
        const QList<checkVersion*> checks = window->findChildren<checkVersion*>();
        ASSERT_EQ(checks.size(), before + 1) << "the menu entry started no check";
        if (deadlineMs > 0)
            checks.last()->setDeadline(deadlineMs);
        ASSERT_NO_FATAL_FAILURE(awaitAnswer(checks.last()));
    }
    // Runs one check of version "1.1.3" and waits for its answer.
    void check(bool showMessages)
    {
        checkVersion* c = new checkVersion(nullptr, "1.1.3", showMessages, &owner);
        QSignalSpy answered(c, &checkVersion::answeredSig);
        ASSERT_TRUE(answered.wait(60000));
    }
    QObject owner;
    LocalWebServer server;
    UrlRecorder urls;
};

struct ReplyCase {
    int status;
    QByteArray body;
    const char* fromMenu;   // id shown when asked from the menu
};

void PrintTo(const ReplyCase& c, std::ostream* os)
{
    *os << c.status << " \"" << c.body.left(40).toPercentEncoding(" .<>/!=+\"").toStdString()
        << (c.body.size() > 40 ? "..." : "") << "\" (" << c.body.size() << " bytes)";
}

QByteArray padded(const QByteArray& start, int length, char fill)
{
    return start + QByteArray(length - start.size(), fill);
}

class VersionReply : public VersionCheck, public ::testing::WithParamInterface<ReplyCase> {};

// The window's own check at start-up speaks only of a newer version; Help >
// Update reports every outcome. Running version "1.1.3".
TEST_P(VersionReply, StartupAndMenuAnswers)
{
    const ReplyCase& c = GetParam();
    server.status = c.status;
    server.body = c.body;
    const bool newer = QLatin1String(c.fromMenu) == QLatin1String("CheckVersionMsgC");
    // The version as the question gives it: up to a zero byte, without the white space around it.
    const int zero = c.body.indexOf('\0');
    const std::string version = QString::fromUtf8(zero < 0 ? c.body : c.body.left(zero)).trimmed().toStdString();
    openShown();
    ASSERT_NO_FATAL_FAILURE(awaitAnswer(window->findChild<checkVersion*>()));
    EXPECT_EQ(presenter.ids().join(',').toStdString(), newer ? "CheckVersionMsgC" : "") << "at start-up";
    if (newer && !presenter.messages.empty()) {
        EXPECT_EQ(presenter.messages[0].args.join(',').toStdString(), version);
    }

    presenter.messages.clear();
    ASSERT_NO_FATAL_FAILURE(updateFromMenuAndAwait());
    ASSERT_EQ(presenter.messages.size(), 1u);
    const RecordedMessage& m = presenter.messages[0];
    EXPECT_EQ(m.context.toStdString(), "checkVersion");
    EXPECT_EQ(m.id.toStdString(), c.fromMenu);
    if (m.id == "CheckVersionMsgC") {
        EXPECT_EQ(m.type, MsgQuestion);
        EXPECT_EQ(m.buttons, BtnYes | BtnNo);
        EXPECT_EQ(m.args.join(',').toStdString(), version);
    } else if (m.id == "CheckVersionMsgD") {
        EXPECT_EQ(m.type, MsgInfo);
        EXPECT_EQ(m.buttons, BtnOk);
    } else {
        EXPECT_EQ(m.type, MsgAlert);
        EXPECT_EQ(m.buttons, BtnOk);
    }
    EXPECT_TRUE(urls.opened.isEmpty()); // nobody said Yes
    ASSERT_EQ(server.requests.size(), 2);
    EXPECT_EQ(server.requests.first().toStdString(), "GET /checkVorezovVersion?type=Mac HTTP/1.1");
    EXPECT_EQ(server.requests.last().toStdString(), "GET /checkVorezovVersion?type=Mac HTTP/1.1");
}

const char* const NoAnswer = "CheckVersionMsgA";
const char* const Latest = "CheckVersionMsgD";
const char* const Newer = "CheckVersionMsgC";

INSTANTIATE_TEST_SUITE_P(
    Replies, VersionReply,
    ::testing::Values(
        // Dotted versions compare by number, part by part.
        ReplyCase{200, "1.1.4", Newer}, ReplyCase{200, "1.2", Newer}, ReplyCase{200, "1.1.10", Newer},
        ReplyCase{200, "2.0.0", Newer}, ReplyCase{200, "1.1.3", Latest}, ReplyCase{200, "1.1.2", Latest},
        ReplyCase{200, "0.9", Latest}, ReplyCase{200, "1.0.9", Latest},
        // All common parts equal: the running version is the latest.
        ReplyCase{200, "1.1", Latest}, ReplyCase{200, "1.1.3.1", Latest}, ReplyCase{200, "1.1.3.4", Latest},
        // A line break or spaces around the version are not part of it.
        ReplyCase{200, "1.1.4\r\n", Newer}, ReplyCase{200, "1.1.4\n", Newer}, ReplyCase{200, " \t1.1.4 \r\n", Newer},
        ReplyCase{200, "\r\n1.1.3\r\n", Latest}, ReplyCase{200, "1.1.2\n", Latest},
        ReplyCase{200, QByteArray("1.1.4\0junk", 10), Newer}, ReplyCase{200, padded("1.1.4", 60000, ' '), Newer},
        // The server's own refusals.
        ReplyCase{200, "No Type", "CheckVersionMsgB"}, ReplyCase{200, "Invalid Type", "CheckVersionMsgB"},
        ReplyCase{200, "No Result\r\n", "CheckVersionMsgB"},
        // Anything else says nothing of the newest version.
        ReplyCase{200, "", NoAnswer}, ReplyCase{200, " \r\n", NoAnswer}, ReplyCase{200, "abc", NoAnswer},
        ReplyCase{200, "2.x", NoAnswer}, ReplyCase{200, "v1.2.0", NoAnswer}, ReplyCase{200, "1.2.0-beta", NoAnswer},
        ReplyCase{200, "1..4", NoAnswer}, ReplyCase{200, "1.1.4.", NoAnswer}, ReplyCase{200, ".1.1.4", NoAnswer},
        ReplyCase{200, "1.1.4 1.1.5", NoAnswer}, ReplyCase{200, "1.1.4\n<html>", NoAnswer}, ReplyCase{200, "2", NoAnswer},
        ReplyCase{200, "-1.1.4", NoAnswer}, ReplyCase{200, "+1.1.4", NoAnswer}, ReplyCase{200, "1.1.3.4.5", NoAnswer},
        ReplyCase{200, "1.9999999999", NoAnswer}, ReplyCase{200, "\xEF\xBC\x91.1.4", NoAnswer}, // full-width 1
        ReplyCase{200,
                  "<!DOCTYPE html>\n<html><head><title>Sign in</title></head>"
                  "<body><p>Version 1.1.4</p></body></html>\n",
                  NoAnswer},
        ReplyCase{200, padded("1.1.4", checkVersion::replyLimit + 1, ' '), NoAnswer},
        ReplyCase{200, padded("1.1.4", 1 << 20, ' '), NoAnswer},
        // Error pages are not versions.
        ReplyCase{404, "1.1.9", NoAnswer}, ReplyCase{500, "Internal Server Error", NoAnswer}));

// A server that sends its reply a few bytes a second never lets a transfer
// time out: the check still ends at its deadline, counted from the request,
// as no answer. At start-up that is silent.
TEST_F(VersionCheck, SlowServerEndsAtTheDeadlineAsNoAnswer)
{
    // "1.1.4" and spaces: complete, it would offer the download.
    const qint64 length = 400;
    StreamingHttpServer slow("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 400\r\nConnection: close",
                             "1.1.4", length, ' ', 250);
    qputenv("PLOVA_SERVER", slow.hostAndPort().toLatin1());
    openShown();
    checkVersion* startup = window->findChild<checkVersion*>();
    ASSERT_NE(startup, nullptr);
    startup->setDeadline(2000);
    ASSERT_NO_FATAL_FAILURE(awaitAnswer(startup));
    EXPECT_TRUE(presenter.messages.empty());

    ASSERT_NO_FATAL_FAILURE(updateFromMenuAndAwait(2000));
    EXPECT_EQ(presenter.ids().join(',').toStdString(), "CheckVersionMsgA");
    EXPECT_LT(slow.bodyBytesSent(), length) << "a reply came whole";
}

TEST_F(VersionCheck, RefusedConnectionCountsAsNoAnswer)
{
    qputenv("PLOVA_SERVER", "127.0.0.1:9");
    check(true);
    EXPECT_EQ(presenter.ids(), QStringList{"CheckVersionMsgA"});
    presenter.messages.clear();
    check(false);
    EXPECT_TRUE(presenter.messages.empty());
}

// The stored language goes into the address as one query value, whatever the
// settings file holds; ordinary codes give the address as it always was.
struct LanguageCase {
    const char* lang;
    const char* query; // as sent, after "?"
};

void PrintTo(const LanguageCase& c, std::ostream* os)
{
    *os << '"' << c.lang << '"';
}

class PageLanguage : public VersionCheck, public ::testing::WithParamInterface<LanguageCase> {
protected:
    void expectOpened(const char* path)
    {
        ASSERT_EQ(urls.opened.size(), 1);
        const QUrl& url = urls.opened[0];
        EXPECT_EQ(url.toEncoded().toStdString(),
                  ("http://" + server.hostAndPort() + path + "?" + GetParam().query).toStdString());
        const QUrlQuery query(url);
        EXPECT_EQ(query.queryItems(QUrl::FullyDecoded),
                  (QList<QPair<QString, QString>>{{"morva_lang", QString::fromUtf8(GetParam().lang)}}));
        EXPECT_FALSE(url.hasFragment());
    }
};

TEST_P(PageLanguage, YesToANewerVersionOpensTheDownloadPage)
{
    storeValue("lang", QString::fromUtf8(GetParam().lang));
    server.body = "1.1.4";
    presenter.answerYes();
    check(false);
    expectOpened("/Downloads");
}

TEST_P(PageLanguage, HelpCommandOpensTheHelpPage)
{
    storeValue("lang", QString::fromUtf8(GetParam().lang));
    webControl().faqOpen();
    expectOpened("/FAQs");
}

INSTANTIATE_TEST_SUITE_P(
    Languages, PageLanguage,
    ::testing::Values(LanguageCase{"en", "morva_lang=en"}, LanguageCase{"ko", "morva_lang=ko"},
                      LanguageCase{"zh", "morva_lang=zh"}, LanguageCase{"", "morva_lang="},
                      LanguageCase{"en&x=<script>", "morva_lang=en%26x%3D%3Cscript%3E"},
                      LanguageCase{"ko&morva_lang=zh", "morva_lang=ko%26morva_lang%3Dzh"},
                      LanguageCase{"en#frag", "morva_lang=en%23frag"}, LanguageCase{"en+us", "morva_lang=en%2Bus"},
                      LanguageCase{"en us", "morva_lang=en%20us"}, LanguageCase{"%41", "morva_lang=%2541"},
                      LanguageCase{"\xED\x95\x9C", "morva_lang=%ED%95%9C"}));

TEST_F(VersionCheck, NoToTheNewerVersionOpensNothing)
{
    server.body = "1.2";
    presenter.answerNo();
    check(true);
    EXPECT_TRUE(urls.opened.isEmpty());
}

TEST_F(VersionCheck, StartupAnnouncesANewerVersion)
{
    server.body = "1.1.4";
    storeValue("lang", "en");
    presenter.answerYes();
    ASSERT_NO_FATAL_FAILURE(openAndAwaitStartupCheck());
    EXPECT_EQ(presenter.ids(), QStringList{"CheckVersionMsgC"});
    EXPECT_EQ(presenter.messages[0].args, QStringList{"1.1.4"});
    ASSERT_EQ(urls.opened.size(), 1);
    EXPECT_EQ(urls.opened[0].path(), "/Downloads");
    EXPECT_EQ(urls.opened[0].query(), "morva_lang=en");
}

TEST_F(VersionCheck, StartupIsSilentWhenUpToDate)
{
    server.body = "1.1.3";
    ASSERT_NO_FATAL_FAILURE(openAndAwaitStartupCheck());
    EXPECT_TRUE(presenter.messages.empty());
}

TEST_F(VersionCheck, UpdateCommandAsksWithMessagesTwiceIndependently)
{
    server.body = "1.1.3";
    morvaP& w = open();
    if (checkVersion* first = w.findChild<checkVersion*>(); first && !first->isAnswered()) {
        QSignalSpy answered(first, &checkVersion::answeredSig);
        ASSERT_TRUE(answered.wait(60000));
    }
    part<QAction>(w, "actionUpdate")->trigger();
    part<QAction>(w, "actionUpdate")->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return presenter.messages.size() >= 2; }, 60000));
    EXPECT_EQ(presenter.ids(), (QStringList{"CheckVersionMsgD", "CheckVersionMsgD"}));
}

TEST_F(VersionCheck, HelpPageFollowsTheLanguageChosenInTheMenu)
{
    storeValue("lang", "en");
    morvaP& w = open();
    part<QAction>(w, "actionKorean")->trigger();
    EXPECT_EQ(stored("lang"), "ko");
    part<QAction>(w, "actionOnline_FAQ")->trigger();
    ASSERT_EQ(urls.opened.size(), 1);
    EXPECT_EQ(urls.opened[0].toString(), "http://" + server.hostAndPort() + "/FAQs?morva_lang=ko");
}

} // namespace
