// The default printer at start is asked on the side: a silent printer does
// not hold the window, a late answer fills the panel, a newer choice or the
// window's end stops the query. And a printer's name with markup reaches the
// message dialog as plain text.
#include "DiscoveryTestSupport.h"
#include "SnmpAgentFixture.h"
#include "common/FormPart.h"
#include "common/WindowInput.h"
#include "common/TestSupport.h"
#include "dialogs/commonDialog.h"
#include "mainwindow/PrinterModelSwitch.h"
#include "mainwindow/morvaP.h"
#include "printers/DiscoveryNetwork.h"
#include "printers/FilamentQuery.h"
#include "printers/PrinterData.h"
#include "printers/PrinterListFile.h"

#include <QApplication>
#include <QDir>
#include <cstdio>
#include <QElapsedTimer>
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
const QString shots = QDir::tempPath() + "/shots/printers";

// Holds the printer's SNMP port and never answers.
class SilentAgent {
public:
    bool bind()
    {
        return socket.bind(QHostAddress(printerAddress), quint16(SnmpAgent::port));
    }
    void release() { socket.close(); }
    bool asked() { return socket.hasPendingDatagrams(); }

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
        const bool exposed = QTest::qWaitForWindowExposed(first.get());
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
    // Built and shown; the time until its first frame is on screen.
    qint64 openWindow()
    {
        QElapsedTimer clock;
        clock.start();
        testing::internal::CaptureStdout();
        window = std::make_unique<morvaP>();
        testing::internal::GetCapturedStdout();
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return clock.elapsed();
    }
    // How long a timer due now waits for the event loop.
    static qint64 eventLoopDelay()
    {
        QElapsedTimer clock;
        clock.start();
        bool fired = false;
        QTimer::singleShot(0, [&] { fired = true; });
        return QTest::qWaitFor([&] { return fired; }, 5000) ? clock.elapsed() : 5000;
    }

    TableInterfaces interfaces = TableInterfaces::loopbackNetwork();
    QTcpServer port;
    QString listPath;
    std::unique_ptr<morvaP> window;
};

TEST_F(StartPrinterQuery, ASilentPrinterLeavesTheWindowAnswering)
{
    // The library's own give-up: 6 s for each of the four GETs.
    SnmpSettingsScope settings(1000, 5);
    SilentAgent agent;
    ASSERT_TRUE(agent.bind());
    listDefault("Lab");

    const qint64 firstFrame = openWindow();
    std::printf("first frame after %lld ms\n", static_cast<long long>(firstFrame));
    // A window held by the query would wait the library's 6 s; the limits leave
    // room for a loaded test machine.
    EXPECT_LT(firstFrame, 3000) << "the window's first frame";
    EXPECT_LT(eventLoopDelay(), 1000) << "the window answers";
    EXPECT_EQ(part<QLabel>(*window, "filaInfo")->text(), "No Info.");
    EXPECT_EQ(part<QTextBrowser>(*window, "printerName")->toPlainText(), "Lab");
    EXPECT_EQ(window->selectedPrinter()->ip, printerAddress);
    QTest::qWait(300);
    QDir().mkpath(shots);
    window->grab().save(shots + "/start_silent_printer.png");
    EXPECT_TRUE(agent.asked()) << "the query runs meanwhile";
    EXPECT_EQ(part<QLabel>(*window, "filaInfo")->text(), "No Info.");

    // Closing stops the query at once instead of waiting out the time-outs.
    QElapsedTimer clock;
    clock.start();
    window.reset();
    EXPECT_LT(clock.elapsed(), 1000);
}

TEST_F(StartPrinterQuery, ADelayedAgentFillsThePanelWhenItAnswers)
{
    // Long enough that one GET outlasts the agent's late start.
    SnmpSettingsScope settings(500, 30);
    SilentAgent silent;
    ASSERT_TRUE(silent.bind());
    listDefault("Lab");
    openWindow();
    EXPECT_EQ(part<QLabel>(*window, "filaInfo")->text(), "No Info.");

    QTest::qWait(1000);
    EXPECT_EQ(part<QLabel>(*window, "filaInfo")->text(), "No Info.");
    silent.release();
    SnmpAgent agent(printerAddress);
    agent.setValue(oids::filaLength, "integer", "200");
    agent.setValue(oids::filaUsed, "integer", "130");
    agent.setString(oids::filaColor, "10,20,200");
    agent.setString(oids::filaMaterial, "PLA");
    ASSERT_TRUE(agent.start()) << agent.error().toStdString();

    EXPECT_TRUE(QTest::qWaitFor([&] { return part<QLabel>(*window, "filaInfo")->text() == "PLA"; }, 14000))
        << part<QLabel>(*window, "filaInfo")->text().toStdString();
    EXPECT_TRUE(part<QLabel>(*window, "fila3")->styleSheet().contains("rgb(10,20,200)"));
    EXPECT_TRUE(part<QLabel>(*window, "fila4")->styleSheet().contains("208, 208, 208"));
    EXPECT_EQ(part<Viewer>(*window, "viewer")->defaultColor(), QColor(10, 20, 200));
    QDir().mkpath(shots);
    window->grab().save(shots + "/start_printer_answered.png");
}

TEST_F(StartPrinterQuery, ANewerChoiceIsNotOverwrittenByTheLateAnswer)
{
    SnmpSettingsScope settings(500, 30);
    SilentAgent silent;
    ASSERT_TRUE(silent.bind());
    listDefault("Lab");
    openWindow();
    FixedModel models;
    window->setPrinterModelSwitch(&models);
    window->getPrinterInfo("USB", "SN0042", "Desk", "");

    silent.release();
    SnmpAgent agent(printerAddress);
    agent.setString(oids::filaMaterial, "PLA");
    ASSERT_TRUE(agent.start()) << agent.error().toStdString();
    QTest::qWait(2000);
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

    QString text;
    Qt::TextFormat format = Qt::AutoText;
    // The port is tried beside the window; the message follows its answer.
    QTimer user;
    user.setInterval(20);
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* d = qobject_cast<commonDialog*>(QApplication::activeModalWidget());
        if (!d || !text.isEmpty())
            return;
        text = d->ui.Message->text();
        format = d->ui.Message->textFormat();
        user.stop();
        windowinput::clickThroughWindow(d->ui.buttonOK);
    });
    user.start();
    window->viewBrowser();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !text.isEmpty() && !QApplication::activeModalWidget(); }, 10000));
    QCoreApplication::removeTranslator(&english);
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_TRUE(text.startsWith("Cannot connect to the printer " + name + " (" + printerAddress + ")"))
        << text.toStdString();
}

TEST_F(StartPrinterQuery, ThePrintersMaterialShowsAsWrittenInThePanel)
{
    SnmpSettingsScope settings(1000, 2);
    SnmpAgent agent(printerAddress);
    agent.setString(oids::filaMaterial, "<b>PLA</b><img src=x>");
    ASSERT_TRUE(agent.start()) << agent.error().toStdString();
    openWindow();
    FixedModel models;
    window->setPrinterModelSwitch(&models);
    window->getPrinterInfo("Network", printerAddress, "Lab", "");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->printerQuestionPending(); }, 30000));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(part<QLabel>(*window, "filaInfo")->text(), "<b>PLA</b><img src=x>");
    EXPECT_EQ(part<QLabel>(*window, "filaInfo")->textFormat(), Qt::PlainText);
}

// The query on its own: its deadline and its stop.
TEST(FilamentQueryAlone, EndsAtItsDeadlineOrAtAStopWithoutAnswering)
{
    SnmpSettingsScope settings(1000, 5);
    QTcpServer port;
    ASSERT_TRUE(listenOnPrintPort(port, printerAddress));
    SilentAgent agent;
    ASSERT_TRUE(agent.bind());
    PrinterData printer;
    printer.connectionType = "Network";
    printer.ip = printerAddress;
    QObject receiver;
    int answers = 0;

    QElapsedTimer clock;
    clock.start();
    {
        FilamentQuery query(printer, 300, &receiver, [&](const QList<FilamentInfo>&) { ++answers; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return query.finished(); }, 5000));
        EXPECT_LT(clock.elapsed(), 1500) << "the deadline ends it";
    }
    clock.restart();
    {
        FilamentQuery query(printer, 60000, &receiver, [&](const QList<FilamentInfo>&) { ++answers; });
        QTest::qWait(200);
        EXPECT_FALSE(query.finished());
        query.stop();
        EXPECT_TRUE(QTest::qWaitFor([&] { return query.finished(); }, 5000));
        EXPECT_LT(clock.elapsed(), 1500) << "the stop ends it";
    }
    QTest::qWait(50);
    EXPECT_EQ(answers, 0);

    // An unreachable printer answers at once: the placeholder.
    port.close();
    QList<FilamentInfo> got;
    {
        FilamentQuery query(printer, 60000, &receiver, [&](const QList<FilamentInfo>& f) { got = f; ++answers; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return answers == 1; }, 5000));
    }
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].filaMaterial, "No Info.");
}

} // namespace
