// The version check against a server of the test's own on loopback, from the
// menu and at start-up, and the pages it and the help command open.
#include "LocalWebServer.h"
#include "WindowFixture.h"

#include "common/FormPart.h"
#include "dialogs/checkVersion.h"
#include "dialogs/webControl.h"

#include <QSignalSpy>
#include <QUrlQuery>

using namespace windowtest;

namespace {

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
        checkVersion* c = w.findChild<checkVersion*>();
        ASSERT_NE(c, nullptr);
        if (!c->isAnswered()) {
            QSignalSpy answered(c, &checkVersion::answeredSig);
            ASSERT_TRUE(answered.wait(10000));
        }
    }
    // Runs one check of version "1.1.3" and waits for its answer.
    void check(bool showMessages)
    {
        checkVersion* c = new checkVersion(nullptr, "1.1.3", showMessages, &owner);
        QSignalSpy answered(c, &checkVersion::answeredSig);
        ASSERT_TRUE(answered.wait(10000));
    }
    QObject owner;
    LocalWebServer server;
    UrlRecorder urls;
};

struct ReplyCase {
    int status;
    const char* body;
    const char* fromMenu;   // id shown when asked from the menu
    bool speaksAtStartup;   // only a newer version is announced at start-up
};

class VersionReply : public VersionCheck, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(VersionReply, MenuAndStartupAnswers)
{
    server.status = GetParam().status;
    server.body = GetParam().body;
    check(true);
    ASSERT_EQ(presenter.messages.size(), 1u);
    const RecordedMessage& m = presenter.messages[0];
    EXPECT_EQ(m.context, "checkVersion");
    EXPECT_EQ(m.id, GetParam().fromMenu);
    if (m.id == "CheckVersionMsgC") {
        EXPECT_EQ(m.type, MsgQuestion);
        EXPECT_EQ(m.buttons, BtnYes | BtnNo);
        EXPECT_EQ(m.args, QStringList{GetParam().body});
    } else if (m.id == "CheckVersionMsgD") {
        EXPECT_EQ(m.type, MsgInfo);
        EXPECT_EQ(m.buttons, BtnOk);
    } else {
        EXPECT_EQ(m.type, MsgAlert);
        EXPECT_EQ(m.buttons, BtnOk);
    }

    presenter.messages.clear();
    check(false);
    EXPECT_EQ(presenter.messages.size(), GetParam().speaksAtStartup ? 1u : 0u);
    EXPECT_TRUE(urls.opened.isEmpty()); // nobody said Yes
    ASSERT_FALSE(server.requests.isEmpty());
    EXPECT_EQ(server.requests.first(), "GET /checkVorezovVersion?type=Mac HTTP/1.1");
}

INSTANTIATE_TEST_SUITE_P(
    Replies, VersionReply,
    ::testing::Values(ReplyCase{200, "1.1.4", "CheckVersionMsgC", true}, ReplyCase{200, "1.2", "CheckVersionMsgC", true},
                      ReplyCase{200, "1.1.10", "CheckVersionMsgC", true}, ReplyCase{200, "2.x", "CheckVersionMsgC", true},
                      ReplyCase{200, "1.1.2", "CheckVersionMsgD", false}, ReplyCase{200, "1.1", "CheckVersionMsgD", false},
                      ReplyCase{200, "1.1.3.1", "CheckVersionMsgD", false}, ReplyCase{200, "abc", "CheckVersionMsgD", false},
                      ReplyCase{200, "0.9", "CheckVersionMsgD", false}, ReplyCase{200, "1.1.3", "CheckVersionMsgD", false},
                      ReplyCase{200, "No Type", "CheckVersionMsgB", false},
                      ReplyCase{200, "Invalid Type", "CheckVersionMsgB", false},
                      ReplyCase{200, "No Result", "CheckVersionMsgB", false},
                      // Error pages are not versions.
                      ReplyCase{404, "1.1.9", "CheckVersionMsgA", false},
                      ReplyCase{500, "Internal Server Error", "CheckVersionMsgA", false},
                      ReplyCase{200, "", "CheckVersionMsgA", false}));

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
        ASSERT_TRUE(answered.wait(10000));
    }
    part<QAction>(w, "actionUpdate")->trigger();
    part<QAction>(w, "actionUpdate")->trigger();
    for (int i = 0; i < 200 && presenter.messages.size() < 2; ++i)
        QTest::qWait(25);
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
