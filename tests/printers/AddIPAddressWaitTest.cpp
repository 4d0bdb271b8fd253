// The add-by-address dialog while the printer is asked: it paints, spins and
// takes Cancel; Cancel, Escape and closing end the question; a printer that
// never answers is told as out of reach, not as another device.
#include "harness/printers/AnswerGate.h"
#include "DiscoveryTestSupport.h"
#include "LoopWatch.h"
#include "harness/printers/SnmpAgentFixture.h"
#include "common/RecordingPresenter.h"
#include "common/Shots.h"
#include "common/WindowInput.h"
#include "dialogs/ProgressIndicator.h"
#include "printers/AddIPAddress.h"
#include "printers/DiscoveryNetwork.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace discoverytest;
using namespace printerfixtures;

namespace {

const QString printerAddress = testnet::address(11);

class AddByAddressWait : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        agent = new SnmpAgent(printerAddress);
        ASSERT_TRUE(agent->start()) << agent->error().toStdString();
        agent->servePrinter("Lab printer", "KV-520");
    }
    static void TearDownTestSuite() { delete agent; }
    void SetUp() override
    {
        agent->release();
        discovery::setNetworkInterfaceSource(&interfaces);
        ASSERT_TRUE(listenOnPrintPort(port, printerAddress));
        window.resize(600, 500);
        window.show();
        dialog = new AddIPAddress(&window, matchList());
        QObject::connect(dialog, &AddIPAddress::sigAddMyPrinter,
                         [this](QString t, QString n, QString ip, QString m) { added << t << n << ip << m; });
        dialog->initForm();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        const QStringList octets = printerAddress.split('.');
        for (int i = 0; i < 4; ++i)
            dialog->findChild<QLineEdit*>(QString("ip%1").arg(i))->setText(octets[i]);
    }
    void TearDown() override
    {
        agent->release();
        delete dialog;
        discovery::setNetworkInterfaceSource(nullptr);
    }
    // Add clicked as the user does, the printer holding its answers: true once
    // its first answer is held and the dialog's thread has turned 20 times
    // meanwhile outside any event loop of the dialog's own, the spinner
    // turning and Add off. Where the library's give-up is what is tested,
    // `turns` false looks only at the question under way, before it can come.
    bool addWhileHeld(bool turns = true)
    {
        agent->hold();
        LoopWatch watch([this] { return agent->heldAnswers() > 0; }, [] { agent->release(); });
        windowinput::clickThroughWindow(dialog->findChild<QPushButton*>("buttonAdd"));
        if (!dialog->checking() || !agent->waitUntilHeld(1))
            return false;
        if (!turns)
            return dialog->checking();
        const bool turned = watch.turnsFree(20);
        const bool spinning = dialog->findChild<ProgressIndicator*>("busy")->isAnimated();
        EXPECT_TRUE(spinning);
        EXPECT_FALSE(dialog->findChild<QPushButton*>("buttonAdd")->isEnabled());
        return turned && spinning && dialog->checking();
    }

    static SnmpAgent* agent;
    TableInterfaces interfaces = TableInterfaces::loopbackNetwork();
    QTcpServer port;
    RecordingPresenter presenter;
    QWidget window;
    AddIPAddress* dialog = nullptr;
    QStringList added;
};
SnmpAgent* AddByAddressWait::agent = nullptr;

TEST_F(AddByAddressWait, TheAnswerHeldAndReleasedAddsThePrinter)
{
    // Patient: only the release can end the wait.
    SnmpSettingsScope patient(100000, 5);
    ASSERT_TRUE(addWhileHeld());
    testsupport::saveShot(dialog, "add_ip_asking", "printers");
    EXPECT_TRUE(added.isEmpty());
    agent->release();
    ASSERT_TRUE(waitUntil([&] { return !dialog->checking(); }));
    EXPECT_TRUE(presenter.messages.empty()) << presenter.ids().join(",").toStdString();
    EXPECT_EQ(added, (QStringList{"Network", "Lab printer", printerAddress, "KV520"}));
    EXPECT_FALSE(dialog->isVisible());
}

// Cancel ends the question and keeps what was typed; Escape and the window
// system's close end it and close the dialog. The printer's late answer then
// adds nothing and shows nothing.
struct EndCase {
    const char* name;
    std::function<void(AddIPAddress*)> end;
    bool staysOpen;
};

class AddByAddressEnd : public AddByAddressWait, public ::testing::WithParamInterface<EndCase> {};

TEST_P(AddByAddressEnd, EndsTheQuestionAndTheLateAnswerIsVoid)
{
    SnmpSettingsScope patient(100000, 5);
    ASSERT_TRUE(addWhileHeld());
    GetParam().end(dialog);
    // Patient settings: only the stop can end the question within the wait.
    ASSERT_TRUE(waitUntil([&] { return !dialog->checking(); }));
    EXPECT_EQ(dialog->isVisible(), GetParam().staysOpen);
    if (GetParam().staysOpen) {
        EXPECT_EQ(dialog->findChild<QLineEdit*>("ip3")->text(), printerAddress.section('.', 3));
        EXPECT_TRUE(dialog->findChild<QPushButton*>("buttonAdd")->isEnabled());
        EXPECT_FALSE(dialog->findChild<ProgressIndicator*>("busy")->isAnimated());
    }
    const int answered = agent->answers().answers();
    agent->release();
    ASSERT_TRUE(waitUntil([&] { return agent->answers().answers() > answered || agent->heldAnswers() == 0; }));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(added.isEmpty());
    EXPECT_TRUE(presenter.messages.empty()) << presenter.ids().join(",").toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Ways, AddByAddressEnd,
    ::testing::Values(
        EndCase{"Cancel", [](AddIPAddress* d) { windowinput::clickThroughWindow(d->findChild<QPushButton*>("buttonCancel")); },
                true},
        EndCase{"Escape", [](AddIPAddress* d) { windowinput::keyThroughWindow(d->findChild<QLineEdit*>("ip0"), Qt::Key_Escape); },
                false},
        EndCase{"WindowClose", [](AddIPAddress* d) { windowinput::closeThroughWindowSystem(d); }, false}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

// Held past the program's own give-up: the printer is out of reach, never
// "not a supported printer".
TEST_F(AddByAddressWait, AnAnswerThatNeverComesIsToldAsUnreachable)
{
    SnmpSettingsScope programs;
    ASSERT_TRUE(addWhileHeld(false));
    ASSERT_TRUE(waitUntil([&] { return !dialog->checking(); }));
    EXPECT_EQ(presenter.ids(), QStringList{"AddIPAddressMsgC"});
    EXPECT_TRUE(added.isEmpty());
    EXPECT_TRUE(dialog->isVisible());
}

} // namespace
