// Loading models into the real window: by the file dialog, by drop, through
// the real progress dialog; where they land, what is asked, which file names
// the job; a dropped G-code file; the lay-flat run.
#include "LoadingFixtures.h"
#include "ReadHold.h"
#include "MessageShot.h"
#include "WindowFixture.h"
#include "harness/common/FormPart.h"
#include "common/Shots.h"
#include "common/SocketFile.h"
#include "common/TestSupport.h"
#include "common/WindowInput.h"
#include "dialogs/GuiWait.h"
#include "viewer/VboVolume.h"

#include "mainwindow/ModelRead.h"
#include "mainwindow/ProgressDialog.h"
#include "viewer/Viewer.h"

#include <QDeadlineTimer>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QWindow>
#include <atomic>
#include <cstdio>
#include <iterator>

using namespace windowtest;
using namespace loadingfixture;

namespace {

class Loading : public ShownModelTest {
protected:
    QString cube(const QString& name, double edge = 20.0)
    {
        return write(name, binaryStl({{{0, 0, 0}, {edge, edge, edge}}}));
    }
    zoltVolume& model(int i) { return *std::next(window->plate().volumes.begin(), i); }
    int count() const { return int(window->plate().volumes.size()); }
    bool load(const QString& path)
    {
        testing::internal::CaptureStdout();
        const bool ok = window->loadModelFile(path);
        loadOutput = testing::internal::GetCapturedStdout();
        return ok;
    }
    void drop(const QStringList& paths)
    {
        bool accepted = false;
        loadOutput = dropFiles(window.get(), paths, &accepted);
        EXPECT_TRUE(accepted);
    }
    // Chooses `names` (in `dir`) in the real file dialog the load command opens.
    void chooseInDialog(const QStringList& names)
    {
        QString text;
        for (const QString& n : names)
            text += "\"" + n + "\" ";
        onNextModal(
            [this, text](QWidget* modal) {
                auto* files = qobject_cast<QFileDialog*>(modal);
                ASSERT_NE(files, nullptr);
                files->setDirectory(dir.path());
                auto* edit = files->findChild<QLineEdit*>("fileNameEdit");
                ASSERT_NE(edit, nullptr);
                edit->setText(text.trimmed());
            },
            Qt::Key_Return);
        testing::internal::CaptureStdout();
        window->LoadModelFile();
        loadOutput = testing::internal::GetCapturedStdout();
    }
    QVector3D position(int i) const
    {
        const qglviewer::Vec p = part<Viewer>(*window, "viewer")->getVolume(i)->getFrame().position();
        return QVector3D(float(p.x), float(p.y), float(p.z));
    }

    std::string loadOutput;
};

TEST_F(Loading, CubeAloneIsCentredOnThePlateAndEndsGcodeViewing)
{
    morvaP& w = open();
    changeJob(w, [](morvaP::JobState& job) {
        job.gcodeFile = true;
        job.summaryFromGcode = true;
    });
    w.setGcodeModel("KV520");
    part<QPushButton>(w, "settingIcon")->setEnabled(false);
    part<QMenu>(w, "menuMode")->setEnabled(false);

    ASSERT_TRUE(load(cube("cube.stl")));
    EXPECT_NE(loadOutput.find("model loading time : "), std::string::npos);
    ASSERT_EQ(count(), 1);
    const QVector3D p = position(0);
    EXPECT_NEAR(p.x(), 105.0, 1e-3);
    EXPECT_NEAR(p.y(), 100.0, 1e-3);
    EXPECT_NEAR(part<Viewer>(w, "viewer")->getVolume(0)->calc_min_real().z(), 0.0, 1e-4);
    const qglviewer::Vec origin = part<Viewer>(w, "viewer")->getVolume(0)->getOriginFrame().position();
    EXPECT_NEAR(origin.x, 105.0, 1e-3);
    EXPECT_NEAR(origin.y, 100.0, 1e-3);
    EXPECT_EQ(part<Viewer>(w, "viewer")->getSelectedVolumeIndex(), 0);
    // loadModelFile itself never names the job.
    EXPECT_TRUE(w.jobState().file.isEmpty());

    EXPECT_FALSE(w.jobState().gcodeFile);
    EXPECT_FALSE(w.jobState().summaryFromGcode);
    EXPECT_EQ(w.jobState().gcodePrinterModel, "NONE");
    EXPECT_TRUE(part<QPushButton>(w, "settingIcon")->isEnabled());
    EXPECT_TRUE(part<QMenu>(w, "menuMode")->isEnabled());
    EXPECT_TRUE(part<QAction>(w, "actionSave_GCode")->isEnabled());
    EXPECT_FALSE(w.thinOverhangWarningSuppressed());
    EXPECT_TRUE(presenter.messages.empty());

    QTest::qWait(200);
    testsupport::saveShot(&w, "cube-centred", "loading");
}

TEST_F(Loading, EmptyPathDoesNothingAtAll)
{
    morvaP& w = open();
    changeJob(w, [](morvaP::JobState& job) { job.gcodeFile = true; });
    EXPECT_FALSE(load(QString()));
    EXPECT_TRUE(w.jobState().gcodeFile);
    EXPECT_EQ(loadOutput.find("model loading time"), std::string::npos);
}

TEST_F(Loading, AmfOfTwoObjectsPlacesBothAndSelectsTheSecond)
{
    morvaP& w = open();
    ASSERT_TRUE(load(write("two.amf", amf({{{0, 0, 0}, {20, 20, 20}}, {{100, 0, 0}, {130, 10, 10}}}))));
    ASSERT_EQ(count(), 2);
    const QVector3D first = position(0);
    EXPECT_NEAR(first.x(), 105.0, 1e-3);
    EXPECT_NEAR(first.y(), 100.0, 1e-3);
    EXPECT_EQ(part<Viewer>(w, "viewer")->getSelectedVolumeIndex(), 1);
    // The second rests on the plate beside the first: the arranging step found it a free place.
    EXPECT_NEAR(part<Viewer>(w, "viewer")->getVolume(1)->calc_min_real().z(), 0.0, 1e-4);
    EXPECT_NEAR(part<Viewer>(w, "viewer")->getVolume(1)->getSize().x(), 30.0, 1e-3);
    QVector3D lo[2], hi[2];
    for (int i = 0; i < 2; ++i)
        part<Viewer>(w, "viewer")->getVolume(i)->calc_min_max_real(lo[i], hi[i]);
    const bool apart = hi[0].x() < lo[1].x() || hi[1].x() < lo[0].x() || hi[0].y() < lo[1].y() || hi[1].y() < lo[0].y();
    EXPECT_TRUE(apart) << "second at " << position(1).x() << ", " << position(1).y();
    const qglviewer::Vec origin = part<Viewer>(w, "viewer")->getVolume(1)->getOriginFrame().position();
    EXPECT_NEAR(origin.x, position(1).x(), 1e-4);
    EXPECT_NEAR(origin.y, position(1).y(), 1e-4);
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(part<Viewer>(w, "viewer")->getVolume(i)->isOutOfRange()) << i;
    part<Viewer>(w, "viewer")->update();
    QTest::qWait(200);
    testsupport::saveShot(&w, "two-objects", "loading");
    part<Viewer>(w, "viewer")->TopView();
    QTest::qWait(200);
    testsupport::saveShot(&w, "two-objects-top", "loading");
}

TEST_F(Loading, ThreeVolumesBecomeOneModelOfThreeShells)
{
    open();
    ASSERT_TRUE(load(write("three.amf", amf({{{0, 0, 0}, {20, 20, 20}}}, 3))));
    ASSERT_EQ(count(), 1);
    zoltVolume& m = model(0);
    ASSERT_EQ(m.materials.size(), 3u);
    EXPECT_EQ(m.materials[0].faceEnd, 4);
    EXPECT_EQ(m.materials[1].faceEnd, 8);
    EXPECT_EQ(m.materials[2].faceEnd, 12);
    std::vector<int32_t> labels;
    EXPECT_EQ(m.split(labels), 3);
    // The stored record is bound to itself, not to the reader's copy.
    EXPECT_EQ(m.vbo->volume(), &m);
    EXPECT_NEAR(position(0).x(), 105.0, 1e-3);
}

struct SizeCase {
    const char* name;
    double edge;
    bool asked;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class LoadingSize : public Loading, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(LoadingSize, OnlyASideLongerThan500mmIsQuestioned)
{
    const SizeCase& c = GetParam();
    morvaP& w = open();
    ASSERT_TRUE(load(write("long.stl", binaryStl({{{0, 0, 0}, {c.edge, 10, 10}}}))));
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(presenter.count("MainMsg_Model"), c.asked ? 1 : 0);
    if (c.asked) {
        EXPECT_EQ(presenter.messages[0].context, "morvaP");
        EXPECT_EQ(presenter.messages[0].type, MsgAlert);
        EXPECT_EQ(presenter.messages[0].buttons, BtnOk);
    }
    // Closed without OK: the model keeps its size.
    EXPECT_NEAR(part<Viewer>(w, "viewer")->getVolume(0)->getSize().x(), c.edge, 1e-3);
}

TEST_F(Loading, ConfirmedOversizedModelIsScaledToFitThePrinter)
{
    morvaP& w = open();
    presenter.answerOk();
    ASSERT_TRUE(load(write("long.stl", binaryStl({{{0, 0, 0}, {600, 10, 10}}}))));
    EXPECT_EQ(presenter.count("MainMsg_Model"), 1);
    VboVolume* v = part<Viewer>(w, "viewer")->getVolume(0);
    const QVector3D size = v->calc_size();
    EXPECT_LT(size.x(), 210.0f);
    EXPECT_GT(size.x(), 150.0f);
    EXPECT_NEAR(size.y() / size.x(), 10.0 / 600.0, 1e-4) << "scaled evenly";
    EXPECT_FALSE(v->isOutOfRange());
    // The origin position is where the scaled model stands.
    EXPECT_NEAR(v->getOriginFrame().position().x, v->getFrame().position().x, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadingSize,
                         ::testing::Values(SizeCase {"exactly500", 500.0, false}, SizeCase {"over500", 500.1, true}),
                         [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

TEST_F(Loading, BrokenFileAddsNothingAndSaysWhy)
{
    morvaP& w = open();
    const std::string whole = binaryStl({{{0, 0, 0}, {20, 20, 20}}});
    changeJob(w, [](morvaP::JobState& job) { job.gcodeFile = true; });
    EXPECT_FALSE(load(write("cut.stl", whole.substr(0, 30))));
    EXPECT_FALSE(load(write("notes.txt", "hello\n")));
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(presenter.ids(), (QStringList {"MainMsg_LoadFailed", "MainMsg_LoadFailed"}));
    EXPECT_TRUE(w.jobState().gcodeFile) << "a failed read changes nothing in the window";
    EXPECT_EQ(w.findChildren<QProgressDialog*>().size(), 0) << "the progress dialog is gone";
}

// What the user is told of each file that fails, and that the plate stays
// as it was.
struct FailCase {
    const char* name;
    const char* file;
    std::string bytes;
    const char* reason;
};

void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

std::string cutCube()
{
    const std::string whole = binaryStl({{{0, 0, 0}, {20, 20, 20}}});
    return whole.substr(0, whole.size() - 70);
}

class LoadingFailure : public Loading, public ::testing::WithParamInterface<FailCase> {};

TEST_P(LoadingFailure, SaysWhichFileAndWhyAndKeepsThePlate)
{
    const FailCase& c = GetParam();
    storeValue("lang", "en");
    morvaP& w = open();
    ASSERT_TRUE(load(cube("kept.stl")));
    const QVector3D before = position(0);
    const int selected = part<Viewer>(w, "viewer")->getSelectedVolumeIndex();
    presenter.messages.clear();

    const QString path = write(c.file, c.bytes);
    drop({path});

    ASSERT_EQ(presenter.messages.size(), 1u) << loadOutput;
    const RecordedMessage& m = presenter.messages[0];
    EXPECT_EQ(m.context, "morvaP");
    EXPECT_EQ(m.id, "MainMsg_LoadFailed");
    EXPECT_EQ(m.type, MsgError);
    EXPECT_EQ(m.buttons, BtnOk);
    ASSERT_EQ(m.args.size(), 2);
    EXPECT_EQ(m.args[0], QString(c.file));
    EXPECT_TRUE(m.args[1].startsWith(c.reason)) << m.args[1].toStdString();
    // The text the user reads, in the window's language (English by default).
    EXPECT_EQ(fillMessageArgs(translateMessage(m.context, m.id), m.args),
              QString("Cannot open %1: %2").arg(c.file, m.args[1]));

    EXPECT_EQ(count(), 1);
    EXPECT_EQ(position(0), before);
    EXPECT_EQ(part<Viewer>(w, "viewer")->getSelectedVolumeIndex(), selected);
    EXPECT_FALSE(w.jobState().gcodeFile);
    EXPECT_TRUE(w.jobState().file.isEmpty()) << "a failed file names no job";
}

INSTANTIATE_TEST_SUITE_P(
    Files, LoadingFailure,
    ::testing::Values(
        FailCase {"truncatedStl", "cut.stl", cutCube(), "binary STL cut short"},
        FailCase {"textNamedStl", "notes.stl", "These are my notes.\nNothing to print here.\n", "no triangle found"},
        FailCase {"emptyFile", "empty.stl", "", "the file is empty"},
        FailCase {"upperCaseKeywords", "upper.stl",
                  "SOLID X\n FACET NORMAL 0 0 1\n  OUTER LOOP\n   VERTEX 0 0 0\n   VERTEX 1 0 0\n   VERTEX 0 1 0\n"
                  "  ENDLOOP\n ENDFACET\nENDSOLID X\n",
                  "no triangle found"},
        FailCase {"gcodeWithoutPrintedMoves", "travel.gcode", ";LAYER:0\nG0 X10 Y10 Z0.2\nG0 X20 Y20\n",
                  "no printed move"}),
    [](const ::testing::TestParamInfo<FailCase>& info) { return std::string(info.param.name); });

// A socket where a model file was expected: the window says what stands
// there, not the system's "No such device or address".
TEST_F(Loading, ADroppedSocketIsNotARegularFile)
{
    open();
    ASSERT_TRUE(load(cube("kept.stl")));
    presenter.messages.clear();
    const QString socket = dir.filePath("socket.stl");
    ASSERT_TRUE(testsupport::makeSocketFile(socket));
    drop({socket});
    ASSERT_EQ(presenter.messages.size(), 1u) << loadOutput;
    EXPECT_EQ(presenter.messages[0].id, "MainMsg_LoadFailed");
    EXPECT_EQ(presenter.messages[0].args,
              (QStringList {"socket.stl", "the file cannot be opened: it is a socket, not a regular file"}));
    EXPECT_EQ(count(), 1);
}

TEST_F(Loading, EachDroppedFileThatFailsIsNamedOnce)
{
    morvaP& w = open();
    ASSERT_TRUE(load(cube("kept.stl")));
    const QVector3D before = position(0);
    presenter.messages.clear();

    const QString empty = write("empty.obj", "");
    const QString notes = write("notes.stl", "just words\n");
    const QString travel = write("travel.gcode", "G0 X1 Y1\n");
    drop({empty, notes, dir.filePath("missing.ply"), travel});

    ASSERT_EQ(presenter.messages.size(), 4u);
    QStringList names;
    for (const RecordedMessage& m : presenter.messages) {
        EXPECT_EQ(m.id, "MainMsg_LoadFailed");
        names << m.args.value(0);
    }
    EXPECT_EQ(names, (QStringList {"empty.obj", "notes.stl", "missing.ply", "travel.gcode"}));
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(position(0), before);
    EXPECT_FALSE(w.jobState().gcodeFile);
}

// The message as the program shows it, for a look at the real dialog.
TEST_F(Loading, FailedLoadMessageInTheRealDialog)
{
    storeValue("lang", "en");
    morvaP& w = open();
    setMessagePresenter(nullptr);
    ShownMessage shown;
    onNextMessageDialog(&w, &shown, testsupport::shotFolder("loading") + "/load-failed.png");
    EXPECT_FALSE(load(write("notes.stl", "These are my notes.\n")));
    setMessagePresenter(&presenter);
    EXPECT_EQ(shown.text, "Cannot open notes.stl: no triangle found");
    EXPECT_TRUE(shown.errorIcon);
}

// An ASCII STL or an AMF of one triangle repeated: about 100 MB of it keeps
// the window answering and Cancel stops it at once, while the file is read
// and while its faces are linked, leaving the plate as it was.
struct CancelCase {
    const char* name;
    int pressAt; // progress value at which Cancel is pressed
    QString (*file)(const QTemporaryDir& dir);
    // The dialog at once and taking every step: the window's answers between
    // the read's steps are counted. At the user's pace it takes a value at
    // most every few tens of milliseconds, as many as the machine's speed gives.
    bool everyStep;
};

void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.name; }

class LoadingCancel : public Loading, public ::testing::WithParamInterface<CancelCase> {};

// Waits on the reading thread until `go`; two minutes are only a guard against a hang.
void waitOnReadingThread(const std::atomic<bool>& go)
{
    const QDeadlineTimer guard(120000);
    while (!go && !guard.hasExpired())
        QThread::msleep(1);
}

QString repeatedTriangleFile(const QTemporaryDir& dir)
{
    const QString path = dir.filePath("repeated.stl");
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    const QByteArray facet(" facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 10 0 0\n"
                           "   vertex 0 10 0\n  endloop\n endfacet\n");
    QByteArray chunk;
    for (int i = 0; i < 10000; ++i)
        chunk += facet;
    f.write("solid repeated\n");
    while (f.size() < 100 * 1000 * 1000)
        f.write(chunk);
    f.write("endsolid repeated\n");
    return path;
}

QString repeatedTriangleAmf(const QTemporaryDir& dir)
{
    const QString path = dir.filePath("repeated.amf");
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<amf unit=\"millimeter\">\n<object id=\"0\"><mesh>\n"
            "<vertices><vertex><coordinates><x>0</x><y>0</y><z>0</z></coordinates></vertex>\n"
            "<vertex><coordinates><x>10</x><y>0</y><z>0</z></coordinates></vertex>\n"
            "<vertex><coordinates><x>0</x><y>10</y><z>0</z></coordinates></vertex></vertices>\n<volume>\n");
    QByteArray chunk;
    for (int i = 0; i < 10000; ++i)
        chunk += "<triangle><v1>0</v1><v2>1</v2><v3>2</v3></triangle>\n";
    while (f.size() < 100 * 1000 * 1000)
        f.write(chunk);
    f.write("</volume></mesh></object>\n</amf>\n");
    return path;
}

TEST_P(LoadingCancel, HundredMegabytesOfOneTriangleStopAtOnce)
{
    const CancelCase& c = GetParam();
    const ProgressPace pace(c.everyStep);
    morvaP& w = open();
    ASSERT_TRUE(load(cube("kept.stl")));
    const QVector3D kept = position(0);
    const QString path = c.file(dir);

    // Counted in steps and bytes, never in milliseconds: the event loop runs
    // between the load's progress steps (a queued call made at one step has
    // been delivered by the next), and after Cancel the load reads no more of
    // the file than a step's worth.
    // The read waits at its first steps until the dialog has mapped by its
    // own timer, as a user sees it, and at the first step in the phase meant
    // until the window has handled the press: however fast the machine reads,
    // Cancel comes in that phase.
    std::atomic<bool> mapped {false}, handled {false};
    std::atomic<int> reached {-1};
    // Steps the read reported under the shown dialog before the press: how
    // many of them the window then took depends on the machine's speed (one
    // that comes while the dialog runs the event loop is passed over).
    std::atomic<int> reported {0};
    setReadStepHold([&, pressAt = c.pressAt](int value) {
        waitOnReadingThread(mapped);
        if (reached < 0)
            ++reported;
        if (value >= pressAt && reached < 0) {
            reached = value;
            waitOnReadingThread(handled);
        }
    });
    bool pressed = false;
    int valueAtPress = -1;
    qint64 readAtPress = -1;
    qint64 readAtCancel = -1;
    int steps = 0, stepsWithoutLoop = 0;
    bool delivered = true;
    QPointer<QProgressBar> watched;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* progress = w.findChild<QProgressDialog*>();
        if (!windowinput::standsOnScreen(progress))
            return;
        mapped = true;
        if (!watched && (watched = progress->findChild<QProgressBar*>()))
            QObject::connect(watched, &QProgressBar::valueChanged, progress, [&steps, &stepsWithoutLoop, &delivered, progress] {
                ++steps;
                if (!delivered)
                    ++stepsWithoutLoop;
                delivered = false;
                QMetaObject::invokeMethod(progress, [&delivered] { delivered = true; }, Qt::QueuedConnection);
            });
        if (!pressed && reached >= 0) {
            pressed = true;
            valueAtPress = reached;
            testsupport::saveShot(progress, QString("cancel-%1").arg(c.name), "loading");
            readAtPress = testsupport::bytesReadSoFar();
            // Counted from when the window handles the press, where the held
            // read goes on. The window is then held, as a frame drawn before
            // its loop returns would hold it, until the read has ended or gone
            // on too far.
            QObject::connect(progress, &QProgressDialog::canceled, [&readAtCancel, &handled] {
                readAtCancel = testsupport::bytesReadSoFar();
                handled = true;
                QDeadlineTimer hangGuard(120000);
                while (ModelRead::reading() > 0 && testsupport::bytesReadSoFar() - readAtCancel < 9 * 1000 * 1000
                       && !hangGuard.hasExpired())
                    QThread::msleep(1);
            });
            windowinput::clickThroughWindow(progress->findChild<QPushButton*>());
        }
    });
    poll.start();
    EXPECT_FALSE(load(path));
    poll.stop();
    setReadStepHold({});
    // The window is back at once; the read it left ends by itself, and what
    // it read after Cancel counts too.
    QTRY_VERIFY_WITH_TIMEOUT(ModelRead::reading() == 0, 120000);
    const qint64 readAfterCancel = testsupport::bytesReadSoFar() - readAtCancel;

    ASSERT_TRUE(pressed) << "Cancel was never pressed";
    // Pressed in the phase meant: the reader reports each step as it gets there.
    EXPECT_LT(valueAtPress, c.pressAt + 10);
    EXPECT_GT(reported, 10);
    EXPECT_LE(stepsWithoutLoop, 2) << "of " << steps << " steps the window did not answer between";
    // A load that went on would read most of the 100 MB still ahead of it.
    EXPECT_GE(readAtPress, 0);
    ASSERT_GE(readAtCancel, readAtPress) << "Cancel never reached the load";
    EXPECT_LT(readAfterCancel, 8 * 1000 * 1000) << "bytes read after Cancel";
    std::printf("%d steps, %d without the event loop between; %lld bytes read after Cancel\n", steps,
                stepsWithoutLoop, static_cast<long long>(readAfterCancel));
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(model(0).faces.size(), 12u);
    EXPECT_EQ(position(0), kept);
    EXPECT_TRUE(presenter.messages.empty()) << "a cancel is not a failure to report";
}

INSTANTIATE_TEST_SUITE_P(Phases, LoadingCancel,
                         ::testing::Values(CancelCase {"whileReading", 30, repeatedTriangleFile, false},
                                           CancelCase {"whileLinking", 85, repeatedTriangleFile, false},
                                           CancelCase {"amfWhileReading", 30, repeatedTriangleAmf, false},
                                           CancelCase {"amfWhileLinking", 85, repeatedTriangleAmf, false},
                                           CancelCase {"whileReadingEveryStep", 30, repeatedTriangleFile, true},
                                           CancelCase {"amfWhileReadingEveryStep", 30, repeatedTriangleAmf, true}),
                         [](const ::testing::TestParamInfo<CancelCase>& info) { return std::string(info.param.name); });

// Cancel clicked, or Escape, on the loading dialog as a user gives them.
class LoadingStop : public Loading, public ::testing::WithParamInterface<bool> {};

TEST_P(LoadingStop, CancelOrEscapeOnTheProgressDialogAddsNothing)
{
    const bool escape = GetParam();
    morvaP& w = open();
    // Big enough that the reader reports progress many times.
    std::vector<Box> boxes;
    for (int i = 0; i < 40000; ++i)
        boxes.push_back({{double(i % 200), double(i / 200), 0}, {i % 200 + 0.5, i / 200 + 0.5, 1}});
    const QString path = write("big.stl", binaryStl(boxes));

    // The read waits at its first step until the input has been given on
    // the dialog, mapped by its own timer, however fast the machine reads.
    bool clicked = false;
    ReadHold hold(0);
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* progress = w.findChild<QProgressDialog*>();
        if (clicked || !windowinput::standsOnScreen(progress))
            return;
        EXPECT_EQ(progress->windowTitle(), QCoreApplication::translate("morvaP", "Model Loading.."));
        EXPECT_TRUE(progress->windowModality() == Qt::ApplicationModal);
        auto* cancel = progress->findChild<QPushButton*>();
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->focusPolicy(), Qt::NoFocus);
        testsupport::saveShot(progress, "progress", "loading");
        clicked = true;
        if (escape)
            windowinput::keyThroughWindow(progress, Qt::Key_Escape);
        else
            windowinput::clickThroughWindow(cancel);
        hold.release();
    });
    poll.start();
    EXPECT_FALSE(load(path));
    poll.stop();
    EXPECT_TRUE(clicked) << "the progress dialog never showed";
    EXPECT_EQ(count(), 0);
    EXPECT_TRUE(presenter.messages.empty());
    EXPECT_EQ(w.findChildren<QProgressDialog*>().size(), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, LoadingStop, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Escape" : "Cancel"); });

TEST_F(Loading, DroppedModelFilesLoadWhateverTheCaseOfTheirSuffix)
{
    morvaP& w = open();
    const QString stl = cube("a.Stl");
    const QString obj = write("b.OBJ", loadingfixture::obj({{0, 0, 0}, {10, 10, 10}}));
    const QString text = write("c.txt", "solid nothing\n");
    QDir(dir.path()).mkdir("folder");
    drop({text, dir.filePath("folder")});
    EXPECT_EQ(count(), 0);
    EXPECT_TRUE(w.jobState().file.isEmpty());
    drop({stl, obj, text});
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(part<Viewer>(w, "viewer")->getSelectedVolumeIndex(), 1);
    EXPECT_TRUE(presenter.messages.empty());
}

// The File menu entry and the Load button each open the model file dialog
// once; closing it loads nothing and names nothing.
TEST_F(Loading, MenuEntryAndLoadButtonOpenTheModelDialog)
{
    morvaP& w = open();
    for (QObject* sender : {static_cast<QObject*>(part<QAction>(w, "actionLoad_model_file")), static_cast<QObject*>(part<QPushButton>(w, "loadIcon"))}) {
        int dialogs = 0;
        onNextModal([&](QWidget* modal) {
            auto* files = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(files, nullptr);
            EXPECT_EQ(files->windowTitle(), QCoreApplication::translate("morvaP", "Open 3D model"));
            EXPECT_EQ(files->fileMode(), QFileDialog::ExistingFiles);
            EXPECT_EQ(files->nameFilters().size(), 5);
            ++dialogs;
        });
        if (auto* action = qobject_cast<QAction*>(sender))
            action->trigger();
        else
            qobject_cast<QAbstractButton*>(sender)->click();
        EXPECT_EQ(dialogs, 1) << sender->objectName().toStdString();
    }
    EXPECT_EQ(count(), 0);
    EXPECT_TRUE(w.jobState().file.isEmpty());
}

// The job is named by a file that was read: the dialog's last, a drop's first
// model, a dropped G-code file that opened.
TEST_F(Loading, PathFromTheDialogIsTheLastFileRead)
{
    morvaP& w = open();
    cube("a.stl");
    cube("b.stl");
    cube("c.stl");
    chooseInDialog({"a.stl", "b.stl", "c.stl"});
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(w.jobState().file, dir.filePath("c.stl"));
}

TEST_F(Loading, PathFromTheDialogSkipsAFailedFile)
{
    morvaP& w = open();
    write("bad.stl", "solid x\nfacet");
    cube("good.stl");
    chooseInDialog({"good.stl", "bad.stl"});
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(w.jobState().file, dir.filePath("good.stl"));
}

TEST_F(Loading, PathFromADropIsTheFirstModelRead)
{
    morvaP& w = open();
    const QString bad = write("bad.stl", "solid x\nfacet");
    const QString a = cube("a.stl"), b = cube("b.stl"), c = cube("c.stl");
    drop({a, b, c});
    EXPECT_EQ(w.jobState().file, a);
    drop({bad, b});
    EXPECT_EQ(w.jobState().file, b);
    EXPECT_EQ(count(), 4);
}

TEST_F(Loading, DroppedGcodeReplacesTheModelsAndNamesTheJob)
{
    morvaP& w = open();
    const QString a = cube("a.stl");
    const QString gcode = write("part.gcode", ";LAYER:0\n;TYPE:WALL-OUTER\nG1 Z0.2 F1200\nG1 X10 Y10 E1\nG1 X20 Y10 E2\n"
                                                     ";LAYER:1\nG1 Z0.4\nG1 X20 Y20 E3\n");
    drop({a, gcode});
    EXPECT_EQ(w.jobState().file, gcode);
    EXPECT_EQ(count(), 0);
    EXPECT_TRUE(w.jobState().gcodeFile);
    EXPECT_TRUE(w.jobState().summaryFromGcode);
    EXPECT_FALSE(part<QPushButton>(w, "settingIcon")->isEnabled());
    EXPECT_FALSE(part<QMenu>(w, "menuMode")->isEnabled());
    EXPECT_FALSE(part<QMenu>(w, "menuSetting")->isEnabled());
    EXPECT_FALSE(part<QMenu>(w, "menuAnalysis")->isEnabled());

    // A model dropped after it ends the G-code view and names the job again.
    const QString b = cube("b.stl");
    drop({gcode, b});
    EXPECT_EQ(w.jobState().file, b);
    EXPECT_EQ(count(), 1);
    EXPECT_FALSE(w.jobState().gcodeFile);
    EXPECT_EQ(w.jobState().gcodePrinterModel, "NONE");
    EXPECT_TRUE(part<QPushButton>(w, "settingIcon")->isEnabled());
    EXPECT_TRUE(part<QMenu>(w, "menuMode")->isEnabled());
    EXPECT_TRUE(part<QMenu>(w, "menuSetting")->isEnabled());
    EXPECT_TRUE(part<QMenu>(w, "menuAnalysis")->isEnabled());

    // A G-code file that cannot be read costs nothing and names nothing.
    drop({dir.filePath("missing.gcode")});
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(w.jobState().file, b);
}

TEST_F(Loading, TransferAndOverlapOfLoadedModels)
{
    morvaP& w = open();
    ASSERT_TRUE(load(cube("a.stl", 10)));
    ASSERT_TRUE(load(cube("b.stl", 10)));
    // Side by side, then into each other.
    part<Viewer>(w, "viewer")->getVolume(0)->getFrame().setPosition(qglviewer::Vec(50, 50, 5));
    part<Viewer>(w, "viewer")->getVolume(1)->getFrame().setPosition(qglviewer::Vec(60 + 10, 50, 5));
    testing::internal::CaptureStdout();
    w.update_VBO_to_Volume_All();
    EXPECT_FALSE(w.isVolumeOverlap());
    part<Viewer>(w, "viewer")->getVolume(1)->getFrame().setPosition(qglviewer::Vec(55, 53, 9));
    w.update_VBO_to_Volume(1);
    EXPECT_TRUE(w.isVolumeOverlap());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(model(1).minPoint.z, 0) << "raised 4 mm above the plate, sliced from the plate";
    EXPECT_EQ(w.plate().modelMax.x, 60000);
}

// A flat slab tilted 60 degrees about X lies flat again: the hull is asked
// with the world's up in the model's own axes (after +90 degrees about X that
// is (0, 1, 0)), the turn is about the model's own axes through its centre,
// and it ends on the plate.
TEST_F(Loading, LayFlatTurnsATiltedSlabDown)
{
    morvaP& w = open();
    ASSERT_TRUE(load(write("slab.stl", binaryStl({{{0, 0, 0}, {40, 30, 4}}}))));
    VboVolume* v = part<Viewer>(w, "viewer")->getVolume(0);
    v->rotate(90, 1, 0, 0);
    const qglviewer::Vec up = v->getFrame().orientation().inverseRotate(qglviewer::Vec(0, 0, 1));
    EXPECT_NEAR(up.x, 0.0, 1e-9);
    EXPECT_NEAR(up.y, 1.0, 1e-9);
    EXPECT_NEAR(up.z, 0.0, 1e-9);
    v->rotate(-30, 1, 0, 0);
    v->translate(0, 0, 20);
    v->calc_size();
    ASSERT_GT(v->getSize().z(), 20.0);
    const qglviewer::Vec before = v->getFrame().position();

    testing::internal::CaptureStdout();
    w.ConvexHullRotateRun(v);
    testing::internal::GetCapturedStdout();

    v->calc_size();
    EXPECT_NEAR(v->getSize().z(), 4.0, 1e-3);
    EXPECT_NEAR(v->calc_min_real().z(), 0.0, 1e-3);
    const qglviewer::Vec after = v->getFrame().position();
    EXPECT_NEAR(after.x, before.x, 1e-6);
    EXPECT_NEAR(after.y, before.y, 1e-6);
    EXPECT_TRUE(v->isRotated());

    testing::internal::CaptureStdout();
    w.ConvexHullRotateRun(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "empty\n");
}

} // namespace

namespace {

// The window's progress display for long stages: one modal dialog at a time,
// Cancel seen by the running work, nothing left behind at the end.
TEST(ProgressDialogSinkTest, ShowsCancelsAndGoesAway)
{
    QWidget parent;
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent, 60000));
    ProgressDialogSink sink(&parent);
    sink.begin("Slicing..", 50);
    ASSERT_NE(sink.dialog(), nullptr);
    QProgressDialog* dialog = sink.dialog();
    EXPECT_EQ(dialog->windowTitle(), "Slicing..");
    EXPECT_EQ(dialog->labelText(), "Slicing..");
    EXPECT_EQ(dialog->maximum(), 50);
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(dialog->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    auto* cancel = dialog->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->focusPolicy(), Qt::NoFocus);
    sink.setValue(10);
    ASSERT_WAIT_TRUE(dialog->isVisible());
    EXPECT_FALSE(sink.wasCanceled());
    windowinput::clickThroughWindow(cancel);
    EXPECT_TRUE(sink.wasCanceled());
    sink.end();
    EXPECT_EQ(sink.dialog(), nullptr);
    EXPECT_TRUE(parent.findChildren<QProgressDialog*>().isEmpty());
    EXPECT_FALSE(sink.wasCanceled());
}

// A task of several stages (a slice) shows one dialog, relabelled by each
// stage, and a Cancel in one stage is still seen by the next.
TEST(ProgressDialogSinkTest, OneDialogForAllStagesOfATask)
{
    QWidget parent;
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent, 60000));
    ProgressDialogSink sink(&parent);
    QProgressDialog* first = nullptr;
    {
        const ProgressDialogSink::Task task(sink);
        for (const char* stage : {"Slicing..", "Support..", "Infill..", "G-code.."}) {
            sink.begin(stage, 20);
            if (!first)
                first = sink.dialog();
            ASSERT_EQ(sink.dialog(), first) << stage;
            EXPECT_EQ(first->labelText(), stage);
            for (int i = 1; i <= 20; ++i)
                sink.setValue(i);
            sink.end();
            EXPECT_EQ(parent.findChildren<QProgressDialog*>().size(), 1) << stage;
        }
        sink.begin("Cancelled..", 20);
        sink.setValue(1);
        first->cancel();
        sink.end();
        sink.begin("Next..", 20);
        EXPECT_TRUE(sink.wasCanceled()) << "the task is cancelled, not the stage";
        sink.end();
    }
    EXPECT_EQ(sink.dialog(), nullptr);
    EXPECT_TRUE(parent.findChildren<QProgressDialog*>().isEmpty());
}

} // namespace
