// The add-by-address dialog against real snmpd agents and real print ports on
// the process's own loopback block.
#include "DiscoveryTestSupport.h"
#include "common/WindowInput.h"
#include "harness/printers/SnmpAgentFixture.h"
#include "common/RecordingPresenter.h"
#include "printers/AddIPAddress.h"
#include "printers/DiscoveryNetwork.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <gtest/gtest.h>

using namespace discoverytest;
using namespace printerfixtures;

namespace {

// Runs the dialog against three agents that live for the whole suite, while the network table, the
// print ports, the presenter and the dialog are made anew for each test. A test types an address,
// starts the check, waits for it to end and then compares the recorded messages and the added
// printer.
class AddByAddress : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        printer = new SnmpAgent(testnet::address(5));
        stranger = new SnmpAgent(testnet::address(9));
        unknown = new SnmpAgent(testnet::address(6));
        for (SnmpAgent* a : {printer, stranger, unknown})
            ASSERT_TRUE(a->start()) << a->error().toStdString();
        printer->servePrinter("Lab printer", "KV-520");
        stranger->servePrinter("Stranger", "KV-520");
        // Comes after servePrinter so that it has the last word: the agent reports a known model
        // but another device's description, and is refused with AddIPAddressMsgD.
        stranger->setString(oids::sysDescr, "TARVEN X");
        unknown->servePrinter("Mystery", "KV-999");
    }
    static void TearDownTestSuite()
    {
        delete printer;
        delete stranger;
        delete unknown;
    }
    void SetUp() override
    {
        discovery::setNetworkInterfaceSource(&interfaces);
        for (const QString& a : {testnet::address(5), testnet::address(9), testnet::address(6)}) {
            auto* port = new QTcpServer;
            // The fixture opens the print port at these three addresses only; octets(7) gets
            // neither port nor agent and serves as the unreachable case.
            ASSERT_TRUE(port->listen(QHostAddress(a), 9100)) << a.toStdString();
            ports.emplace_back(port);
        }
        window.resize(600, 500);
        window.show();
        dialog = new AddIPAddress(&window, matchList());
        QObject::connect(dialog, &AddIPAddress::sigAddMyPrinter, [this](QString t, QString n, QString ip, QString m) {
            added << t << n << ip << m;
        });
        dialog->initForm();
    }
    void TearDown() override
    {
        // Deleted while the window, presenter and interface table it works with still exist; those
        // members go after TearDown.
        delete dialog;
        // The source points to a member of this fixture and must not outlive it.
        discovery::setNetworkInterfaceSource(nullptr);
    }

    void type(const QStringList& fields)
    {
        // setText bypasses validators, so signs and letters reach the dialog's own checks;
        // value(i) gives an empty text for a missing field.
        for (int i = 0; i < 4; ++i)
            dialog->findChild<QLineEdit*>(QString("ip%1").arg(i))->setText(fields.value(i));
    }
    void add()
    {
        dialog->findChild<QPushButton*>("buttonAdd")->click();
        settle();
    }
    // The printer is asked beside the dialog: waits for its answers to be taken.
    void settle() { ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->checking(); }, 60000)); }

    static SnmpAgent* printer;
    static SnmpAgent* stranger;
    static SnmpAgent* unknown;
    SnmpSettingsScope settings; // the program's own give-up
    TableInterfaces interfaces = TableInterfaces::loopbackNetwork();
    std::vector<std::unique_ptr<QTcpServer>> ports;
    RecordingPresenter presenter;
    QWidget window;
    AddIPAddress* dialog = nullptr;
    QStringList added;
};
SnmpAgent* AddByAddress::printer = nullptr;
SnmpAgent* AddByAddress::stranger = nullptr;
SnmpAgent* AddByAddress::unknown = nullptr;

TEST_F(AddByAddress, LeadingZerosAreNormalisedAndThePrinterIsAdded)
{
    testing::internal::CaptureStdout();
    // The fields take three digits.
    type(testnet::zeroPadded(testnet::address(5)).split(QLatin1Char('.')));
    // A key sent through the window goes to the focused field; Return there starts the check
    // without the button.
    dialog->findChild<QLineEdit*>("ip3")->setFocus();
    windowinput::keyThroughWindow(dialog->findChild<QLineEdit*>("ip3"), Qt::Key_Return);
    settle();
    const std::string out = testing::internal::GetCapturedStdout();
    // The closing newline keeps an address ending in 5 from matching one ending in 50.
    EXPECT_NE(out.find("targetIP: " + testnet::address(5).toStdString() + "\n"), std::string::npos) << out;
    EXPECT_TRUE(presenter.messages.empty()) << presenter.ids().join(",").toStdString();
    // The agent reports KV-520; the signal carries the model without its hyphen.
    EXPECT_EQ(added, (QStringList{"Network", "Lab printer", testnet::address(5), "KV520"}));
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(AddByAddress, LettersCountAsZero)
{
    type({"127", QString::number(testnet::block()), "x", "5"});
    add();
    EXPECT_EQ(added.value(2), testnet::address(5));
}

struct Refusal {
    QStringList fields;
    const char* id;
};

TEST_F(AddByAddress, EachCheckRefusesWithItsMessage)
{
    // The fourth case has both an empty field and 999, yet gets message A: the empty-field check
    // comes before the range check. The last two are well-formed addresses that fail later:
    // nothing listens at 7, and 9 is the stranger.
    const std::vector<Refusal> cases = {
        {{"256", "0", "9", "5"}, "AddIPAddressMsgB"},
        {{"-1", "0", "9", "5"}, "AddIPAddressMsgB"},
        {{"127", "0", "9", "-99"}, "AddIPAddressMsgB"},
        {{"", "999", "9", "5"}, "AddIPAddressMsgA"},
        {testnet::octets(7), "AddIPAddressMsgC"},
        {testnet::octets(9), "AddIPAddressMsgD"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.fields.join(".").toStdString());
        // One dialog and presenter serve all cases, so old messages are cleared first; added is
        // not cleared and is checked once for the whole run.
        presenter.messages.clear();
        type(c.fields);
        add();
        EXPECT_EQ(presenter.ids(), QStringList{c.id});
        EXPECT_EQ(presenter.messages.at(0).context, "AddIPAddress");
        EXPECT_EQ(presenter.messages.at(0).type, MsgAlert);
        EXPECT_TRUE(dialog->isVisible());
    }
    EXPECT_TRUE(added.isEmpty());
}

// "::1" in every field reads as 0.0.0.0, which reaches this machine; the
// broadcast and multicast addresses reach many. None is one printer's, and
// each is refused with the address message before any port is tried.
TEST_F(AddByAddress, AddressesOfNoSinglePrinterAreRefused)
{
    const std::vector<QStringList> cases = {
        {"::1", "::1", "::1", "::1"},
        {"0", "0", "0", "0"},
        {"255", "255", "255", "255"},
        {"224", "0", "0", "1"},
        {"239", "255", "255", "250"},
    };
    for (const QStringList& fields : cases) {
        SCOPED_TRACE(fields.join(".").toStdString());
        presenter.messages.clear();
        type(fields);
        testing::internal::CaptureStdout();
        add();
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(presenter.ids(), QStringList{"AddIPAddressMsgC"});
        // An unreachable printer gets the same message, so the printed text is what tells a
        // refusal before the port check from one after it.
        EXPECT_EQ(printed.find("targetIP1"), std::string::npos) << "no port check was made: " << printed;
        EXPECT_TRUE(dialog->isVisible());
    }
    EXPECT_TRUE(added.isEmpty());
}

TEST_F(AddByAddress, UnknownModelOffersTheDownloadPage)
{
    OpenedPages pages;
    // The answer has to be set beforehand, since the question comes up before add returns.
    presenter.answerYes();
    type(testnet::octets(6));
    add();
    EXPECT_EQ(presenter.ids(), QStringList{"NoPrinterModelMsg"});
    EXPECT_EQ(pages.pages, QList<QUrl>{QUrl("http://127.0.0.1:9/Downloads")});
    EXPECT_TRUE(added.isEmpty());
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(AddByAddress, WithoutANetworkTheDialogHides)
{
    TableInterfaces none;
    // Swapped after initForm, so the refusal shows that the interfaces are looked up later and not
    // kept from then. The address typed is one that otherwise succeeds.
    discovery::setNetworkInterfaceSource(&none);
    type(testnet::octets(5));
    add();
    EXPECT_EQ(presenter.ids(), QStringList{"AddIPAddressMsgE"});
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(added.isEmpty());
}

TEST_F(AddByAddress, EscapeClosesWithoutChecking)
{
    // The agent is shared by the suite, so requests from earlier tests could otherwise fail the
    // last check here.
    printer->clearAsked();
    type(testnet::octets(5));
    dialog->findChild<QLineEdit*>("ip1")->setFocus();
    windowinput::keyThroughWindow(dialog->findChild<QLineEdit*>("ip1"), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(presenter.messages.empty());
    EXPECT_TRUE(added.isEmpty());
    EXPECT_TRUE(printer->askedOids().isEmpty());
}

} // namespace
