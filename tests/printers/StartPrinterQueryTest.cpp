// The default printer at start is asked on the side: a silent printer does
// not hold the window, a late answer fills the panel, a newer choice or the
// window's end stops the query. And a printer's name with markup reaches the
// message dialog as plain text.
#include "DiscoveryTestSupport.h"
#include "LoopWatch.h"
#include "QuestionThreads.h"
#include "harness/printers/SnmpAgentFixture.h"
#include "harness/printers/TurnedClock.h"
#include "harness/common/FormPart.h"
#include "common/Shots.h"
#include "common/WindowInput.h"
#include "common/TestSupport.h"
#include "dialogs/commonDialog.h"
#include "mainwindow/PrinterModelSwitch.h"
#include "mainwindow/morvaP.h"
#include "printers/DiscoveryNetwork.h"
#include "printers/FilamentQuery.h"
#include "printers/PrinterData.h"
#include "printers/PrinterListFile.h"
#include "printers/usb/USBConnection.h"

#include <QApplication>
#include <QDir>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <QPointer>
#include <QSettings>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QUdpSocket>
#include <gtest/gtest.h>

using namespace discoverytest;
using namespace printerfixtures;

namespace {

const QString printerAddress = testnet::address(7);

// Holds the printer's SNMP port and never answers.
class SilentAgent {
public:
    bool bind()
    {
        return socket.bind(QHostAddress(printerAddress), quint16(SnmpAgent::port));
    }
    void release() { socket.close(); }
    bool asked() { return socket.hasPendingDatagrams(); }
    // Drops the questions so far, so that asked() tells of the next one.
    void forget()
    {
        char byte;
        while (socket.hasPendingDatagrams())
            socket.readDatagram(&byte, 1);
    }

private:
    QUdpSocket socket;
};

class FixedModel : public PrinterModelSwitch {
public:
    QString getModel() const override { return "KV520"; }
    bool changeModel(const QString&) override { return true; }
    bool SaveSettingValue() override { return true; }
};

class StartPrinterQuery : public ::testing::Test {
protected:
    // The process's first window loads the OpenGL driver and the fonts (about
    // 2 s under the test display), with or without a printer: paid here once.
    static void SetUpTestSuite()
    {
        QFile::remove(printerlist::filePath());
        testing::internal::CaptureStdout();
        auto first = std::make_unique<morvaP>();
        first->show();
        const bool exposed = QTest::qWaitForWindowExposed(first.get(), 60000);
        first.reset();
        if (!exposed)
            std::fprintf(stderr, "the first window was never exposed\n");
        testing::internal::GetCapturedStdout();
    }
    void SetUp() override
    {
        QSettings(QStringLiteral("Tarven"), QStringLiteral("PLOVA Vorezov")).clear();
        listPath = printerlist::filePath();
        QDir().mkpath(QFileInfo(listPath).path());
        discovery::setNetworkInterfaceSource(&interfaces);
        ASSERT_TRUE(listenOnPrintPort(port, printerAddress));
    }
    void TearDown() override
    {
        window.reset();
        QFile::remove(listPath);
        discovery::setNetworkInterfaceSource(nullptr);
    }
    void listDefault(const QString& name)
    {
        testsupport::writeFile(listPath, ("Network\n" + name + "\nKV520\n" + printerAddress + "\nY\n").toStdString());
    }
    // Built and shown; `watch`, when given, sees the window's events from the start.
    void openWindow(QObject* watch = nullptr)
    {
        testing::internal::CaptureStdout();
        window = std::make_unique<morvaP>();
        testing::internal::GetCapturedStdout();
        if (watch)
            window->installEventFilter(watch);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get(), 60000));
    }

    TableInterfaces interfaces = TableInterfaces::loopbackNetwork();
    QTcpServer port;
    QString listPath;
    std::unique_ptr<morvaP> window;
};

// Counts the window's frames painted while its printer question is still open.
class FramesWhileAsking : public QObject {
public:
    explicit FramesWhileAsking(const std::unique_ptr<morvaP>& window) : window(window) {}
    std::atomic<int> frames{0};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched == window.get() && window->printerQuestionPending())
            ++frames;
        return false;
    }

private:
    const std::unique_ptr<morvaP>& window;
};

TEST_F(StartPrinterQuery, ASilentPrinterLeavesTheWindowAnswering)
{
    // Ten minutes a GET, and the window's question deadline follows (twenty
    // minutes): a window held by the question would paint its first frame
    // only after it had ended.
    SnmpSettingsScope patient(100000, 5);
    SnmpAgent agent(printerAddress);
    agent.setString(oids::filaMaterial, "PLA");
    ASSERT_TRUE(agent.start()) << agent.error().toStdString();
    agent.hold();
    listDefault("Lab");

    FramesWhileAsking frames(window);
    LoopWatch watch([&] { return agent.heldAnswers() > 0; }, [&] { agent.release(); });
    openWindow(&frames);
    ASSERT_TRUE(agent.waitUntilHeld(1)) << "the query runs meanwhile";
    EXPECT_TRUE(waitUntil([&] { return frames.frames > 0; })) << "the window's first frame, while the answer is held";
    EXPECT_TRUE(watch.turnsFree(3)) << "the window answers, never waiting in a loop of its own";
    EXPECT_TRUE(window->printerQuestionPending());
    EXPECT_EQ(part<QLabel>(*window, "filaInfo")->text(), "No Info.");
    EXPECT_EQ(part<QTextBrowser>(*window, "printerName")->toPlainText(), "Lab");
    EXPECT_EQ(window->selectedPrinter()->ip, printerAddress);
    testsupport::saveShot(window.get(), QStringLiteral("start_silent_printer"), QStringLiteral("printers"));

    // Closing stops the query instead of waiting out the time-outs (ten
    // minutes here): a close still waiting after three minutes fails.
    {
        const testsupport::Watchdog guard(std::chrono::minutes(3),
                                          "closing the window waited out the printer's time-outs");
        window.reset();
    }
    agent.release();
}

TEST_F(StartPrinterQuery, ADelayedAgentFillsThePanelWhenItAnswers)
{
    // Patient: the held question is not asked again or given up meanwhile,
    // and the window's question deadline, which follows the give-up, lies far
    // beyond the test's waits.
    SnmpSettingsScope patient(100000, 5);
    SnmpAgent agent(printerAddress);
    agent.setValue(oids::filaLength, "integer", "200");
    agent.setValue(oids::filaUsed, "integer", "130");
    agent.setString(oids::filaColor, "10,20,200");
    agent.setString(oids::filaMaterial, "PLA");
    ASSERT_TRUE(agent.start()) << agent.error().toStdString();
    agent.hold();
    listDefault("Lab");
    openWindow();
    ASSERT_TRUE(agent.waitUntilHeld(1));
    EXPECT_EQ(part<QLabel>(*window, "filaInfo")->text(), "No Info.");
    EXPECT_TRUE(window->printerQuestionPending());

    agent.release();
    EXPECT_TRUE(waitUntil([&] { return part<QLabel>(*window, "filaInfo")->text() == "PLA"; }, 180000))
        << part<QLabel>(*window, "filaInfo")->text().toStdString();
    EXPECT_TRUE(part<QLabel>(*window, "fila3")->styleSheet().contains("rgb(10,20,200)"));
    EXPECT_TRUE(part<QLabel>(*window, "fila4")->styleSheet().contains("208, 208, 208"));
    EXPECT_EQ(part<Viewer>(*window, "viewer")->defaultColor(), QColor(10, 20, 200));
    testsupport::saveShot(window.get(), QStringLiteral("start_printer_answered"), QStringLiteral("printers"));
}

TEST_F(StartPrinterQuery, ANewerChoiceIsNotOverwrittenByTheLateAnswer)
{
    SnmpSettingsScope patient(100000, 5);
    SnmpAgent agent(printerAddress);
    agent.setString(oids::filaMaterial, "PLA");
    ASSERT_TRUE(agent.start()) << agent.error().toStdString();
    agent.hold();
    listDefault("Lab");
    openWindow();
    ASSERT_TRUE(agent.waitUntilHeld(1));
    FixedModel models;
    window->setPrinterModelSwitch(&models);
    const int heldForTheOlder = agent.heldAnswers();
    const int sentBefore = agent.answers().sent();
    window->getPrinterInfo("USB", "SN0042", "Desk", "");

    // The old question's answers go out now; once no question's thread is
    // left, whatever one made of them waits in the window's queue, and is
    // taken before the panel is looked at.
    agent.release();
    ASSERT_TRUE(agent.answers().waitUntilSent(sentBefore + heldForTheOlder));
    EXPECT_TRUE(waitUntil([&] { return liveQuestionThreads() == 0 && !window->printerQuestionPending(); }, 180000));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(part<QLabel>(*window, "filaInfo")->text(), "No Info.");
    EXPECT_EQ(part<QTextBrowser>(*window, "printerName")->toPlainText(), "Desk");
    EXPECT_EQ(window->selectedPrinter()->ip, "SN0042");
}

TEST_F(StartPrinterQuery, TheNameFromTheListShowsAsWrittenInTheMessage)
{
    QTranslator english;
    ASSERT_TRUE(english.load("morvap_en", QCoreApplication::applicationDirPath() + "/languages"));
    QCoreApplication::installTranslator(&english);
    const QString name = "<b>BOLD</b><img src=x><a href=http://127.0.0.1:9/>link</a>";
    listDefault(name);
    port.close(); // unreachable: the page command says so, with the name
    openWindow();

    // Every message is read and answered, each click tried again until its
    // dialog has gone: a click lost under load, or a message nobody expected,
    // fails the test instead of leaving a modal dialog up for ever.
    QStringList texts;
    QList<Qt::TextFormat> formats;
    QPointer<commonDialog> answering;
    QTimer user;
    user.setInterval(20);
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* d = qobject_cast<commonDialog*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible())
            return;
        if (d != answering.data()) {
            answering = d;
            texts << d->ui.Message->text();
            formats << d->ui.Message->textFormat();
        }
        windowinput::clickThroughWindow(d->ui.buttonOK);
    });
    user.start();
    window->viewBrowser();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !texts.isEmpty() && !QApplication::activeModalWidget(); }, 180000));
    user.stop();
    QCoreApplication::removeTranslator(&english);
    ASSERT_EQ(texts.size(), 1) << texts.join(QStringLiteral("\n")).toStdString();
    const QString text = texts.front();
    const Qt::TextFormat format = formats.front();
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_TRUE(text.startsWith("Cannot connect to the printer " + name + " (" + printerAddress + ")"))
        << text.toStdString();
}

TEST_F(StartPrinterQuery, ThePrintersMaterialShowsAsWrittenInThePanel)
{
    SnmpSettingsScope settings;
    SnmpAgent agent(printerAddress);
    agent.setString(oids::filaMaterial, "<b>PLA</b><img src=x>");
    ASSERT_TRUE(agent.start()) << agent.error().toStdString();
    openWindow();
    FixedModel models;
    window->setPrinterModelSwitch(&models);
    window->getPrinterInfo("Network", printerAddress, "Lab", "");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->printerQuestionPending(); }, 180000));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(part<QLabel>(*window, "filaInfo")->text(), "<b>PLA</b><img src=x>");
    EXPECT_EQ(part<QLabel>(*window, "filaInfo")->textFormat(), Qt::PlainText);
}

// A USB printer's panel, its every reply `replyMs` after its question on the
// test's clock; 0: a printer that answers nothing.
class UsbPanel : public StartPrinterQuery, public ::testing::WithParamInterface<int> {
protected:
    std::shared_ptr<FakeUsbPrinter> usbPrinter(int replyMs, bool answers)
    {
        bus.setClock(&clock);
        auto device = bus.addPrinter();
        if (answers) {
            for (const auto& variable : std::vector<std::pair<std::string, std::string>>{
                     {"SERIAL", "SN1"}, {"FILACOLOR", "10,20,200"}, {"FILAMATERIAL", "PLA"},
                     {"FILAUSED", "130"}, {"FILALENGTH", "200"}})
                device->setPjlValue(variable.first, variable.second);
        }
        device->setReplyDelay(replyMs);
        return device;
    }
    // The window and its question go before the bus and the clock they use.
    void TearDown() override
    {
        window.reset();
        StartPrinterQuery::TearDown();
    }

    TurnedClock clock;
    FakeUsbBus bus;
};

// Five questions one after another, each answered within the read time: the
// panel fills, the window answering all the while.
TEST_P(UsbPanel, FillsWhenEveryAnswerComesInTime)
{
    auto device = usbPrinter(GetParam(), true);
    openWindow();
    ClockTurner turner(clock, device);
    LoopWatch watch([&] { return window->printerQuestionPending(); });
    window->getPrinterInfo("USB", "SN1", "Desk", "");
    EXPECT_TRUE(watch.turnsFree(3)) << "the window answers, never waiting in a loop of its own";
    EXPECT_TRUE(waitUntil([&] { return !window->printerQuestionPending(); }, 180000));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(part<QLabel>(*window, "filaInfo")->text(), "PLA");
    EXPECT_TRUE(part<QLabel>(*window, "fila3")->styleSheet().contains("rgb(10,20,200)"));
    EXPECT_EQ(device->inquiries(),
              (std::vector<std::string>{"SERIAL", "FILACOLOR", "FILAMATERIAL", "FILAUSED", "FILALENGTH"}));
    EXPECT_GE(clock.now(), 5LL * GetParam()) << "every answer came at the printer's pace";
}

INSTANTIATE_TEST_SUITE_P(Paces, UsbPanel, ::testing::Values(3000, 5500));

TEST_F(UsbPanel, ASilentPrinterEndsItsQuestionAtItsFirstRead)
{
    auto device = usbPrinter(0, false);
    openWindow();
    ClockTurner turner(clock, device);
    window->getPrinterInfo("USB", "SN1", "Desk", "");
    EXPECT_TRUE(waitUntil([&] { return !window->printerQuestionPending(); }, 180000));
    EXPECT_EQ(clock.now(), USBConnection::timeouts().readMs);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(part<QLabel>(*window, "filaInfo")->text(), "No Info.");
}

// The query on its own: its deadline and its stop.
TEST(FilamentQueryAlone, EndsAtItsDeadlineOrAtAStopWithoutAnswering)
{
    // Ten minutes before a silent printer is given up: within the waits'
    // three minutes only the deadline or the stop can end a query.
    SnmpSettingsScope patient(100000, 5);
    QTcpServer port;
    ASSERT_TRUE(listenOnPrintPort(port, printerAddress));
    SilentAgent agent;
    ASSERT_TRUE(agent.bind());
    PrinterData printer;
    printer.connectionType = "Network";
    printer.ip = printerAddress;
    QObject receiver;
    int answers = 0;

    {
        FilamentQuery query(printer, 300, &receiver, [&](const QList<FilamentInfo>&) { ++answers; });
        EXPECT_TRUE(waitUntil([&] { return query.finished(); }, 180000)) << "the deadline ends it";
    }
    agent.forget();
    {
        FilamentQuery query(printer, 3600000, &receiver, [&](const QList<FilamentInfo>&) { ++answers; });
        ASSERT_TRUE(waitUntil([&] { return agent.asked(); }, 180000));
        EXPECT_FALSE(query.finished());
        query.stop();
        EXPECT_TRUE(waitUntil([&] { return query.finished(); }, 180000)) << "the stop ends it";
    }
    // Joined: an answer posted before the end would be waiting now.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(answers, 0);

    // An unreachable printer answers at once: the placeholder.
    port.close();
    QList<FilamentInfo> got;
    {
        FilamentQuery query(printer, 60000, &receiver, [&](const QList<FilamentInfo>& f) { got = f; ++answers; });
        EXPECT_TRUE(waitUntil([&] { return answers == 1; }, 180000));
    }
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].filaMaterial, "No Info.");
}

} // namespace
