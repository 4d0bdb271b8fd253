// Slicing from the real window, the print summary, saving and the view modes,
// under Xvfb with the recording presenter.
#include "ActInStage.h"
#include "LoadingFixtures.h"
#include "ShowWatcher.h"
#include "SliceHold.h"
#include "WindowFixture.h"
#include "harness/common/FormPart.h"
#include "common/Shots.h"
#include "common/WindowInput.h"
#include "common/FullFolder.h"
#include "dialogs/GuiWait.h"
#include "dialogs/PacedProgressDialog.h"
#include "viewer/VboVolume.h"

#include "job/GCodeFile.h"
#include "printers/PrinterInfo.h"
#include "printers/printControl.h"
#include "viewer/VboEditPlane.h"
#include "viewer/Viewer.h"

#include <omp.h>

#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QDropEvent>
#include <QUrl>
#include <QProcess>
#include <QProgressBar>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <iterator>

using namespace windowtest;
using namespace loadingfixture;

namespace {

class Slicing : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        openShown();
    }
    QString cube(const QString& name, double edge = 10.0) { return writeCube(dir, name, edge); }
    void load(const QString& path)
    {
        testing::internal::CaptureStdout();
        ASSERT_TRUE(window->loadModelFile(path));
        changeJob(*window, [&](morvaP::JobState& job) { job.file = path; });
        testing::internal::GetCapturedStdout();
    }
    bool slice()
    {
        testing::internal::CaptureStdout();
        const bool ok = window->Slice();
        sliceOutput = testing::internal::GetCapturedStdout();
        return ok;
    }
    zoltVolume& model(int i) { return *std::next(window->plate().volumes.begin(), i); }
    // Loads a cube and shows its layers, ready to save.
    void sliceCubeIntoTheLayerView()
    {
        load(cube("cube.stl"));
        part<QPushButton>(*window, "layerViewer")->setChecked(true);
        window->setLayerViewerMode();
        ASSERT_TRUE(window->isLayerViewerMode());
    }
    // Answers the confirmation with Yes and the file dialog with target; the
    // dialog asks before replacing a file that exists.
    void answerSaveWith(const QString& target) { windowtest::answerSaveWith(presenter, target); }
    int layers() { return part<Viewer>(*window, "viewer")->layerPaths().layerCount(); }
    // slice_bench on the model with the window's profile and material into
    // bench.gcode; true when it finished well.
    bool runSliceBench(const QString& model, QString* printed = nullptr)
    {
        const QString profile = dir.filePath("window.ini");
        if (!window->engineSettings().editSliceProfile().SaveSliceProfile(QFile::encodeName(profile).constData()))
            return false;
        const char* const materials[] = {"PLA", "ABS", "WOOD", "PETG", "HIPS"};
        const int material = window->engineSettings().editSliceProfile().filament_material.value;
        if (material < 0 || material >= 5)
            return false;
        QProcess bench;
        bench.start(testsupport::binDir() + "/slice_bench",
                    {window->printerModelCode(), materials[material], benchOutput(), model, "--profile", profile});
        if (!bench.waitForFinished(120000))
            return false;
        if (printed)
            *printed = QString::fromLocal8Bit(bench.readAllStandardOutput());
        EXPECT_EQ(bench.exitCode(), 0) << bench.readAllStandardError().toStdString();
        return bench.exitStatus() == QProcess::NormalExit && bench.exitCode() == 0;
    }
    QString benchOutput() const { return dir.filePath("bench.gcode"); }

    QTemporaryDir dir;
    std::string sliceOutput;
};

TEST_F(Slicing, EmptyPlateIsRefusedSilentlyAndKeepsTheLastJob)
{
    testsupport::writeFile(window->jobState().slicedFile, "earlier job\n");
    EXPECT_FALSE(slice());
    EXPECT_TRUE(presenter.messages.empty());
    EXPECT_TRUE(QFile::exists(window->jobState().slicedFile));
}

TEST_F(Slicing, ACubeFillsTheLayerViewAndEnablesSaving)
{
    load(cube("cube.stl"));
    part<QAction>(*window, "actionSave_GCode")->setEnabled(false);
    ASSERT_TRUE(slice());
    const int n = layers();
    EXPECT_GT(n, 10);
    EXPECT_EQ(part<QSlider>(*window, "layerSlider")->minimum(), 1);
    EXPECT_EQ(part<QSlider>(*window, "layerSlider")->maximum(), n);
    EXPECT_EQ(part<QSlider>(*window, "layerSlider")->value(), n);
    EXPECT_EQ(part<QLabel>(*window, "MaxLayerNo")->text(), QString::number(n));
    EXPECT_TRUE(part<QAction>(*window, "actionSave_GCode")->isEnabled());
    EXPECT_TRUE(QFile::exists(window->jobState().slicedFile));
    EXPECT_FALSE(QFile::exists(window->jobState().slicedBodyFile));
    EXPECT_NE(sliceOutput.find("m_VolumeOverlapCheck : 0"), std::string::npos);
    EXPECT_NE(sliceOutput.find("layer  : " + std::to_string(n)), std::string::npos);
    EXPECT_FALSE(part<QLabel>(*window, "printString")->text().isEmpty());
    EXPECT_GT(window->jobState().filamentMetres, 0.0f);
    QFile file(window->jobState().slicedFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains(";FILENAME")) << "the job names the model it was sliced from";
}

// The window and the headless benchmark run one pipeline: same layers, same settings block.
TEST_F(Slicing, TheWindowSlicesAsTheBenchmarkDoes)
{
    const QString model = cube("cube.stl", 12.0);
    load(model);
    ASSERT_TRUE(slice());
    QString printed;
    ASSERT_TRUE(runSliceBench(model, &printed));
    const QRegularExpressionMatch counts = QRegularExpression("layers +: (\\d+) \\((\\d+) in the layer view\\)").match(printed);
    ASSERT_TRUE(counts.hasMatch()) << printed.toStdString();
    EXPECT_EQ(layers(), counts.captured(2).toInt());
    EXPECT_EQ(window->processor().layerCount, counts.captured(1).toInt());

    auto head = [](const QString& path, int lines) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QByteArrayList();
        return file.readAll().split('\n').mid(0, lines);
    };
    const std::string block = currentProfileOutput(window->engineSettings().editSliceProfile());
    const int blockLines = int(std::count(block.begin(), block.end(), '\n'));
    ASSERT_GT(blockLines, 60);
    const QByteArrayList ours = head(window->jobState().slicedFile, blockLines);
    ASSERT_EQ(ours.size(), blockLines);
    EXPECT_EQ(ours, head(benchOutput(), blockLines));
}

// The job file of the window is slice_bench's to the byte but for the plate
// picture, which is drawn while the worker slices and reaches the header
// whole: its lines decode to the picture on disk.
TEST_F(Slicing, TheJobFileIsTheBenchmarksWithThePictureDrawnMeanwhile)
{
    const QString model = cube("cube.stl", 16.0);
    load(model);
    ASSERT_TRUE(slice());
    ASSERT_TRUE(runSliceBench(model));

    QFile ours(window->jobState().slicedFile);
    QFile theirs(benchOutput());
    ASSERT_TRUE(ours.open(QIODevice::ReadOnly));
    ASSERT_TRUE(theirs.open(QIODevice::ReadOnly));
    QByteArray withoutPicture;
    QByteArray pictureText;
    for (const QByteArray& line : ours.readAll().split('\n')) {
        if (line.startsWith(";IMAGE[")) {
            pictureText += line.mid(line.indexOf(' ') + 1);
            continue;
        }
        withoutPicture += line + '\n';
    }
    withoutPicture.chop(1);
    EXPECT_TRUE(withoutPicture == theirs.readAll()) << "the window's job differs from slice_bench's";
    QFile picture(dataFolder() + "/Thumbnail.png");
    ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
    const QByteArray png = picture.readAll();
    ASSERT_TRUE(png.startsWith("\x89PNG"));
    EXPECT_TRUE(QByteArray::fromBase64(pictureText) == png) << "the header does not hold this run's picture";
}

// The same plate sliced again is the same job, without carrying the models
// into their meshes or drawing the thumbnail again; a moved model is carried
// and drawn, and moved back gives the first job to the byte.
TEST_F(Slicing, TheSamePlateIsNeitherCarriedNorDrawnAgainAMovedOneIs)
{
    load(cube("cube.stl", 12.0));
    const QString thumbnail = dataFolder() + "/Thumbnail.png";
    auto job = [this] {
        QFile file(window->jobState().slicedFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // The picture is written to a new file each time: a new inode or time.
    auto picture = [&thumbnail] {
        struct stat st {};
        if (::stat(QFile::encodeName(thumbnail).constData(), &st) != 0)
            return std::pair<qint64, qint64>(-1, -1);
        return std::pair<qint64, qint64>(qint64(st.st_ino), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec);
    };
    const std::string carried = "time for update_VBO_to_Volume_All()";

    ASSERT_TRUE(slice());
    EXPECT_NE(sliceOutput.find(carried), std::string::npos);
    const QByteArray first = job();
    const auto firstPicture = picture();
    ASSERT_FALSE(first.isEmpty());
    ASSERT_NE(firstPicture.first, -1);

    window->setNormalViewerMode();
    ASSERT_TRUE(slice());
    EXPECT_EQ(sliceOutput.find(carried), std::string::npos) << "the unchanged plate was carried again";
    EXPECT_TRUE(job() == first);
    EXPECT_EQ(picture(), firstPicture) << "the unchanged plate was drawn again";

    qglviewer::Frame& frame = model(0).vbo->getFrame();
    const qglviewer::Vec at = frame.position();
    for (const double dx : {7.0, 0.0}) {
        frame.setPosition(at + qglviewer::Vec(dx, 0.0, 0.0));
        window->setNormalViewerMode();
        ASSERT_TRUE(slice()) << dx;
        EXPECT_NE(sliceOutput.find(carried), std::string::npos) << dx;
        EXPECT_NE(picture(), firstPicture) << dx;
        if (dx != 0.0)
            EXPECT_FALSE(job() == first) << "a moved model is sliced where it stands";
        else
            EXPECT_TRUE(job() == first) << "moved back, the same job";
    }
    // A picture that someone else replaced is drawn again.
    testsupport::writeFile(thumbnail, "not ours");
    window->setNormalViewerMode();
    ASSERT_TRUE(slice());
    EXPECT_TRUE(job() == first);
    QFile drawn(thumbnail);
    ASSERT_TRUE(drawn.open(QIODevice::ReadOnly));
    EXPECT_TRUE(drawn.readAll().startsWith("\x89PNG"));
}

// The window paints and its timers fire while a slice runs, under the
// slice's progress dialog, which shows how far the slice has come. The slice
// is held on its worker at its steps: first until the dialog is up, then at
// each later step until the window has painted and the dialog shows a value
// above 0. The dialog takes a value only a pace after the one before, so a
// hold that ends without one lasts that pace past the last value the window
// was sent: the step after it is taken, however busy the machine.
TEST_F(Slicing, TheWindowStaysLiveWhileItSlices)
{
    load(cube("cube.stl", 30.0));
    // A layer stage reports some thirty steps of this cube: the value shows
    // within the first stage's holds, the rest are spare.
    constexpr int kHolds = 40;
    SliceHold hold(kHolds);
    int ticksFirst = 0; // timer ticks in the first hold
    int ticksShown = 0; // of them, with the dialog shown
    int ticksHeld = 0;  // in the current later hold
    int lastHold = 0;   // the hold the last tick saw
    int laterHolds = 0;
    int paints = 0;
    int shownValue = -1;
    struct PaintCounter : QObject {
        int* count = nullptr;
        bool eventFilter(QObject*, QEvent* e) override
        {
            *count += e->type() == QEvent::Paint;
            return false;
        }
    } counter;
    counter.count = &paints;
    window->installEventFilter(&counter);
    // Whatever the worker sent before a hold has reached the window once an
    // event posted at the hold has run: the window's thread takes its posted
    // events in order. Posted to this object, none runs after the test.
    QObject marks;
    bool sentReached = false;
    QElapsedTimer sinceReached;
    const int paceMs = PacedProgressDialog::windowPace().stepMs;
    // Should a hold never end as planned, the test fails rather than wait it out.
    constexpr int kGiveUp = 500;
    QTimer during;
    during.setInterval(10);
    QObject::connect(&during, &QTimer::timeout, [&] {
        const int held = hold.holding();
        if (held == 0)
            return;
        QProgressDialog* shown = nullptr;
        for (QProgressDialog* d : window->findChildren<QProgressDialog*>())
            shown = d->isVisible() ? d : shown;
        const bool newHold = held != lastHold;
        lastHold = held;
        if (held == 1) {
            // The dialog's own first step is over by its second tick shown.
            ++ticksFirst;
            ticksShown += shown ? 1 : 0;
            if ((ticksFirst >= 3 && ticksShown >= 2) || ticksFirst >= kGiveUp)
                hold.release();
            return;
        }
        if (shownValue >= 0) {
            hold.release(); // looked at: the slice runs on
            return;
        }
        if (newHold) {
            ++laterHolds;
            ticksHeld = 0;
            paints = 0;
            window->update();
            sentReached = false;
            QMetaObject::invokeMethod(
                &marks,
                [&, held] {
                    if (lastHold == held) {
                        sentReached = true;
                        sinceReached.start();
                    }
                },
                Qt::QueuedConnection);
        }
        ++ticksHeld;
        if (shown && paints > 0 && shown->value() > 0) {
            shownValue = shown->value();
            QPixmap picture = window->grab();
            QPainter painter(&picture);
            painter.drawPixmap(shown->geometry().topLeft() - window->geometry().topLeft(), shown->grab());
            painter.end();
            testsupport::saveShot(picture, "during_slice", "slicing");
            hold.release();
        } else if ((sentReached && sinceReached.elapsed() > paceMs) || ticksHeld >= kGiveUp) {
            hold.release();
        }
    });
    during.start();
    EXPECT_TRUE(slice());
    during.stop();
    window->removeEventFilter(&counter);
    EXPECT_GE(ticksShown, 2) << "no progress dialog while the slice was held";
    EXPECT_GE(laterHolds, 1) << "the slice was not held after its dialog was up";
    EXPECT_GT(paints, 0) << "the window did not paint while the slice was held";
    EXPECT_GT(shownValue, 0) << "the progress dialog never showed a value in " << laterHolds << " holds";
}

// While a slice runs, asking again changes nothing and the user's clicks and
// keys do not reach the plate; once it ends the window answers as before.
TEST_F(Slicing, ASecondSliceAndPlateEditsDuringARunAreRefused)
{
    load(cube("cube.stl", 30.0));
    const qglviewer::Vec before = model(0).vbo->getFrame().position();
    int refused = 0;
    int asked = 0;
    // Asked while the slice is held, however quick the slice would be.
    SliceHold hold(1);
    QTimer during;
    during.setInterval(5);
    QObject::connect(&during, &QTimer::timeout, [&] {
        if (!hold.holding())
            return;
        if (++asked == 3)
            hold.release();
        refused += window->Slice() ? 0 : 1;
        EXPECT_FALSE(part<QAction>(*window, "actionSlice")->isEnabled());
        // A click on the model and the delete key, as the user gives them.
        windowinput::clickThroughWindow(part<Viewer>(*window, "viewer"));
        windowinput::keyThroughWindow(part<Viewer>(*window, "viewer"), Qt::Key_Delete);
    });
    const bool enabledBefore = part<QAction>(*window, "actionSlice")->isEnabled();
    during.start();
    EXPECT_TRUE(slice());
    during.stop();
    ASSERT_EQ(asked, 3);
    EXPECT_EQ(refused, asked);
    ASSERT_EQ(window->plate().volumes.size(), 1u);
    EXPECT_EQ(model(0).vbo->getFrame().position(), before);
    EXPECT_EQ(part<QAction>(*window, "actionSlice")->isEnabled(), enabledBefore);
    EXPECT_GT(layers(), 0);
}

// Cancel pressed while the worker slices ends the run: pressed while the slice
// waits at a look for the stop, that look sees it and the run goes no further.
TEST_F(Slicing, CancelEndsTheRunAtTheLookItCameIn)
{
    load(cube("cube.stl", 40.0));
    bool stopWhileHeld = false;
    ActAtLook user(*window, ZOLTfffProcessor::kPartsStage, "layer", [&](QProgressDialog* dialog) {
        windowinput::clickThroughWindow(dialog->findChild<QPushButton*>());
        stopWhileHeld = user.stopReachedWhileHeld();
    });
    EXPECT_FALSE(slice());
    ASSERT_TRUE(user.acted) << "no progress dialog to cancel";
    EXPECT_TRUE(stopWhileHeld) << "Cancel did not reach the held slice";
    // One team of threads unwinding: a few looks each at most.
    EXPECT_LE(user.looksAfterStop(), 4 * std::max(omp_get_max_threads(), omp_get_num_procs()));
    EXPECT_FALSE(QFile::exists(window->jobState().slicedFile));
    EXPECT_FALSE(QFile::exists(window->jobState().slicedBodyFile));
    EXPECT_TRUE(window->isNormalViewerMode());
    // The window slices again afterwards.
    EXPECT_TRUE(slice());
}

TEST_F(Slicing, OverlappingModelsAreSlicedAndReported)
{
    load(cube("a.stl", 20.0));
    load(cube("b.stl", 20.0));
    // Put the second right onto the first.
    model(1).vbo->getFrame().setPosition(model(0).vbo->getFrame().position() + qglviewer::Vec(5, 0, 0));
    ASSERT_TRUE(slice());
    EXPECT_NE(sliceOutput.find("m_VolumeOverlapCheck : 1"), std::string::npos);
    EXPECT_NE(sliceOutput.find("overlaped!!!"), std::string::npos);
}

// Cancel pressed while the run carries the plate into its meshes or tests it
// for overlaps: the stopped run's answer (none) is not the plate's, and the
// next run on the same plate tests it again. The support editor carries the
// plate meanwhile, as a user may open it between the runs, but does not test it.
class StopWhilePlacing : public Slicing, public ::testing::WithParamInterface<const char*> {};

TEST_P(StopWhilePlacing, TheNextRunFindsTheOverlapAgain)
{
    load(cube("a.stl", 20.0));
    load(cube("b.stl", 20.0));
    model(1).vbo->getFrame().setPosition(model(0).vbo->getFrame().position() + qglviewer::Vec(5, 0, 0));
    bool stopWhileHeld = false;
    {
        ActAtLook user(*window, morvaP::kPlacingStage, GetParam(), [&](QProgressDialog* dialog) {
            windowinput::clickThroughWindow(dialog->findChild<QPushButton*>());
            stopWhileHeld = user.stopReachedWhileHeld();
        });
        EXPECT_FALSE(slice());
        ASSERT_TRUE(user.held()) << "the run never looked for a stop at " << GetParam();
        ASSERT_TRUE(user.acted) << "no progress dialog to cancel";
        EXPECT_TRUE(stopWhileHeld) << "Cancel did not reach the held run";
        EXPECT_EQ(user.looksAfterStop(), 0) << "the run went on after the stop";
    }
    EXPECT_EQ(sliceOutput.find("m_VolumeOverlapCheck"), std::string::npos) << "the stopped run gave an answer";
    EXPECT_TRUE(window->isNormalViewerMode());
    EXPECT_FALSE(QFile::exists(window->jobState().slicedFile));

    testing::internal::CaptureStdout();
    windowinput::clickThroughWindow(part<QPushButton>(*window, "editViewer"));
    const bool editing = window->isEditViewerMode();
    windowinput::clickThroughWindow(part<QPushButton>(*window, "normalViewer"));
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(editing) << "the support editor did not open";
    ASSERT_TRUE(window->isNormalViewerMode());

    ASSERT_TRUE(slice());
    EXPECT_NE(sliceOutput.find("m_VolumeOverlapCheck : 1"), std::string::npos)
        << "the run after the stop took the stopped run's answer";
}

INSTANTIATE_TEST_SUITE_P(Looks, StopWhilePlacing, ::testing::Values("carrying", "overlap"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(Slicing, ModelsOutOfRangeAreReportedOnceAndTheOldJobStays)
{
    for (int i = 0; i < 3; ++i)
        load(cube(QStringLiteral("c%1.stl").arg(i)));
    for (int i = 0; i < 3; ++i)
        model(i).vbo->setOutOfRange(true);
    testsupport::writeFile(window->jobState().slicedFile, "earlier job\n");
    part<QPushButton>(*window, "layerViewer")->setChecked(true);
    EXPECT_FALSE(slice());
    EXPECT_EQ(presenter.ids(), QStringList{"MainMsgB"});
    EXPECT_EQ(presenter.messages[0].type, 2);
    EXPECT_TRUE(window->isNormalViewerMode());
    EXPECT_TRUE(QFile::exists(window->jobState().slicedFile));
}

TEST_F(Slicing, ABodyFileThatCannotBeWrittenIsSaidAndFails)
{
    load(cube("cube.stl"));
    const QString folder = dir.filePath("body-is-a-folder");
    ASSERT_TRUE(QDir().mkpath(folder));
    changeJob(*window, [&](morvaP::JobState& job) { job.slicedBodyFile = folder; });
    EXPECT_FALSE(slice());
    ASSERT_EQ(presenter.ids(), QStringList{"MainMsg_WriteFailed"});
    EXPECT_EQ(presenter.messages[0].type, 3);
    EXPECT_EQ(presenter.messages[0].args, QStringList{folder});
    EXPECT_TRUE(window->isNormalViewerMode());
    EXPECT_FALSE(QFile::exists(window->jobState().slicedFile));
}

TEST_F(Slicing, AFullDataFolderFailsTheJobWithAMessageAndLeavesNoTemporary)
{
    load(cube("cube.stl"));
    // The body outside, so the job's own file is the one that meets the full disk.
    changeJob(*window, [&](morvaP::JobState& job) { job.slicedBodyFile = dir.filePath("job.tempGcod2"); });
    testsupport::FullFolder folder(dataFolder());
    folder.fill();
    testing::internal::CaptureStderr();
    const bool sliced = slice();
    const std::string err = testing::internal::GetCapturedStderr();
    folder.unfill();

    EXPECT_FALSE(sliced);
    ASSERT_EQ(presenter.ids(), QStringList{"MainMsg_WriteFailed"});
    EXPECT_EQ(presenter.messages[0].args, QStringList{window->jobState().slicedFile});
    EXPECT_NE(err.find("thumbnail not written"), std::string::npos) << err;
    EXPECT_TRUE(window->isNormalViewerMode());
    EXPECT_TRUE(folder.files().isEmpty()) << folder.files().join(",").toStdString();
    EXPECT_FALSE(QFile::exists(window->jobState().slicedBodyFile));
}

TEST_F(Slicing, CancelDuringWritingLeavesNeitherTemporaryFile)
{
    load(cube("cube.stl", 30.0));
    // Cancel is clicked on the progress dialog once the view has been handed
    // a layer past its third: the writer, never more than a few layers ahead
    // of the view, is writing then. The slice is held there until the dialog
    // has mapped by its own timer, however fast the machine writes.
    bool stopWhileHeld = false;
    ActInStage user(
        *window, "Generating GCode..",
        [&](QProgressDialog* dialog) {
            windowinput::clickThroughWindow(dialog->findChild<QPushButton*>());
            stopWhileHeld = user.stopReachedWhileHeld();
        },
        [&] { return part<Viewer>(*window, "viewer")->layerPaths().layerCount() > 2; });
    part<QPushButton>(*window, "layerViewer")->setChecked(true);
    EXPECT_FALSE(slice());
    ASSERT_TRUE(user.acted) << "no progress dialog while writing";
    EXPECT_TRUE(stopWhileHeld);
    EXPECT_FALSE(QFile::exists(window->jobState().slicedFile));
    EXPECT_FALSE(QFile::exists(window->jobState().slicedBodyFile));
    EXPECT_TRUE(window->isNormalViewerMode());
}

TEST_F(Slicing, SliceForPrintAnswersTheJobEvenAfterAFailure)
{
    printControl job;
    window->setPrintJob(&job);
    changeJob(*window, [](morvaP::JobState& job) { job.filamentMetres = 1.5f; });
    job.m_sliceResultFlag = true;
    window->SliceForPrint();
    EXPECT_FALSE(job.m_sliceResultFlag.load()) << "an empty plate is no job";
    EXPECT_FLOAT_EQ(job.m_filamentNeeded.load(), 1.5f);
    EXPECT_TRUE(job.m_completeFlag.load()) << "the waiting job must not hang";

    load(cube("cube.stl"));
    job.m_completeFlag = false;
    window->SliceForPrint();
    EXPECT_TRUE(job.m_sliceResultFlag.load());
    EXPECT_FLOAT_EQ(job.m_filamentNeeded.load(), window->jobState().filamentMetres);
    EXPECT_TRUE(job.m_completeFlag.load());
    window->setPrintJob(nullptr);
}

struct SummaryCase {
    const char* name;
    double seconds;
    double millimetres;
    double grams;
    const char* text;
};

class Summary : public Slicing, public ::testing::WithParamInterface<SummaryCase> {};

TEST_P(Summary, ReadsAsTheUserSeesIt)
{
    changeJob(*window, [](morvaP::JobState& job) { job.summaryFromGcode = true; });
    window->setGcodePrintTime(GetParam().seconds);
    window->setGcodeFilament(GetParam().millimetres);
    window->setGcodeMass(GetParam().grams);
    part<QLabel>(*window, "printString")->setText(QStringLiteral("before"));
    window->setPrintString();
    EXPECT_EQ(part<QLabel>(*window, "printString")->text().toStdString(), GetParam().text);
    EXPECT_FLOAT_EQ(window->jobState().filamentMetres, float(GetParam().millimetres / 1000.0));
}

INSTANTIATE_TEST_SUITE_P(Cases, Summary, ::testing::Values(
    SummaryCase{"hourAndHalf", 5409.9, 3200.0, double(filamentMass(3200.0, 0)), "1hr 30min 3.20meter 9.5gram"},
    SummaryCase{"noHours", 45 * 60.0, 1230.0, 3.7, "45min 1.23meter 3.7gram"},
    SummaryCase{"noGrams", 600.0, 10.0, 0.0, "10min 0.01meter "},
    SummaryCase{"twoHoursTen", 2 * 3600 + 600.0, 1000.0, 2.5, "2hr 10min 1.00meter 2.5gram"},
    SummaryCase{"zeroTimeKeepsLabel", 0.0, 4500.0, 13.0, "before"}),
    [](const ::testing::TestParamInfo<SummaryCase>& info) { return std::string(info.param.name); });

struct SavePathCase {
    const char* current;
    const char* proposed;
};

class SavePath : public Slicing, public ::testing::WithParamInterface<SavePathCase> {};

TEST_P(SavePath, ProposesTheModelsFolderAndName)
{
    changeJob(*window, [&](morvaP::JobState& job) { job.file = QString::fromUtf8(GetParam().current); });
    EXPECT_EQ(window->defaultGcodeSavePath().toStdString(), GetParam().proposed);
}

INSTANTIATE_TEST_SUITE_P(Cases, SavePath, ::testing::Values(
    SavePathCase{"/a/b/part.rev.stl", "/a/b/part.rev.gcode"},
    SavePathCase{"/data/gear/gear.stl", "/data/gear/gear.gcode"},
    SavePathCase{"/home/e.stl", "/home/e.gcode"}));

TEST_F(Slicing, CopyUnderTheDialogIsByteIdenticalAndCancelKeepsTheOldFile)
{
    const QString source = dir.filePath("job.tempGcod");
    std::string bytes(24 * 1024 * 1024, 'G');
    for (size_t i = 0; i < bytes.size(); i += 61)
        bytes[i] = '\n';
    testsupport::writeFile(source, bytes);
    const QString target = dir.filePath("saved.gcode");
    ASSERT_TRUE(window->copyFileWithProgress(source.toUtf8().constData(), target.toUtf8().constData()));
    QFile copied(target);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_TRUE(copied.readAll() == QByteArray::fromStdString(bytes));
    copied.close();

    // Cancel on the real saving dialog once a third is copied: the copy is
    // held there until the dialog has mapped by its own timer, so neither a
    // loaded machine nor a quick one ends the copy first.
    testsupport::writeFile(target, "older save");
    int heldAt = -1, cancelledAt = -1;
    setStepHold([&heldAt, &cancelledAt](int value) {
        if (value >= 30 && heldAt < 0)
            heldAt = value;
        return heldAt >= 0 && cancelledAt < 0;
    });
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        QProgressDialog* dialog = shownProgress(*window);
        if (heldAt < 0 || cancelledAt >= 0 || !windowinput::standsOnScreen(dialog))
            return;
        cancelledAt = heldAt;
        windowinput::clickThroughWindow(dialog->findChild<QPushButton*>());
    });
    user.start(5);
    const bool saved = window->copyFileWithProgress(source.toUtf8().constData(), target.toUtf8().constData());
    user.stop();
    setStepHold({});
    EXPECT_FALSE(saved);
    EXPECT_GE(cancelledAt, 30);
    EXPECT_LT(cancelledAt, 100) << "cancelled half-way, not after the end";
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("older save"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2) << "no temporary left beside the target";
    EXPECT_TRUE(presenter.messages.empty()) << "a cancel is no failure";
}

// A disk that fills up half-way: the user hears of it, the old file stays, no "saved".
TEST_F(Slicing, SaveThatRunsOutOfSpaceSaysSoAndKeepsTheOldFile)
{
    sliceCubeIntoTheLayerView();
    std::string bytes(3 * 1024 * 1024, 'G');
    testsupport::writeFile(window->jobState().slicedFile, bytes);
    const QString target = dir.filePath("cube.gcode");
    testsupport::writeFile(target, "older save");
    answerSaveWith(target);
    struct rlimit before {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    struct rlimit small = before;
    small.rlim_cur = 1024 * 1024;
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    window->SaveGCode();
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(presenter.ids(), (QStringList{QString(), "MainMsg_WriteFailed"}));
    ASSERT_EQ(presenter.messages.size(), 2u);
    EXPECT_EQ(presenter.messages[1].type, 3);
    EXPECT_EQ(presenter.messages[1].args, QStringList{target});
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("older save"));
    EXPECT_EQ(QDir(dir.path()).entryList({"cube.gcode*"}, QDir::Files), QStringList{"cube.gcode"});
}

TEST_F(Slicing, SaveFromTheLayerViewCopiesWithoutSlicingAgain)
{
    sliceCubeIntoTheLayerView();
    // Mark the job: a second slice would replace it.
    testsupport::writeFile(window->jobState().slicedFile, "the sliced job\n");
    const QString target = dir.filePath("cube.gcode");
    answerSaveWith(target);
    window->SaveGCode();
    EXPECT_EQ(window->jobState().savedTo, target);
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("the sliced job\n"));
    EXPECT_EQ(presenter.ids(), (QStringList{QString(), "MainMsgA"}));
    EXPECT_EQ(presenter.messages[0].type, 4);
    EXPECT_TRUE(presenter.messages[0].text.contains(" : PLA\n"));
}

// ---- Opening a G-code file

class Opening : public Slicing {
protected:
    // Slices a cube and keeps the job as a file of its own.
    QString slicedJob(int* layerCount)
    {
        load(cube("cube.stl"));
        EXPECT_TRUE(slice());
        *layerCount = layers();
        const QString path = dir.filePath("job.gcode");
        EXPECT_TRUE(QFile::copy(window->jobState().slicedFile, path));
        return path;
    }
    void openByMenu(const QString& path) { openGCodeByMenu(*window, path); }
};

TEST_F(Opening, ASavedJobReopensWithItsLayersAndSavesAsItIs)
{
    int n = 0;
    const QString job = slicedJob(&n);
    openByMenu(job);
    EXPECT_TRUE(window->jobState().gcodeFile);
    EXPECT_EQ(window->jobState().file, job);
    EXPECT_TRUE(window->plate().volumes.empty());
    EXPECT_EQ(layers(), n);
    EXPECT_EQ(part<QSlider>(*window, "layerSlider")->maximum(), n);
    EXPECT_EQ(part<QSlider>(*window, "layerSlider")->value(), n);
    EXPECT_EQ(part<QLabel>(*window, "MaxLayerNo")->text(), QString::number(n));
    EXPECT_TRUE(window->isLayerViewerMode());
    EXPECT_FALSE(part<QPushButton>(*window, "settingIcon")->isEnabled());
    EXPECT_FALSE(part<QMenu>(*window, "menuMode")->isEnabled());
    EXPECT_FALSE(part<QMenu>(*window, "menuSetting")->isEnabled());
    EXPECT_FALSE(part<QMenu>(*window, "menuAnalysis")->isEnabled());
    EXPECT_TRUE(part<QAction>(*window, "actionSave_GCode")->isEnabled());
    EXPECT_FALSE(part<QLabel>(*window, "printString")->text().isEmpty());

    // Save copies the opened file, not a slice.
    QFile::remove(window->jobState().slicedFile);
    const QString target = dir.filePath("again.gcode");
    presenter.answerYes();
    onNextModal([&](QWidget* modal) { chooseFile(qobject_cast<QFileDialog*>(modal), target); }, Qt::Key_Return);
    window->SaveGCode();
    QFile a(job), b(target);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    EXPECT_TRUE(a.readAll() == b.readAll());
    EXPECT_EQ(presenter.ids().last(), QStringLiteral("MainMsgA"));

    // A model load ends G-code viewing.
    load(cube("next.stl"));
    EXPECT_FALSE(window->jobState().gcodeFile);
    EXPECT_TRUE(part<QPushButton>(*window, "settingIcon")->isEnabled());
    EXPECT_TRUE(part<QMenu>(*window, "menuSetting")->isEnabled());
}

TEST_F(Opening, AFileWithoutPrintedMovesCostsNothing)
{
    int n = 0;
    slicedJob(&n);
    part<QPushButton>(*window, "layerViewer")->setChecked(true);
    window->setViewerButton(part<QPushButton>(*window, "layerViewer"));
    const QString summary = part<QLabel>(*window, "printString")->text();
    const QString junk = dir.filePath("notes.gcode");
    testsupport::writeFile(junk, ";just a comment\nM104 S200\n");
    openByMenu(junk);
    EXPECT_EQ(window->plate().volumes.size(), 1u);
    EXPECT_EQ(layers(), n);
    EXPECT_EQ(part<QLabel>(*window, "printString")->text(), summary);
    EXPECT_TRUE(window->isLayerViewerMode());
    EXPECT_FALSE(window->jobState().gcodeFile);
    EXPECT_FALSE(window->jobState().summaryFromGcode);
    EXPECT_NE(window->jobState().file, junk);
}

TEST_F(Opening, TheHeaderTimeShowsInTheSummaryAndADropOpensAsTheMenu)
{
    int n = 0;
    const QString job = slicedJob(&n);
    QFile file(job);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = file.readAll().split('\n');
    file.close();
    bool replaced = false;
    for (QByteArray& line : lines)
        if (line.startsWith(";ESTIMATION_TIME:")) {
            line = ";ESTIMATION_TIME: [0002:10:00]";
            replaced = true;
        }
    ASSERT_TRUE(replaced);
    testsupport::writeFile(job, lines.join('\n').toStdString());

    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(job)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &enter);
    QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &dropped);
    EXPECT_TRUE(window->jobState().gcodeFile);
    EXPECT_EQ(layers(), n);
    EXPECT_TRUE(part<QLabel>(*window, "printString")->text().startsWith(QStringLiteral("2hr 10min ")))
        << part<QLabel>(*window, "printString")->text().toStdString();
}

// ---- View modes

TEST_F(Slicing, ModeFormsFollowTheTable)
{
    QPushButton* const normal = part<QPushButton>(*window, "normalViewer");
    QPushButton* const edit = part<QPushButton>(*window, "editViewer");
    QPushButton* const layer = part<QPushButton>(*window, "layerViewer");
    QLabel* const summary = part<QLabel>(*window, "printString");
    struct Row {
        QPushButton* button;
        bool layerFrame, editFrame, normalAction, editAction, layerAction, analysis, tools;
    };
    const Row rows[] = {
        {normal, false, false, false, true, true, true, true},
        {edit, false, true, true, false, true, false, false},
        {layer, true, false, true, true, false, false, false},
    };
    for (const Row& r : rows) {
        summary->setText(QStringLiteral("summary"));
        window->setViewerButton(r.button);
        SCOPED_TRACE(r.button->objectName().toStdString());
        EXPECT_TRUE(r.button->isChecked());
        EXPECT_EQ(int(normal->isChecked()) + int(edit->isChecked()) + int(layer->isChecked()), 1);
        EXPECT_EQ(part<QFrame>(*window, "layerFrame")->isVisible(), r.layerFrame);
        EXPECT_EQ(part<QFrame>(*window, "editFrame")->isVisible(), r.editFrame);
        EXPECT_EQ(part<QAction>(*window, "actionNormal_Viewer")->isEnabled(), r.normalAction);
        EXPECT_EQ(part<QAction>(*window, "actionEdit_Support")->isEnabled(), r.editAction);
        EXPECT_EQ(part<QAction>(*window, "actionLayer_Viewer")->isEnabled(), r.layerAction);
        EXPECT_EQ(part<QMenu>(*window, "menuAnalysis")->isEnabled(), r.analysis);
        EXPECT_EQ(part<QAction>(*window, "actionPosition")->isEnabled(), r.tools);
        EXPECT_EQ(part<QPushButton>(*window, "move")->isEnabled(), r.tools);
        EXPECT_EQ(part<QPushButton>(*window, "rotate")->isEnabled(), r.tools);
        EXPECT_EQ(summary->text().isEmpty(), r.button != layer);
    }
    window->setViewerButton(nullptr);
    EXPECT_TRUE(layer->isChecked()) << "any other pointer changes nothing";
}

TEST_F(Slicing, EmptyPlateFallsBackToTheModeShownBefore)
{
    ASSERT_TRUE(window->isNormalViewerMode());
    QTest::mouseClick(part<QPushButton>(*window, "layerViewer"), Qt::LeftButton);
    EXPECT_TRUE(window->isNormalViewerMode());
    EXPECT_FALSE(part<QPushButton>(*window, "layerViewer")->isChecked());
    window->setEditViewerModeForAction();
    EXPECT_TRUE(window->isNormalViewerMode());
    window->setNormalViewerModeForAction();
    EXPECT_TRUE(window->isNormalViewerMode());
    EXPECT_TRUE(presenter.messages.empty());
}

TEST_F(Slicing, LayerButtonSlicesAndShowsTheLayerView)
{
    load(cube("cube.stl"));
    QTest::mouseClick(part<QPushButton>(*window, "layerViewer"), Qt::LeftButton);
    EXPECT_TRUE(window->isLayerViewerMode());
    EXPECT_GT(layers(), 0);
    EXPECT_TRUE(part<QFrame>(*window, "layerFrame")->isVisible());
    QTest::qWait(50);
    testsupport::saveShot(window->grab(), "layer_view", "slicing");
    QTest::mouseClick(part<QPushButton>(*window, "normalViewer"), Qt::LeftButton);
    EXPECT_TRUE(window->isNormalViewerMode());
    EXPECT_EQ(part<Viewer>(*window, "viewer")->getSelectedVolumeIndex(), 0);
}

TEST_F(Slicing, AModeClickClosesTheToolWindow)
{
    load(cube("cube.stl"));
    part<Viewer>(*window, "viewer")->selectVolume(0);
    window->showMoveDialog();
    ASSERT_NE(window->toolDialog(), nullptr);
    QTest::mouseClick(part<QPushButton>(*window, "normalViewer"), Qt::LeftButton);
    EXPECT_EQ(window->toolDialog(), nullptr);
    EXPECT_TRUE(window->isNormalViewerMode()) << "a click on the mode shown keeps it";
}

TEST_F(Slicing, EditViewPutsTheSliderAtHalfThePlateHeight)
{
    // Plate height, then the slider's top and middle and the edit height in micrometres at 0.2 mm layers.
    const struct { double height; int top, middle, z; } cases[] = {{10.0, 50, 25, 5000}, {10.25, 51, 25, 5100}};
    for (const auto& c : cases) {
        window->plate().deleteVolumeAll();
        load(cube(QStringLiteral("cube%1.stl").arg(c.height), c.height));
        window->engineSettings().editSliceProfile().layer_height.value = 0.2;
        window->setEditViewerModeForAction();
        ASSERT_TRUE(window->isEditViewerMode());
        EXPECT_EQ(window->processor().config.layerThickness, 200);
        EXPECT_EQ(part<QSlider>(*window, "editSlider")->minimum(), 0);
        EXPECT_EQ(part<QSlider>(*window, "editSlider")->maximum(), c.top) << c.height;
        EXPECT_EQ(part<QSlider>(*window, "editSlider")->value(), c.middle) << c.height;
        EXPECT_EQ(window->processor().supportEditor.getZ(), c.z) << c.height;
        EXPECT_EQ(part<Viewer>(*window, "viewer")->defaultColor(), QColor(68, 162, 255));
        EXPECT_EQ(part<Viewer>(*window, "viewer")->getSelectedVolumeIndex(), -1);
        EXPECT_TRUE(part<QFrame>(*window, "editFrame")->isVisible());
        QTest::qWait(50);
        testsupport::saveShot(window->grab(), "edit_view", "slicing");
        window->setNormalViewerModeForAction();
    }
}

// The normal view paints models in the printer's filament colour; text that is
// not three values 0-255 keeps the default yellow, as printer selection reads it.
TEST_F(Slicing, NormalViewTakesThePrintersFilamentColour)
{
    load(cube("cube.stl"));
    PrinterInfo printer;
    window->setPrinterInfo(&printer);
    const std::pair<const char*, QColor> cases[] = {
        {"10,20,30", QColor(10, 20, 30)}, {" 200, 0 ,5", QColor(200, 0, 5)},
        {"256,0,0", QColor(230, 240, 50)}, {"-1,0,0", QColor(230, 240, 50)},
        {"1,2", QColor(230, 240, 50)}, {"red", QColor(230, 240, 50)}, {"", QColor(230, 240, 50)}};
    for (const auto& [text, colour] : cases) {
        printer.filaments = {FilamentInfo("PLA", text, 100, 0)};
        window->setEditViewerModeForAction();
        ASSERT_TRUE(window->isEditViewerMode());
        window->setNormalViewerModeForAction();
        EXPECT_EQ(part<Viewer>(*window, "viewer")->defaultColor(), colour) << text;
    }
    window->setPrinterInfo(nullptr);
}

TEST_F(Slicing, SupportCommandsAndTheBrushOnAnOverhang)
{
    // A table: a thin leg under a wide top, so the top needs support.
    const QString path = dir.filePath("table.stl");
    testsupport::writeFile(path, binaryStl({{{15, 15, 0}, {25, 25, 20}}, {{0, 0, 20}, {40, 40, 24}}}));
    load(path);
    window->engineSettings().editSliceProfile().support.value = 2;
    window->setEditViewerModeForAction();
    ASSERT_TRUE(window->isEditViewerMode());
    VboEditPlane& plane = part<Viewer>(*window, "viewer")->editPlane();
    ASSERT_GT(plane.pointCount(), 0);
    const int points = plane.pointCount();

    window->DeleteAllSupports();
    EXPECT_EQ(plane.pinPointCount(), 0);
    EXPECT_EQ(plane.pointCount(), points);
    window->ResetAllSupports();
    EXPECT_GT(plane.pinPointCount(), 0) << "the profile's support cell 2 puts supports everywhere";
    window->engineSettings().editSliceProfile().support.value = 0;
    window->ResetAllSupports();
    EXPECT_EQ(plane.pinPointCount(), 0);

    part<QComboBox>(*window, "radiusSize")->setCurrentIndex(4);
    part<Viewer>(*window, "viewer")->TopView();
    QTest::qWait(50);
    const QPoint centre = part<Viewer>(*window, "viewer")->rect().center();
    QTest::mouseMove(part<Viewer>(*window, "viewer"), centre);
    QTest::mousePress(part<Viewer>(*window, "viewer"), Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseRelease(part<Viewer>(*window, "viewer"), Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_EQ(plane.pointCount(), points) << "a stroke recolours, it does not rebuild";
    // The top hides the plane from above; look at it from below the table top.
    const qglviewer::Vec centre3 = model(0).vbo->getFrame().position();
    part<Viewer>(*window, "viewer")->camera()->setUpVector(qglviewer::Vec(0, 0, 1));
    part<Viewer>(*window, "viewer")->camera()->setPosition(centre3 + qglviewer::Vec(-50, -110, -10));
    part<Viewer>(*window, "viewer")->camera()->lookAt(centre3);
    part<Viewer>(*window, "viewer")->update();
    QTest::qWait(50);
    testsupport::saveShot(window->grab(), "edit_view_brush", "slicing");
}

TEST_F(Slicing, EditViewIsRefusedForAModelOutOfRange)
{
    load(cube("cube.stl"));
    model(0).vbo->setOutOfRange(true);
    window->setEditViewerModeForAction();
    EXPECT_EQ(presenter.ids(), QStringList{"MainMsgB"});
    EXPECT_TRUE(window->isNormalViewerMode());
}

TEST_F(Slicing, BrushRadiusFollowsTheComboBox)
{
    const int expected[] = {4, 8, 12, 16, 20};
    for (int i = 0; i < 5; ++i) {
        part<QComboBox>(*window, "radiusSize")->setCurrentIndex(i);
        EXPECT_EQ(window->processor().supportEditor.getRadius(), expected[i]);
    }
}

struct WarningCase {
    int kind;
    QStringList parts;
};

TEST_F(Slicing, ThinOverhangWarningKindsAndItsCheckBox)
{
    const WarningCase cases[] = {{1, {"MainMsgT", "MainMsgV"}}, {2, {"MainMsgT"}}, {3, {"MainMsgV"}}};
    for (const WarningCase& c : cases) {
        presenter.messages.clear();
        MessageAnswer unticked;
        unticked.ok = true;
        presenter.script.push_back(unticked);
        window->showWarningAboutModel_Thin_Overhang(false, c.kind);
        ASSERT_EQ(presenter.messages.size(), 1u);
        QStringList texts;
        for (const QString& id : c.parts)
            texts << morvaP::tr(id.toLatin1().constData());
        EXPECT_EQ(presenter.messages[0].text, texts.join("\n"));
        EXPECT_EQ(presenter.messages[0].checkBoxId, QStringLiteral("MainMsgU"));
        EXPECT_TRUE(presenter.messages[0].checkBoxTicked);
        EXPECT_EQ(presenter.messages[0].type, 2);
        EXPECT_FALSE(window->thinOverhangWarningSuppressed());
    }
    MessageAnswer ticked;
    ticked.ok = ticked.checkBox = true;
    presenter.script.push_back(ticked);
    window->showWarningAboutModel_Thin_Overhang(false, 1);
    EXPECT_TRUE(window->thinOverhangWarningSuppressed());
    presenter.messages.clear();
    window->showWarningAboutModel_Thin_Overhang(true, 1);
    EXPECT_TRUE(presenter.messages.empty());
    window->showWarningAboutModel_RaftPathLength();
    ASSERT_EQ(presenter.ids(), QStringList{"MainMsg_SlicingRaftPathWarning"});
}


// The voxel infill is reached through an imported profile file: the window
// slices it into the job slice_bench writes from that file, which says the
// lattice was cut.
TEST_F(Slicing, AnImportedVoxelProfileSlicesAsTheBenchmarkDoes)
{
    const QString model = cube("cube.stl", 16.0);
    load(model);
    const std::string key = "infill_pattern(0=Automatic,1=Grid,2=Lines,3=Concentric): ";
    std::string profile = testsupport::readFile(window->profileFolder() + "profile_setting_value_PLA.ini");
    const size_t at = profile.find(key);
    ASSERT_NE(at, std::string::npos);
    profile.replace(at + key.size(), 1, "4");
    AnswerWith chooser(dir.filePath("voxel.ini"));
    testsupport::writeFile(chooser.path, profile);
    window->setProfileFileChooser(&chooser);
    presenter.messages.clear();
    part<QAction>(*window, "actionImport_Profile")->trigger();
    window->setProfileFileChooser(nullptr);
    ASSERT_EQ(presenter.ids(), QStringList{"MainMsgN"});
    ASSERT_EQ(window->engineSettings().editSliceProfile().infill_pattern.value, 4);

    ASSERT_TRUE(slice());
    QString printed;
    ASSERT_TRUE(runSliceBench(model, &printed));
    EXPECT_TRUE(printed.contains("infill pattern     : 4, voxel infill in 1 of 1 models\n")) << printed.toStdString();
    QFile ours(window->jobState().slicedFile);
    QFile theirs(benchOutput());
    ASSERT_TRUE(ours.open(QIODevice::ReadOnly));
    ASSERT_TRUE(theirs.open(QIODevice::ReadOnly));
    QByteArrayList withoutPicture;
    for (const QByteArray& line : ours.readAll().split('\n'))
        if (!line.startsWith(";IMAGE["))
            withoutPicture << line;
    EXPECT_TRUE(withoutPicture.join('\n') == theirs.readAll()) << "the window's job differs from slice_bench's";
}

} // namespace
