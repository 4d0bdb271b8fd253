// The same plate gives the same job however it is sliced again, and a save or
// print after a change of anything the job is made of slices anew: in the real
// window under Xvfb with the recording presenter.
#include "LoadingFixtures.h"
#include "WindowFixture.h"
#include "harness/common/FormPart.h"

#include "printers/printControl.h"
#include "viewer/VboVolume.h"
#include "viewer/Viewer.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <algorithm>
#include <functional>

using namespace windowtest;
using namespace loadingfixture;

namespace {

// Opens and shows the window before each test and gives the ways to load, slice and save quietly.
// The helpers are public because the slicing paths below are free functions that get the fixture
// by reference. job() reads the file that the window's job state names as sliced, so it gives the
// result of the last slice, while save() gives the bytes of the file the user would get.
class SameJob : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        openShown();
    }

public:
    void load(const QString& path)
    {
        // The window's job state is given the file's path after the load, as a separate step.
        testing::internal::CaptureStdout();
        ASSERT_TRUE(window->loadModelFile(path));
        changeJob(*window, [&](morvaP::JobState& job) { job.file = path; });
        testing::internal::GetCapturedStdout();
    }
    // Runs `step` with its standard output swallowed.
    void quietly(const std::function<void()>& step)
    {
        // GoogleTest allows one capture of standard output at a time, so `step` must not call
        // load(), save() or quietly() itself.
        testing::internal::CaptureStdout();
        step();
        testing::internal::GetCapturedStdout();
    }
    // A file that cannot be opened gives an empty array, the same as an empty file. Callers check
    // for emptiness before they compare, since two failed reads would look equal.
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QByteArray job() const { return read(window->jobState().slicedFile); }
    QString summary() const { return part<QLabel>(*window, "printString")->text(); }
    int layers() const { return part<Viewer>(*window, "viewer")->layerPaths().layerCount(); }
    // Saves through the menu command into `target` and returns the saved file.
    QByteArray save(const QString& target)
    {
        // The answer for the file dialog is prepared first, because SaveGCode() asks for the
        // target while it runs. Only the last message has to be "saved"; others may come before
        // it.
        answerSaveWith(presenter, target);
        quietly([this] { window->SaveGCode(); });
        EXPECT_EQ(presenter.messages.back().id, QStringLiteral("MainMsgA")) << "the save did not end in \"saved\"";
        return read(target);
    }

    QTemporaryDir dir;
};

// ---- Three slices in a row of one plate

enum class Setting { Sink, CentreIsZero };

// One case joins a setting with a path to a slice. Two settings and five paths give the ten cases
// listed below.
struct ResliceCase {
    const char* name;
    Setting setting;
    // One slice by the path under test, from the view the path starts in;
    // returns the job file it made (the saved file for a save).
    QByteArray (*slice)(SameJob& test, morvaP& window, const QString& folder);
};

// GoogleTest finds this by argument lookup and prints the case by its name; without it a failure
// would show the raw bytes of the struct.
void PrintTo(const ResliceCase& c, std::ostream* os)
{
    *os << c.name;
}

// The fixture already derives from a test class, so the parameter comes in through
// WithParamInterface. The print job is a member so that printFromNormal can reach it through the
// fixture.
class SliceAgain : public SameJob, public ::testing::WithParamInterface<ResliceCase> {
public:
    printControl printJob;
};

// The layer view entered from the view `from` leaves it in.
QByteArray layerViewAfter(SameJob& test, morvaP& window, void (morvaP::*from)())
{
    // After the first round the window is already in the layer view. Going to the `from` view
    // first means that each round really enters the layer view anew.
    test.quietly([&] {
        (window.*from)();
        window.setLayerViewerModeForAction();
    });
    EXPECT_TRUE(window.isLayerViewerMode());
    return test.job();
}

QByteArray layerViewFromNormal(SameJob& test, morvaP& window, const QString&)
{
    return layerViewAfter(test, window, &morvaP::setNormalViewerModeForAction);
}

QByteArray saveFromNormal(SameJob& test, morvaP& window, const QString& folder)
{
    // The view change is captured on its own, because save() captures its output itself and two
    // captures cannot nest. Each round writes the same file name, and the bytes are read before
    // the next round replaces them.
    test.quietly([&] { window.setNormalViewerModeForAction(); });
    return test.save(folder + "/saved.gcode");
}

QByteArray printFromNormal(SameJob& test, morvaP& window, const QString&)
{
    // The cast holds because this function is used only in the cases of SliceAgain; a plain
    // SameJob passed here would be undefined behaviour.
    auto& self = static_cast<SliceAgain&>(test);
    test.quietly([&] {
        window.setNormalViewerModeForAction();
        window.setPrintJob(&self.printJob);
        // The flag would still be set from the round before, so it is cleared to make sure that a
        // true value below comes from this slice.
        self.printJob.m_completeFlag = false;
        window.SliceForPrint();
        window.setPrintJob(nullptr);
    });
    EXPECT_TRUE(self.printJob.m_completeFlag.load());
    EXPECT_TRUE(self.printJob.m_sliceResultFlag.load());
    return self.job();
}

// A profile dialog's OK while the layer view shows slices the plate again.
QByteArray profileOkInLayerView(SameJob& test, morvaP& window, const QString&)
{
    test.quietly([&] {
        // In the first round this enters the layer view and the call below then slices again;
        // later rounds are already there and go straight to Slice().
        if (!window.isLayerViewerMode())
            window.setLayerViewerModeForAction();
        EXPECT_TRUE(window.Slice());
    });
    return test.job();
}

QByteArray layerViewFromSupportEdit(SameJob& test, morvaP& window, const QString&)
{
    return layerViewAfter(test, window, &morvaP::setEditViewerModeForAction);
}

// Sink and centre are settings that a slice has to apply without leaving a trace on the plate.
// Were the plate itself moved by each slice, a sink of 0.5 would have become 1.0 by the second
// round and the jobs would differ. The setting is therefore made once, before the loop, and
// nothing is touched between the rounds.
TEST_P(SliceAgain, ThreeSlicesOfAnUntouchedPlateGiveOneJob)
{
    load(writeCube(dir, "cube.stl", 20.0));
    if (GetParam().setting == Setting::Sink)
        window->engineSettings().editSliceProfile().object_sink.value = 0.5;
    else
        window->engineSettings().editMachineProfile().machine_center_is_zero.value = true;

    std::vector<QByteArray> jobs;
    std::vector<std::string> summaries;
    for (int round = 0; round < 3; ++round) {
        presenter.messages.clear();
        jobs.push_back(GetParam().slice(*this, *window, dir.path()));
        summaries.push_back(summary().toStdString());
        // A message without an id or the "saved" one is fine; any other, such as a warning or an
        // error, fails the round.
        for (const RecordedMessage& m : presenter.messages)
            EXPECT_TRUE(m.id.isEmpty() || m.id == QLatin1String("MainMsgA")) << "round " << round << ": " << m.id.toStdString();
        // Two empty jobs would compare as equal, so an empty one ends the test here.
        ASSERT_FALSE(jobs.back().isEmpty()) << "round " << round;
    }
    // Compared inside EXPECT_TRUE so that a failure prints the sentence and not two whole jobs.
    EXPECT_TRUE(jobs[1] == jobs[0]) << "the second slice of the same plate differs from the first";
    EXPECT_TRUE(jobs[2] == jobs[0]) << "the third slice of the same plate differs from the first";
    EXPECT_EQ(summaries[1], summaries[0]);
    EXPECT_EQ(summaries[2], summaries[0]);
    // The two comparisons above would also hold for three empty labels.
    EXPECT_FALSE(summaries[0].empty());
}

// The last argument turns each case's name into the test's name. GoogleTest requires these names
// to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Paths, SliceAgain,
    ::testing::Values(ResliceCase{"SinkLayerView", Setting::Sink, layerViewFromNormal},
                      ResliceCase{"SinkSave", Setting::Sink, saveFromNormal},
                      ResliceCase{"SinkPrint", Setting::Sink, printFromNormal},
                      ResliceCase{"SinkProfileOk", Setting::Sink, profileOkInLayerView},
                      ResliceCase{"SinkFromSupportEdit", Setting::Sink, layerViewFromSupportEdit},
                      ResliceCase{"CentreLayerView", Setting::CentreIsZero, layerViewFromNormal},
                      ResliceCase{"CentreSave", Setting::CentreIsZero, saveFromNormal},
                      ResliceCase{"CentrePrint", Setting::CentreIsZero, printFromNormal},
                      ResliceCase{"CentreProfileOk", Setting::CentreIsZero, profileOkInLayerView},
                      ResliceCase{"CentreFromSupportEdit", Setting::CentreIsZero, layerViewFromSupportEdit}),
    [](const ::testing::TestParamInfo<ResliceCase>& info) { return std::string(info.param.name); });

} // namespace

// ---- Saving after a change slices again

// Support blocks of the model's layers (the raft's layers are typed support too).
int supportBlocks(const QByteArray& job)
{
    // Counting starts at the line of layer 0, so everything ahead of it is left out. A job without
    // that line gives 0, the same as one without support, so a count of 0 means something only
    // after a job from the same plate has shown more.
    const int first = job.indexOf(";LAYER:0\n");
    return first < 0 ? 0 : job.mid(first).count(";TYPE:SUPPORT");
}

TEST_F(SameJob, SupportsDeletedAfterTheSliceAreNotSaved)
{
    // A table: a thin leg under a wide top, so support under the top holds something.
    const QString path = dir.filePath("table.stl");
    // The leg is 10 by 10 and 20 high; the top spans 40 by 40 from height 20 to 24. The top thus
    // stands out 15 beyond the leg on every side.
    testsupport::writeFile(path, binaryStl({{{15, 15, 0}, {25, 25, 20}}, {{0, 0, 20}, {40, 40, 24}}}));
    load(path);
    window->setThinOverhangWarningSuppressed(true);
    quietly([this] { window->setEditViewerModeForAction(); });
    ASSERT_TRUE(window->isEditViewerMode());
    // Paint with the widest brush in the middle of the plane, seen from above.
    Viewer* viewer = part<Viewer>(*window, "viewer");
    part<QComboBox>(*window, "radiusSize")->setCurrentIndex(4);
    viewer->TopView();
    // Adds up the set support bits of all volumes on the plate, so 0 means that nothing has been
    // painted anywhere.
    auto supported = [this] {
        int on = 0;
        for (const std::vector<bool>& bits : window->plate().support.enabled)
            on += int(std::count(bits.begin(), bits.end(), true));
        return on;
    };
    ASSERT_EQ(supported(), 0) << "the profile asks for no support";
    // The plane is picked from its last drawing: stroke until one lands.
    const QPoint centre = viewer->rect().center();
    // qWaitFor runs the events between its tries, which lets the view draw itself. Each try is one
    // full stroke, and the first that sets a bit ends the wait; after 5 seconds the test gives up.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QTest::mouseMove(viewer, centre);
            QTest::mousePress(viewer, Qt::LeftButton, Qt::NoModifier, centre);
            QTest::mouseRelease(viewer, Qt::LeftButton, Qt::NoModifier, centre);
            return supported() > 0;
        },
        5000));

    quietly([this] { window->setLayerViewerModeForAction(); });
    ASSERT_TRUE(window->isLayerViewerMode());
    const QString target = dir.filePath("table.gcode");
    // This first save proves that the painted support reaches the job. Without it the count of 0
    // after the deletion would prove nothing.
    const QByteArray painted = save(target);
    ASSERT_GT(supportBlocks(painted), 0) << "the painted support is not in the job";

    window->DeleteAllSupports();
    // The deletion does not slice by itself: it leaves the job stale, and the save that follows
    // has to slice before it writes. Afterwards the job is current again and the window is still
    // in the layer view.
    EXPECT_TRUE(window->jobIsStale());
    const QByteArray deleted = save(target);
    EXPECT_EQ(supportBlocks(deleted), 0) << "the saved job still holds the deleted supports";
    EXPECT_TRUE(window->isLayerViewerMode());
    EXPECT_FALSE(window->jobIsStale());
}

TEST_F(SameJob, StartAndEndCodeEditedInTheLayerViewAreSaved)
{
    load(writeCube(dir, "cube.stl", 10.0));
    quietly([this] { window->setLayerViewerModeForAction(); });
    ASSERT_TRUE(window->isLayerViewerMode());
    const QString target = dir.filePath("cube.gcode");
    const QByteArray before = save(target);
    ASSERT_FALSE(before.isEmpty());

    // Set up before the dialog is opened, because ViewStartEndGcodeDlg() returns only after the
    // editor has closed, and it is this callback that presses its OK button.
    onNextModal(
        [](QWidget* editor) {
            auto* start = editor->findChild<QTextEdit*>("textEdit_startGcode");
            auto* end = editor->findChild<QTextEdit*>("textEdit_endGcode");
            ASSERT_TRUE(start && end);
            // The mark is added to the existing code, with a line feed on each side so that it
            // stands on a line of its own.
            start->setPlainText(start->toPlainText() + "\n;START MARK OF THE USER\n");
            end->setPlainText(end->toPlainText() + "\n;END MARK OF THE USER\n");
            editor->findChild<QPushButton*>("pushButton_ok")->click();
        },
        Qt::Key_Shift);
    window->ViewStartEndGcodeDlg();
    EXPECT_TRUE(window->isLayerViewerMode());
    EXPECT_TRUE(window->jobIsStale());

    const QByteArray after = save(target);
    EXPECT_TRUE(after.contains(";START MARK OF THE USER\n")) << "the saved job has the old start code";
    EXPECT_TRUE(after.contains(";END MARK OF THE USER\n")) << "the saved job has the old end code";
    // Being in the file is not enough: the start mark must come before the first layer and the end
    // mark after the last layer's heading.
    EXPECT_LT(after.indexOf(";START MARK OF THE USER"), after.indexOf(";LAYER:0"));
    EXPECT_GT(after.indexOf(";END MARK OF THE USER"), after.lastIndexOf(";LAYER:"));
}

// What a print decides by: the layer view's job is current until anything it
// is made of changes, and current again after the next slice.
TEST_F(SameJob, TheJobIsCurrentUntilWhatItIsMadeOfChanges)
{
    load(writeCube(dir, "cube.stl", 10.0));
    EXPECT_FALSE(window->jobIsStale()) << "nothing sliced to compare with";
    // The rows run in order on one plate and are not undone, so a fill density raised by 5 stays
    // raised for the rows after it. Deleting supports where there are none therefore has to come
    // before the support edit, which may switch one on.
    const struct {
        const char* what;
        bool staysCurrent;
        std::function<void(morvaP&)> change;
    } changes[] = {
        {"nothing", true, [](morvaP&) {}},
        {"deleting supports where there are none", true, [](morvaP& w) { w.DeleteAllSupports(); }},
        {"a profile value", false, [](morvaP& w) { w.engineSettings().editSliceProfile().fill_density.value += 5; }},
        {"the sink", false, [](morvaP& w) { w.engineSettings().editSliceProfile().object_sink.value = 0.3; }},
        {"the start code", false, [](morvaP& w) { w.engineSettings().editMachineProfile().startCode += ";more\n"; }},
        {"a model's place", false,
         [](morvaP& w) {
             // Moves the only cube on the plate by 3 along x through its frame, without going
             // through any window command.
             qglviewer::Frame& frame = w.plate().volumes.front().vbo->getFrame();
             frame.setPosition(frame.position() + qglviewer::Vec(3.0, 0.0, 0.0));
         }},
        {"a support edit", false,
         [](morvaP& w) {
             // Flips the last bit of the first volume that has any. A flip is a change whatever
             // the bit was, so the row does not depend on the state of the supports.
             for (std::vector<bool>& bits : w.plate().support.enabled)
                 if (!bits.empty()) {
                     bits.back() = !bits.back();
                     return;
                 }
         }},
    };
    // Entering the layer view makes the first slice, the one the first row is compared with.
    quietly([this] { window->setLayerViewerModeForAction(); });
    for (const auto& c : changes) {
        ASSERT_FALSE(window->jobIsStale()) << c.what;
        c.change(*window);
        EXPECT_EQ(window->jobIsStale(), !c.staysCurrent) << c.what;
        // Slices again so that the next row starts from a current job; the ASSERT at the top of
        // the loop checks that it does.
        quietly([this] { EXPECT_TRUE(window->Slice()); });
    }
}
