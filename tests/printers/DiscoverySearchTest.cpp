// The network search on loopback: real snmpd agents, the real search dialog
// and workers, a plan over the first 32 addresses of the process's own block.
#include "DiscoveryTestSupport.h"
#include "common/WindowInput.h"
#include "common/Shots.h"
#include "harness/printers/FakeUsb.h"
#include "harness/printers/SnmpAgentFixture.h"
#include "common/RecordingPresenter.h"
#include "dialogs/ProgressIndicator.h"
#include "printers/AddMyPrinter.h"
#include "printers/DiscoveryNetwork.h"
#include "printers/SearchPlan.h"
#include "printers/searchIPThread.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <functional>
#include <optional>
#include <utility>

using namespace discoverytest;
using namespace printerfixtures;

namespace {

QStringList loopbackPlan(int start)
{
    QStringList plan;
    for (int last = start; last < 32; last += 8)
        plan << testnet::address(last);
    return plan;
}

// Ends a wait only for what never comes: long enough for a machine whose every
// core is busy, and for the program's own give-up (six seconds) on each silent
// address of a worker's plan.
const int longWaitMs = 180000;

bool waitFor(const std::function<bool()>& done, int msecs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < msecs)
        QTest::qWait(10);
    return done();
}

class NetworkSearch : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        family = new SnmpAgent(testnet::address(5));
        other = new SnmpAgent(testnet::address(9));
        ASSERT_TRUE(family->start()) << family->error().toStdString();
        ASSERT_TRUE(other->start()) << other->error().toStdString();
    }
    static void TearDownTestSuite()
    {
        delete family;
        delete other;
    }
    void SetUp() override
    {
        useAppImages();
        family->clearValues();
        family->clearAsked();
        other->clearAsked();
        family->servePrinter("Lab printer", "KV-520");
        other->clearValues();
        other->setString(oids::sysDescr, "TARVEN");
        other->setString(oids::deviceDescr, "3D machine");
        discovery::setNetworkInterfaceSource(&interfaces);
        discovery::setSearchPlanFactory([](const QHostAddress&, int start) { return loopbackPlan(start); });
        window.resize(800, 600);
        window.show();
    }
    void TearDown() override
    {
        discovery::stopAndJoinSearchWorkers(longWaitMs);
        discovery::setSearchPlanFactory(nullptr);
        discovery::setNetworkInterfaceSource(nullptr);
    }

    static SnmpAgent* family;
    static SnmpAgent* other;
    // The program's own give-up: an agent slowed by a busy machine still
    // answers within it, and silent addresses cost six waits of a second.
    SnmpSettingsScope settings;
    TableInterfaces interfaces = TableInterfaces::loopbackNetwork();
    RecordingPresenter presenter;
    QWidget window;
};
SnmpAgent* NetworkSearch::family = nullptr;
SnmpAgent* NetworkSearch::other = nullptr;

struct Added {
    QStringList values;
    int count = 0;
};

void record(AddMyPrinter* dialog, Added* added)
{
    QObject::connect(dialog, &AddMyPrinter::sigAddMyPrinter, [added](QString t, QString n, QString ip, QString m) {
        added->values = QStringList{t, n, ip, m};
        ++added->count;
    });
}

TEST_F(NetworkSearch, FindsTheFamilyPrinterAndStopsTheSpinnerAfterEightEnds)
{
    auto* dialog = new AddMyPrinter(&window, matchList());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<AddMyPrinter> alive(dialog);
    Added added;
    record(dialog, &added);
    dialog->showAddNetPrinter();
    ASSERT_TRUE(dialog->isVisible());
    ASSERT_EQ(dialog->searchThreads.size(), 8);
    int ends = 0;
    for (const auto& t : dialog->searchThreads)
        QObject::connect(t.data(), &searchIPThread::stopProgress, [&ends] { ++ends; });
    auto* spinner = dialog->findChild<ProgressIndicator*>();
    auto* list = dialog->findChild<QTreeWidget*>("machines");
    ASSERT_TRUE(spinner->isAnimated());
    EXPECT_EQ(list->headerItem()->text(2), "IP");

    ASSERT_TRUE(waitFor([&] { return list->topLevelItemCount() > 0; }, longWaitMs));
    if (spinner->isAnimated())
        testsupport::saveShot(dialog, "search_row_and_spinner", "discovery");
    ASSERT_TRUE(waitFor([&] { return ends == 8; }, longWaitMs)) << ends;
    EXPECT_TRUE(waitFor([&] { return !spinner->isAnimated(); }, longWaitMs));
    ASSERT_EQ(list->topLevelItemCount(), 1);
    QTreeWidgetItem* row = list->topLevelItem(0);
    EXPECT_EQ(row->text(0), "Lab printer");
    EXPECT_EQ(row->text(1), "KV520");
    EXPECT_EQ(row->text(2), testnet::address(5));

    list->setCurrentItem(row);
    dialog->findChild<QPushButton*>("buttonAdd")->click();
    EXPECT_EQ(added.count, 1);
    EXPECT_EQ(added.values, (QStringList{"Network", "Lab printer", testnet::address(5), "KV520"}));
    EXPECT_TRUE(presenter.messages.empty());
    EXPECT_TRUE(waitFor([&] { return alive.isNull(); }, longWaitMs)) << "the dialog closes and goes";
    EXPECT_TRUE(waitFor([] { return discovery::liveSearchWorkers() == 0; }, longWaitMs)) << "ended workers are freed";
}

TEST_F(NetworkSearch, NoModelRowAsksForTheDownloadPageAndEmitsNothing)
{
    OpenedPages pages;
    other->servePrinter("Mystery", "KV-999");
    AddMyPrinter dialog(&window, matchList());
    Added added;
    record(&dialog, &added);
    dialog.showAddNetPrinter();
    auto* list = dialog.findChild<QTreeWidget*>("machines");
    ASSERT_TRUE(waitFor([&] { return list->topLevelItemCount() == 2; }, longWaitMs));
    QTreeWidgetItem* mystery = list->findItems("Mystery", Qt::MatchExactly).value(0);
    ASSERT_NE(mystery, nullptr);
    EXPECT_EQ(mystery->text(1), "No Model");

    // Add without a row: the search goes on.
    list->clearSelection();
    dialog.findChild<QPushButton*>("buttonAdd")->click();
    ASSERT_EQ(presenter.ids(), QStringList{"AddMyPrinterMsgA"});
    EXPECT_EQ(presenter.messages[0].context, "AddMyPrinter");

    presenter.answerYes();
    list->setCurrentItem(mystery);
    emit list->itemDoubleClicked(mystery, 0);
    ASSERT_EQ(presenter.ids(), (QStringList{"AddMyPrinterMsgA", "NoPrinterModelMsg"}));
    EXPECT_EQ(presenter.messages[1].type, MsgQuestion);
    EXPECT_EQ(pages.pages, QList<QUrl>{QUrl("http://127.0.0.1:9/Downloads")});
    EXPECT_EQ(added.count, 0);
    EXPECT_TRUE(dialog.isVisible());

    QTreeWidgetItem* lab = list->findItems("Lab printer", Qt::MatchExactly).value(0);
    list->setCurrentItem(lab);
    dialog.findChild<QPushButton*>("buttonAdd")->click();
    EXPECT_EQ(added.values, (QStringList{"Network", "Lab printer", testnet::address(5), "KV520"}));
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(NetworkSearch, WithoutANetworkNothingStarts)
{
    TableInterfaces none;
    discovery::setNetworkInterfaceSource(&none);
    AddMyPrinter dialog(&window, matchList());
    dialog.showAddNetPrinter();
    EXPECT_EQ(presenter.ids(), QStringList{"AddMyPrinterMsgB"});
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(dialog.searchThreads.isEmpty());
    EXPECT_EQ(discovery::liveSearchWorkers(), 0);
}

TEST_F(NetworkSearch, EscapeAndTheAddressLinkStopTheSearch)
{
    for (bool link : {false, true}) {
        auto* dialog = new AddMyPrinter(&window, matchList());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        int asked = 0;
        QObject::connect(dialog, &AddMyPrinter::sigShowAddIP, [&asked] { ++asked; });
        dialog->showAddNetPrinter();
        QList<QPointer<searchIPThread>> threads = dialog->searchThreads;
        if (link)
            dialog->showAddIPAddress();
        else
            windowinput::keyThroughWindow(dialog, Qt::Key_Escape);
        EXPECT_EQ(asked, link ? 1 : 0);
        for (const auto& t : threads) {
            if (t) {
                EXPECT_TRUE(t->m_stopFlag.load());
            }
        }
        EXPECT_TRUE(waitFor([] { return discovery::liveSearchWorkers() == 0; }, longWaitMs));
    }
}

// The program's own probe, with `then` run as each host has said whether it
// is one of the family (its address and the answer).
class AfterIdentity : public discovery::PrinterProbe {
public:
    using Then = std::function<void(const QString& address, bool family)>;
    explicit AfterIdentity(Then then) : then(std::move(then)), real(discovery::makeControlProbe()) {}
    bool isFamilyPrinter(const QString& a, const std::atomic<bool>* stop) override
    {
        const bool yes = real->isFamilyPrinter(a, stop);
        then(a, yes);
        return yes;
    }
    std::optional<QString> printerName(const QString& a, const std::atomic<bool>* stop) override { return real->printerName(a, stop); }
    std::optional<QString> printerModel(const QString& a, ModelMatchList* l, const std::atomic<bool>* stop) override
    {
        return real->printerModel(a, l, stop);
    }

private:
    Then then;
    std::unique_ptr<discovery::PrinterProbe> real;
};

// The worker is stopped as soon as the host answered as one of the family: the
// printer must still be named and reported, with answers the stop did not cut.
TEST_F(NetworkSearch, AStoppedThreadStillReportsThePrinterItIdentified)
{
    auto* thread = new searchIPThread(0, matchList());
    thread->setPlan({testnet::address(5), testnet::address(9)});
    thread->setProbe(std::make_unique<AfterIdentity>([stop = &thread->m_stopFlag](const QString&, bool) { *stop = true; }));
    QStringList found;
    QObject::connect(thread, &searchIPThread::gotMachine,
                     [&](QString n, QString a, QString m) { found << n << a << m; });
    thread->start();
    ASSERT_TRUE(thread->wait(longWaitMs));
    QCoreApplication::processEvents();
    EXPECT_EQ(found, (QStringList{"Lab printer", testnet::address(5), "KV520"}));
    EXPECT_FALSE(other->askedOids().contains(QString(oids::sysDescr).mid(0))) << "nothing after the stop";
    delete thread;
}

// A probe whose question is held: with a ten-minute give-up, only the stop
// can end the worker.
TEST_F(NetworkSearch, AStopEndsASilentProbeQuickly)
{
    SnmpSettingsScope patient(100000, 5);
    SnmpAgent holding(testnet::address(7));
    ASSERT_TRUE(holding.start()) << holding.error().toStdString();
    holding.hold();
    auto* thread = new searchIPThread(0, matchList());
    thread->setPlan({testnet::address(7), testnet::address(8)});
    thread->start();
    ASSERT_TRUE(holding.waitUntilHeld(1));
    thread->m_stopFlag = true;
    ASSERT_TRUE(thread->wait(longWaitMs));
    EXPECT_EQ(holding.askedOids().size(), 1) << "nothing asked after the stop";
    delete thread;
}

// The program's end cuts even the naming of a printer already found. With a
// give-up of 100 s a try, only the stop ends the worker within the bound.
TEST_F(NetworkSearch, TheProgramsEndCutsANameThatNeverComes)
{
    SnmpSettingsScope patient(100000, 5);
    QPointer<searchIPThread> thread = new searchIPThread(0, matchList());
    thread->setPlan({testnet::address(5), testnet::address(9)});
    // The printer answers who it is and then nothing more: its agent holds
    // every answer from the name question on.
    thread->setProbe(std::make_unique<AfterIdentity>([agent = family](const QString&, bool) { agent->hold(); }));
    QStringList found;
    QObject::connect(thread, &searchIPThread::gotMachine,
                     [&](QString n, QString a, QString m) { found << n << a << m; });
    thread->start();
    ASSERT_TRUE(family->waitUntilHeld(1, longWaitMs));
    ASSERT_EQ(family->askedOids().value(2), QString(oids::sysName));

    QElapsedTimer clock;
    clock.start();
    // The window's own bound is 3 s; this one only ends a hang.
    discovery::stopAndJoinSearchWorkers(60000);
    std::printf("the stuck search ended %lld ms after the stop\n", static_cast<long long>(clock.elapsed()));
    const bool ended = discovery::liveSearchWorkers() == 0;
    family->release();
    EXPECT_TRUE(ended) << "the name question did not see the stop";
    if (thread) {
        ASSERT_TRUE(thread->wait(longWaitMs));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(family->askedOids().size(), 3) << "nothing asked after the stop";
    EXPECT_TRUE(found.isEmpty()) << "a printer cut short before its name is not listed: " << qPrintable(found.join('|'));
    EXPECT_TRUE(other->askedOids().isEmpty()) << "no address after the stop";
    delete thread;
}

// A printer that says who it is and then falls silent: the library gives up
// on its name, and the search leaves it out instead of listing a printer
// without a name whose model would read as one the program does not know. A
// printer of a model the program does not know is still listed.
TEST_F(NetworkSearch, APrinterFallingSilentAfterSayingWhoItIsIsNotListed)
{
    other->servePrinter("Mystery", "KV-999");
    // The family's printer falls silent once it has answered as one of the
    // family; every other host is asked as it is.
    discovery::setPrinterProbeFactory([] {
        return std::make_unique<AfterIdentity>([agent = family](const QString& a, bool yes) {
            if (yes && a == agent->address())
                agent->hold();
        });
    });
    struct Restore {
        ~Restore()
        {
            discovery::setPrinterProbeFactory(nullptr);
            family->release();
        }
    } restore;
    AddMyPrinter dialog(&window, matchList());
    dialog.showAddNetPrinter();
    auto* spinner = dialog.findChild<ProgressIndicator*>();
    auto* list = dialog.findChild<QTreeWidget*>("machines");
    ASSERT_TRUE(waitFor([&] { return !spinner->isAnimated(); }, longWaitMs)) << "the search ends";
    EXPECT_EQ(family->askedOids(), (QStringList{oids::sysDescr, oids::deviceDescr, oids::sysName}))
        << "identified, then asked its name";
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "Mystery");
    EXPECT_EQ(list->topLevelItem(0)->text(1), "No Model");
    EXPECT_TRUE(list->findItems(testnet::address(5), Qt::MatchExactly, 2).isEmpty());
}

TEST(UsbSearch, ListsPrintersWithASerialNamedByTheirModelWhenUnnamed)
{
    RecordingPresenter presenter;
    FakeUsbBus bus;
    bus.setWaitsTimeOutAtOnce(true); // what a printer does not answer: the test turns the clock
    bus.addPrinter("SN0042", "", "KV-520");
    bus.addPrinter("", "Ghost", "KV-630");
    bus.addPrinter("SN0077", "Desk", "KV-999");
    // Says who it is, then nothing more.
    bus.addPrinter()->setPjlValue("SERIAL", "SN0099");
    QWidget window;
    window.show();
    AddMyPrinter dialog(&window, matchList());
    dialog.showAddUSBPrinter();
    auto* list = dialog.findChild<QTreeWidget*>("machines");
    auto* spinner = dialog.findChild<ProgressIndicator*>();
    EXPECT_EQ(list->headerItem()->text(2), "Serial");
    EXPECT_TRUE(dialog.searchThreads.isEmpty());
    ASSERT_TRUE(waitFor([&] { return !spinner->isAnimated(); }, longWaitMs));
    ASSERT_EQ(list->topLevelItemCount(), 2) << "the printers without a serial or a model string are left out";
    EXPECT_EQ(list->topLevelItem(0)->text(0), "KV-520");
    EXPECT_EQ(list->topLevelItem(0)->text(1), "KV520");
    EXPECT_EQ(list->topLevelItem(0)->text(2), "SN0042");
    EXPECT_EQ(list->topLevelItem(1)->text(1), "No Model");

    QStringList added;
    QObject::connect(&dialog, &AddMyPrinter::sigAddMyPrinter,
                     [&](QString t, QString n, QString ip, QString m) { added << t << n << ip << m; });
    list->setCurrentItem(list->topLevelItem(0));
    dialog.findChild<QPushButton*>("buttonAdd")->click();
    EXPECT_EQ(added, (QStringList{"USB", "KV-520", "SN0042", "KV520"}));
    EXPECT_TRUE(waitFor([] { return discovery::liveSearchWorkers() == 0; }, longWaitMs));
}

TEST(UsbSearch, NoPrinterEndsAtOnce)
{
    FakeUsbBus bus;
    AddMyPrinter dialog(nullptr, matchList());
    dialog.showAddUSBPrinter();
    auto* spinner = dialog.findChild<ProgressIndicator*>();
    EXPECT_TRUE(waitFor([&] { return !spinner->isAnimated(); }, longWaitMs));
    EXPECT_EQ(dialog.findChild<QTreeWidget*>("machines")->topLevelItemCount(), 0);
    EXPECT_TRUE(waitFor([] { return discovery::liveSearchWorkers() == 0; }, longWaitMs));
}

} // namespace
