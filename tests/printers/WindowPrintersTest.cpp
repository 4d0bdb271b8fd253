// Printer selection in the main window: the default printer at start, a
// chosen printer's filament display and model switch, the printer dialogs
// the window opens and the printer's page.
#include "harness/printers/AnswerGate.h"
#include "LoopWatch.h"
#include "DiscoveryTestSupport.h"
#include "harness/printers/FakeUsb.h"
#include "harness/printers/PrintJobSupport.h"
#include "QuestionThreads.h"
#include "harness/printers/SnmpAgentFixture.h"
#include "harness/common/FormPart.h"
#include "common/WindowInput.h"
#include "common/RecordingPresenter.h"
#include "common/Shots.h"
#include "common/TestSupport.h"
#include "mainwindow/PrinterModelSwitch.h"
#include "mainwindow/PrinterSelection.h"
#include "mainwindow/morvaP.h"
#include "printers/AddIPAddress.h"
#include "printers/AddMyPrinter.h"
#include "printers/DiscoveryNetwork.h"
#include "printers/MyPrinters.h"
#include "printers/PrinterData.h"
#include "printers/PrinterListFile.h"
#include "printers/SearchPlan.h"
#include "printers/SearchWorker.h"
#include "viewer/Viewer.h"

#include <QApplication>
#include <QSettings>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace discoverytest;
using namespace printerfixtures;

namespace {

// A spool and what is expected of it: `percent` is the share of `total` left after `used`, and
// `level` is that share in tenths, the number of swatches to colour. Lengths are whole numbers,
// and the expected percent may be negative when more is used than the spool held.
struct LevelCase {
    int total;
    int used;
    int percent;
    int level;
};
// The level is taken from the percentage already rounded, not from the raw share, so both
// functions are checked on the same pair of lengths.
class FilamentLevel : public ::testing::TestWithParam<LevelCase> {};
TEST_P(FilamentLevel, RoundsPercentThenTenths)
{
    EXPECT_EQ(printerselection::filamentPercent(GetParam().total, GetParam().used), GetParam().percent);
    EXPECT_EQ(printerselection::filamentLevel(GetParam().total, GetParam().used), GetParam().level);
}
// With 200 in total and 130 used, 70 are left: 35 percent, and 3.5 tenths round up to 4. The row
// with 951 used shows the double rounding: 4.9 percent becomes 5, then half a tenth becomes 1,
// where the raw 0.49 would have given 0. With 960 used, 4 percent gives level 0. Overuse gives
// negative results (100 and 150: -50 and -5), and a total of zero gives 0 and 0 instead of a
// division by zero.
INSTANTIATE_TEST_SUITE_P(Cases, FilamentLevel, ::testing::Values(
    LevelCase{200, 130, 35, 4}, LevelCase{300, 0, 100, 10}, LevelCase{1000, 951, 5, 1},
    LevelCase{1000, 955, 5, 1}, LevelCase{1000, 960, 4, 0}, LevelCase{100, 150, -50, -5}, LevelCase{0, 10, 0, 0}));

// A colour is three comma-separated numbers from 0 to 255. Two numbers, a colour name and a 300 in
// the last place each fall back to the default colour 230, 240, 50, so a caller has a usable
// colour even from a garbled answer.
TEST(FilamentColor, AnythingButThreeOctetsIsTheDefault)
{
    EXPECT_EQ(printerselection::filamentColor("1,2"), QColor(230, 240, 50));
    EXPECT_EQ(printerselection::filamentColor("red"), QColor(230, 240, 50));
    EXPECT_EQ(printerselection::filamentColor("10,20,300"), QColor(230, 240, 50));
    EXPECT_EQ(printerselection::filamentColor("10,20,30"), QColor(10, 20, 30));
}

// The printer settings dialog as the window's printer code sees it.
class FakeModelSwitch : public PrinterModelSwitch {
public:
    // The model in force before a printer is chosen. Tests that expect a switch choose KV630,
    // which differs from it.
    QString model = "KV520";
    QStringList changes;
    QString getModel() const override { return model; }
    bool changeModel(const QString& m) override
    {
        // The request is recorded and then becomes the current model, so a second choice of the
        // same printer finds its model already in force. A fake that kept the old model would be
        // asked to switch again.
        changes << m;
        model = m;
        return true;
    }
    bool SaveSettingValue() override { return true; }
};

// The real window with slicing replaced by a counter, so a test can tell how often the window
// asked for a slice without running one.
class CountingWindow : public morvaP {
public:
    int slices = 0;
    bool Slice() override
    {
        ++slices;
        return true;
    }
};

// Each test gets a fresh fixture and opens its own window, while one SNMP agent serves the whole
// suite. Whatever a test leaves in the agent, the stored settings or the printer list must
// therefore be undone in SetUp, or it would steer the next test.
class WindowPrinters : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The agent answers on address 5, so a test wanting a printer that replies chooses that
        // address. Addresses 6 and 8 stand for printers without an agent.
        agent = new SnmpAgent(testnet::address(5));
        ASSERT_TRUE(agent->start()) << agent->error().toStdString();
    }
    static void TearDownTestSuite() { delete agent; }
    void SetUp() override
    {
        // Stored settings outlive a test run, so they are emptied before a window can read them.
        QSettings(QStringLiteral("Tarven"), QStringLiteral("PLOVA Vorezov")).clear();
        listPath = printerlist::filePath();
        // The folder is made first because tests write the list file directly. The file itself is
        // then removed, so a window opened without further steps starts with no printer.
        QDir().mkpath(QFileInfo(listPath).path());
        QFile::remove(listPath);
        // An earlier test may have ended early while answers were held. The gate is opened and the
        // values are dropped, so this test starts with an agent that replies and has nothing set.
        agent->release();
        agent->clearValues();
        // The window sees the loopback network table in place of the machine's own adapters, so
        // results don't depend on where the test runs.
        discovery::setNetworkInterfaceSource(&interfaces);
    }
    void TearDown() override
    {
        // The window goes first, while the plan factory and the interface source it was using are
        // still set. Its destructor joins live search workers, and these must not outlast what
        // they were given.
        window.reset();
        discovery::setSearchPlanFactory(nullptr);
        discovery::setNetworkInterfaceSource(nullptr);
    }
    CountingWindow& open()
    {
        // What the constructor prints is captured and thrown away to keep the test log readable.
        // The capture must be ended by the second call before another one may begin.
        testing::internal::CaptureStdout();
        window = std::make_unique<CountingWindow>();
        testing::internal::GetCapturedStdout();
        // The fake is handed over after construction, so `models.changes` holds just the switches
        // asked for from here on. The window keeps a pointer to `models`, which is declared before
        // `window` and so outlives it.
        window->setPrinterModelSwitch(&models);
        window->show();
        return *window;
    }
    void listenOnPrintPort(const QString& address)
    {
        // A listener on port 9100 makes the address reachable for the page command. It stays in
        // `ports` until the fixture goes, so the port remains open for the rest of the test. A
        // failed assertion leaves this helper but not the calling test.
        auto* port = new QTcpServer;
        ASSERT_TRUE(port->listen(QHostAddress(address), 9100)) << address.toStdString();
        ports.emplace_back(port);
    }
    // The printer questions run beside the window: waits for them and takes their answers.
    static void settle(morvaP& w)
    {
        // Waiting with `qWaitFor` keeps the event loop turning, which queued answers need to get
        // into the window. Events posted just before the question ended are delivered by the extra
        // call, so the panel is up to date when this returns.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w.printerQuestionPending(); }, 180000));
        QCoreApplication::sendPostedEvents();
    }
    int colouredSwatches(morvaP& w) const
    {
        // An empty swatch has the grey 208, 208, 208 in its style sheet. Each label without that
        // grey adds 1, so a level of 4 is read back as 4 whatever the filament's colour is.
        int n = 0;
        for (QLabel* l : {part<QLabel>(w, "fila0"), part<QLabel>(w, "fila1"), part<QLabel>(w, "fila2"), part<QLabel>(w, "fila3"), part<QLabel>(w, "fila4"), part<QLabel>(w, "fila5"), part<QLabel>(w, "fila6"),
                          part<QLabel>(w, "fila7"), part<QLabel>(w, "fila8"), part<QLabel>(w, "fila9")})
            n += !l->styleSheet().contains("208, 208, 208");
        return n;
    }

    // Shared by the suite, made in SetUpTestSuite and deleted in TearDownTestSuite. It is static
    // because those two run without a fixture object.
    static SnmpAgent* agent;
    // The program's own give-up.
    SnmpSettingsScope settings;
    // Must outlive the time it is set as the source, since `discovery` is given its address.
    TableInterfaces interfaces = TableInterfaces::loopbackNetwork();
    // Takes the window's messages in place of real message boxes, so a test can read their ids and
    // arguments and nothing blocks on a click.
    RecordingPresenter presenter;
    FakeModelSwitch models;
    std::unique_ptr<CountingWindow> window;
    std::vector<std::unique_ptr<QTcpServer>> ports;
    QString listPath;
};
SnmpAgent* WindowPrinters::agent = nullptr;

// A record is five lines: connection, name, model, address or serial number, and the default flag.
// The first record is whole but flagged N, and the second is flagged Y and wins. The last one
// breaks off after its first line and must not disturb the reading. For a USB printer the serial
// number is kept in `ip`.
TEST_F(WindowPrinters, StartTakesTheFirstWholeRecordFlaggedY)
{
    testsupport::writeFile(listPath, "Network\nFirst\nKV520\n" + testnet::address(1).toStdString() + "\nN\n"
                                     "USB\nSecond\nKV630\nSN0042\nY\n"
                                     "Network\n");
    CountingWindow& w = open();
    EXPECT_EQ(w.selectedPrinter()->connectionType, "USB");
    EXPECT_EQ(w.selectedPrinter()->printerName, "Second");
    EXPECT_EQ(w.selectedPrinter()->ip, "SN0042");
    EXPECT_EQ(part<QTextBrowser>(w, "printerName")->toPlainText(), "Second");
    EXPECT_EQ(part<QLabel>(w, "filaInfo")->text(), "No Info.");
}

TEST_F(WindowPrinters, ANetworkPrintersFilamentColoursTheSwatchesAndTheModels)
{
    listenOnPrintPort(testnet::address(5));
    // 200 less 130 leaves 70, which is 35 percent and level 4, hence the four coloured swatches
    // below. The values must be set before the window asks.
    agent->setValue(oids::filaLength, "integer", "200");
    agent->setValue(oids::filaUsed, "integer", "130");
    agent->setString(oids::filaColor, "10,20,200");
    agent->setString(oids::filaMaterial, "PLA");
    CountingWindow& w = open();
    // The empty model text stands for a printer whose model isn't known. The markup in the name
    // must reach the panel as typed characters.
    w.getPrinterInfo("Network", testnet::address(5), "<b>Lab</b>", "");
    settle(w);
    EXPECT_EQ(colouredSwatches(w), 4);
    EXPECT_TRUE(part<QLabel>(w, "fila0")->styleSheet().contains("rgb(10,20,200)"));
    EXPECT_EQ(part<QLabel>(w, "filaInfo")->text(), "PLA");
    EXPECT_EQ(part<QTextBrowser>(w, "printerName")->toPlainText(), "<b>Lab</b>") << "names are plain text";
    EXPECT_EQ(part<Viewer>(w, "viewer")->defaultColor(), QColor(10, 20, 200));
    EXPECT_TRUE(models.changes.isEmpty()) << "an empty model switches nothing";

    // Two numbers are no colour, so both the viewer and the swatches must leave the earlier blue
    // for the default. This shows that a bad answer replaces the old colour and doesn't just leave
    // it standing.
    agent->setString(oids::filaColor, "1,2");
    w.getPrinterInfo("Network", testnet::address(5), "Lab", "");
    settle(w);
    EXPECT_EQ(part<Viewer>(w, "viewer")->defaultColor(), QColor(230, 240, 50));
    EXPECT_TRUE(part<QLabel>(w, "fila0")->styleSheet().contains("rgb(230,240,50)"));
}

// The printer restored at start and one chosen in the list with OK are asked
// beside the window: it turns while the printer holds its answer, a newer
// choice voids the older answer, and a released answer fills the panel.
TEST_F(WindowPrinters, ChoicesAreAskedBesideTheWindowAndANewerOneVoidsTheOlder)
{
    // Patient: only a release or a stop can end a question within the test's waits.
    SnmpSettingsScope patient(100000, 5);
    listenOnPrintPort(testnet::address(5));
    agent->setValue(oids::filaLength, "integer", "200");
    agent->setValue(oids::filaUsed, "integer", "130");
    agent->setString(oids::filaColor, "10,20,200");
    agent->setString(oids::filaMaterial, "PLA");
    // The flag makes Lab, on the network, the printer restored at start. Desk is on USB, so
    // choosing it gives a newer question that can end while the agent still holds the one for Lab.
    testsupport::writeFile(listPath, ("Network\nLab\nKV520\n" + testnet::address(5) + "\nY\nUSB\nDesk\nKV520\nSN0042\nN\n").toStdString());
    // The gate is closed before the window opens, because the restored printer is asked at start
    // and its answer could otherwise arrive before the checks.
    agent->hold();
    // The watch is in place before the window is built, so a start that blocked on the held answer
    // would fall within its span. It gets a test for a held answer and a way to let the answer go.
    auto watch = std::make_unique<LoopWatch>([&] { return agent->heldAnswers() > 0; }, [&] { agent->release(); });
    CountingWindow& w = open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 60000));
    ASSERT_TRUE(agent->waitUntilHeld(1)) << "the restored printer is asked";
    EXPECT_TRUE(watch->turnsFree(20));
    EXPECT_TRUE(w.printerQuestionPending());
    EXPECT_EQ(part<QLabel>(w, "filaInfo")->text(), "No Info.");
    EXPECT_EQ(part<QTextBrowser>(w, "printerName")->toPlainText(), "Lab");

    // Picks a printer the way a user does: opens the list, clicks the row in its name column (1)
    // and confirms with OK. The name must match one row exactly. The click point is the row's top
    // left corner moved to column 1 and 5 pixels inward, so it lands on the cell itself.
    const auto chooseInList = [&](const QString& name) {
        MyPrinters* dialog = w.showMyPrinters();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog, 60000));
        auto* tree = dialog->findChild<QTreeWidget*>("myPrinters");
        const QList<QTreeWidgetItem*> rows = tree->findItems(name, Qt::MatchExactly, 1);
        ASSERT_EQ(rows.size(), 1);
        windowinput::clickThroughWindow(tree->viewport(), tree->visualItemRect(rows[0]).topLeft() + QPoint(tree->columnViewportPosition(1) + 5, 5));
        windowinput::clickThroughWindow(dialog->findChild<QPushButton*>("buttonOK"));
    };
    // Both counts are taken before the newer choice. Their sum is the number of answers that must
    // have left the agent before the test may claim that the older ones came and were ignored.
    const int heldForTheOlder = agent->heldAnswers();
    const int sentBefore = agent->answers().sent();
    // The name changes at once because it comes from the list, not from the printer.
    // `printerQuestionPending` then turns false although the agent still holds Lab's answers: it
    // doesn't cover the voided question, which is why the threads are counted further down.
    chooseInList("Desk");
    EXPECT_EQ(part<QTextBrowser>(w, "printerName")->toPlainText(), "Desk");
    ASSERT_TRUE(waitUntil([&] { return !w.printerQuestionPending(); })) << "the newer choice's own question ends";
    // The older answers go out; once no question's thread is left, whatever
    // an older question made of them waits in the window's queue, and is taken.
    agent->release();
    ASSERT_TRUE(agent->answers().waitUntilSent(sentBefore + heldForTheOlder));
    ASSERT_TRUE(waitUntil([] { return liveQuestionThreads() == 0; }, 180000)) << "a question still runs";
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(part<QLabel>(w, "filaInfo")->text(), "No Info.") << "the older answer is void";
    EXPECT_EQ(w.selectedPrinter()->ip, "SN0042");

    // The same printer is asked again from a clean state, now through the list and not at start.
    // The gate closes before the choice, so the asking state lasts long enough to be checked and
    // pictured.
    agent->hold();
    watch = std::make_unique<LoopWatch>([&] { return agent->heldAnswers() > 0; }, [&] { agent->release(); });
    chooseInList("Lab");
    ASSERT_TRUE(agent->waitUntilHeld(1));
    EXPECT_TRUE(watch->turnsFree(20));
    EXPECT_EQ(part<QLabel>(w, "filaInfo")->text(), "No Info.");
    testsupport::saveShot(&w, "selection_asking", "printers");
    agent->release();
    ASSERT_TRUE(waitUntil([&] { return part<QLabel>(w, "filaInfo")->text() == "PLA"; }));
    EXPECT_EQ(colouredSwatches(w), 4);
    EXPECT_FALSE(w.printerQuestionPending());
}

// Closing the window as the user does ends a question the printer holds.
TEST_F(WindowPrinters, ClosingTheWindowEndsAHeldQuestion)
{
    SnmpSettingsScope patient(100000, 5);
    // The gate stays open while the window starts and is closed just before the printer is chosen,
    // so the held answer belongs to this question.
    listenOnPrintPort(testnet::address(5));
    agent->setString(oids::filaMaterial, "PLA");
    CountingWindow& w = open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 60000));
    agent->hold();
    w.getPrinterInfo("Network", testnet::address(5), "Lab", "");
    ASSERT_TRUE(agent->waitUntilHeld(1));
    // The reply must be set before the close, since the window asks its question while it handles
    // the close event.
    presenter.answerYes(); // "close the program?"
    windowinput::closeThroughWindowSystem(&w);
    // Patient settings: the library alone would keep asking far past this wait.
    EXPECT_TRUE(waitUntil([&] { return !w.printerQuestionPending(); }));
    EXPECT_FALSE(w.isVisible());
    // The release comes after the checks. An earlier one could end the question by answering it,
    // and the test would no longer show that closing did.
    agent->release();
}

TEST_F(WindowPrinters, AnotherModelSwitchesAndSlicesInTheLayerView)
{
    CountingWindow& w = open();
    part<QPushButton>(w, "layerViewer")->setChecked(true);
    ASSERT_TRUE(w.isLayerViewerMode());
    // Slices made up to here, for example while the layer view was turned on, are left out by
    // comparing with this count.
    const int before = w.slices;
    // The fake starts at KV520, so KV630 is a change: one switch and one slice. The repeated call
    // finds KV630 in force and must add neither.
    w.getPrinterInfo("USB", "SN0042", "Desk", "KV630");
    EXPECT_EQ(models.changes, QStringList{"KV630"});
    EXPECT_EQ(w.slices, before + 1);
    w.getPrinterInfo("USB", "SN0042", "Desk", "KV630");
    EXPECT_EQ(models.changes, QStringList{"KV630"}) << "the same model: no switch";
    EXPECT_EQ(w.slices, before + 1) << "and no slice";
}

TEST_F(WindowPrinters, FourEmptyTextsLeaveNoPrinter)
{
    CountingWindow& w = open();
    // Fills the swatches first. Otherwise the zero count below would also hold if clearing the
    // printer did nothing to them.
    w.setFilaRemains("10,20,30", 10);
    w.getPrinterInfo("", "", "", "");
    EXPECT_TRUE(w.selectedPrinter()->ip.isEmpty());
    EXPECT_TRUE(w.selectedPrinter()->connectionType.isEmpty());
    EXPECT_EQ(colouredSwatches(w), 0);
    EXPECT_EQ(part<QLabel>(w, "filaInfo")->text(), "No Info.");
    EXPECT_EQ(part<QTextBrowser>(w, "printerName")->toPlainText(), "");
    EXPECT_EQ(part<Viewer>(w, "viewer")->defaultColor(), QColor(230, 240, 50));
    EXPECT_TRUE(models.changes.isEmpty());
}

// The only printer, the current one, deleted from the list: once the list is
// confirmed, the side panel shows no printer.
TEST_F(WindowPrinters, DeletingTheOnlyPrinterLeavesNoPrinterShown)
{
    // A single whole record flagged Y, so the window starts with this printer and the list has one
    // row.
    testsupport::writeFile(listPath, "USB\nLab\nKV520\nSN0001\nY\n");
    CountingWindow& w = open();
    ASSERT_EQ(part<QTextBrowser>(w, "printerName")->toPlainText(), "Lab");
    MyPrinters* dialog = w.showMyPrinters();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog, 60000));
    auto* tree = dialog->findChild<QTreeWidget*>("myPrinters");
    QTreeWidgetItem* lab = tree->topLevelItem(0);
    ASSERT_EQ(lab->text(1), "Lab");
    // Column 5 holds the row's delete cell. The row leaves the tree at once, but the panel and the
    // file are checked after OK, when the shorter list takes effect.
    windowinput::clickThroughWindow(tree->viewport(), tree->visualItemRect(lab).topLeft() + QPoint(tree->columnViewportPosition(5) + 5, 5));
    ASSERT_EQ(tree->topLevelItemCount(), 0);
    windowinput::clickThroughWindow(dialog->findChild<QPushButton*>("buttonOK"));
    // One message is shown over the whole sequence of deleting and confirming.
    EXPECT_EQ(presenter.ids(), QStringList{"MyPrintersMsgB"});
    EXPECT_TRUE(w.selectedPrinter()->ip.isEmpty());
    EXPECT_EQ(part<QTextBrowser>(w, "printerName")->toPlainText(), "");
    EXPECT_EQ(part<QLabel>(w, "filaInfo")->text(), "No Info.");
    EXPECT_EQ(testsupport::readFile(listPath), "");
}

TEST_F(WindowPrinters, ThePrintersPageOpensOnlyForAReachableNetworkPrinter)
{
    // Collects the pages the window would open, so no browser starts and the address can be
    // compared.
    OpenedPages pages;
    CountingWindow& w = open();

    // The steps share one window. Most wait for the printer's own question before giving the page
    // command, and the messages are cleared between steps, so the ids read belong to that step. A
    // USB printer has no page and gets its own message.
    w.getPrinterInfo("USB", "SN0042", "Desk", "");
    w.viewBrowser();
    settle(w);
    EXPECT_EQ(presenter.ids(), QStringList{"MainMsgH"});

    presenter.messages.clear();
    // Nothing listens on address 6, so the port check fails and the message names the printer and
    // its address.
    w.getPrinterInfo("Network", testnet::address(6), "Shop", "");
    settle(w);
    w.viewBrowser();
    settle(w);
    ASSERT_EQ(presenter.ids(), QStringList{"MainMsgJ"});
    EXPECT_EQ(presenter.messages[0].context, "morvaP");
    EXPECT_EQ(presenter.messages[0].args, (QStringList{"Shop", testnet::address(6)}));

    // A name the side panel shows cut short is named whole.
    presenter.messages.clear();
    const QString longName = QStringLiteral("KV630-LABORATORY-SECOND-FLOOR-ROOM-A1234");
    w.getPrinterInfo("Network", testnet::address(6), longName, "");
    settle(w);
    w.viewBrowser();
    settle(w);
    ASSERT_EQ(presenter.ids(), QStringList{"MainMsgJ"});
    EXPECT_EQ(presenter.messages[0].args, (QStringList{longName, testnet::address(6)}));

    presenter.messages.clear();
    // Fields 0 to 2 of the dotted address leave out its last part. Such an incomplete address is
    // told as out of reach, like a printer that doesn't answer.
    w.getPrinterInfo("Network", testnet::address(5).section('.', 0, 2), "Odd", "");
    settle(w);
    w.viewBrowser();
    settle(w);
    EXPECT_EQ(presenter.ids(), QStringList{"MainMsgJ"});

    presenter.messages.clear();
    // The listener makes the same command succeed: no message, and one page at the plain http
    // address.
    listenOnPrintPort(testnet::address(5));
    w.getPrinterInfo("Network", testnet::address(5), "Lab", "");
    settle(w);
    w.viewBrowser();
    settle(w);
    EXPECT_TRUE(presenter.messages.empty());
    EXPECT_EQ(pages.pages, QList<QUrl>{QUrl("http://" + testnet::address(5))});

    TableInterfaces none;
    // The printer still listens, yet without a network interface the command stops with a message
    // of its own. The missing network is thus told apart from a printer out of reach.
    discovery::setNetworkInterfaceSource(&none);
    w.viewBrowser();
    settle(w);
    EXPECT_EQ(presenter.ids(), QStringList{"MainMsgI"});
}

// The page command's port check runs beside the window: it turns while the
// printer's port holds the connection, and a connection that never opens is
// told as a printer out of reach.
TEST_F(WindowPrinters, ThePageCommandTriesThePortBesideTheWindow)
{
    OpenedPages pages;
    CountingWindow& w = open();
    const QString address = testnet::address(8);
    // The printer is chosen before anything listens, so its own question is over and can't be
    // mistaken for the port check that follows.
    w.getPrinterInfo("Network", address, "Held", "");
    settle(w); // nothing listened yet: refused at once
    printjobtest::SlowPrinter port;
    ASSERT_TRUE(port.listen(address));
    ASSERT_TRUE(port.hold());
    presenter.messages.clear();

    // The port's own second is what is tested, so nothing here counts on
    // the window turning within it: the command returns with the port still
    // tried, and the watch fails the test if the window waits for it in an
    // event loop of its own.
    LoopWatch watch([&] { return w.printerQuestionPending(); });
    w.viewBrowser();
    // Checked right after the command returns and before events are handled: the check is under
    // way and no verdict has been given yet.
    EXPECT_TRUE(w.printerQuestionPending());
    EXPECT_TRUE(presenter.messages.empty());
    settle(w);
    // The port is let go after the verdict. Released sooner, the connection could open and the
    // page would be shown.
    port.release();
    ASSERT_EQ(presenter.ids(), QStringList{"MainMsgJ"});
    EXPECT_EQ(presenter.messages[0].args, (QStringList{"Held", address}));
    EXPECT_TRUE(pages.pages.isEmpty());
}

TEST_F(WindowPrinters, WithoutAPrinterThePageCommandOpensTheList)
{
    CountingWindow& w = open();
    // No list file exists and no printer was chosen. The command tells this and then opens the
    // list as a child of the window, so the user can pick one.
    w.viewBrowser();
    EXPECT_EQ(presenter.ids(), QStringList{"MainMsgG"});
    auto* list = w.findChild<MyPrinters*>();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    list->close();
}

TEST_F(WindowPrinters, AFoundPrinterJoinsTheListAsDefaultAndTheChoiceSelectsIt)
{
    CountingWindow& w = open();
    // The arguments run connection, name, serial number, model, while the file has the model
    // before the serial number. A mix-up would show in the file text checked below.
    w.addMyPrinterComp("USB", "Desk", "SN0042", "KV630");
    auto* list = w.findChild<MyPrinters*>();
    ASSERT_NE(list, nullptr);
    auto* tree = list->findChild<QTreeWidget*>("myPrinters");
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    // Column 4 holds the default mark. It is set on the new row, and that becomes the Y in the
    // saved record.
    EXPECT_EQ(tree->topLevelItem(0)->checkState(4), Qt::Checked);
    EXPECT_FALSE(QFile::exists(listPath)) << "written only when the list is confirmed";
    windowinput::clickThroughWindow(list->findChild<QPushButton*>("buttonOK"));
    EXPECT_EQ(testsupport::readFile(listPath), "USB\nDesk\nKV630\nSN0042\nY\n");
    EXPECT_EQ(w.selectedPrinter()->ip, "SN0042");
    // The fake stood at KV520, so confirming the new default printer also switches the model,
    // once.
    EXPECT_EQ(models.changes, QStringList{"KV630"});
}

TEST_F(WindowPrinters, TheWindowJoinsLiveSearchWorkersWhenItGoes)
{
    // Silent loopback addresses keep the workers busy.
    discovery::setSearchPlanFactory([](const QHostAddress&, int start) {
        return QStringList{testnet::address(100 + start), testnet::address(110 + start)};
    });
    // For a start of 3 the plan gives addresses 103 and 113. The gap of ten keeps the lists apart
    // for starts below ten, so those workers don't ask the same address.
    CountingWindow& w = open();
    w.showAddNetPrinter();
    auto* search = w.findChild<AddMyPrinter*>();
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(discovery::liveSearchWorkers(), 8);
    // The count is read right after the destructor returns, with no waiting between. It is zero
    // only if the destructor itself stopped and joined the eight workers.
    window.reset();
    EXPECT_EQ(discovery::liveSearchWorkers(), 0);
}

TEST_F(WindowPrinters, ThePrinterMenuOpensItsDialogs)
{
    // The local printer search finds this empty bus and not the machine's real devices. The plan
    // without addresses gives the network workers nothing to ask.
    FakeUsbBus bus;
    discovery::setSearchPlanFactory([](const QHostAddress&, int) { return QStringList(); });
    CountingWindow& w = open();
    // An action and a way to find its dialog afresh. The lookup is repeated after closing, so the
    // test compares what the window owns then and doesn't touch a pointer to a deleted dialog.
    struct Entry {
        QAction* action;
        std::function<QDialog*()> opened;
    };
    const std::vector<Entry> entries = {
        {part<QAction>(w, "actionMy_Printers"), [&w] { return w.findChild<MyPrinters*>(); }},
        {part<QAction>(w, "actionAdd_My_Printer"), [&w] { return w.findChild<AddMyPrinter*>(); }},
        {part<QAction>(w, "actionAdd_Local_Printer"), [&w] { return w.findChild<AddMyPrinter*>(); }},
        {part<QAction>(w, "actionAdd_IP_Address"), [&w] { return w.findChild<AddIPAddress*>(); }},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.action->objectName().toStdString());
        // Triggering a disabled action does nothing, so the action is enabled first, whatever
        // state the menu starts in.
        e.action->setEnabled(true);
        e.action->trigger();
        QDialog* dialog = e.opened();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));
        dialog->close();
        // Deletion on close is deferred to the event loop, so the test must let it turn. The
        // dialog has to be gone before the next entry: two actions open the same dialog type, and
        // a leftover would be found in place of the new one.
        EXPECT_TRUE(QTest::qWaitFor([&] { return e.opened() == nullptr; }, 60000)) << "deleted when closed";
    }
    part<QAction>(w, "actionWeb_Browser")->setEnabled(true);
    part<QAction>(w, "actionWeb_Browser")->trigger();
    EXPECT_EQ(presenter.ids(), QStringList{"MainMsgG"});
    // Closing a dialog doesn't by itself prove that its workers have ended. They are joined here,
    // before the fake bus declared above is destroyed.
    discovery::stopAndJoinSearchWorkers(5000);
}

} // namespace
