// Starting a print from the window: the checks before the confirmation,
// against a real snmpd and listener on the process's own loopback block and a
// fake USB bus, and the job's life beside the window.
#include "harness/printers/AnswerGate.h"
#include "printers/CraftedSnmpAgent.h"
#include "common/Shots.h"
#include "harness/printers/FakeUsb.h"
#include "harness/printers/PrintJobSupport.h"
#include "harness/printers/SnmpAgentFixture.h"
#include "harness/printers/TurnedClock.h"
#include "WindowFixture.h"
#include "harness/common/FormPart.h"
#include "common/WindowInput.h"
#include "dialogs/GuiWait.h"
#include "dialogs/commonDialog.h"
#include "printers/ChunkSender.h"
#include "printers/PrintStartCheck.h"
#include "printers/SNMPMultiThread.h"
#include "printers/usb/USBConnection.h"
#include "printers/PrinterData.h"
#include "printers/printConfirm.h"
#include "printers/printControl.h"
#include "settings_dialogs/ProfileSettingMachineDlg.h"
#include "viewer/VboVolume.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QStringList>
#include <QPainter>
#include <QTimer>
#include <QWindow>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <cstdio>
#include <functional>
#include <algorithm>
#include <map>

using namespace printerfixtures;
using namespace printjobtest;
using namespace windowtest;

namespace {

const QString printerIp = testnet::address(30);

// A connect to the print port at `address` waits in the kernel, its SYN
// dropped by a full queue: the socket sits in SYN_SENT (state 02) in
// /proc/net/tcp. Each test process has its own addresses, so it is the job's.
bool connectWaiting(const QString& address)
{
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    const quint32 ip = QHostAddress(address).toIPv4Address();
    // Addresses as the kernel keeps them, in the byte order of the machine.
    const QString remote = QStringLiteral("%1%2%3%4:%5")
                               .arg(ip & 0xff, 2, 16, QLatin1Char('0'))
                               .arg((ip >> 8) & 0xff, 2, 16, QLatin1Char('0'))
                               .arg((ip >> 16) & 0xff, 2, 16, QLatin1Char('0'))
                               .arg(ip >> 24, 2, 16, QLatin1Char('0'))
                               .arg(9100, 4, 16, QLatin1Char('0'))
                               .toUpper();
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 3 && QString::fromLatin1(fields[2]) == remote && fields[3] == "02")
            return true;
    }
    return false;
}

// The notices a job shows, noted on its own thread as it shows them: how the
// job ended reads from its last one, whether or not the window still shows it.
class JobNotices {
public:
    explicit JobNotices(printControl* job)
        : stopped(QCoreApplication::translate("printControl", "PrintMsgF"))
    {
        if (job)
            link = QObject::connect(
                job, &printControl::sendDialogContents, job,
                [this](const QString& text) {
                    const std::lock_guard<std::mutex> hold(mutex);
                    texts.append(text);
                },
                Qt::DirectConnection);
    }
    ~JobNotices() { QObject::disconnect(link); }
    QString last() const
    {
        const std::lock_guard<std::mutex> hold(mutex);
        return texts.isEmpty() ? QString() : texts.last();
    }
    // The job's notice that it was stopped, as translated while the window
    // lived, or untranslated once it and its translations went away.
    bool endedStopped() const
    {
        const QString text = last();
        return text == stopped || text == QLatin1String("PrintMsgF");
    }

private:
    const QString stopped;
    QMetaObject::Connection link;
    mutable std::mutex mutex;
    QStringList texts;
};

class PrintStart : public WindowTest {
protected:
    static void SetUpTestSuite()
    {
        // The library's own give-up. The agent answers through one shell
        // responder, one question after another; on a loaded machine the
        // last of the four asked side by side came after a shorter give-up,
        // and the printer read as one without a model or a state.
        settings.reset(new SnmpSettingsScope(1000, 5));
        agent.reset(new SnmpAgent(printerIp));
        ASSERT_TRUE(agent->start()) << qPrintable(agent->error());
    }
    static void TearDownTestSuite()
    {
        agent.reset();
        settings.reset();
    }
    void SetUp() override
    {
        WindowTest::SetUp();
        agent->clearValues();
        agent->serveReadyPrinter(QStringLiteral("P1"), QStringLiteral("KV520"));
        agent->clearAsked();
        morvaP& w = open();
        // The printer is of the window's model unless a test says otherwise.
        agent->servePrinter(QStringLiteral("P1"), w.modelSetting());
        w.setInterfaceSource(&machine);
        record = networkPrinter(printerIp, w.modelSetting());
        w.setPrinterData(&record);
        changeJob(w, [&](morvaP::JobState& job) { job.file = QStringLiteral("/tmp/part.stl"); });
    }
    void TearDown() override
    {
        if (window)
            window->setPrinterData(nullptr);
        WindowTest::TearDown();
    }
    void addModel(bool outside = false)
    {
        window->plate().volumes.emplace_back();
        window->plate().volumes.back().vbo->setOutOfRange(outside);
    }
    // A model sliced and shown in the layer view, so the job sends at once,
    // with `bytes` as its G-code; false when the G-code file cannot be written.
    bool layerViewJob(const QByteArray& bytes)
    {
        addModel();
        part<QPushButton>(*window, "layerViewer")->setChecked(true);
        part<QPushButton>(*window, "normalViewer")->setChecked(false);
        changeJob(*window, [](morvaP::JobState& job) { job.filamentMetres = 1.0f; });
        QFile file(window->jobState().slicedFile);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(bytes);
        return true;
    }
    // Answers the confirmation with No (Escape) and notes that it came and what it listed.
    void expectConfirmation(bool yes)
    {
        confirmed = false;
        onNextModal([this, yes](QWidget* modal) {
            confirmed = qobject_cast<printConfirm*>(modal) != nullptr;
            if (auto* list = modal->findChild<QLabel*>(QStringLiteral("Message")))
                checkList = list->text();
            if (yes && confirmed)
                static_cast<printConfirm*>(modal)->clickYes();
        });
    }

    static std::unique_ptr<SnmpSettingsScope> settings;
    static std::unique_ptr<SnmpAgent> agent;
    OneInterface machine;
    PrinterData record;
    bool confirmed = false;
    QString checkList;
};

std::unique_ptr<SnmpSettingsScope> PrintStart::settings;
std::unique_ptr<SnmpAgent> PrintStart::agent;

TEST_F(PrintStart, NothingToPrintAsksNoPrinter)
{
    changeJob(*window, [](morvaP::JobState& job) { job.file.clear(); });
    window->startPrint();
    EXPECT_EQ(presenter.ids(), QStringList{"MainMsgQ"});
    changeJob(*window, [&](morvaP::JobState& job) { job.file = QStringLiteral("/tmp/part.stl"); });
    window->startPrint();
    EXPECT_EQ(presenter.ids(), (QStringList{"MainMsgQ", "MainMsgQ"}));
    EXPECT_TRUE(agent->askedOids().isEmpty());
}

TEST_F(PrintStart, ModelsOutsideTheAreaRefuseOnce)
{
    addModel(true);
    addModel(true);
    window->startPrint();
    EXPECT_EQ(presenter.ids(), QStringList{"MainMsgB"});
    EXPECT_TRUE(agent->askedOids().isEmpty());
}

TEST_F(PrintStart, NoPrinterSelected)
{
    addModel();
    record.connectionType.clear();
    window->startPrint();
    ASSERT_FALSE(presenter.ids().isEmpty());
    EXPECT_EQ(presenter.ids().first(), QStringLiteral("MainMsgG"));
}

struct StateCase {
    const char* status;
    const char* material;
    const char* message; // null: the confirmation shows
};

class PrintStartStates : public PrintStart, public ::testing::WithParamInterface<StateCase> {};

TEST_P(PrintStartStates, PrinterStateAndMaterial)
{
    Receiver printer;
    ASSERT_TRUE(printer.listen(printerIp));
    addModel();
    agent->setValue(QLatin1String(oids::printerStatus), QStringLiteral("integer"), QLatin1String(GetParam().status));
    agent->setString(QLatin1String(oids::filaMaterial), QLatin1String(GetParam().material));
    window->engineSettings().editSliceProfile().filament_material.value = 0; // PLA
    if (!GetParam().message)
        expectConfirmation(false);
    window->startPrint();
    if (GetParam().message) {
        EXPECT_EQ(presenter.ids(), QStringList{GetParam().message});
    } else {
        EXPECT_TRUE(presenter.ids().isEmpty()) << qPrintable(presenter.ids().join(',') + " model " + window->modelSetting());
        EXPECT_TRUE(confirmed);
        EXPECT_EQ(window->printerFilamentRemains(), 60);
    }
    EXPECT_TRUE(window->printJob() == nullptr) << "No at the confirmation starts no job";
}

INSTANTIATE_TEST_SUITE_P(States, PrintStartStates,
                         ::testing::Values(StateCase{"1", "PLA", "MainMsgX"}, StateCase{"4", "PLA", "MainMsgL"},
                                           StateCase{"3", "ABS", "MainMsgK"}, StateCase{"3", "PLA", nullptr}));

struct GcodeCase {
    const char* fileModel;
    const char* settingsModel;
    int material;       // the header's material index; 9: none of the five
    const char* printerMaterial;
    const char* message; // null: the confirmation shows
};

class PrintStartGcode : public PrintStart, public ::testing::WithParamInterface<GcodeCase> {};

TEST_P(PrintStartGcode, LoadedFileChecks)
{
    Receiver printer;
    ASSERT_TRUE(printer.listen(printerIp));
    morvaP& w = *window;
    ASSERT_TRUE(w.findChild<ProfileSettingMachineDlg*>()->changeModel(QLatin1String(GetParam().settingsModel)));
    w.setModelSetting(QLatin1String(GetParam().settingsModel));
    agent->servePrinter(QStringLiteral("P1"), w.modelSetting());
    agent->setString(QLatin1String(oids::filaMaterial), QLatin1String(GetParam().printerMaterial));
    changeJob(w, [](morvaP::JobState& job) { job.gcodeFile = true; });
    w.setGcodeModel(QLatin1String(GetParam().fileModel));
    w.setGcodeMaterial(GetParam().material);
    changeJob(w, [&](morvaP::JobState& job) { job.file = QStringLiteral("/tmp/part.gcode"); });
    part<Viewer>(w, "viewer")->layerPaths().update(engine::LayerPathG());
    ASSERT_EQ(part<Viewer>(w, "viewer")->layerPaths().layerCount(), 1);
    QStringList contents;
    if (!GetParam().message)
        expectConfirmation(false);
    w.startPrint();
    if (GetParam().message) {
        ASSERT_EQ(presenter.ids(), QStringList{GetParam().message});
        if (QLatin1String(GetParam().message) == QLatin1String("MainMsg_DifferentModel_Gcode")) {
            EXPECT_EQ(presenter.messages[0].args, QStringList{GetParam().settingsModel});
        }
    } else {
        EXPECT_TRUE(presenter.ids().isEmpty()) << qPrintable(presenter.ids().join(','));
        EXPECT_TRUE(confirmed);
        const QString noMaterialLine =
            fillMessageArgs(translateMessage(QStringLiteral("morvaP"), QStringLiteral("MainMsgY")), {"ABS"});
        EXPECT_EQ(checkList.contains(noMaterialLine), GetParam().material == 9) << qPrintable(checkList);
        if (GetParam().material == 9) {
            EXPECT_TRUE(noMaterialLine.contains("ABS") || noMaterialLine == "MainMsgY") << qPrintable(noMaterialLine);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, PrintStartGcode,
                         ::testing::Values(GcodeCase{"KV520", "KV410", 0, "PLA", nullptr},
                                           GcodeCase{"KV520", "KV630", 0, "PLA", "MainMsg_DifferentModel_Gcode"},
                                           GcodeCase{"NONE", "KV630", 0, "PLA", nullptr},
                                           GcodeCase{"KV520", "KV520", 0, "ABS", "MainMsgK"},
                                           GcodeCase{"KV520", "KV520", 9, "ABS", nullptr}));

TEST_F(PrintStart, UnreachablePrinterNamesItself)
{
    addModel();
    record.ip = testnet::address(31);
    part<QTextBrowser>(*window, "printerName")->setPlainText(QStringLiteral("Office"));
    window->startPrint();
    ASSERT_EQ(presenter.ids(), QStringList{"MainMsgJ"});
    EXPECT_EQ(presenter.messages[0].args, (QStringList{"Office", testnet::address(31)}));
}

TEST_F(PrintStart, YesToTheOtherModelSwitchesThePrinterSettings)
{
    Receiver printer;
    ASSERT_TRUE(printer.listen(printerIp));
    addModel();
    const QString other = window->modelSetting() == QLatin1String("KV520") ? QStringLiteral("KV630") : QStringLiteral("KV520");
    agent->servePrinter(QStringLiteral("P1"), other);
    presenter.answerYes();
    expectConfirmation(false);
    window->startPrint();
    ASSERT_EQ(presenter.ids(), QStringList{"MainMsg_DiffrentModel"});
    EXPECT_EQ(presenter.messages[0].type, MsgQuestion);
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(window->findChild<ProfileSettingMachineDlg*>()->getModel(), other);
}

// ---- one question left unanswered at the print start
//
// Every other question answers as a ready printer of the window's model with
// the profile's material would; the one left unanswered is no answer, told as
// a printer out of reach: never as another state ("MainMsgL"), material
// ("MainMsgK") or model ("MainMsg_DiffrentModel"). The library's give-up on
// the silent question is what is tested: its real six seconds end it.
// Notes a confirmation that shows and answers it No while it lives, so that
// a check that lets a silent printer through ends instead of waiting; unlike
// onNextModal, nothing of it outlives the test.
class ConfirmationWatch {
public:
    ConfirmationWatch()
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto* confirm = qobject_cast<printConfirm*>(QApplication::activeModalWidget())) {
                shown = true;
                confirm->clickNo();
            }
        });
        timer.start();
    }
    bool shown = false;

private:
    QTimer timer;
};

// What a ready printer of `model` answers to `asked`, with PLA loaded and 60 left.
std::vector<CraftedValue> readyPrinterAnswer(const QString& asked, const QString& model)
{
    if (asked == QLatin1String(oids::printerStatus))
        return {{asked, 'i', QStringLiteral("3")}};
    if (asked == QLatin1String(oids::filaLength))
        return {{asked, 'i', QStringLiteral("100")}};
    if (asked == QLatin1String(oids::filaUsed))
        return {{asked, 'i', QStringLiteral("40")}};
    if (asked == QLatin1String(oids::filaMaterial))
        return {{asked, 's', QStringLiteral("PLA")}};
    return {{asked, 's', model}};
}

struct UnansweredCase {
    const char* name;
    const char* question; // the object or PJL variable left unanswered
};

void PrintTo(const UnansweredCase& unanswered, std::ostream* out)
{
    *out << unanswered.name << " (" << unanswered.question << ")";
}

std::string unansweredName(const ::testing::TestParamInfo<UnansweredCase>& info)
{
    return info.param.name;
}

class PrintStartUnansweredNetwork : public PrintStart, public ::testing::WithParamInterface<UnansweredCase> {};

TEST_P(PrintStartUnansweredNetwork, IsAPrinterOutOfReach)
{
    const QString ip = testnet::address(36);
    Receiver port;
    ASSERT_TRUE(port.listen(ip));
    const QString model = window->modelSetting();
    const QString silent = QLatin1String(GetParam().question);
    CraftedSnmpAgent printer(ip, SnmpAgent::port, [&](const QString& asked) {
        if (asked == silent)
            return std::vector<CraftedValue>{};
        return readyPrinterAnswer(asked, model);
    });
    ASSERT_TRUE(printer.start()) << qPrintable(printer.error());
    addModel();
    window->engineSettings().editSliceProfile().filament_material.value = 0; // PLA, as the printer holds
    record.ip = ip;
    part<QTextBrowser>(*window, "printerName")->setPlainText(QStringLiteral("Office"));
    ConfirmationWatch confirmation;
    window->startPrint();
    const std::vector<QString> asked = printer.askedOids();
    printer.stop();
    EXPECT_NE(std::find(asked.begin(), asked.end(), silent), asked.end()) << "the silent object was asked";
    ASSERT_EQ(presenter.ids(), QStringList{"MainMsgJ"}) << qPrintable(presenter.ids().join(','));
    EXPECT_EQ(presenter.messages[0].args, (QStringList{"Office", ip}));
    EXPECT_FALSE(confirmation.shown);
    EXPECT_TRUE(window->printJob() == nullptr);
}

INSTANTIATE_TEST_SUITE_P(Questions, PrintStartUnansweredNetwork,
                         ::testing::Values(UnansweredCase{"State", oids::printerStatus},
                                           UnansweredCase{"FilamentLength", oids::filaLength},
                                           UnansweredCase{"FilamentUsed", oids::filaUsed},
                                           UnansweredCase{"Material", oids::filaMaterial},
                                           UnansweredCase{"Model", oids::printerName}),
                         unansweredName);

// A USB printer's model is the list's, never asked.
class PrintStartUnansweredUsb : public PrintStart, public ::testing::WithParamInterface<UnansweredCase> {};

TEST_P(PrintStartUnansweredUsb, IsAPrinterNotFound)
{
    FakeUsbBus bus;
    // The clock turned for the unanswered inquiry: its read times out at once.
    bus.setWaitsTimeOutAtOnce(true);
    auto device = bus.addPrinter("SN1", "P1", window->modelSetting().toStdString());
    for (const auto& variable : std::map<std::string, std::string>{
             {"PRINTONLINE", "Y"}, {"FILAMATERIAL", "PLA"}, {"FILAUSED", "40"}, {"FILALENGTH", "100"}})
        if (variable.first != GetParam().question)
            device->setPjlValue(variable.first, variable.second);
    addModel();
    window->engineSettings().editSliceProfile().filament_material.value = 0; // PLA, as the printer holds
    record.connectionType = QStringLiteral("USB");
    record.ip = QStringLiteral("SN1");
    ConfirmationWatch confirmation;
    window->startPrint();
    EXPECT_EQ(presenter.ids(), QStringList{"MainMsgS"}) << qPrintable(presenter.ids().join(','));
    EXPECT_FALSE(confirmation.shown);
    EXPECT_TRUE(window->printJob() == nullptr);
}

INSTANTIATE_TEST_SUITE_P(Questions, PrintStartUnansweredUsb,
                         ::testing::Values(UnansweredCase{"State", "PRINTONLINE"},
                                           UnansweredCase{"FilamentLength", "FILALENGTH"},
                                           UnansweredCase{"FilamentUsed", "FILAUSED"},
                                           UnansweredCase{"Material", "FILAMATERIAL"}),
                         unansweredName);

TEST_F(PrintStart, OneJobAtATimeAndClosingJoinsIt)
{
    Receiver printer(Receiver::Paused);
    ASSERT_TRUE(printer.listen(printerIp));
    addModel();
    changeJob(*window, [](morvaP::JobState& job) { job.filamentMetres = 1.0f; });
    // The job asks for a slice; the window's answer comes from its stand-in.
    expectConfirmation(true);
    window->startPrint();
    ASSERT_TRUE(confirmed);
    ASSERT_FALSE(window->printJob() == nullptr);
    EXPECT_FALSE(part<QPushButton>(*window, "print")->isEnabled());
    const int shown = presenter.messages.size();
    window->startPrint();
    EXPECT_EQ(int(presenter.messages.size()), shown) << "a second Print is refused at once";
    QPointer<printControl> job = window->printJob();
    window.reset();
    EXPECT_TRUE(job.isNull());
}

} // namespace

namespace {

TEST_F(PrintStart, QuestionForTheJobAnswersThroughItsFlags)
{
    printControl job;
    window->setPrintJob(&job);
    presenter.answerYes();
    window->setDialogExec(QStringLiteral("PrintMsgC"), 4, false, false, true, true, false);
    ASSERT_EQ(presenter.messages.size(), size_t(1));
    EXPECT_EQ(presenter.messages[0].text, QStringLiteral("PrintMsgC"));
    EXPECT_EQ(presenter.messages[0].type, MsgQuestion);
    EXPECT_EQ(presenter.messages[0].buttons, BtnYes | BtnNo);
    EXPECT_TRUE(job.m_yesFlag.load());
    EXPECT_TRUE(job.m_completeFlag.load());
    presenter.answerNo();
    job.m_completeFlag = false;
    window->setDialogExec(QStringLiteral("PrintMsgC"), 4, false, false, true, true, false);
    EXPECT_FALSE(job.m_yesFlag.load());
    EXPECT_TRUE(job.m_completeFlag.load());
    window->setPrintJob(nullptr);
}

} // namespace

namespace {

TEST_F(PrintStart, ClosingTheWindowMidSendJoinsTheJob)
{
    Receiver printer(Receiver::Paused);
    ASSERT_TRUE(printer.listen(printerIp));
    ASSERT_TRUE(layerViewJob(QByteArray(64 << 20, 'G')));
    expectConfirmation(true);
    window->startPrint();
    ASSERT_TRUE(confirmed);
    QPointer<printControl> job = window->printJob();
    ASSERT_FALSE(job.isNull());
    // The job sends; the printer reads no more, so only the close can end it.
    ASSERT_WAIT_TRUE(printer.peer != nullptr && printer.peer->bytesAvailable() > 0);
    EXPECT_FALSE(job.isNull()) << "the job is still sending";
    JobNotices notices(job);
    window.reset();
    EXPECT_TRUE(job.isNull());
    // The close stopped the sending, which else would have waited on the
    // silent printer until its own give-up and ended with another notice.
    EXPECT_TRUE(notices.endedStopped()) << qPrintable(notices.last());
}

} // namespace

namespace {

// A print from the layer view of `bytes`, as far as the job's start: the
// window's own checks and the confirmation. `atConfirmation` runs while the
// confirmation shows, when the window has checked the printer.
class PrintStartJob : public PrintStart {
protected:
    QPointer<printControl> start(const QByteArray& bytes, const std::function<void()>& atConfirmation = {})
    {
        EXPECT_TRUE(layerViewJob(bytes));
        confirmed = false;
        onNextModal([this, atConfirmation](QWidget* modal) {
            confirmed = qobject_cast<printConfirm*>(modal) != nullptr;
            if (!confirmed)
                return;
            if (atConfirmation)
                atConfirmation();
            static_cast<printConfirm*>(modal)->clickYes();
        });
        window->startPrint();
        EXPECT_TRUE(confirmed) << qPrintable(presenter.ids().join(','));
        return window->printJob();
    }
    // The job's progress dialog and the text it shows.
    QString shownByTheJob() const
    {
        for (commonDialog* d : window->findChildren<commonDialog*>())
            if (d->isVisible())
                return d->ui.Message->text();
        return QStringLiteral("(no progress dialog)");
    }
};

TEST_F(PrintStartJob, PortSlowToOpenGetsTheWholeJob)
{
    SlowPrinter printer;
    ASSERT_TRUE(printer.listen(printerIp));
    const QByteArray bytes = pattern(3 * ChunkSender::chunkSize + 5);
    QPointer<printControl> job = start(bytes, [&] { ASSERT_TRUE(printer.hold()); });
    ASSERT_FALSE(job.isNull());
    // The job's first SYN was dropped; the port opens at its second.
    ASSERT_WAIT_TRUE(connectWaiting(printerIp));
    printer.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return job.isNull(); }, 180000));
    EXPECT_EQ(shownByTheJob(), QCoreApplication::translate("printControl", "PrintMsgG"));
    ASSERT_WAIT_TRUE(!printer.jobs().empty() && printer.jobs().front().size() == bytes.size());
    EXPECT_EQ(printer.jobs().size(), size_t(1));
    EXPECT_TRUE(printer.jobs().front() == bytes);
    EXPECT_GE(printer.acceptedAfterHoldMs().front(), 900) << "the port opened only at the job's second SYN";
    for (commonDialog* d : window->findChildren<commonDialog*>())
        if (d->isVisible())
            testsupport::saveShot(d, QStringLiteral("slow-port-sent"), QStringLiteral("printjob"));
}

// Cancel (the progress dialog's) or the window going away while the port is
// still opening: the job ends at its next look, nothing reaches the printer.
class PrintStartStopWhileConnecting : public PrintStartJob, public ::testing::WithParamInterface<bool> {};

TEST_P(PrintStartStopWhileConnecting, EndsAtOnce)
{
    const bool closeWindow = GetParam();
    SlowPrinter printer;
    ASSERT_TRUE(printer.listen(printerIp));
    QPointer<printControl> job = start(pattern(1000), [&] { ASSERT_TRUE(printer.hold()); });
    ASSERT_FALSE(job.isNull());
    ASSERT_WAIT_TRUE(connectWaiting(printerIp));
    ASSERT_FALSE(job.isNull()) << "the job waits for the port";
    EXPECT_FALSE(job->isFinished());
    JobNotices notices(job);
    if (closeWindow) {
        window.reset();
        EXPECT_TRUE(job.isNull());
    } else {
        job->threadCancel();
        // Only a guard against a hang.
        EXPECT_TRUE(job->wait(180000));
    }
    // The stop ended the wait for the port, the port still held: the job's
    // own give-up on the port ends with another notice.
    EXPECT_TRUE(notices.endedStopped()) << qPrintable(notices.last());
    // The job's connect went with it: nothing can reach the printer later.
    EXPECT_FALSE(connectWaiting(printerIp));
    EXPECT_TRUE(printer.jobs().empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, PrintStartStopWhileConnecting, ::testing::Values(false, true));

TEST_F(PrintStartJob, LeadingZerosReachTheCheckedPrinter)
{
    Receiver printer;
    ASSERT_TRUE(printer.listen(printerIp));
    // "010" is ten, as the list stores it and the window checks it; octal would be eight.
    record.ip = testnet::zeroPadded(printerIp);
    ASSERT_NE(record.ip, printerIp);
    // One GET a question, however late the agent answers: no repeats to count.
    SnmpSettingsScope patient(100000, 5);
    const QByteArray bytes = pattern(1000);
    QPointer<printControl> job = start(bytes);
    ASSERT_FALSE(job.isNull());
    ASSERT_TRUE(QTest::qWaitFor([&] { return job.isNull(); }, 180000));
    EXPECT_EQ(shownByTheJob(), QCoreApplication::translate("printControl", "PrintMsgG"));
    WAIT_EQ(printer.data.size(), bytes.size());
    EXPECT_TRUE(printer.data == bytes);
    EXPECT_EQ(printer.connections, 2);
    // The status was asked at the same address by the window and by the job.
    EXPECT_EQ(agent->askedOids().count(QLatin1String(oids::printerStatus)), 2)
        << qPrintable(agent->askedOids().join(','));
}

} // namespace

namespace {

// ---- the checks before a print, beside the window

// The preparing notice of the checks, once it is up; null before.
commonDialog* preparingNotice()
{
    auto* d = qobject_cast<commonDialog*>(QApplication::activeModalWidget());
    return d && d->isVisible() && d->indicator.isAnimated() ? d : nullptr;
}

// A printer whose every answer waits until the test lets it go; status "3".
class HeldPrinter {
public:
    struct Gate {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
        std::atomic<int> waiting{0};
    };
    explicit HeldPrinter(const QString& material) : gate(std::make_shared<Gate>()), material(material) {}
    ~HeldPrinter() { release(); }
    CraftedSnmpAgent::Compose compose() const
    {
        return [gate = gate, material = material](const QString& asked) {
            ++gate->waiting;
            std::unique_lock<std::mutex> lock(gate->mutex);
            gate->opened.wait(lock, [&] { return gate->open; });
            if (asked == QLatin1String(oids::printerStatus))
                return std::vector<CraftedValue>{{asked, 'i', QStringLiteral("3")}};
            return std::vector<CraftedValue>{{asked, 's', material}};
        };
    }
    // A question reached the printer and waits for its answer.
    bool asked() const { return gate->waiting.load() > 0; }
    bool held() const
    {
        std::lock_guard<std::mutex> lock(gate->mutex);
        return !gate->open;
    }
    void release()
    {
        {
            std::lock_guard<std::mutex> lock(gate->mutex);
            gate->open = true;
        }
        gate->opened.notify_all();
    }

private:
    std::shared_ptr<Gate> gate;
    QString material;
};

// A print started at a printer of its own that holds every answer until the
// test lets it go. The library waits far beyond the test for a held answer:
// only the release or a Cancel, never its give-up, can end the checks.
class PrintStartHeld : public PrintStart {
protected:
    // The printer at `host`, with `material` loaded, chosen for a plate with a model.
    void holdAt(int host, const QString& material)
    {
        const QString ip = testnet::address(host);
        port.reset(new Receiver);
        ASSERT_TRUE(port->listen(ip));
        held.reset(new HeldPrinter(material));
        heldAgent.reset(new CraftedSnmpAgent(ip, SnmpAgent::port, held->compose()));
        ASSERT_TRUE(heldAgent->start()) << qPrintable(heldAgent->error());
        patient.reset(new SnmpSettingsScope(100000, 5));
        addModel();
        record.ip = ip;
    }
    void TearDown() override
    {
        patient.reset();
        // Let go before the agent stops, whatever ended the test.
        if (held)
            held->release();
        heldAgent.reset();
        held.reset();
        port.reset();
        PrintStart::TearDown();
    }

    std::unique_ptr<Receiver> port;
    std::unique_ptr<HeldPrinter> held;
    std::unique_ptr<CraftedSnmpAgent> heldAgent;
    std::unique_ptr<SnmpSettingsScope> patient;
};

// Counts the paint events of a window and the widgets in it.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* window) : window(window) { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            auto* widget = qobject_cast<QWidget*>(object);
            if (widget && widget->window() == window)
                ++paints;
        }
        return false;
    }
    int paints = 0;

private:
    QWidget* window;
};

// The printer holds its answer until the test lets it go, so nothing depends
// on how long anything takes: while it holds, the window and the notice paint
// and the window's timers run; Cancel, clicked then, ends the checks with the
// printer still silent, and no message follows.
TEST_F(PrintStartHeld, TheWindowPaintsWhileASlowPrinterIsAskedAndCancelEndsTheChecks)
{
    ASSERT_NO_FATAL_FAILURE(holdAt(32, QStringLiteral("PLA")));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 60000));
    PaintCounter windowPaints(window.get());

    // Each tick of a timer of the window's thread, once the printer is asked:
    // the window is asked to repaint, and once it and the notice have painted
    // while the printer holds, the user clicks Cancel.
    int ticksWhileAsked = 0;
    int windowPaintsAtAsk = -1;
    std::unique_ptr<PaintCounter> noticePaints;
    bool offeredCancel = false;
    bool clicked = false;
    bool heldAtClick = false;
    QTimer user;
    user.setInterval(10);
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (clicked || !held->asked())
            return;
        ++ticksWhileAsked;
        if (windowPaintsAtAsk < 0)
            windowPaintsAtAsk = windowPaints.paints;
        window->update();
        commonDialog* notice = preparingNotice();
        if (!notice)
            return;
        if (!noticePaints) {
            noticePaints.reset(new PaintCounter(notice));
            notice->update();
            return;
        }
        if (noticePaints->paints == 0 || windowPaints.paints <= windowPaintsAtAsk) {
            notice->update();
            return;
        }
        offeredCancel = notice->ui.buttonCancel->isVisible();
        testsupport::saveShot(notice, "print_preparing", "printjob");
        // The notice over the window, where the user sees it.
        QPixmap screen = window->grab();
        QPainter paint(&screen);
        paint.drawPixmap(notice->frameGeometry().topLeft() - window->frameGeometry().topLeft(), notice->grab());
        paint.end();
        testsupport::saveShot(screen, "print_preparing_over_window", "printjob");
        heldAtClick = held->held();
        clicked = true;
        windowinput::clickThroughWindow(notice->ui.buttonCancel);
    });
    user.start();
    window->startPrint();
    const bool heldAtEnd = held->held();
    user.stop();

    ASSERT_TRUE(clicked) << "the preparing notice showed and painted while the printer held its answer";
    EXPECT_TRUE(offeredCancel);
    EXPECT_TRUE(heldAtClick);
    EXPECT_GE(ticksWhileAsked, 2) << "the window's timers ran while the printer was asked";
    EXPECT_GT(windowPaints.paints, windowPaintsAtAsk) << "the window painted while the printer was asked";
    EXPECT_TRUE(heldAtEnd) << "Cancel, not an answer, ended the checks";
    EXPECT_TRUE(presenter.ids().isEmpty()) << qPrintable(presenter.ids().join(','));
    EXPECT_TRUE(window->printJob() == nullptr);
}

// A printer with another filament than the job's gets the mismatch however
// late it answers: at once, while the window still waits without a notice, or
// only once the preparing notice is up. It holds every answer until the test
// lets it go, so the timing is the test's, never the machine's.
enum class Answering { AtOnce, WhileAsked, AfterTheNotice };

class PrintStartLateMaterial : public PrintStartHeld, public ::testing::WithParamInterface<Answering> {};

TEST_P(PrintStartLateMaterial, OtherFilamentGetsTheMismatch)
{
    ASSERT_NO_FATAL_FAILURE(holdAt(37, QStringLiteral("ABS")));
    window->engineSettings().editSliceProfile().filament_material.value = 0; // PLA
    const Answering answering = GetParam();
    if (answering == Answering::AtOnce)
        held->release();
    bool noticeUp = false;
    QTimer user;
    user.setInterval(10);
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (!held->held() || !held->asked())
            return;
        if (answering == Answering::WhileAsked)
            held->release();
        if (answering == Answering::AfterTheNotice && preparingNotice()) {
            noticeUp = true;
            held->release();
        }
    });
    user.start();
    ConfirmationWatch confirmation;
    window->startPrint();
    user.stop();
    heldAgent->stop();
    EXPECT_EQ(presenter.ids(), QStringList{"MainMsgK"}) << qPrintable(presenter.ids().join(','));
    EXPECT_FALSE(confirmation.shown);
    EXPECT_TRUE(window->printJob() == nullptr);
    if (answering == Answering::AfterTheNotice) {
        EXPECT_TRUE(noticeUp) << "the answer came only after the notice was up";
    }
}

INSTANTIATE_TEST_SUITE_P(Timings, PrintStartLateMaterial,
                         ::testing::Values(Answering::AtOnce, Answering::WhileAsked, Answering::AfterTheNotice),
                         [](const ::testing::TestParamInfo<Answering>& info) {
                             switch (info.param) {
                             case Answering::AtOnce:
                                 return std::string("AtOnce");
                             case Answering::WhileAsked:
                                 return std::string("WhileAsked");
                             case Answering::AfterTheNotice:
                                 break;
                             }
                             return std::string("AfterTheNotice");
                         });

// A printer that answers its state, at once or only at the library's fifth
// try, and nothing else. The other objects are asked side by side, and end at
// the library's give-up: asked one after another, they would last 25 s. Read
// in the tries the printer sees, never in time: answered at once, every
// object is tried again and again side by side (one after another, the first
// would take all the tries); answered late, no object is tried beyond the
// library's six. Silence is told as a printer out of reach, never as another
// material.
struct SilenceCase {
    const char* name;
    int host;
    int statusTry; // the try of the state's GET that is answered
};

class PrintStartSilence : public PrintStart, public ::testing::WithParamInterface<SilenceCase> {};

TEST_P(PrintStartSilence, TheChecksEndSideBySideAndByTheirOwnEnd)
{
    const QString quietIp = testnet::address(GetParam().host);
    Receiver port;
    ASSERT_TRUE(port.listen(quietIp));
    std::atomic<int> statusTries{0};
    std::mutex triesLock;
    std::map<QString, int> tries; // per object
    // However late the agent sends it, the state's reply comes before the library gives up.
    const int answeredTry = std::max(1, GetParam().statusTry - (answerDelayMs() + 999) / 1000);
    CraftedSnmpAgent quiet(quietIp, SnmpAgent::port, [&](const QString& asked) {
        {
            const std::lock_guard<std::mutex> hold(triesLock);
            ++tries[asked];
        }
        if (asked == QLatin1String(oids::printerStatus) && ++statusTries >= answeredTry)
            return std::vector<CraftedValue>{{asked, 'i', QStringLiteral("3")}};
        return std::vector<CraftedValue>{};
    });
    ASSERT_TRUE(quiet.start()) << qPrintable(quiet.error());
    // The library's own give-up: one second, five times more.
    SnmpSettingsScope library(1000, 5);
    addModel();
    record.ip = quietIp;
    window->startPrint();
    quiet.stop();
    EXPECT_GE(statusTries.load(), answeredTry) << "the state was answered";
    EXPECT_GE(quiet.requests() - statusTries.load(), 4) << "length, used, material and model were asked";
    const std::lock_guard<std::mutex> hold(triesLock);
    int modelTries = 0;
    for (const auto& object : tries) {
        const bool filament = object.first == QLatin1String(oids::filaLength) ||
                              object.first == QLatin1String(oids::filaUsed) ||
                              object.first == QLatin1String(oids::filaMaterial);
        if (!filament && object.first != QLatin1String(oids::printerStatus))
            modelTries = std::max(modelTries, object.second);
    }
    const std::map<std::string, int> asked{{"length", tries[QLatin1String(oids::filaLength)]},
                                           {"used", tries[QLatin1String(oids::filaUsed)]},
                                           {"material", tries[QLatin1String(oids::filaMaterial)]},
                                           {"model", modelTries}};
    for (const auto& object : asked) {
        if (answeredTry == 1)
            EXPECT_GE(object.second, 2) << object.first << " was not tried again beside the others";
        else
            EXPECT_TRUE(object.second >= 1 && object.second <= 6)
                << object.first << " tried " << object.second << " times: past the library's give-up";
    }
    EXPECT_EQ(presenter.ids(), QStringList{"MainMsgJ"});
}

INSTANTIATE_TEST_SUITE_P(Printers, PrintStartSilence,
                         ::testing::Values(SilenceCase{"stateAtOnce", 33, 1}, SilenceCase{"stateLate", 34, 5}),
                         [](const ::testing::TestParamInfo<SilenceCase>& info) { return std::string(info.param.name); });

// A printer that answers each question only at the library's fifth try (as
// one whose replies take five seconds, inside the library's six): its answers
// are in before the checks' end, and with the profile's filament loaded it
// gets the confirmation, not another material. Read in tries, never in time.
TEST_F(PrintStart, AnswersAtTheLastTriesReachTheConfirmation)
{
    const QString lateIp = testnet::address(35);
    Receiver port;
    ASSERT_TRUE(port.listen(lateIp));
    // Answered so that the reply, however late the agent sends it, comes
    // a second before the library's give-up after the sixth try.
    const int lastTry = std::max(1, 5 - (answerDelayMs() + 999) / 1000);
    const QString model = window->modelSetting();
    std::mutex triesLock;
    std::map<QString, int> tries; // per object
    CraftedSnmpAgent late(lateIp, SnmpAgent::port, [&](const QString& asked) {
        {
            const std::lock_guard<std::mutex> hold(triesLock);
            if (++tries[asked] < lastTry)
                return std::vector<CraftedValue>{};
        }
        return readyPrinterAnswer(asked, model);
    });
    ASSERT_TRUE(late.start()) << qPrintable(late.error());
    SnmpSettingsScope library(1000, 5);
    addModel();
    window->engineSettings().editSliceProfile().filament_material.value = 0; // PLA, as the printer holds
    record.ip = lateIp;
    expectConfirmation(false);
    window->startPrint();
    late.stop();
    EXPECT_TRUE(presenter.ids().isEmpty()) << qPrintable(presenter.ids().join(','));
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(window->printerFilamentRemains(), 60);
    const std::lock_guard<std::mutex> hold(triesLock);
    for (const char* oid : {oids::printerStatus, oids::filaLength, oids::filaUsed, oids::filaMaterial, oids::printerName})
        EXPECT_GE(tries[QLatin1String(oid)], lastTry) << oid;
}

// Cancel on the progress window, Escape and its frame's close button, as the
// window system delivers them, all stop the job: it ends at once, Print is
// back, and the printer sees a reset and nothing more.
struct StopCase {
    const char* name;
    std::function<void(commonDialog*)> stop;
};

class PrintStartStop : public PrintStartJob, public ::testing::WithParamInterface<StopCase> {};

TEST_P(PrintStartStop, TheUserStopsTheSendingAndThePrinterIsReset)
{
    StallingPrinter printer(64 * 1024, 1);
    ASSERT_TRUE(printer.listen(printerIp));
    QPointer<printControl> job = start(pattern(24 * ChunkSender::chunkSize));
    ASSERT_FALSE(job.isNull());
    commonDialog* progress = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (commonDialog* d : window->findChildren<commonDialog*>())
            if (d->isVisible() && d->ui.progressBar->isVisible())
                progress = d;
        return progress != nullptr;
    }, 180000));
    EXPECT_TRUE(progress->ui.buttonCancel->isVisible());
    EXPECT_FALSE(part<QPushButton>(*window, "print")->isEnabled());
    ASSERT_TRUE(printer.waitUntilSettled(180000));
    const qint64 crossed = printer.read.load() + printer.queued();
    QPointer<commonDialog> watched = progress;
    JobNotices notices(job);
    GetParam().stop(progress);
    // Only a guard against a hang: the printer reads nothing until resumed
    // below, so only the stop can end the job meanwhile.
    EXPECT_TRUE(QTest::qWaitFor([&] { return job.isNull(); }, 180000)) << "the job never ended";
    EXPECT_TRUE(notices.endedStopped()) << "the job ended by its own give-up, not by the stop: "
                                        << qPrintable(notices.last());
    EXPECT_TRUE(watched.isNull());
    EXPECT_TRUE(part<QPushButton>(*window, "print")->isEnabled());
    printer.resume();
    EXPECT_EQ(printer.waitForEnd(60000), StallingPrinter::End::Reset);
    EXPECT_LE(printer.data.size(), crossed) << "no byte went after the close";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, PrintStartStop,
    ::testing::Values(
        StopCase{"CancelClicked", [](commonDialog* d) { windowinput::clickThroughWindow(d->ui.buttonCancel); }},
        StopCase{"EscapePressed", [](commonDialog* d) { windowinput::keyThroughWindow(d, Qt::Key_Escape); }},
        StopCase{"FrameClosed", [](commonDialog* d) { windowinput::closeThroughWindowSystem(d); }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// A USB printer of the window's model, ready with PLA, whose every reply comes
// `replyMs` after its question on the test's clock, and which never answers
// `silentOn` or anything after it; the job is for PLA too.
class PrintStartUsbPace : public PrintStartJob {
protected:
    std::shared_ptr<FakeUsbPrinter> usbPrinter(int replyMs, const std::string& silentOn = std::string())
    {
        bus.setClock(&clock);
        auto device = bus.addPrinter();
        for (const auto& variable : std::vector<std::pair<std::string, std::string>>{{"SERIAL", "SN1"},
                                                                                     {"PRINTONLINE", "Y"},
                                                                                     {"FILAMATERIAL", "PLA"},
                                                                                     {"FILAUSED", "40"},
                                                                                     {"FILALENGTH", "100"},
                                                                                     {"MEMSTATUS", "99999999"}}) {
            if (variable.first == silentOn)
                break;
            device->setPjlValue(variable.first, variable.second);
        }
        device->setReplyDelay(replyMs);
        window->engineSettings().editSliceProfile().filament_material.value = 0; // PLA
        record.connectionType = QStringLiteral("USB");
        record.ip = QStringLiteral("SN1");
        return device;
    }
    // The window and its job go before the bus and the clock they use.
    void TearDown() override
    {
        window.reset();
        PrintStartJob::TearDown();
    }

    TurnedClock clock;
    FakeUsbBus bus;
};

struct UsbPaceCase {
    const char* name;
    int replyMs;
};

class PrintStartSlowUsb : public PrintStartUsbPace, public ::testing::WithParamInterface<UsbPaceCase> {};

// Each reply within the printer's read time: the five questions before the
// confirmation together take far longer than one read, and still the job
// starts and reaches the printer whole.
TEST_P(PrintStartSlowUsb, GetsItsJob)
{
    auto device = usbPrinter(GetParam().replyMs);
    ClockTurner turner(clock, device);
    const QByteArray bytes = pattern(1000);
    QPointer<printControl> job = start(bytes);
    ASSERT_FALSE(job.isNull()) << qPrintable(presenter.ids().join(','));
    EXPECT_TRUE(presenter.ids().isEmpty()) << qPrintable(presenter.ids().join(','));
    const std::vector<std::string> before{"SERIAL", "PRINTONLINE", "FILAMATERIAL", "FILAUSED", "FILALENGTH"};
    const std::vector<std::string> asked = device->inquiries();
    ASSERT_GE(asked.size(), before.size());
    EXPECT_EQ(std::vector<std::string>(asked.begin(), asked.begin() + 5), before);
    EXPECT_GE(clock.now(), 5LL * GetParam().replyMs) << "every answer came at the printer's pace";
    ASSERT_TRUE(QTest::qWaitFor([&] { return job.isNull(); }, 180000));
    EXPECT_EQ(shownByTheJob(), QCoreApplication::translate("printControl", "PrintMsgG"));
    EXPECT_NE(device->written().find(bytes.toStdString()), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Paces, PrintStartSlowUsb,
                         ::testing::Values(UsbPaceCase{"ThreeSeconds", 3000},
                                           UsbPaceCase{"FiveAndAHalfSeconds", 5500}),
                         [](const ::testing::TestParamInfo<UsbPaceCase>& info) { return std::string(info.param.name); });

struct UsbSilence {
    const char* name;
    const char* silentOn;
};

class PrintStartSilentUsb : public PrintStartUsbPace, public ::testing::WithParamInterface<UsbSilence> {};

// A printer silent from the start, or after its serial, is told as not found
// once its first unanswered question has had its read time: nothing more is asked.
TEST_P(PrintStartSilentUsb, IsToldAtItsFirstUnansweredQuestion)
{
    auto device = usbPrinter(0, GetParam().silentOn);
    ClockTurner turner(clock, device);
    addModel();
    ConfirmationWatch confirmation;
    window->startPrint();
    EXPECT_EQ(presenter.ids(), QStringList{"MainMsgS"}) << qPrintable(presenter.ids().join(','));
    EXPECT_FALSE(confirmation.shown);
    EXPECT_TRUE(window->printJob() == nullptr);
    EXPECT_EQ(clock.now(), USBConnection::timeouts().readMs);
    EXPECT_LT(clock.now(), PrintStartCheck::deadlineMs(record, SNMPMultiThread::settings()));
}

INSTANTIATE_TEST_SUITE_P(Silences, PrintStartSilentUsb,
                         ::testing::Values(UsbSilence{"FromTheStart", "SERIAL"},
                                           UsbSilence{"AfterItsSerial", "PRINTONLINE"}),
                         [](const ::testing::TestParamInfo<UsbSilence>& info) { return std::string(info.param.name); });

} // namespace
