// The analysis and orientation windows opened from the real main window.
#include "harness/common/FormPart.h"
#include "common/WindowInput.h"
#include "tests/mainwindow/WindowFixture.h"
#include "viewer/VboVolume.h"

#include "analysis/OptimizedDialog.h"
#include "analysis/VolumeAnalysisDialog.h"
#include "harness/slicer/PlateFixtures.h"

#include <QProgressDialog>
#include <QWindow>

using windowtest::WindowTest;

namespace {

// Opens the analysis and orientation windows from the real main window and checks when they are
// refused, how they close and what state the main window is left in. A test calls open() first,
// then addModel(), which works on that window, and then triggers an action or calls the opener
// directly. Refusals are read from the recorded messages and the captured output, closing from the
// window's dialog pointers and the menu bar. The cancel test steers a measurement while it is
// running, through a timer and a step hold.
class AnalysisOpeners : public WindowTest {
protected:
    // A model shown where its file puts it, optionally selected, on the plate.
    zoltVolume& addModel(const fixtures::Mesh& mesh, bool select)
    {
        morvaP& w = *window;
        w.plate().volumes.emplace_back();
        zoltVolume& model = w.plate().volumes.back();
        fixtures::fill(model, mesh);
        model.vbo->getFrame().setPosition(qglviewer::Vec(100, 100, 50));
        const int index = int(w.plate().volumes.size()) - 1;
        // Selected even when the caller wants no selection, because OnPlatform() works on the
        // selected model; the selection is taken back afterwards.
        part<Viewer>(w, "viewer")->selectVolume(index);
        part<Viewer>(w, "viewer")->OnPlatform();
        if (!select)
            part<Viewer>(w, "viewer")->selectVolume(-1);
        return model;
    }
};

TEST_F(AnalysisOpeners, WithoutModelsOrSelectionTheUserIsTold)
{
    morvaP& w = open();
    // Through the menu actions, as the user opens them.
    testing::internal::CaptureStdout();
    // Enabled by hand, because trigger() does nothing on a disabled action and the refusal would
    // then never be reached.
    part<QAction>(w, "actionThickness_Overhang")->setEnabled(true);
    part<QAction>(w, "actionThickness_Overhang")->trigger();
    part<QAction>(w, "actionOptimized_Direction")->setEnabled(true);
    part<QAction>(w, "actionOptimized_Direction")->trigger();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("no model!\n"), std::string::npos);
    // An empty plate gives the MainMsgQ message and a plate without a selection gives MainMsgF,
    // once for each of the two windows.
    EXPECT_EQ(presenter.count("MainMsgQ"), 2);
    addModel(fixtures::box(0, 0, 0, 10000, 10000, 10000), false);
    testing::internal::CaptureStdout();
    w.ShowAnalysisDialog();
    w.ShowOptimizedDialog();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("no model selected!\n"), std::string::npos);
    EXPECT_EQ(presenter.count("MainMsgF"), 2);
    // Covers the four messages of both rounds, since the presenter keeps what it recorded earlier.
    for (const RecordedMessage& m : presenter.messages) {
        EXPECT_EQ(m.context, QString("morvaP"));
        EXPECT_EQ(m.type, MsgAlert);
        EXPECT_EQ(m.buttons, BtnOk);
    }
    EXPECT_TRUE(w.analysisDialog().isNull());
    EXPECT_TRUE(w.orientationDialog().isNull());
    // Opening the analysis disables the menu bar, so a refusal must not have got that far.
    EXPECT_TRUE(part<QMenuBar>(w, "menuBar")->isEnabled());
}

TEST_F(AnalysisOpeners, AnalysisOpensOnceAndDeleteOnTheModelClosesIt)
{
    morvaP& w = open();
    w.show();
    addModel(fixtures::box(0, 0, 0, 10000, 2000, 3000), true);
    w.ShowAnalysisDialog();
    // A guarded pointer, which turns null when the dialog is destroyed and can therefore be tested
    // after the window has let go of it.
    QPointer<VolumeAnalysisDialog> dialog = w.analysisDialog();
    ASSERT_FALSE(dialog.isNull());
    EXPECT_TRUE(w.isShownAnalysisDialog());
    EXPECT_FALSE(part<QMenuBar>(w, "menuBar")->isEnabled());
    EXPECT_FALSE(part<QPushButton>(w, "move")->isEnabled());
    w.ShowAnalysisDialog();
    // The second call must keep the dialog that is already open, not replace it or add another.
    EXPECT_EQ(w.analysisDialog(), dialog);

    // The Delete key reaches the window through the view: the analysis goes
    // before the model could.
    part<Viewer>(w, "viewer")->setFocus();
    QTest::keyClick(part<Viewer>(w, "viewer"), Qt::Key_Delete);
    // The window drops its pointer at once, while the dialog object itself may live on until its
    // deferred deletion.
    EXPECT_TRUE(w.analysisDialog().isNull());
    EXPECT_TRUE(part<QMenuBar>(w, "menuBar")->isEnabled());
    // The analysis must let go of the model as well, or it would hold a pointer to something the
    // user can now delete.
    EXPECT_EQ(w.volumeAnalysis().getVolume(), nullptr);
    // Deferred deletions are normally carried out by a running event loop; the test has none at
    // this point, so it delivers them itself.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(AnalysisOpeners, DoneClosesAndEnablesTheMenus)
{
    morvaP& w = open();
    w.show();
    addModel(fixtures::box(0, 0, 0, 10000, 2000, 3000), true);
    w.ShowAnalysisDialog();
    ASSERT_FALSE(w.analysisDialog().isNull());
    // Unlike the Delete key, this goes through the dialog's own button, and it must give the menus
    // back in the same way.
    QTest::mouseClick(w.analysisDialog()->ui.pushButton_done, Qt::LeftButton);
    EXPECT_TRUE(w.analysisDialog().isNull());
    EXPECT_TRUE(part<QMenuBar>(w, "menuBar")->isEnabled());
}

// Cancel clicked or Escape pressed on the measurement's progress, as a user gives them.
class AnalysisCancel : public AnalysisOpeners, public ::testing::WithParamInterface<bool> {};

TEST_P(AnalysisCancel, CancelOfTheMeasurementOpensNothing)
{
    const bool escape = GetParam();
    morvaP& w = open();
    w.show();
    // Many layers, so the measurement reports steps to hold it at.
    addModel(fixtures::sphere(0, 0, 0, 40000.0, 120, 240), true);
    // Shared by the hold and the timer: the measurement is held at its steps while this is false.
    bool cancelled = false;
    // The measurement waits at its steps until the input has been given on
    // its dialog, mapped by its own timer, however fast the machine measures.
    windowtest::setStepHold([&cancelled](int) { return !cancelled; });
    // ShowAnalysisDialog() does not return until the measurement ends, so the input has to come
    // from a timer that fires while the call is still running.
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        if (windowinput::standsOnScreen(progress)) {
            EXPECT_EQ(progress->windowTitle(), QString("Calculating.."));
            EXPECT_EQ(progress->labelText(), QString("Calculating Thickness.."));
            // Stopped before the input is given, so that a further tick cannot give it a second
            // time.
            timer.stop();
            if (escape)
                windowinput::keyThroughWindow(progress, Qt::Key_Escape);
            else
                windowinput::clickThroughWindow(progress->findChild<QPushButton*>());
            // Set last: releasing the hold earlier could let the measurement finish before the
            // click or key has arrived.
            cancelled = true;
        }
    });
    timer.start();
    testing::internal::CaptureStdout();
    w.ShowAnalysisDialog();
    const std::string out = testing::internal::GetCapturedStdout();
    // Without this, a measurement that ended before any input was given could pass for a cancelled
    // one.
    ASSERT_TRUE(cancelled);
    EXPECT_NE(out.find("canceled!\n"), std::string::npos);
    EXPECT_TRUE(w.analysisDialog().isNull());
    EXPECT_TRUE(part<QMenuBar>(w, "menuBar")->isEnabled());
}

// The parameter picks the input: false clicks the button, true presses Escape, and the test names
// say which.
INSTANTIATE_TEST_SUITE_P(Keys, AnalysisCancel, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Escape" : "Cancel"); });

TEST_F(AnalysisOpeners, OrientationWindowOpensModalAndDeletesItselfOnClose)
{
    morvaP& w = open();
    w.show();
    addModel(fixtures::box(0, 0, 0, 10000, 20000, 5000), true);
    EXPECT_TRUE(w.getOptimizeMode());
    w.ShowOptimizedDialog();
    QPointer<OptimizedDialog> dialog = w.orientationDialog();
    ASSERT_FALSE(dialog.isNull());
    // Modal, yet ShowOptimizedDialog() has already returned, so the dialog is shown without a
    // nested event loop that would block the test.
    EXPECT_TRUE(dialog->isModal());
    EXPECT_TRUE(dialog->isVisible());
    dialog->close();
    // Closing merely schedules the deletion, so the pointer is checked after the pending deletions
    // have been delivered.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

} // namespace
