// The move, rotate, scale and copy windows on a real 3D view under Xvfb.
#include "common/Shots.h"
#include "common/WindowInput.h"
#include "dialogs/GuiWait.h"
#include "dialogs/MoveDialog.h"
#include "dialogs/MultiplyDialog.h"
#include "dialogs/MultiplyTarget.h"
#include "dialogs/RotationDialog.h"
#include "dialogs/ScaleDialog.h"
#include "mainwindow/ViewerToolView.h"
#include "viewer/ViewerFixture.h"
#include "viewer/VboVolume.h"

#include <QDir>
#include <QTimer>
#include <cmath>

namespace {

// Same orientation, whatever the quaternion's sign.
bool sameOrientation(const qglviewer::Quaternion& a, const qglviewer::Quaternion& b)
{
    // A quaternion and its negative are the same rotation, so unit quaternions match when their
    // dot product is 1 or -1. The tolerance allows about 0.16 degrees; a quarter turn apart gives
    // 0.707 and fails.
    const double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    return std::fabs(std::fabs(dot) - 1.0) < 1e-6;
}

// The click a user makes into a box before typing there, which activates
// the tool window; the test activates it itself. Waited for is the tool
// window itself holding the keyboard: Qt counts a window active while the
// window it stands over is, and a box focused then has the focus only once
// the tool window's own activation comes.
void focusIn(QWidget* box)
{
    box->window()->activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([box] { return QApplication::activeWindow() == box->window(); }, 60000))
        << "the tool window never got the keyboard";
    box->setFocus();
}

// Adds the tool view to the viewer fixture. The view is built on the fixture's viewer, so it is
// created after the base's SetUp() and released before the base's TearDown().
struct ToolWindowTest : ViewerTest {
    void SetUp() override
    {
        ViewerTest::SetUp();
        view.reset(new ViewerToolView(viewer.get()));
    }
    void TearDown() override
    {
        view.reset();
        ViewerTest::TearDown();
    }
    // Dereferences the selection, so a model must be selected first. The tests count on addCube()
    // and addModel() leaving the new model selected.
    VboVolume& selected() { return *viewer->getSelectedVolume(); }
    qglviewer::Vec position() { return selected().getFrame().position(); }

    std::unique_ptr<ViewerToolView> view;
};

} // namespace

// ---- Move

TEST_F(ToolWindowTest, MoveAppliesTypedDistancesAndClearsTheBoxes)
{
    addCube(20, 100, 100);
    MoveDialog dlg(viewer.get(), view.get());
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg, 60000));
    testsupport::saveShot(&dlg, "move", "toolwindows");
    EXPECT_EQ(dlg.windowTitle(), "Position");
    EXPECT_EQ(dlg.ui.doubleSpinBox_trans_x->decimals(), 1);
    EXPECT_DOUBLE_EQ(dlg.ui.doubleSpinBox_trans_x->minimum(), -200.0);
    EXPECT_DOUBLE_EQ(dlg.ui.doubleSpinBox_trans_y->maximum(), 200.0);
    EXPECT_TRUE(dlg.windowFlags() & Qt::WindowStaysOnTopHint);

    // The boxes hold distances to add, not a position: 100 + 12.5 = 112.5 and 100 - 3 = 97. They
    // must go back to 0 afterwards, or a second click would move the model again.
    dlg.ui.doubleSpinBox_trans_x->setValue(12.5);
    dlg.ui.doubleSpinBox_trans_y->setValue(-3);
    windowinput::clickThroughWindow(dlg.ui.pushButton_apply_trans);
    EXPECT_NEAR(position().x, 112.5, 1e-4);
    EXPECT_NEAR(position().y, 97.0, 1e-4);
    EXPECT_NEAR(selected().calc_min_real().z(), 0.0, 1e-4);
    EXPECT_EQ(dlg.ui.doubleSpinBox_trans_x->value(), 0.0);
    EXPECT_EQ(dlg.ui.doubleSpinBox_trans_y->value(), 0.0);
}

TEST_F(ToolWindowTest, MoveReturnInTheYBoxAppliesBothEscapeKeepsItOpen)
{
    addCube(20, 100, 100);
    MoveDialog dlg(viewer.get(), view.get());
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg, 60000));
    // X is set from code and Return is pressed in the Y box, so the X move below shows that Return
    // applies both boxes and not just the one with the focus.
    dlg.ui.doubleSpinBox_trans_x->setValue(12.5);
    focusIn(dlg.ui.doubleSpinBox_trans_y);
    // Typing replaces the selected text; without this the new digits would mix with the value
    // already in the box.
    dlg.ui.doubleSpinBox_trans_y->selectAll();
    windowinput::typeThroughWindow(dlg.ui.doubleSpinBox_trans_y, QStringLiteral("-3"));
    windowinput::keyThroughWindow(dlg.ui.doubleSpinBox_trans_y, Qt::Key_Return);
    EXPECT_NEAR(position().x, 112.5, 1e-4);
    EXPECT_NEAR(position().y, 97.0, 1e-4);
    EXPECT_EQ(dlg.ui.doubleSpinBox_trans_y->value(), 0.0);

    // Escape is tried both on the box and on the dialog itself, since QDialog closes on that key
    // by default whichever way it arrives.
    windowinput::keyThroughWindow(dlg.ui.doubleSpinBox_trans_y, Qt::Key_Escape);
    windowinput::keyThroughWindow(&dlg, Qt::Key_Escape);
    // Lets queued events run, so a close that was only posted would show in the checks below.
    QTest::qWait(50);
    EXPECT_TRUE(dlg.isVisible());
    // A dialog that has not ended reports 0, the value of Rejected, so this rules out an accept;
    // the visibility check above rules out a reject.
    EXPECT_EQ(dlg.result(), QDialog::Rejected); // nothing ended it
    EXPECT_NEAR(position().x, 112.5, 1e-4);
}

TEST_F(ToolWindowTest, MoveToCenterAndResetPosition)
{
    addCube(20, 40, 50);
    MoveDialog dlg(viewer.get(), view.get());
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg, 60000));
    windowinput::clickThroughWindow(dlg.ui.pushButton_bedcenter);
    QVector3D lo, hi;
    // Centring is judged by the middle of the model's bounds, not by its frame position, which
    // need not be the middle of the shape.
    selected().calc_min_max_real(lo, hi);
    const QVector3D c = viewer->plateCenter();
    EXPECT_NEAR((lo.x() + hi.x()) / 2, c.x(), 1e-3);
    EXPECT_NEAR((lo.y() + hi.y()) / 2, c.y(), 1e-3);
    EXPECT_NEAR(lo.z(), 0.0, 1e-4);
    // Reset goes back to the place where the model was added, (40, 50), not to the plate's centre.
    windowinput::clickThroughWindow(dlg.ui.pushButton_resetpos);
    EXPECT_NEAR(position().x, 40.0, 1e-4);
    EXPECT_NEAR(position().y, 50.0, 1e-4);
}

// A tool window shown while the view's window holds the keyboard, as a
// window manager leaves it before it answers the activation.
TEST_F(ToolWindowTest, FocusInTypesOnlyOnceTheToolWindowItselfHasTheKeyboard)
{
    addCube(20, 100, 100);
    viewer->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == viewer.get(); }, 60000));
    MoveDialog dlg(viewer.get(), view.get());
    // Keeps show() from taking the keyboard away from the view, so focusIn() has to bring the
    // activation about itself.
    dlg.setAttribute(Qt::WA_ShowWithoutActivating);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg, 60000));
    focusIn(dlg.ui.doubleSpinBox_trans_y);
    EXPECT_TRUE(dlg.ui.doubleSpinBox_trans_y->hasFocus());
    dlg.ui.doubleSpinBox_trans_y->selectAll();
    windowinput::typeThroughWindow(dlg.ui.doubleSpinBox_trans_y, QStringLiteral("-3"));
    windowinput::keyThroughWindow(dlg.ui.doubleSpinBox_trans_y, Qt::Key_Return);
    EXPECT_NEAR(position().y, 97.0, 1e-4);
}

// ---- Rotate

TEST_F(ToolWindowTest, RotateBoxesTurnAboutWorldXThenY)
{
    addModel({{0, 0, 0, 30, 20, 10}}, 100, 100);
    RotationDialog dlg(viewer.get(), view.get());
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg, 60000));
    testsupport::saveShot(&dlg, "rotate", "toolwindows");
    EXPECT_EQ(dlg.windowTitle(), "Rotation");
    QDoubleSpinBox* x = dlg.ui.doubleSpinBox_rot_x;
    EXPECT_EQ(x->decimals(), 0);
    EXPECT_DOUBLE_EQ(x->minimum(), -360);
    EXPECT_DOUBLE_EQ(x->maximum(), 360);
    EXPECT_DOUBLE_EQ(x->singleStep(), 10);

    // Kept so that each sequence of turns begins from the same orientation and the results can be
    // compared.
    const qglviewer::Quaternion start = selected().getFrame().orientation();
    x->setValue(90);
    dlg.ui.doubleSpinBox_rot_y->setValue(90);
    windowinput::clickThroughWindow(dlg.ui.pushButton_apply_rot);
    const qglviewer::Quaternion together = selected().getFrame().orientation();
    EXPECT_EQ(x->value(), 0.0);
    EXPECT_EQ(dlg.ui.doubleSpinBox_rot_y->value(), 0.0);
    EXPECT_NEAR(selected().calc_min_real().z(), 0.0, 1e-4);

    // Only the orientation is put back, directly on the frame; the comparisons that follow look at
    // nothing else.
    selected().getFrame().setOrientation(start);
    windowinput::clickThroughWindow(dlg.ui.pushButton_axisXplus90);
    windowinput::clickThroughWindow(dlg.ui.pushButton_axisYplus90);
    EXPECT_TRUE(sameOrientation(selected().getFrame().orientation(), together));

    // The opposite order must end elsewhere, or the match above would say nothing about order.
    // Turns of 90 degrees about X then Y and about Y then X give quaternions whose dot product is
    // 0.5, far from the 1 that sameOrientation() wants.
    selected().getFrame().setOrientation(start);
    windowinput::clickThroughWindow(dlg.ui.pushButton_axisYplus90);
    windowinput::clickThroughWindow(dlg.ui.pushButton_axisXplus90);
    EXPECT_FALSE(sameOrientation(selected().getFrame().orientation(), together));
}

TEST_F(ToolWindowTest, RotateFourQuarterTurnsReturnToTheStart)
{
    addModel({{0, 0, 0, 30, 20, 10}}, 100, 100);
    RotationDialog dlg(viewer.get(), view.get());
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg, 60000));
    const qglviewer::Quaternion start = selected().getFrame().orientation();
    QPushButton* const buttons[] = {dlg.ui.pushButton_axisXplus90, dlg.ui.pushButton_axisYplus90,
                                    dlg.ui.pushButton_axisZplus90};
    for (QPushButton* b : buttons) {
        // Four quarter turns make 360 degrees, which can leave the quaternion at the negative of
        // the start; sameOrientation() accepts that. Each button must end back at the start before
        // the next one is tried.
        for (int i = 0; i < 4; ++i)
            windowinput::clickThroughWindow(b);
        EXPECT_TRUE(sameOrientation(selected().getFrame().orientation(), start)) << b->objectName().toStdString();
    }
    windowinput::clickThroughWindow(dlg.ui.pushButton_axisZplus90);
    windowinput::clickThroughWindow(dlg.ui.pushButton_axisZminus90);
    EXPECT_TRUE(sameOrientation(selected().getFrame().orientation(), start));
}

TEST_F(ToolWindowTest, RotateLayFlatLeavesTheBoxesReturnAppliesEscapeStays)
{
    addModel({{0, 0, 0, 30, 20, 10}}, 100, 100);
    RotationDialog dlg(viewer.get(), view.get());
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg, 60000));
    // Left pending while Lay Flat is clicked: that button must neither apply the typed angle nor
    // clear it.
    dlg.ui.doubleSpinBox_rot_z->setValue(30);
    windowinput::clickThroughWindow(dlg.ui.pushButton_layFlat);
    EXPECT_EQ(dlg.ui.doubleSpinBox_rot_z->value(), 30.0);
    // The host records the calls made to it, so this shows Lay Flat handed over to it exactly once
    // and that nothing else was asked of it.
    EXPECT_EQ(host.calls, std::vector<std::string>{"convexHullRotateRun"});

    // Taken after Lay Flat, so the difference checked below comes from Return and the 30 degrees
    // alone.
    const qglviewer::Quaternion before = selected().getFrame().orientation();
    focusIn(dlg.ui.doubleSpinBox_rot_z);
    windowinput::keyThroughWindow(dlg.ui.doubleSpinBox_rot_z, Qt::Key_Return);
    EXPECT_EQ(dlg.ui.doubleSpinBox_rot_z->value(), 0.0);
    EXPECT_FALSE(sameOrientation(selected().getFrame().orientation(), before));
    windowinput::keyThroughWindow(dlg.ui.doubleSpinBox_rot_z, Qt::Key_Escape);
    QTest::qWait(50);
    EXPECT_TRUE(dlg.isVisible());

    windowinput::clickThroughWindow(dlg.ui.pushButton_resetori);
    // The origin frame holds the orientation that reset restores; the check after it makes sure
    // the model also rests on the plate at z = 0 again.
    EXPECT_TRUE(sameOrientation(selected().getFrame().orientation(), selected().getOriginFrame().orientation()));
    EXPECT_NEAR(selected().calc_min_real().z(), 0.0, 1e-4);
}

// ---- Scale

TEST_F(ToolWindowTest, ScaleShowsFactorsSizesAndTheMillimetreRange)
{
    addModel({{0, 0, 0, 150, 80, 40}}, 100, 100);
    ScaleDialog dlg(viewer.get(), view.get());
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg, 60000));
    testsupport::saveShot(&dlg, "scale", "toolwindows");
    EXPECT_EQ(dlg.windowTitle(), "Scale");
    EXPECT_EQ(dlg.ui.doubleSpinBox_scale_x->text(), "1.00");
    EXPECT_EQ(dlg.ui.doubleSpinBox_scale_z->text(), "1.00");
    EXPECT_EQ(dlg.ui.doubleSpinBox_scale_x_mm->text(), "150.00");
    EXPECT_EQ(dlg.ui.doubleSpinBox_scale_y_mm->text(), "80.00");
    EXPECT_EQ(dlg.ui.doubleSpinBox_scale_z_mm->text(), "40.00");
    // The millimetre range follows the model's size, from a tenth of it to a thousand times it:
    // 150 gives 15 to 150000.
    EXPECT_NEAR(dlg.ui.doubleSpinBox_scale_x_mm->minimum(), 15.0, 1e-3);
    EXPECT_NEAR(dlg.ui.doubleSpinBox_scale_x_mm->maximum(), 150000.0, 1e-2);
    EXPECT_FALSE(selected().isScaled()); // the window's own writes scale nothing
}

// The factors expected on the three axes after a 2 is typed into the X box, with the uniform box
// ticked or not.
struct UniformCase {
    bool uniform;
    QVector3D factors;
};
// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// base next to the one the fixture already has.
class ScaleUniform : public ToolWindowTest, public ::testing::WithParamInterface<UniformCase> {};

TEST_P(ScaleUniform, TypingTwoInXScalesByTheCheckBox)
{
    addModel({{0, 0, 0, 150, 80, 40}}, 100, 100);
    ScaleDialog dlg(viewer.get(), view.get());
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg, 60000));
    // Set in both cases, so the outcome does not hang on how the window opens.
    dlg.ui.checkBox_uniform_scale->setChecked(GetParam().uniform);
    focusIn(dlg.ui.doubleSpinBox_scale_x);
    dlg.ui.doubleSpinBox_scale_x->selectAll();
    // No Return follows: the model must scale as the text is typed, unlike in the move and rotate
    // windows, where the boxes wait to be applied.
    windowinput::typeThroughWindow(dlg.ui.doubleSpinBox_scale_x, QStringLiteral("2"));
    EXPECT_NEAR((selected().scaleFactors() - GetParam().factors).length(), 0.0, 1e-5);
    const QVector3D f = GetParam().factors;
    // Compared exactly, since 1 and 2 have exact values in both float and double. The millimetre
    // boxes show two decimals, hence the 0.011 allowed below; for X that is 150 * 2 = 300 in both
    // cases.
    EXPECT_EQ(dlg.ui.doubleSpinBox_scale_y->value(), double(f.y()));
    EXPECT_NEAR(dlg.ui.doubleSpinBox_scale_x_mm->value(), 150.0 * f.x(), 0.011);
    EXPECT_NEAR(dlg.ui.doubleSpinBox_scale_y_mm->value(), 80.0 * f.y(), 0.011);
    EXPECT_NEAR(dlg.ui.doubleSpinBox_scale_z_mm->value(), 40.0 * f.z(), 0.011);
    EXPECT_NEAR(selected().calc_min_real().z(), 0.0, 1e-3);
}
INSTANTIATE_TEST_SUITE_P(Cases, ScaleUniform,
                         ::testing::Values(UniformCase{true, QVector3D(2, 2, 2)}, UniformCase{false, QVector3D(2, 1, 1)}));

TEST_F(ToolWindowTest, ScaleMillimetresFollowTheSelectionAndReset)
{
    addModel({{0, 0, 0, 50, 30, 20}}, 60, 60);
    ScaleDialog dlg(viewer.get(), view.get());
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg, 60000));
    // With uniform scaling on, the X edit would change Y too, and the check for a Y factor of 1
    // would fail.
    dlg.ui.checkBox_uniform_scale->setChecked(false);
    // The other direction, from a size to a factor: 100 mm on a 50 mm model is 2.00.
    dlg.ui.doubleSpinBox_scale_x_mm->setValue(100.0);
    EXPECT_EQ(dlg.ui.doubleSpinBox_scale_x->text(), "2.00");
    EXPECT_NEAR(selected().scaleFactors().x(), 2.0f, 1e-5);
    EXPECT_NEAR(selected().scaleFactors().y(), 1.0f, 1e-5);

    // A new selection refreshes all six boxes and the ranges.
    addModel({{0, 0, 0, 10, 12, 14}}, 160, 160);
    EXPECT_EQ(dlg.ui.doubleSpinBox_scale_x->text(), "1.00");
    EXPECT_EQ(dlg.ui.doubleSpinBox_scale_x_mm->text(), "10.00");
    EXPECT_EQ(dlg.ui.doubleSpinBox_scale_y_mm->text(), "12.00");
    EXPECT_EQ(dlg.ui.doubleSpinBox_scale_z_mm->text(), "14.00");
    EXPECT_NEAR(dlg.ui.doubleSpinBox_scale_x_mm->maximum(), 10000.0, 1e-2);

    // Back to the first model. Its 2.00 and 100.00 must come from the model itself, as the boxes
    // have shown the second one's values in between.
    viewer->selectVolume(0);
    EXPECT_EQ(dlg.ui.doubleSpinBox_scale_x->text(), "2.00");
    EXPECT_EQ(dlg.ui.doubleSpinBox_scale_x_mm->text(), "100.00");
    windowinput::clickThroughWindow(dlg.ui.pushButton_resetscale);
    EXPECT_EQ(dlg.ui.doubleSpinBox_scale_x->text(), "1.00");
    EXPECT_EQ(dlg.ui.doubleSpinBox_scale_x_mm->text(), "50.00");
    EXPECT_EQ(dlg.ui.doubleSpinBox_scale_y_mm->text(), "30.00");
    EXPECT_NEAR(selected().scaleFactors().x(), 1.0f, 1e-6);
}

TEST_F(ToolWindowTest, ScaleNoKeyPressesAButtonOrClosesIt)
{
    addModel({{0, 0, 0, 50, 30, 20}}, 60, 60);
    ScaleDialog dlg(viewer.get(), view.get());
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg, 60000));
    dlg.ui.doubleSpinBox_scale_x->setValue(3.0); // scales, so "Reset Scale" would show
    // Taken after the scaling, so a key that set off the reset button would show as a change.
    const QVector3D factors = selected().scaleFactors();
    focusIn(dlg.ui.doubleSpinBox_scale_y);
    // Return and Enter would press a default button, Space a focused one, and Escape would close a
    // dialog. Each is sent to the box and to the dialog itself, so both ways in are covered.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_Space}) {
        windowinput::keyThroughWindow(dlg.ui.doubleSpinBox_scale_y, key);
        windowinput::keyThroughWindow(&dlg, key);
    }
    QTest::qWait(50);
    EXPECT_TRUE(dlg.isVisible());
    // Compared exactly: the keys must not touch the factors at all, not even by a rounding step.
    EXPECT_EQ(selected().scaleFactors(), factors);
}

// ---- Copy

namespace {
// Serves as the dialog's parent widget and as the target of its copies, and only records what it
// is asked. Each request adds one entry to both vectors, so equal positions belong to the same
// request.
class CopyWindow : public QWidget, public MultiplyTarget {
public:
    void MultiplySelectedObject(int count) override
    {
        // Calling an empty std::function throws, so a test that sets no probe records false here.
        hiddenWhileCopying.push_back(dialogHidden && dialogHidden());
        counts.push_back(count);
    }
    std::vector<int> counts;
    std::vector<bool> hiddenWhileCopying;
    std::function<bool()> dialogHidden;
};

// Runs the dialog modally; `act` is queued to run once it shows.
template <class F>
void runCopyDialog(QWidget* parent, MultiplyTarget* target, F act)
{
    MultiplyDialog dlg(parent, target);
    // Runs inside exec(), which blocks below until the dialog ends. With the dialog as context the
    // timer is dropped if the dialog goes first, so the references it captures stay valid.
    QTimer::singleShot(0, &dlg, [&] {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dlg, 60000)) << "the dialog never showed";
        act(dlg);
        // Never hang the test when the act did not end it.
        QTimer::singleShot(2000, &dlg, [&] { dlg.done(-1); });
    });
    dlg.exec();
    // -1 is neither Accepted (1) nor Rejected (0), so it can only come from the two-second
    // fallback and tells a dialog that closed by itself from one that had to be ended.
    EXPECT_NE(dlg.result(), -1) << "the dialog did not close";
}
} // namespace

TEST(CopyDialog, OpensAtOneWithTheStandardRange)
{
    CopyWindow window;
    // The same object is passed twice, first as the parent widget and then as the target that
    // makes the copies.
    MultiplyDialog dlg(&window, &window);
    EXPECT_EQ(dlg.ui.spinBox_num->value(), 1);
    EXPECT_EQ(dlg.ui.spinBox_num->minimum(), 0);
    EXPECT_EQ(dlg.ui.spinBox_num->maximum(), 99);
    EXPECT_EQ(dlg.windowTitle(), "Selected model will be copied.");
    // The default button is the one a dialog presses on Return, which the next test relies on.
    EXPECT_TRUE(dlg.ui.pushButton_ok->isDefault());
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg, 60000));
    testsupport::saveShot(&dlg, "copy", "toolwindows");
}

TEST(CopyDialog, ReturnCopiesEscapeAndCancelDoNot)
{
    CopyWindow window;
    window.resize(600, 400);
    window.show();
    runCopyDialog(&window, &window, [](MultiplyDialog& d) {
        focusIn(d.ui.spinBox_num);
        d.ui.spinBox_num->selectAll();
        windowinput::typeThroughWindow(d.ui.spinBox_num, QStringLiteral("3"));
        windowinput::keyThroughWindow(d.ui.spinBox_num, Qt::Key_Return);
    });
    EXPECT_EQ(window.counts, std::vector<int>{3});
    runCopyDialog(&window, &window, [](MultiplyDialog& d) {
        focusIn(d.ui.spinBox_num);
        windowinput::keyThroughWindow(d.ui.spinBox_num, Qt::Key_Escape);
    });
    runCopyDialog(&window, &window,
                  [](MultiplyDialog& d) { windowinput::clickThroughWindow(d.ui.pushButton_cancel); });
    // Still the single 3 from the first run: neither Escape nor Cancel added a request.
    EXPECT_EQ(window.counts, std::vector<int>{3});
}

TEST(CopyDialog, OkHidesBeforeCopyingAndPassesTheCount)
{
    CopyWindow window;
    window.show();
    MultiplyDialog* current = nullptr;
    // Asked from inside MultiplySelectedObject(), while the dialog that made the request still
    // exists. Each run points `current` at its own dialog before clicking OK.
    window.dialogHidden = [&] { return current && !current->isVisible(); };
    // The opening value and both ends of the range. A count of 0 must be passed on like the
    // others, not dropped.
    for (int count : {1, 0, 99}) {
        runCopyDialog(&window, &window, [&](MultiplyDialog& d) {
            current = &d;
            EXPECT_EQ(d.ui.spinBox_num->value(), 1); // every opening starts at 1
            d.ui.spinBox_num->setValue(count);
            windowinput::clickThroughWindow(d.ui.pushButton_ok);
        });
    }
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(window.counts, (std::vector<int>{1, 0, 99}));
    EXPECT_EQ(window.hiddenWhileCopying, (std::vector<bool>{true, true, true}));
}

TEST(CopyDialog, HandedTheWindowItCopiesUnderAnyParent)
{
    CopyWindow window;
    QWidget other;
    other.resize(300, 200);
    other.show();
    // The parent here cannot copy anything, so the count can reach the window only through the
    // target argument.
    runCopyDialog(&other, &window, [](MultiplyDialog& d) {
        d.ui.spinBox_num->setValue(2);
        windowinput::clickThroughWindow(d.ui.pushButton_ok);
    });
    EXPECT_EQ(window.counts, std::vector<int>{2});
}

// The copies are made by the window handed to the dialog only: a dialog over
// a plain widget inside a copying window, handed none, makes none, and
// neither does the window around it.
TEST(CopyDialog, WithoutAWindowToCopyCopiesNothing)
{
    CopyWindow window;
    window.resize(600, 400);
    auto* plain = new QWidget(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 60000));
    // The first parent sits inside a window that could copy, which would catch a dialog searching
    // upwards for one; the second run has no parent at all. The cast gives both list entries the
    // same type.
    for (QWidget* parent : {plain, static_cast<QWidget*>(nullptr)}) {
        bool hidden = false;
        runCopyDialog(parent, nullptr, [&hidden](MultiplyDialog& d) {
            d.ui.spinBox_num->setValue(4);
            windowinput::clickThroughWindow(d.ui.pushButton_ok);
            // Read straight after the click, before the fallback timer in runCopyDialog() could
            // have closed the dialog instead.
            hidden = !d.isVisible();
        });
        EXPECT_TRUE(hidden) << "OK must still close the dialog";
    }
    EXPECT_TRUE(window.counts.empty());

    // The same click with the window as parent copies: the check above can fail.
    runCopyDialog(&window, &window, [](MultiplyDialog& d) {
        d.ui.spinBox_num->setValue(4);
        windowinput::clickThroughWindow(d.ui.pushButton_ok);
    });
    EXPECT_EQ(window.counts, std::vector<int>{4});
}

