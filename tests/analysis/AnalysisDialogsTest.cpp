// The analysis and orientation dialogs as real windows over a main window
// that implements the analysis window interface.
#include "AnalysisWindowFixture.h"
#include "common/WindowInput.h"
#include "common/Shots.h"
#include "analysis/OptimizedDialog.h"
#include "analysis/VolumeAnalysisDialog.h"
#include "viewer/VboVolume.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <qcustomplot.h>

using analysisfixtures::Window;

namespace {

// Counts the lines that end in " mm" in captured output. The tests read each one as a thickness
// recolouring, so the count tells a missing one (0) from a doubled one (2).
int countThinLengthLines(const std::string& out)
{
    int n = 0;
    for (size_t at = out.find(" mm\n"); at != std::string::npos; at = out.find(" mm\n", at + 1))
        ++n;
    return n;
}

// The slider counts hundredths of a millimetre while the record holds micrometres, so a width of
// 400 gives slider 40 and the text 0.40. The support angle is cut to whole degrees: 45.9 gives 45,
// where rounding would give 46.
TEST(AnalysisDialog, OpensFromTheExtrusionWidthAndSupportAngle)
{
    Window window;
    window.add(fixtures::box(0, 0, 0, 10000, 2000, 2000));
    // Profile first: a profile change makes the record convert again.
    window.settings.editSliceProfile().support_angle.value = 45.9;
    window.settings.record().extrusionWidth = 400;
    window.show();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(window.openAnalysis());
    const std::string out = testing::internal::GetCapturedStdout();
    Ui_VolumAnalysisDialogClass& ui = window.dialog->ui;
    EXPECT_EQ(ui.horizontalSlider_minthick->value(), 40);
    EXPECT_EQ(ui.doubleSpinBox_minthick->text(), QString("0.40"));
    EXPECT_EQ(countThinLengthLines(out), 1);
    EXPECT_EQ(ui.horizontalSlider_overhang->value(), 45);
    EXPECT_EQ(ui.spinBox_overhang->value(), 45);
    EXPECT_FALSE(window.menusEnabled);
    EXPECT_FALSE(window.dialog->isOverhangChecked());
    EXPECT_TRUE(ui.horizontalSlider_minthick->isEnabled());
    EXPECT_FALSE(ui.horizontalSlider_overhang->isEnabled());
    EXPECT_TRUE(window.analysis.hasOverhangColors());
    QApplication::processEvents();
    testsupport::saveShot(window.dialog, "analysis_dialog", "analysis");
}

TEST(AnalysisDialog, SpinBoxAndSliderFollowEachOtherRecolouringOnce)
{
    Window window;
    window.add(fixtures::box(0, 0, 0, 10000, 2000, 2000));
    window.show();
    ASSERT_TRUE(window.openAnalysis());
    Ui_VolumAnalysisDialogClass& ui = window.dialog->ui;
    testing::internal::CaptureStdout();
    // Each control writes to the other, so a change could echo back and colour twice. 1.23 must
    // arrive as slider 123 with a single printed line, and the same holds for 137 on the way back.
    ui.doubleSpinBox_minthick->setValue(1.23);
    EXPECT_EQ(countThinLengthLines(testing::internal::GetCapturedStdout()), 1);
    EXPECT_EQ(ui.horizontalSlider_minthick->value(), 123);
    testing::internal::CaptureStdout();
    ui.horizontalSlider_minthick->setValue(137);
    EXPECT_EQ(countThinLengthLines(testing::internal::GetCapturedStdout()), 1);
    EXPECT_EQ(ui.doubleSpinBox_minthick->text(), QString("1.37"));
    // A third decimal is not taken.
    ui.doubleSpinBox_minthick->setValue(1.234);
    EXPECT_EQ(ui.doubleSpinBox_minthick->text(), QString("1.23"));
    ui.checkBox_overhang->setChecked(true);
    EXPECT_TRUE(window.dialog->isOverhangChecked());
    EXPECT_FALSE(ui.doubleSpinBox_minthick->isEnabled());
    EXPECT_TRUE(ui.spinBox_overhang->isEnabled());
    ui.spinBox_overhang->setValue(60);
    EXPECT_EQ(ui.horizontalSlider_overhang->value(), 60);
}

// Qt's setValue emits valueChanged only on a real change. Angle 0 and a width of 5 micrometres,
// less than one slider step of 10, may give nothing to signal, so the colouring on opening cannot
// depend on a signal.
TEST(AnalysisDialog, InitialValuesThatRaiseNoChangeStillColourOnce)
{
    Window window;
    window.add(fixtures::box(0, 0, 0, 10000, 2000, 2000));
    window.settings.editSliceProfile().support_angle.value = 0;
    window.settings.record().extrusionWidth = 5;
    window.show();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(window.openAnalysis());
    EXPECT_EQ(countThinLengthLines(testing::internal::GetCapturedStdout()), 1);
    EXPECT_TRUE(window.analysis.hasThicknessColors());
    EXPECT_TRUE(window.analysis.hasOverhangColors());
    EXPECT_TRUE(window.analysis.thicknessFitsModel());
}

enum class Closing { Done, Escape, CloseBox };

class AnalysisDialogClosing : public ::testing::TestWithParam<Closing> {};

// Each way must end in DeleteAnalysisDialog, which queues the deletion, clears the window's
// pointer and enables the menus. The checks follow: menus and pointer first, the object itself
// once its deletion has run.
TEST_P(AnalysisDialogClosing, ClosingAnyWayForgetsItAndEnablesTheMenus)
{
    Window window;
    window.add(fixtures::box(0, 0, 0, 10000, 2000, 2000));
    window.show();
    ASSERT_TRUE(window.openAnalysis());
    // A second guarded pointer, because window.dialog is cleared when deletion is merely
    // requested. This one turns null when the object is destroyed.
    QPointer<VolumeAnalysisDialog> dialog = window.dialog;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog, 60000));
    switch (GetParam()) {
    case Closing::Done:
        windowinput::clickThroughWindow(dialog->ui.pushButton_done);
        break;
    case Closing::Escape:
        // The user brings the window to the front first: the window manager's
        // part, and the test's X server has none.
        dialog->activateWindow();
        windowinput::keyThroughWindow(dialog, Qt::Key_Escape);
        break;
    case Closing::CloseBox:
        windowinput::closeThroughWindowSystem(dialog);
        break;
    }
    // The window system's close request comes through the X server.
    (void)QTest::qWaitFor([&] { return window.menusEnabled; }, 60000);
    // The wait's own result is not used: if the time runs out, menusEnabled is still false and
    // this check reports it.
    EXPECT_TRUE(window.menusEnabled);
    EXPECT_TRUE(window.dialog.isNull());
    // deleteLater only posts an event, and processing ordinary events can leave it queued. Sending
    // it here makes the next check definite.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

INSTANTIATE_TEST_SUITE_P(Ways, AnalysisDialogClosing,
                         ::testing::Values(Closing::Done, Closing::Escape, Closing::CloseBox));

// The parent is a plain widget and the window argument is null, so neither dialog has a model to
// work on. Moving the slider prints no thickness line, and starting the orientation analysis
// leaves the first thumbnail empty.
TEST(AnalysisDialog, WithoutTheMainWindowDoesNothing)
{
    QWidget other;
    testing::internal::CaptureStdout();
    VolumeAnalysisDialog dialog(&other, nullptr);
    dialog.ui.horizontalSlider_minthick->setValue(100);
    dialog.ui.pushButton_done->click();
    EXPECT_EQ(countThinLengthLines(testing::internal::GetCapturedStdout()), 0);
    OptimizedDialog orientation(&other, nullptr, true);
    orientation.ui.pushButton_startOptimize->click();
    EXPECT_TRUE(orientation.ui.thumbnailImage_0->pixmap(Qt::ReturnByValue).isNull());
}

// The window is handed in, so the parent only places the dialog.
TEST(AnalysisDialog, HandedTheWindowItWorksUnderAnyParent)
{
    Window window;
    window.add(fixtures::box(0, 0, 0, 10000, 2000, 2000));
    // The same preparation in the same order as openAnalysis, but the dialog gets another parent
    // and window.dialog stays unset.
    window.analysis.setMainWindow(&window, &window);
    window.analysis.setVolume(window.plate().getVolume(window.selected));
    window.analysis.slicing();
    ASSERT_TRUE(window.analysis.calcThickness());
    window.analysis.initializeOverhang();
    QWidget other;
    testing::internal::CaptureStdout();
    VolumeAnalysisDialog dialog(&other, &window);
    dialog.ui.horizontalSlider_minthick->setValue(100);
    // One line comes from building the dialog and one from moving the slider.
    EXPECT_EQ(countThinLengthLines(testing::internal::GetCapturedStdout()), 2);
    dialog.ui.pushButton_done->click();
    // DeleteAnalysisDialog counts the request before it tests its pointer. That pointer is null
    // here, so it returns without calling deleteLater on a dialog that lives on the stack.
    EXPECT_EQ(window.deleteRequests, 1);
}

TEST(OrientationDialog, AnalyzeShowsPicturesBarsRanksAndTheBest)
{
    Window window;
    window.add(fixtures::tShape(0, 8000, 12000, 20000, 10000, 14000, 0, 10000));
    window.show();
    // The user opens it from a window on the screen: a window manager has
    // placed the window by the time it is drawn.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 60000));
    // The window owns the dialog as its parent, and WA_DeleteOnClose also lets close() dispose of
    // it, so the pointer must not be used after that call.
    OptimizedDialog* dialog = new OptimizedDialog(&window, &window, true);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog, 60000));
    for (QPushButton* b : dialog->selectButtons)
        EXPECT_FALSE(b->isVisible());
    // Centred on the window, 30 px to the right. X puts the dialog's own
    // area where it was asked; a window manager's border stands left of it.
    EXPECT_EQ(dialog->geometry().x(), window.x() + window.width() / 2 - dialog->width() / 2 + 30);

    QTest::mouseClick(dialog->ui.pushButton_startOptimize, Qt::LeftButton);
    int best = 0;
    for (int k = 0; k < 6; ++k) {
        EXPECT_TRUE(dialog->selectButtons[k]->isVisible());
        EXPECT_FALSE(dialog->thumbnailLabels[k]->pixmap(Qt::ReturnByValue).isNull());
        EXPECT_EQ(dialog->barCharts[k]->plottableCount(), 3);
        const int rank = dialog->rankLabels[k]->property("rank").toInt();
        EXPECT_GE(rank, 1);
        EXPECT_EQ(dialog->rankLabels[k]->text(), QString("Rank %1").arg(rank));
        if (rank == 1) {
            ++best;
            EXPECT_EQ(dialog->directionFrames[k]->styleSheet(), QString("background-color: rgb(21, 44, 67);"));
        }
    }
    // At least one, not exactly one, because equal candidates share rank 1, as the cube in the
    // last test does.
    EXPECT_GE(best, 1);
    QApplication::processEvents();
    testsupport::saveShot(dialog, "orientation_dialog", "analysis");
    // The screen, so where it stands over the window shows.
    testsupport::saveShot(QApplication::primaryScreen()->grabWindow(0), "orientation_dialog_placed", "analysis");
    dialog->close();
}

TEST(OrientationDialog, SelectTwoTurnsNinetyAboutXFromTheOldOrientationAndCloses)
{
    Window window;
    zoltVolume& model = window.add(fixtures::tShape(0, 8000, 12000, 20000, 10000, 14000, 0, 10000));
    // This first turn makes the order of the rotations visible. 30 degrees about Z and then 90
    // about X take the X axis to (0.866, 0.5, 0) and on to (0.866, 0, 0.5); the other order would
    // end at (0.866, 0.5, 0).
    window.rotateSelected(30, 0, 0, 1);
    const qglviewer::Quaternion before = model.vbo->getFrame().orientation();
    window.show();
    QPointer<OptimizedDialog> dialog = new OptimizedDialog(&window, &window, true);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    QTest::mouseClick(dialog->ui.pushButton_startOptimize, Qt::LeftButton);
    QTest::mouseClick(dialog->ui.pushButton_select_2, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    const qglviewer::Quaternion expected = qglviewer::Quaternion(qglviewer::Vec(1, 0, 0), M_PI / 2) * before;
    // Rotated axes are compared, not the four components, because a quaternion and its negative
    // describe the same rotation.
    for (const qglviewer::Vec& v : {qglviewer::Vec(1, 0, 0), qglviewer::Vec(0, 1, 0), qglviewer::Vec(0, 0, 1)})
        EXPECT_NEAR((model.vbo->getFrame().orientation().rotate(v) - expected.rotate(v)).norm(), 0.0, 1e-6);
    EXPECT_NEAR(model.vbo->calc_min_real().z(), 0.0, 1e-4);
}

TEST(OrientationDialog, SettingsButtonOpensTheProfileDialogOfTheMode)
{
    for (const char* mode : {"easy", "advanced"}) {
        Window window;
        window.mode = mode;
        OptimizedDialog dialog(&window, &window, true);
        dialog.ui.profileSetting->click();
        EXPECT_EQ(window.easyDialogs, QString(mode) == "easy" ? 1 : 0);
        EXPECT_EQ(window.advancedDialogs, QString(mode) == "easy" ? 0 : 1);
    }
}

TEST(OrientationDialog, CancelledAnalyzeKeepsTheEarlierResults)
{
    Window window;
    window.add(fixtures::tShape(0, 8000, 12000, 20000, 10000, 14000, 0, 10000));
    OptimizedDialog dialog(&window, &window, true);
    dialog.optimizedStart();
    const QString rank0 = dialog.rankLabels[0]->text();
    const QString style0 = dialog.directionFrames[0]->styleSheet();
    // polls already includes the first run, so adding 3 places the cancel inside the second run.
    // The rank and frame style of the first candidate must survive a run that stopped midway.
    window.sink.cancelAtPoll = window.sink.polls + 3;
    dialog.optimizedStart();
    EXPECT_EQ(dialog.rankLabels[0]->text(), rank0);
    EXPECT_EQ(dialog.directionFrames[0]->styleSheet(), style0);
}

} // namespace

namespace {

// Six equal candidates have no spread, so dividing by a standard deviation would mean zero by
// zero. The values must be exactly 0.0, and a NaN would fail because it equals nothing. No
// candidate beats another, so all six get rank 1 and the best one's colours.
TEST(OrientationDialog, AllCandidatesEqualAreAllBestWithEmptyBars)
{
    Window window;
    window.add(fixtures::box(0, 0, 0, 10000, 10000, 10000));
    OptimizedDialog dialog(&window, &window, true);
    dialog.optimizedStart();
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(dialog.rankLabels[k]->text(), QString("Rank 1"));
        EXPECT_EQ(dialog.directionFrames[k]->styleSheet(), QString("background-color: rgb(21, 44, 67);"));
        EXPECT_EQ(dialog.rankLabels[k]->styleSheet(), QString("QLabel {color : #ffffff;}"));
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(dialog.getNormalValuewithSTDEV(k, c), 0.0);
        EXPECT_EQ(dialog.barCharts[k]->xAxis->tickLabelColor(), QColor(Qt::white));
    }
}

} // namespace
