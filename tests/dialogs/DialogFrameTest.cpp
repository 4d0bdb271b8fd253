// The shared window frame on real dialogs under the test display.
#include "dialogs/DialogFrame.h"

#include <QApplication>
#include <QScreen>
#include <QDialog>
#include <QMouseEvent>
#include <QLabel>
#include <QPushButton>
#include <QWindow>
#include <QTest>
#include "GuiWait.h"
#include "common/Shots.h"
#include <gtest/gtest.h>

namespace {

// Sends the event straight to the widget, past the window system and Qt's search for a child under
// the pointer, so the local and global points are whatever the caller names. The handlers have run
// by the time it returns.
void press(QWidget* w, QPoint local, QPoint global)
{
    QMouseEvent e(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A move carries no button of its own: the event's button is NoButton, and the held left button
// shows in the button state. Local and global are separate so that a test can vary one and hold
// the other.
void drag(QWidget* w, QPoint local, QPoint global)
{
    QMouseEvent e(QEvent::MouseMove, local, global, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Placed before it maps, as a program places its window: a window manager
// puts it there before the window is drawn, so nothing moves it later.
void showAt(QWidget* w, QPoint pos)
{
    w->move(pos);
    w->show();
    // An ASSERT leaves just this function, so when the window is not exposed the failure is
    // recorded but the calling test goes on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 60000));
    WAIT_EQ(w->pos(), pos);
}

// Where the dialog was put: its frame there, or its own area. Until the
// window manager has framed a window once, X puts the area the program asks
// for where it asked and the frame goes around it; bare, both are the same.
bool placedAt(const QWidget* w, QPoint at)
{
    // pos() counts the window manager's frame, geometry() leaves it out.
    return w->pos() == at || w->geometry().topLeft() == at;
}

// A macro, so that a failure names the line of the test that used it. The result of the wait is
// dropped because the check after it decides, and prints both positions. Both arguments are
// evaluated many times and must have no side effects.
#define WAIT_PLACED(w, at)                                                                               \
    do {                                                                                                 \
        static_cast<void>(QTest::qWaitFor([&] { return placedAt(w, at); }, guiWaitMs));                  \
        EXPECT_TRUE(placedAt(w, at)) << "frame at " << (w)->pos().x() << "," << (w)->pos().y() << ", area at " \
                                     << (w)->geometry().x() << "," << (w)->geometry().y();              \
    } while (0)

TEST(DialogFrame, SetsTheDialogFlags)
{
    QDialog dialog;
    DialogFrame::install(&dialog, DialogFrameOptions::dialogFrame());
    const Qt::WindowFlags f = dialog.windowFlags();
    EXPECT_TRUE(f & Qt::CustomizeWindowHint);
    EXPECT_TRUE(f & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(f & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(f & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(f & Qt::WindowStaysOnTopHint);
    // Changing window flags can also change the window type, which sits in the same bits; the
    // dialog must remain a Qt::Dialog.
    EXPECT_EQ(dialog.windowType(), Qt::Dialog);

    QDialog tool;
    DialogFrame::install(&tool, DialogFrameOptions::toolWindowFrame());
    EXPECT_TRUE(tool.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(DialogFrame::of(&tool)->options().window, DialogFrameOptions::Window::Tool);
}

// The point pressed stays under the pointer, with or without a window
// manager's frame around the dialog.
TEST(DialogFrame, DragFollowsThePointer)
{
    QDialog dialog;
    dialog.resize(200, 100);
    DialogFrame::install(&dialog, DialogFrameOptions::dialogFrame());
    showAt(&dialog, QPoint(0, 0));
    press(&dialog, QPoint(10, 10), QPoint(10, 10));
    // The step from the press is (390, 290), short of the 500 pixel limit that the DragGuard rows
    // test.
    drag(&dialog, QPoint(400, 300), QPoint(400, 300));
    // Measured through mapToGlobal and not pos(), since pos() would be off by the width of a
    // window manager's frame.
    WAIT_EQ(dialog.mapToGlobal(QPoint(10, 10)), QPoint(400, 300));
}

// Through the real event path: a press on a label reaches the dialog and drags
// it; a press on a button stays with the button.
TEST(DialogFrame, DragsByLabelsButNotByButtons)
{
    QDialog dialog;
    dialog.resize(300, 200);
    auto* label = new QLabel("Drag me", &dialog);
    label->setGeometry(10, 10, 100, 30);
    auto* button = new QPushButton("Press", &dialog);
    button->setGeometry(10, 100, 100, 30);
    DialogFrame::install(&dialog, DialogFrameOptions::dialogFrame());
    showAt(&dialog, QPoint(100, 100));
    QWindow* win = dialog.windowHandle();

    // Sent to the QWindow and not to a widget, so Qt itself finds the child under the point: (20,
    // 20) lies in the label, which covers x 10 to 109 and y 10 to 39.
    QTest::mousePress(win, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    // Kept in the dialog's coordinates; in the label's own the same point would be (10, 10).
    EXPECT_EQ(DialogFrame::of(&dialog)->pressX, 20);
    EXPECT_EQ(DialogFrame::of(&dialog)->pressY, 20);
    QTest::mouseMove(win, QPoint(60, 50));
    // The pointer went from (20, 20) to (60, 50), so the dialog goes by (40, 30) from (100, 100).
    WAIT_EQ(dialog.pos(), QPoint(140, 130));
    // The screen, so a window manager's frame shows around the dialog.
    testsupport::saveShot(QGuiApplication::primaryScreen()->grabWindow(0), "dialog_dragged", "dialogs");
    // The dialog has moved along with the pointer, so in window coordinates the pointer is back at
    // the point pressed.
    QTest::mouseRelease(win, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));

    const QPoint before = dialog.pos();
    // Inside the button, which covers x 10 to 109 and y 100 to 129.
    QTest::mousePress(win, Qt::LeftButton, Qt::NoModifier, QPoint(20, 110));
    // A hand moves on in steps: off the button, and further.
    QTest::mouseMove(win, QPoint(80, 150));
    QTest::mouseMove(win, QPoint(90, 160));
    // There is no event to wait for when nothing should happen; the pause gives a wrong move time
    // to show.
    QTest::qWait(50);
    QTest::mouseRelease(win, Qt::LeftButton, Qt::NoModifier, QPoint(80, 150));
    EXPECT_EQ(dialog.pos(), before);
}

// One move after a press: how far its local point lies from the pressed one, the drag mode, and
// whether the dialog should follow.
struct StepCase {
    QPoint step;
    DialogFrameOptions::Drag drag;
    bool moves;
};

class DragGuard : public ::testing::TestWithParam<StepCase> {};

TEST_P(DragGuard, IgnoresStepsBeyond500Pixels)
{
    const StepCase c = GetParam();
    QDialog dialog;
    dialog.resize(200, 100);
    DialogFrameOptions o = DialogFrameOptions::dialogFrame();
    o.drag = c.drag;
    DialogFrame::install(&dialog, o);
    showAt(&dialog, QPoint(0, 0));
    // Outside the 200 x 100 dialog, which works because press() does no hit testing. With the
    // dialog at (0, 0), local and global are the same point here.
    const QPoint pressAt(600, 600);
    press(&dialog, pressAt, pressAt);
    const QPoint global(700, 650);
    // The global point moves by (100, 50) in each row, well under the limit, while the local step
    // varies. The guard is therefore tested on the local distance alone.
    drag(&dialog, pressAt + c.step, global);
    if (c.moves) {
        // Following the pointer puts the dialog's area at (700 - 600, 650 - 600) = (100, 50).
        WAIT_EQ(dialog.mapToGlobal(pressAt), global);
    } else {
        QTest::qWait(50);
        EXPECT_EQ(dialog.pos(), QPoint(0, 0));
    }
}

using D = DialogFrameOptions::Drag;
// The limit is inclusive and holds for each axis and direction: 500 still moves the dialog, 501
// does not. Unguarded follows even a step of 900, and None ignores one of 10.
INSTANTIATE_TEST_SUITE_P(Steps, DragGuard,
                         ::testing::Values(StepCase{{500, 0}, D::Guarded, true}, StepCase{{-500, 0}, D::Guarded, true},
                                           StepCase{{0, 500}, D::Guarded, true}, StepCase{{0, -500}, D::Guarded, true},
                                           StepCase{{501, 0}, D::Guarded, false},
                                           StepCase{{-501, 0}, D::Guarded, false},
                                           StepCase{{0, 501}, D::Guarded, false},
                                           StepCase{{0, -501}, D::Guarded, false},
                                           StepCase{{501, 501}, D::Unguarded, true},
                                           StepCase{{0, -900}, D::Unguarded, true},
                                           StepCase{{10, 10}, D::None, false}));

TEST(DialogFrame, CentresOverTheParentOnEveryShow)
{
    QWidget parent;
    parent.resize(801, 600);
    showAt(&parent, QPoint(100, 50));
    // The expected place is worked out from this exact size, so a parent resized by the window
    // manager ends the test here.
    ASSERT_EQ(parent.size(), QSize(801, 600));

    QDialog dialog(&parent);
    dialog.setFixedSize(300, 200);
    DialogFrame::install(&dialog, DialogFrameOptions::dialogFrame());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 60000));
    // x is 100 + (801 - 300) / 2 = 350, the odd half pixel dropped; y is 50 + (600 - 200) / 2 =
    // 250.
    WAIT_PLACED(&dialog, QPoint(350, 250));

    // The user drags it away; shown again, it is back over the centre.
    press(&dialog, QPoint(5, 5), QPoint(355, 255));
    drag(&dialog, QPoint(45, 25), QPoint(395, 275));
    WAIT_EQ(dialog.mapToGlobal(QPoint(5, 5)), QPoint(395, 275));
    // The same dialog is shown twice, so a frame that centred just on the first show would leave
    // it where it was dragged.
    dialog.hide();
    dialog.show();
    WAIT_PLACED(&dialog, QPoint(350, 250));
}

// Where centring over the parent would put a dialog partly off the screen,
// it moves as little as brings it wholly onto the screen (1280 x 1024 here);
// over a parent that is not shown, and has no shown owner, it is centred on
// the screen.
struct ScreenCase {
    // Becomes the last part of the generated test's name, so it must be unique and hold only
    // letters, digits and underscores.
    const char* name;
    QRect parent;  // where the parent stands
    bool shown;    // whether it is shown
    QSize dialog;
    QPoint expected;
};

class OntoTheScreen : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(OntoTheScreen, MovesAsLittleAsPutsItWhollyOnTheScreen)
{
    const ScreenCase c = GetParam();
    QWidget parent;
    parent.resize(c.parent.size());
    // A hidden parent still gets a position, so that a frame which wrongly centred over it would
    // land elsewhere: hiddenParentInside would give (400, 300) and not (540, 462).
    if (c.shown)
        showAt(&parent, c.parent.topLeft());
    else
        parent.move(c.parent.topLeft());
    QDialog dialog(&parent);
    dialog.setFixedSize(c.dialog);
    DialogFrame::install(&dialog, DialogFrameOptions::dialogFrame());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 60000));
    WAIT_PLACED(&dialog, c.expected);
}

// nearTheRightEdge centres at x = 1100 + (300 - 400) / 2 = 1050, but 1050 + 400 passes 1280, so x
// becomes 880 while y stays 150. nearTheBottom is pulled up from 950 to 1024 - 200 = 824, and
// leftOfTheScreen goes from -300 to 0. A dialog larger than the screen cannot fit, and its top
// left corner goes to (0, 0). With a hidden parent, x is (1280 - 700) / 2 = 290.
INSTANTIATE_TEST_SUITE_P(
    Cases, OntoTheScreen,
    ::testing::Values(ScreenCase{"centredInside", {100, 50, 801, 600}, true, {300, 200}, {350, 250}},
                      ScreenCase{"hiddenParentWiderDialog", {0, 0, 400, 300}, false, {700, 200}, {290, 412}},
                      ScreenCase{"hiddenParentInside", {300, 200, 400, 300}, false, {200, 100}, {540, 462}},
                      ScreenCase{"nearTheRightEdge", {1100, 100, 300, 300}, true, {400, 200}, {880, 150}},
                      ScreenCase{"nearTheBottom", {100, 900, 300, 300}, true, {300, 200}, {100, 824}},
                      ScreenCase{"leftOfTheScreen", {-250, 100, 300, 300}, true, {400, 200}, {0, 150}},
                      ScreenCase{"largerThanTheScreen", {100, 100, 300, 300}, true, {1400, 1100}, {0, 0}}),
    [](const ::testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

TEST(DialogFrame, OverAHiddenParentCentresOverItsShownOwner)
{
    QWidget owner;
    owner.resize(600, 400);
    showAt(&owner, QPoint(100, 100));
    // A dialog the owner keeps hidden, as the printer settings at start-up.
    QDialog hidden(&owner);
    hidden.resize(621, 362);
    QDialog message(&hidden);
    message.setFixedSize(700, 150);
    DialogFrame::install(&message, DialogFrameOptions::dialogFrame());
    message.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&message, 60000));
    // The owner's centre less half the message: (50, 225). The message is wider than its owner yet
    // still fits the screen, so nothing shifts it.
    WAIT_PLACED(&message, QPoint(100 + 300 - 350, 100 + 200 - 75));
}

TEST(DialogFrame, OffsetAndOtherOwnerCentreing)
{
    QWidget owner;
    owner.resize(400, 400);
    showAt(&owner, QPoint(200, 100));
    QWidget parent;
    parent.resize(100, 100);
    showAt(&parent, QPoint(0, 0));

    QDialog dialog(&parent);
    dialog.setFixedSize(100, 100);
    DialogFrameOptions o = DialogFrameOptions::dialogFrame();
    // Takes precedence over the parent, which is shown too; centring over that one would give (0,
    // 0).
    o.centreOver = &owner;
    o.centreOffset = QPoint(30, 0);
    DialogFrame::install(&dialog, o);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 60000));
    // The offset is added after centring: 350 + 30 = 380 across, 250 down.
    WAIT_PLACED(&dialog, QPoint(200 + 200 - 50 + 30, 100 + 200 - 50));
}

TEST(DialogFrame, WithoutAParentKeepsQtsPlacement)
{
    QDialog plain;
    plain.setFixedSize(300, 200);
    plain.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plain, 60000));
    // The reference is measured, not written down, because the place depends on the platform. Both
    // dialogs have the same size, and this one is hidden before the other is shown.
    const QPoint qtPlacement = plain.pos();
    plain.hide();

    QDialog framed;
    framed.setFixedSize(300, 200);
    DialogFrame::install(&framed, DialogFrameOptions::dialogFrame());
    framed.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&framed, 60000));
    EXPECT_EQ(framed.pos(), qtPlacement);
}

struct KeyCase {
    const char* name;
    DialogFrameOptions::Keys keys;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool closes;         // the dialog left the screen
    int actions;         // the variant's own action ran
    bool defaultPressed; // Return reached the default button
};

class KeyVariants : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyVariants, ActAsTheirRowSays)
{
    const KeyCase c = GetParam();
    QDialog dialog;
    auto* button = new QPushButton("Apply", &dialog);
    button->setDefault(true);
    int pressed = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++pressed; });
    int actions = 0;
    // The action here only counts. That is why the rows for the closing variants expect one action
    // and a dialog still visible: the frame runs the action and leaves the closing to it.
    DialogFrame::install(&dialog, DialogFrameOptions::dialogFrame(c.keys, [&] { ++actions; }));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 60000));
    dialog.setFocus();
    QTest::keyClick(&dialog, c.key, c.modifiers);
    // Lets events queued by the key run before the outcome is read.
    QTest::qWait(20);
    EXPECT_EQ(!dialog.isVisible(), c.closes);
    EXPECT_EQ(actions, c.actions);
    EXPECT_EQ(pressed > 0, c.defaultPressed);
}

using K = DialogFrameOptions::Keys;
// The standard rows show QDialog's own handling: Escape rejects, Return clicks the default button.
// Shift+Escape tells the two Escape variants apart: EscapeCloses acts on it,
// EscapeWithoutModifiersCloses does not. Return and keypad Enter are different Qt keys, so
// ReturnApplies has a row for each.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyVariants,
    ::testing::Values(KeyCase{"standardEscape", K::Standard, Qt::Key_Escape, Qt::NoModifier, true, 0, false},
                      KeyCase{"standardReturn", K::Standard, Qt::Key_Return, Qt::NoModifier, false, 0, true},
                      KeyCase{"swallowEscape", K::SwallowAll, Qt::Key_Escape, Qt::NoModifier, false, 0, false},
                      KeyCase{"swallowReturn", K::SwallowAll, Qt::Key_Return, Qt::NoModifier, false, 0, false},
                      KeyCase{"swallowEnter", K::SwallowAll, Qt::Key_Enter, Qt::KeypadModifier, false, 0, false},
                      KeyCase{"escapeEscape", K::EscapeCloses, Qt::Key_Escape, Qt::NoModifier, false, 1, false},
                      KeyCase{"escapeShiftEscape", K::EscapeCloses, Qt::Key_Escape, Qt::ShiftModifier, false, 1, false},
                      KeyCase{"escapeReturn", K::EscapeCloses, Qt::Key_Return, Qt::NoModifier, false, 0, false},
                      KeyCase{"bareEscape", K::EscapeWithoutModifiersCloses, Qt::Key_Escape, Qt::NoModifier, false, 1,
                              false},
                      KeyCase{"bareShiftEscape", K::EscapeWithoutModifiersCloses, Qt::Key_Escape, Qt::ShiftModifier,
                              false, 0, false},
                      KeyCase{"bareReturn", K::EscapeWithoutModifiersCloses, Qt::Key_Return, Qt::NoModifier, false, 0,
                              false},
                      KeyCase{"applyReturn", K::ReturnApplies, Qt::Key_Return, Qt::NoModifier, false, 1, false},
                      KeyCase{"applyEnter", K::ReturnApplies, Qt::Key_Enter, Qt::KeypadModifier, false, 1, false},
                      KeyCase{"applyEscape", K::ReturnApplies, Qt::Key_Escape, Qt::NoModifier, false, 0, false},
                      KeyCase{"applyLetter", K::ReturnApplies, Qt::Key_A, Qt::NoModifier, false, 0, false}),
    [](const ::testing::TestParamInfo<KeyCase>& i) { return std::string(i.param.name); });

// Activation is a request that the window system answers later, hence the wait. The result is
// returned so that the caller's ASSERT ends the test itself.
bool activate(QWidget* w)
{
    w->activateWindow();
    return QTest::qWaitForWindowActive(w, 60000);
}

struct ToolCase {
    const char* name;
    bool toolActiveLast; // else its owner was the active window
};

class ToolWindow : public ::testing::TestWithParam<ToolCase> {};

TEST_P(ToolWindow, HidesWhenAThirdWindowBecomesActive)
{
    QWidget owner;
    owner.resize(400, 300);
    showAt(&owner, QPoint(0, 0));
    ASSERT_TRUE(activate(&owner));

    QDialog tool(&owner);
    tool.resize(150, 100);
    DialogFrame::install(&tool, DialogFrameOptions::toolWindowFrame());
    tool.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tool, 60000));
    tool.move(450, 0);
    // Centred over its owner it would stand at (125, 100).
    EXPECT_EQ(tool.pos(), QPoint(450, 0)); // placed by its owner, not centred

    // Switching between the tool window and its owner keeps it.
    ASSERT_TRUE(activate(&tool));
    // Each switch deactivates one of the pair, so losing activation alone must not hide the tool
    // window; what counts is which window gains it.
    ASSERT_TRUE(activate(&owner));
    if (GetParam().toolActiveLast) {
        ASSERT_TRUE(activate(&tool));
    }
    // Gives a hide that comes late time to happen before the check.
    QTest::qWait(50);
    EXPECT_TRUE(tool.isVisible());

    QWidget third;
    third.resize(100, 100);
    // Clear of both other windows, which end at x = 400 and x = 600.
    showAt(&third, QPoint(700, 400));
    ASSERT_TRUE(activate(&third));
    WAIT_TRUE(!tool.isVisible());

    // Its owner brings it back.
    tool.show();
    EXPECT_TRUE(tool.isVisible());
}

// Both rows are needed because the third window takes activation from the tool window in one and
// from its owner in the other; the tool window must hide either way.
INSTANTIATE_TEST_SUITE_P(Last, ToolWindow, ::testing::Values(ToolCase{"toolActive", true}, ToolCase{"ownerActive", false}),
                         [](const ::testing::TestParamInfo<ToolCase>& i) { return std::string(i.param.name); });

} // namespace
