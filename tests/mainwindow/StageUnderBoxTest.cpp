// A box opened while the window works never holds the work up: the loading
// message asked for during a read lets the read and placing end under it;
// the close question asked through the window manager during placing, a
// slice, the analysis, a save or a print job being sent comes while the
// stage is still held, Yes ends the program (its temporary files gone)
// without the stage going on; the stage let go under the question ends while
// it is up, and after No it is what it would have been. The boxes are the program's own, answered through the X
// server; stages are held by the test, so no row depends on how fast the
// machine reads, places, slices or measures.
#include "LoadingFixtures.h"
#include "harness/printers/PrintJobSupport.h"
#include "ReadHold.h"
#include "ShowWatcher.h"
#include "harness/printers/SnmpAgentFixture.h"
#include "SliceHold.h"
#include "StageHolds.h"
#include "WindowFixture.h"
#include "harness/common/FormPart.h"
#include "common/WindowInput.h"
#include "common/XMark.h"
#include "dialogs/commonDialog.h"
#include "printers/ChunkSender.h"
#include "printers/PrinterData.h"
#include "printers/printConfirm.h"
#include "printers/printControl.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

using namespace windowtest;
using namespace loadingfixture;

namespace {

// Only a guard against a hang: every row ends long before on any machine.
constexpr int kGuardMs = 120000;

// The message box shown on screen now, if one is.
commonDialog* shownBox()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<commonDialog*>(top);
        if (box && windowinput::standsOnScreen(box))
            return box;
    }
    return nullptr;
}

// The question shown on screen now, if one is: a print job's progress and
// notices offer no Yes.
commonDialog* shownQuestion()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<commonDialog*>(top);
        if (box && windowinput::standsOnScreen(box) && box->ui.buttonYes->isVisible())
            return box;
    }
    return nullptr;
}

QString boxText(const commonDialog* box)
{
    const auto* message = box ? box->findChild<QLabel*>(QStringLiteral("Message")) : nullptr;
    return message ? message->text() : QString();
}

QString loadingText()
{
    return QCoreApplication::translate("morvaP", "MainMsg_LoadRunning");
}

class StageUnderBox : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        openShown();
    }
    QTemporaryDir dir;
    const OwnPace pace;
};

// ---- The loading message

// Load clicked while the read is held; the read let go while the message is
// up, and the message left up: the load ends under it, and once it is
// answered the plate is what an uninterrupted load makes.
TEST_F(StageUnderBox, TheLoadEndsUnderTheLoadingMessageLeftUp)
{
    const QString twenty = objects(dir, 20);
    const RealMessages real(&presenter);
    ReadHold hold(0);
    QPointer<commonDialog> box;
    bool clicked = false, released = false, guardFired = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (!clicked && hold.held()) {
            clicked = true;
            windowinput::clickThroughXServer(part<QPushButton>(*window, "loadIcon"));
        }
        if (clicked && !released && (box = shownBox())) {
            released = true;
            hold.release();
        }
    });
    user.start(5);
    // A load that waits for the message never ends while it is up: the
    // guard answers it so the row ends, and the row fails.
    QTimer::singleShot(kGuardMs, window.get(), [&] {
        guardFired = true;
        if (box)
            box->clickOk();
    });
    testing::internal::CaptureStdout();
    const bool loaded = window->loadModelFile(twenty);
    const std::string log = testing::internal::GetCapturedStdout();
    user.stop();

    ASSERT_TRUE(released) << "the loading message never showed";
    EXPECT_FALSE(guardFired) << "the load waited for the message";
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isVisible()) << "the load ended only once the message went";
    EXPECT_EQ(boxText(box).toStdString(), loadingText().toStdString());
    EXPECT_NE(log.find("model loading time"), std::string::npos);
    EXPECT_TRUE(loaded);
    ASSERT_EQ(count(), 20);
    windowinput::clickThroughXServer(box->findChild<QPushButton*>(QStringLiteral("buttonOK")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !box || !box->isVisible(); }, kGuardMs)) << "OK did not close it";
    const std::vector<QVector3D> placed = positions();

    window.reset();
    openShown();
    ASSERT_TRUE(loadQuietly(twenty));
    EXPECT_EQ(positions(), placed);
}

// A file that cannot be read is refused in a box; Load clicked meanwhile
// says nothing of a load: none runs.
TEST_F(StageUnderBox, NoLoadingMessageOverARefusal)
{
    const QString broken = dir.filePath(QStringLiteral("broken.stl"));
    testsupport::writeFile(broken, binaryStl({{{0, 0, 0}, {20, 20, 20}}}).substr(0, 30));
    const RealMessages real(&presenter);
    // A box's text is filled in as it shows: read on the ticks below.
    int shown = 0;
    QStringList said;
    const ShowWatcher watcher([&](QWidget* widget) { shown += qobject_cast<commonDialog*>(widget) != nullptr; });
    windowinput::MarkSeen mark;
    bool clicked = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        commonDialog* refusal = shownBox();
        if (!refusal)
            return;
        if (!said.contains(boxText(refusal)))
            said << boxText(refusal);
        if (!clicked) {
            clicked = true;
            windowinput::clickThroughXServer(part<QPushButton>(*window, "loadIcon"));
            // Behind the click: once the mark is in, the window has had the press.
            mark.send(window.get());
            return;
        }
        // What the press asked for is opened from the loop's next turn.
        if (mark.seen && shown == 1)
            QTimer::singleShot(0, refusal, [refusal] { refusal->clickOk(); });
        else if (shown > 1)
            refusal->clickOk();
    });
    user.start(5);
    QTimer::singleShot(kGuardMs, window.get(), [&] {
        if (commonDialog* box = shownBox())
            box->clickOk();
    });
    testing::internal::CaptureStdout();
    const bool loaded = window->loadModelFile(broken);
    testing::internal::GetCapturedStdout();
    // A box opened from the press's turn shows by now.
    QCoreApplication::processEvents();
    while (commonDialog* box = shownBox()) {
        box->clickOk();
        QCoreApplication::processEvents();
    }
    user.stop();

    EXPECT_FALSE(loaded);
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(mark.seen);
    EXPECT_EQ(shown, 1) << "another box came over the refusal";
    EXPECT_FALSE(said.contains(loadingText())) << "said that a model is loading";
    EXPECT_EQ(count(), 0);
}

// ---- The close question during a stage

enum class Stage { Placing, Slice, Analysis, Save, Print };

struct QuitCase {
    const char* name;
    Stage stage;
    bool yes;
};

void PrintTo(const QuitCase& c, std::ostream* os) { *os << c.name; }

QStringList temporaryFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.tempGcod*")}, QDir::Files | QDir::Hidden, QDir::Name);
}

// The window's modal dialog of this kind standing on screen, if one is.
template <class Dialog>
Dialog* shownModal(QWidget& window)
{
    for (Dialog* dialog : window.findChildren<Dialog*>())
        if (dialog->isModal() && windowinput::standsOnScreen(dialog))
            return dialog;
    return nullptr;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The user closes the window: under a window manager by a click on its
// frame's close button (the rightmost of the title bar), which the manager
// turns into its close request; on bare X the request as it would send it.
void requestClose(QWidget* window)
{
    const QRect frame = window->frameGeometry();
    const QRect inside = window->geometry();
    if (frame == inside || inside.top() - frame.top() < 8) {
        windowinput::closeThroughWindowSystem(window);
        return;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const int title = inside.top() - frame.top();
    windowinput::clickThroughXServer(connection, frame.right() - title / 2, frame.top() + title / 2);
    xcb_disconnect(connection);
}

// Placing of this many models is held at the hundredth.
constexpr int kModels = 10000;
constexpr int kHeldAt = 100;

// A network printer of the window's model, ready with PLA, chosen in the
// window; its port reads the start of a job and then nothing until resumed.
struct HeldPrinter {
    explicit HeldPrinter(morvaP& window)
    {
        EXPECT_TRUE(agent.start()) << qPrintable(agent.error());
        agent.serveReadyPrinter(QStringLiteral("P1"), window.modelSetting());
        // The window's own check of the port is the first connection.
        EXPECT_TRUE(port.listen(address));
        window.engineSettings().editSliceProfile().filament_material.value = 0; // PLA
        window.setInterfaceSource(&machine);
        record = printjobtest::networkPrinter(address, window.modelSetting());
        window.setPrinterData(&record);
    }

    const QString address = testnet::address(31);
    const printerfixtures::SnmpSettingsScope settings {1000, 5};
    printerfixtures::SnmpAgent agent {address};
    printjobtest::StallingPrinter port {64 * 1024, 1};
    printjobtest::OneInterface machine;
    PrinterData record;
};

// Each case runs in a child process of its own, the window shown there: Yes
// ends the program there.
template <typename Case>
class ShownInChild : public WindowTestInChild<Case> {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (!qEnvironmentVariableIsSet("PLOVA_MEMORY_CHILD"))
            return;
        this->openShown();
    }
};

class QuitInStage : public ShownInChild<QuitCase> {
protected:

    // The close button's request through the window system once the stage
    // is held; the question looked for on screen while the stage is still
    // held, and answered through the X server.
    void runHere() override
    {
        const QuitCase& c = GetParam();
        const OwnPace pace;
        const RealMessages real(&presenter);
        const QString cube = writeCube(dir, "cube.stl", 20.0);
        ASSERT_TRUE(loadQuietly(cube));
        // What Print sends is the file the user loaded.
        if (c.stage == Stage::Print)
            changeJob(*window, [&](morvaP::JobState& job) { job.file = cube; });
        // The temporary files stand, as after any slice.
        ASSERT_TRUE(slice());
        const QString folder = dataFolder();
        ASSERT_FALSE(temporaryFiles(folder).isEmpty());
        const QString path = c.stage == Stage::Placing ? objects(dir, kModels) : QString();
        // A save goes over a file the user keeps: Yes must leave it as it was.
        const QByteArray kept("; the user's own file\n");
        const QString target = dir.filePath(QStringLiteral("kept.gcode"));
        if (c.stage == Stage::Save)
            testsupport::writeFile(target, kept.toStdString());
        const QString sliced = window->jobState().slicedFile;
        // A job much larger than what the kernel buffers on its way to the port.
        const QByteArray job = printjobtest::pattern(24 * ChunkSender::chunkSize);
        std::unique_ptr<HeldPrinter> printer;
        if (c.stage == Stage::Print) {
            printer = std::make_unique<HeldPrinter>(*window);
            testsupport::writeFile(sliced, job.toStdString());
            // The layer view shows the job as it stands: it is sent as it is.
            part<QPushButton>(*window, "layerViewer")->setChecked(true);
            part<QPushButton>(*window, "normalViewer")->setChecked(false);
        }
        QPointer<printControl> sending;

        bool held = false, requested = false, askedWhileHeld = false, released = false, answered = false;
        bool guardFired = false, stageDone = false, stageEnded = false, endedUnderQuestion = false;
        QString asked;
        int placedMost = 0;
        QElapsedTimer sinceRequest, sinceAnswer;
        qint64 askedAfterMs = -1;
        SliceHold sliceHold(c.stage == Stage::Slice ? 1 << 30 : 0);
        // The measurement's step it was first held at, and steps it took after.
        int heldStep = -1, stepsAfterHeld = 0;
        const auto stillHeld = [&] {
            switch (c.stage) {
            case Stage::Placing:
                return count() - 1 == kHeldAt;
            case Stage::Slice:
                return sliceHold.holding() != 0;
            case Stage::Print:
                return !sending.isNull() && printer->port.stalled();
            case Stage::Analysis:
            case Stage::Save:
                break;
            }
            return heldStep >= 0 && stepsAfterHeld == 0;
        };
        // Yes: the stage stays held until the window stops it. No: it is let
        // go as the question shows, and must end under it.
        if (c.stage == Stage::Placing)
            setLoadHold([&] {
                // The first model on the plate is the cube.
                placedMost = std::max(placedMost, count() - 1);
                held = held || count() - 1 >= kHeldAt;
                return held && !released && !guardFired;
            });
        if (c.stage == Stage::Analysis || c.stage == Stage::Save)
            setStepHold([&](int step) {
                if (heldStep < 0)
                    heldStep = step;
                stepsAfterHeld += step != heldStep;
                held = true;
                return !released && !guardFired;
            });
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            if (c.stage == Stage::Slice && !requested && sliceHold.holding())
                held = true;
            if (c.stage == Stage::Print && !requested && !sending.isNull() && printer->port.stalled()
                && shownModal<commonDialog>(*window))
                held = true;
            // A save's and an analysis's dialogs are modal: the user closes
            // the window once it is up.
            const bool underDialog = c.stage == Stage::Save || c.stage == Stage::Analysis;
            if (held && !requested && (!underDialog || shownModal<QProgressDialog>(*window))) {
                requested = true;
                sinceRequest.start();
                requestClose(window.get());
                return;
            }
            // No: the printer reads on once the question shows.
            if (c.stage == Stage::Print && released)
                printer->port.resume();
            // Yes: the held slice goes on once the stop has reached it, to its next look.
            if (c.stage == Stage::Slice && (released || (answered && window->processor().stopRequested())))
                sliceHold.release();
            if (answered) {
                // No: the program goes on; the row ends it once the question has gone.
                if (!c.yes && !shownQuestion())
                    QCoreApplication::exit(0);
                return;
            }
            commonDialog* box = requested ? shownQuestion() : nullptr;
            if (!box)
                return;
            if (asked.isEmpty()) {
                asked = boxText(box);
                askedAfterMs = sinceRequest.elapsed();
                askedWhileHeld = stillHeld() && QApplication::activeModalWidget() == box;
                released = !c.yes;
            }
            if (!c.yes && !stageEnded)
                return;
            endedUnderQuestion = stageEnded;
            answered = true;
            sinceAnswer.start();
            windowinput::clickThroughXServer(
                box->findChild<QPushButton*>(c.yes ? QStringLiteral("buttonYes") : QStringLiteral("buttonNo")));
        });
        user.start(5);
        QTimer::singleShot(kGuardMs, window.get(), [&] {
            guardFired = true;
            QCoreApplication::exit(99);
        });

        QTimer::singleShot(0, window.get(), [&] {
            testing::internal::CaptureStdout();
            switch (c.stage) {
            case Stage::Placing:
                stageDone = window->loadModelFile(path);
                break;
            case Stage::Slice:
                stageDone = window->Slice();
                break;
            case Stage::Analysis:
                // Done once its window has opened with the measurement's results.
                window->ShowAnalysisDialog();
                stageDone = !window->analysisDialog().isNull();
                break;
            case Stage::Save:
                stageDone = window->copyFileWithProgress(sliced.toUtf8().constData(), target.toUtf8().constData());
                break;
            case Stage::Print:
                // Confirmed as the user does; the job then runs beside the
                // window until the printer has had it all, or it is stopped.
                onNextModal([](QWidget* modal) {
                    if (auto* confirm = qobject_cast<printConfirm*>(modal))
                        confirm->clickYes();
                });
                window->startPrint();
                sending = window->printJob();
                const bool ended = QTest::qWaitFor([&] { return sending.isNull() || guardFired; }, kGuardMs);
                EXPECT_TRUE(ended) << "the job never ended";
                // Stopped, the printer reads nothing more until the row lets it.
                stageDone = c.yes ? printer->port.read.load() >= job.size()
                                  : QTest::qWaitFor([&] { return printer->port.read.load() >= job.size(); }, kGuardMs);
                break;
            }
            testing::internal::GetCapturedStdout();
            stageEnded = true;
        });
        const int code = QCoreApplication::exec();
        user.stop();
        std::printf("%s: asked %lld ms after the request; the window's loop ended %lld ms after the answer\n",
                    c.name, askedAfterMs, sinceAnswer.isValid() ? sinceAnswer.elapsed() : -1LL);
        setLoadHold({});
        sliceHold.release();

        EXPECT_FALSE(guardFired) << "the program neither ended nor finished the stage";
        EXPECT_TRUE(requested);
        EXPECT_EQ(asked.toStdString(), QCoreApplication::translate("morvaP", "MainMsgR").toStdString());
        EXPECT_TRUE(askedWhileHeld) << "the question came only once the stage had gone on, or not on top";
        EXPECT_EQ(code, 0);
        EXPECT_TRUE(stageEnded);
        if (c.yes) {
            EXPECT_FALSE(window->isVisible()) << "Yes left the window open";
            EXPECT_FALSE(stageDone) << "the stage went on to its end";
            if (c.stage == Stage::Placing) {
                EXPECT_EQ(placedMost, kHeldAt) << "placed after Yes";
            } else if (c.stage == Stage::Slice) {
                EXPECT_TRUE(window->processor().stopRequested());
            } else if (c.stage == Stage::Print) {
                // Let go only now: a job left running would go on sending.
                printer->port.resume();
                EXPECT_EQ(printer->port.waitForEnd(kGuardMs), printjobtest::StallingPrinter::End::Reset)
                    << "the printer was not told the job stopped";
                EXPECT_LT(printer->port.data.size(), job.size());
            } else if (c.stage == Stage::Save) {
                EXPECT_EQ(readFile(target), kept) << "the kept file was written over";
                QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
                left.removeOne(QStringLiteral("cube.stl"));
                EXPECT_EQ(left, QStringList {"kept.gcode"}) << "the save left a file of its own";
            }
            window.reset();
            EXPECT_EQ(temporaryFiles(folder), QStringList());
        } else {
            EXPECT_TRUE(endedUnderQuestion) << "the stage waited for the question";
            EXPECT_TRUE(window->isVisible());
            EXPECT_TRUE(stageDone) << "No stopped the stage";
            if (c.stage == Stage::Placing) {
                EXPECT_EQ(count(), kModels + 1);
            } else if (c.stage == Stage::Slice) {
                EXPECT_FALSE(window->jobIsStale()) << "the slice did not end as one of this plate";
            } else if (c.stage == Stage::Save) {
                EXPECT_EQ(readFile(target), readFile(sliced)) << "the save did not end as the job";
            } else if (c.stage == Stage::Print) {
                EXPECT_TRUE(printer->port.data == job) << "the printer did not get the whole job";
            }
        }
    }
};

TEST_P(QuitInStage, AskedWhileTheStageIsHeld)
{
    runInChild();
}

INSTANTIATE_TEST_SUITE_P(Stages, QuitInStage,
                         ::testing::Values(QuitCase {"PlacingYes", Stage::Placing, true},
                                           QuitCase {"PlacingNo", Stage::Placing, false},
                                           QuitCase {"SliceYes", Stage::Slice, true},
                                           QuitCase {"SliceNo", Stage::Slice, false},
                                           QuitCase {"AnalysisYes", Stage::Analysis, true},
                                           QuitCase {"AnalysisNo", Stage::Analysis, false},
                                           QuitCase {"SaveYes", Stage::Save, true},
                                           QuitCase {"SaveNo", Stage::Save, false},
                                           QuitCase {"PrintYes", Stage::Print, true},
                                           QuitCase {"PrintNo", Stage::Print, false}),
                         [](const ::testing::TestParamInfo<QuitCase>& info) { return std::string(info.param.name); });

// A table, whose top needs support, on the plate; the row's answer, Yes or
// No, as its parameter.
class SliceWarningInChild : public ShownInChild<bool> {
protected:
    void loadTable()
    {
        const QString table = dir.filePath(QStringLiteral("table.stl"));
        testsupport::writeFile(table, binaryStl({{{15, 15, 0}, {25, 25, 20}}, {{0, 0, 20}, {40, 40, 24}}}));
        ASSERT_TRUE(loadQuietly(table));
        window->setThinOverhangWarningSuppressed(false);
    }
    // The layer view asked for from the loop, as its button does (it
    // slices), and the loop run until the row ends it; past the guard the
    // row ends anyway, `onGuard` first.
    int layerViewInLoop(bool& modeReturned, bool& guardFired, std::function<void()> onGuard = {})
    {
        QTimer::singleShot(kGuardMs, window.get(), [&guardFired, onGuard] {
            guardFired = true;
            if (onGuard)
                onGuard();
            QCoreApplication::exit(99);
        });
        QTimer::singleShot(0, window.get(), [this, &modeReturned] {
            testing::internal::CaptureStdout();
            window->setLayerViewerModeForAction();
            testing::internal::GetCapturedStdout();
            modeReturned = true;
        });
        return QCoreApplication::exec();
    }
};

std::string yesOrNo(const ::testing::TestParamInfo<bool>& info)
{
    return info.param ? "Yes" : "No";
}

// The slice's warning up after it (a table's top needs support), the user
// closes the window: asked at once on top of the warning; Yes ends the
// program without the warning answered, No leaves the warning to answer.
class QuitUnderSliceWarning : public SliceWarningInChild {
protected:
    void runHere() override
    {
        const bool yes = GetParam();
        const OwnPace pace;
        const RealMessages real(&presenter);
        ASSERT_NO_FATAL_FAILURE(loadTable());

        QPointer<commonDialog> warning;
        QString asked;
        bool requested = false, answered = false, guardFired = false, modeReturned = false, okClicked = false;
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            if (!yes && modeReturned) {
                QCoreApplication::exit(0);
                return;
            }
            if (!warning && !requested) {
                commonDialog* box = shownBox();
                if (box && !box->ui.buttonYes->isVisible())
                    warning = box;
                return;
            }
            if (!requested) {
                requested = true;
                requestClose(window.get());
                return;
            }
            commonDialog* question = answered ? nullptr : shownQuestion();
            if (question) {
                asked = boxText(question);
                answered = true;
                windowinput::clickThroughXServer(
                    question->findChild<QPushButton*>(yes ? QStringLiteral("buttonYes") : QStringLiteral("buttonNo")));
                return;
            }
            // No: the warning is the user's to answer once the question has gone.
            if (!yes && answered && !okClicked && !shownQuestion() && warning && windowinput::standsOnScreen(warning)) {
                okClicked = true;
                windowinput::clickThroughXServer(warning->findChild<QPushButton*>(QStringLiteral("buttonOK")));
            }
        });
        user.start(5);
        const int code = layerViewInLoop(modeReturned, guardFired);
        user.stop();

        EXPECT_FALSE(guardFired) << (requested ? "the close request under the warning was lost"
                                               : "the slice showed no warning");
        EXPECT_EQ(asked.toStdString(), QCoreApplication::translate("morvaP", "MainMsgR").toStdString());
        EXPECT_EQ(code, 0);
        EXPECT_EQ(window->isVisible(), !yes);
        EXPECT_TRUE(window->isLayerViewerMode());
    }
};

TEST_P(QuitUnderSliceWarning, AskedOnTopOfTheWarning)
{
    runInChild();
}

INSTANTIATE_TEST_SUITE_P(Answers, QuitUnderSliceWarning, ::testing::Values(true, false),
                         yesOrNo);

// The user closes the window during the slice and reads the question while
// the slice ends under it: its warning does not come over the question. Yes
// ends the program without it; No shows it then.
class SliceEndsUnderTheQuestion : public SliceWarningInChild {
protected:
    void runHere() override
    {
        const bool yes = GetParam();
        const OwnPace pace;
        const RealMessages real(&presenter);
        ASSERT_NO_FATAL_FAILURE(loadTable());

        SliceHold hold(1);
        QPointer<commonDialog> question;
        bool requested = false, answered = false, guardFired = false, modeReturned = false;
        bool asked = false, warningOverQuestion = false, warningAfterNo = false;
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            if (!requested && hold.holding()) {
                requested = true;
                requestClose(window.get());
                return;
            }
            if (!question && !answered && (question = shownQuestion())) {
                asked = true;
                hold.release();
            }
            commonDialog* box = shownBox();
            const bool warningUp = box && !box->ui.buttonYes->isVisible();
            if (!answered) {
                warningOverQuestion = warningOverQuestion || (question && warningUp);
                // The user reads the question until the slice has ended under it.
                if (question && modeReturned) {
                    answered = true;
                    windowinput::clickThroughXServer(question->findChild<QPushButton*>(
                        yes ? QStringLiteral("buttonYes") : QStringLiteral("buttonNo")));
                }
                return;
            }
            if (!yes && warningUp && !warningAfterNo) {
                warningAfterNo = true;
                windowinput::clickThroughXServer(box->findChild<QPushButton*>(QStringLiteral("buttonOK")));
            }
            if (!yes && warningAfterNo && !shownBox())
                QCoreApplication::exit(0);
        });
        user.start(5);
        const int code = layerViewInLoop(modeReturned, guardFired, [&hold] { hold.release(); });
        user.stop();

        EXPECT_FALSE(guardFired);
        EXPECT_TRUE(requested);
        EXPECT_TRUE(asked);
        EXPECT_FALSE(warningOverQuestion) << "the slice's warning came over the question";
        EXPECT_EQ(code, 0);
        EXPECT_EQ(window->isVisible(), !yes);
        EXPECT_EQ(warningAfterNo, !yes);
        EXPECT_TRUE(window->isLayerViewerMode());
    }
};

TEST_P(SliceEndsUnderTheQuestion, ItsWarningWaitsForNo)
{
    runInChild();
}

INSTANTIATE_TEST_SUITE_P(Answers, SliceEndsUnderTheQuestion, ::testing::Values(true, false),
                         yesOrNo);

} // namespace
