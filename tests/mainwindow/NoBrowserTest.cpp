// Every way the program opens a page in the system browser, where no browser
// can be started: the user is told why, with the address to open by hand,
// where nothing at all happened.
#include "LocalWebServer.h"
#include "MenuInput.h"
#include "WindowFixture.h"

#include "printers/DiscoveryTestSupport.h"
#include "harness/printers/SnmpAgentFixture.h"
#include "common/NoBrowser.h"
#include "harness/common/TestNet.h"
#include "common/WindowInput.h"
#include "dialogs/MakerServer.h"
#include "dialogs/checkVersion.h"
#include "dialogs/webControl.h"
#include "printers/AddIPAddress.h"
#include "printers/DiscoveryNetwork.h"
#include "printers/PrinterData.h"
#include "printers/PrinterPage.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>

using namespace windowtest;
using namespace discoverytest;
using namespace printerfixtures;

namespace {

// The printer: its agent tells a model this program has no profile for, and
// its print port takes connections.
const int printerHost = 6;

class PageWithoutBrowser;

struct PageCase {
    const char* name;
    // What the user is asked before the page opens (answered Yes), or null.
    const char* question;
    // Does what the user does; gives the address of the page that should open.
    QUrl (PageWithoutBrowser::*open)();
};

void PrintTo(const PageCase& c, std::ostream* os)
{
    *os << c.name;
}

class PageWithoutBrowser : public WindowTest, public ::testing::WithParamInterface<PageCase> {
public:
    static void SetUpTestSuite()
    {
        agent = new SnmpAgent(testnet::address(printerHost));
        ASSERT_TRUE(agent->start()) << agent->error().toStdString();
        agent->servePrinter("Mystery", "KV-999");
    }
    static void TearDownTestSuite()
    {
        delete agent;
        agent = nullptr;
    }

    // Help > Online FAQ.
    QUrl helpPage()
    {
        chooseFromMenu(*window, "menuHelp", "actionOnline_FAQ");
        return webControl::faqUrl();
    }
    // Help > Update, a newer version on the server, Yes to its download.
    QUrl newerVersion()
    {
        qputenv("PLOVA_SERVER", server.hostAndPort().toLatin1());
        server.body = "1.1.4";
        presenter.answerYes();
        chooseFromMenu(*window, "menuHelp", "actionUpdate");
        return makerServerUrl(webControl::downloadPath(webControl::storedLanguage()));
    }
    // A printer added by its address whose model has no profile, Yes to the download page.
    QUrl unknownPrinterModel()
    {
        discovery::setNetworkInterfaceSource(&interfaces);
        auto* dialog = new AddIPAddress(window.get(), matchList());
        dialog->initForm();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog, 60000));
        const QStringList octets = testnet::octets(printerHost);
        for (int i = 0; i < 4; ++i)
            dialog->findChild<QLineEdit*>(QString("ip%1").arg(i))->setText(octets.value(i));
        presenter.answerYes();
        windowinput::clickThroughWindow(dialog->findChild<QPushButton*>("buttonAdd"));
        return makerServerUrl(QStringLiteral("/Downloads"));
    }
    // Device > Web Browser with a network printer selected that answers on its port.
    QUrl printerPage()
    {
        window->setInterfaceSource(&interfaces);
        printer.connectionType = QStringLiteral("Network");
        printer.printerName = QStringLiteral("Desk");
        printer.ip = testnet::address(printerHost);
        printer.model = window->modelSetting();
        window->setPrinterData(&printer);
        chooseFromMenu(*window, "menuDevice", "actionWeb_Browser");
        return discovery::printerPageUrl(printer.ip);
    }

protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_TRUE(listenOnPrintPort(printPort, testnet::address(printerHost)));
        // Nobody answers the window's own check at start-up: it stays silent.
        openShown();
        checkVersion* startup = window->findChild<checkVersion*>();
        ASSERT_NE(startup, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([startup] { return startup->isAnswered(); }, 60000));
        ASSERT_TRUE(presenter.messages.empty()) << presenter.ids().join(',').toStdString();
    }
    void TearDown() override
    {
        if (window)
            window->setPrinterData(nullptr);
        WindowTest::TearDown();
        discovery::setNetworkInterfaceSource(nullptr);
        qputenv("PLOVA_SERVER", "127.0.0.1:9");
    }

    static SnmpAgent* agent;
    SnmpSettingsScope snmp; // the program's own give-up
    TableInterfaces interfaces = TableInterfaces::loopbackNetwork();
    QTcpServer printPort;
    LocalWebServer server;
    PrinterData printer;
};
SnmpAgent* PageWithoutBrowser::agent = nullptr;

TEST_P(PageWithoutBrowser, SaysWhyWithTheAddress)
{
    const PageCase& c = GetParam();
    QStringList expected;
    if (c.question)
        expected << c.question;
    expected << "MainMsg_NoBrowser";
    QUrl page;
    {
        NoBrowser none;
        page = (this->*c.open)();
        // Only a hang guard: the printer, the server and the window's own steps
        // all answer at once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return presenter.messages.size() >= size_t(expected.size()); }, 60000))
            << "shown: " << presenter.ids().join(',').toStdString();
    }
    ASSERT_EQ(presenter.ids().join(',').toStdString(), expected.join(',').toStdString());
    const RecordedMessage& m = presenter.messages.back();
    EXPECT_EQ(m.context, "morvaP");
    EXPECT_EQ(m.type, MsgAlert);
    EXPECT_EQ(m.buttons, BtnOk);
    ASSERT_TRUE(page.isValid());
    EXPECT_EQ(m.args, QStringList{page.toString()});
}

INSTANTIATE_TEST_SUITE_P(
    Ways, PageWithoutBrowser,
    ::testing::Values(PageCase{"HelpPage", nullptr, &PageWithoutBrowser::helpPage},
                      PageCase{"NewerVersion", "CheckVersionMsgC", &PageWithoutBrowser::newerVersion},
                      PageCase{"UnknownPrinterModel", "NoPrinterModelMsg", &PageWithoutBrowser::unknownPrinterModel},
                      PageCase{"PrinterPage", nullptr, &PageWithoutBrowser::printerPage}),
    [](const ::testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

} // namespace
