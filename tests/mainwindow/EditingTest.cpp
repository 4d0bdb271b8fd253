// The window's model commands and its tool-window holder, on the real window
// and 3D view under Xvfb.
#include "harness/common/FormPart.h"
#include "common/Shots.h"
#include "common/WindowInput.h"
#include "dialogs/GuiWait.h"
#include "dialogs/MoveDialog.h"
#include "dialogs/RotationDialog.h"
#include "dialogs/ScaleDialog.h"
#include "mainwindow/WindowFixture.h"
#include "viewer/ViewerFixture.h"
#include "viewer/VboVolume.h"

#include <QDir>
#include <QScreen>
#include <QTemporaryDir>
#include <cmath>

using namespace windowtest;

namespace {

bool sameOrientation(const qglviewer::Quaternion& a, const qglviewer::Quaternion& b)
{
    const double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    return std::fabs(std::fabs(dot) - 1.0) < 1e-6;
}

// Fixture with a real, exposed window and a working 3D view. Models are put straight on the plate
// with addModel, tool buttons are pressed through the X server, and the tests then read the plate,
// the selection and the held tool window. A fatal failure in SetUp keeps the test body from
// running.
class Editing : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // Checked before the window opens: the clicks go through an X server, which other platform
        // plugins do not have.
        ASSERT_TRUE(QGuiApplication::platformName() == "xcb") << "GUI tests need a display";
        open();
        window->move(40, 40);
        window->resize(1180, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 60000));
        QTest::qWait(50);
        // The view has its OpenGL context only once it has been shown, so this check has to follow
        // the wait for exposure.
        ASSERT_TRUE(viewer()->context() && viewer()->context()->isValid()) << "no OpenGL context";
        window->activateWindow();
    }

    Viewer* viewer() { return part<Viewer>(*window, "viewer"); }
    std::list<zoltVolume>& plate() { return window->plate().volumes; }
    // Walks the list to the i-th record without a range check, so tests assert the plate's size
    // first where it could differ. List records keep their addresses when others are added.
    zoltVolume& model(int i) { return *std::next(plate().begin(), i); }

    // Reads boxes from a fresh STL file as one model and places it as a load does.
    int addModel(const std::vector<BoxSpec>& boxes, double cx, double cy)
    {
        // The number makes every file new within the test: m0.stl, m1.stl and so on.
        const QString path = dir.filePath(QString("m%1.stl").arg(fileNo++));
        // The tests go on to scale, turn or copy the selected model without selecting it, so they
        // rely on a new model being selected after this call.
        VboVolume* v = loadBoxesModel(*viewer(), plate(), path, boxes, cx, cy);
        const int n = int(plate().size()) - 1;
        // Records where the model stands as its origin position, which the reload and copy tests
        // compare against later.
        v->setOriginPosition();
        // This route bypasses the window's own load, so the action is enabled by hand; otherwise
        // the delete tests could not see it go off.
        part<QAction>(*window, "actionSave_GCode")->setEnabled(true);
        return n;
    }

    // A tool button clicked as a user's hand does, through the X server: a
    // window manager's answers (the focus it gives a tool window as it maps
    // or takes back as one closes) then come in the order the click meets
    // them. Waited for as a user waits to see it: every click opens, replaces
    // or closes the held window.
    void clickTool(const char* name)
    {
        // Both are taken before the click, since the pointer may turn null during it. With a
        // window held, the wait ends when that one is deleted, whether or not another replaces it;
        // with none held, it ends when one appears.
        const QPointer<QDialog> before = window->toolDialog();
        const bool held = before;
        windowinput::clickThroughXServer(part<QPushButton>(*window, name));
        WAIT_TRUE(held ? before.isNull() : window->toolDialog() != nullptr) << name;
    }

    void shot(const QString& name)
    {
        // The repaint is only requested here; the wait gives the view and the window manager time
        // to put everything on the screen.
        viewer()->update();
        QTest::qWait(300);
        // The screen, so the tool window shows beside its button.
        testsupport::saveShot(QApplication::primaryScreen()->grabWindow(0), name, "toolwindows");
    }

    QTemporaryDir dir;
    int fileNo = 0;
};

} // namespace

// ---- Holder

TEST(ToolWindowPlace, LeftOfTheButtonByTheDialogsOwnWidth)
{
    // The place is the button's corner moved left by the dialog's width and a gap of 10: 1500 -
    // 300 - 10 = 1190. It is not held to the screen, so a button at 0 gives -210.
    EXPECT_EQ(getDlgPosition(QPoint(1500, 200), 300), QPoint(1190, 200));
    EXPECT_EQ(getDlgPosition(QPoint(0, 0), 200), QPoint(-210, 0));
}

// The same button closes its own window and another button swaps it. Both delete the old dialog,
// unlike the close box, which only hides it.
TEST_F(Editing, MoveButtonTogglesItsWindowAnotherButtonReplacesIt)
{
    addModel({{0, 0, 0, 20, 20, 20}}, 100, 100);
    clickTool("move");
    auto* move = qobject_cast<MoveDialog*>(window->toolDialog());
    ASSERT_TRUE(move);
    // Positions are compared only after the dialog is exposed, because a window manager may still
    // place it while it maps.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(move, 60000));
    EXPECT_EQ(move->parentWidget(), window.get());
    EXPECT_EQ(move->pos(), getDlgPosition(part<QPushButton>(*window, "move")->mapToGlobal(QPoint(0, 0)), move->width()));
    shot("window_move");
    clickTool("move");
    EXPECT_EQ(window->toolDialog(), nullptr);
    EXPECT_TRUE(window->findChildren<MoveDialog*>().isEmpty()) << "toggled off means deleted";

    // A click on another button while a window is up replaces it, every time.
    for (int round = 0; round < 3; ++round) {
        clickTool("move");
        // A plain pointer would dangle after the swap; the QPointer turns null and so shows the
        // deletion.
        QPointer<QDialog> first = window->toolDialog();
        ASSERT_TRUE(qobject_cast<MoveDialog*>(first));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(first, 60000));
        clickTool("rotate");
        EXPECT_TRUE(first.isNull()) << "the move window is deleted";
        ASSERT_TRUE(qobject_cast<RotationDialog*>(window->toolDialog())) << "round " << round;
        // Closing it brings each round back to the start, with no window held.
        clickTool("rotate");
        EXPECT_EQ(window->toolDialog(), nullptr);
    }
    clickTool("rotate");
    auto* rotate = qobject_cast<RotationDialog*>(window->toolDialog());
    ASSERT_TRUE(rotate);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(rotate, 60000));
    EXPECT_EQ(rotate->pos(), getDlgPosition(part<QPushButton>(*window, "rotate")->mapToGlobal(QPoint(0, 0)), rotate->width()));
    shot("window_rotate");
}

// A window manager frames a window once it maps and moves it into the frame:
// the window's frame stays where it was, so a tool window opened meanwhile stays.
TEST_F(WindowTest, FramingTheWindowLeavesTheToolWindowOpen)
{
    // Uses WindowTest directly because Editing's SetUp already waits until the window is exposed;
    // here the tool window has to be open before the framing happens.
    open();
    window->move(40, 40);
    window->resize(1180, 800);
    window->show();
    // No model is loaded, so the action is enabled by hand; trigger() does nothing on a disabled
    // action.
    part<QAction>(*window, "actionPosition")->setEnabled(true);
    part<QAction>(*window, "actionPosition")->trigger();
    QPointer<QDialog> tool = window->toolDialog();
    ASSERT_TRUE(tool);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 60000));
    // pos() includes the frame and geometry() does not, so they differ once a frame is there: a 20
    // pixel title bar gives 40 against 60 in y. Without a window manager they stay equal and the
    // wait would never be met.
    if (windowinput::windowManagerRuns()) {
        WAIT_TRUE(window->geometry().topLeft() != window->pos()); // framed, its move event handled
    }
    // Checked again after the framing, since its move event is the one that must not count as the
    // user moving the window.
    ASSERT_TRUE(tool) << "the framing closed the tool window";
    EXPECT_EQ(window->toolDialog(), tool.data());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tool, 60000));
    // A move of the frame still closes it.
    window->move(window->pos() + QPoint(15, 10));
    WAIT_TRUE(tool.isNull());
}

TEST_F(Editing, MenuEntriesToggleTheirToolWindows)
{
    // The plate is empty here, so the three entries are enabled by hand; the test is about the
    // toggling alone.
    part<QAction>(*window, "actionPosition")->setEnabled(true);
    part<QAction>(*window, "actionRotation")->setEnabled(true);
    part<QAction>(*window, "actionScale")->setEnabled(true);
    part<QAction>(*window, "actionPosition")->trigger();
    EXPECT_TRUE(qobject_cast<MoveDialog*>(window->toolDialog()));
    // A different entry replaces the held window, while the same entry a second time closes it
    // without opening another.
    part<QAction>(*window, "actionRotation")->trigger();
    EXPECT_TRUE(qobject_cast<RotationDialog*>(window->toolDialog()));
    part<QAction>(*window, "actionScale")->trigger();
    EXPECT_TRUE(qobject_cast<ScaleDialog*>(window->toolDialog()));
    part<QAction>(*window, "actionScale")->trigger();
    EXPECT_EQ(window->toolDialog(), nullptr);
    part<QAction>(*window, "actionRotation")->trigger();
    EXPECT_TRUE(qobject_cast<RotationDialog*>(window->toolDialog()));
    part<QAction>(*window, "actionRotation")->trigger();
    EXPECT_EQ(window->toolDialog(), nullptr);
}

TEST_F(Editing, CloseBoxKeepsTheWindowHiddenTheButtonMakesANewOne)
{
    clickTool("scale");
    QPointer<QDialog> old = window->toolDialog();
    ASSERT_TRUE(old);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(old, 60000));
    // Closing this way makes the window let go of the dialog but keeps it as a hidden child, so
    // the next click finds nothing held and opens a new one.
    old->close(); // what the close box does
    EXPECT_EQ(window->toolDialog(), nullptr);
    ASSERT_FALSE(old.isNull());
    EXPECT_FALSE(old->isVisible());
    EXPECT_EQ(old->parentWidget(), window.get());
    clickTool("scale");
    ASSERT_TRUE(qobject_cast<ScaleDialog*>(window->toolDialog()));
    EXPECT_NE(window->toolDialog(), old.data());
    // The hidden old dialog and the new one are both children of the window, which makes 2.
    EXPECT_EQ(window->findChildren<ScaleDialog*>().size(), 2);
}

TEST_F(Editing, MovingResizingAndTheOtherClosersDeleteIt)
{
    // Each of these has to delete the dialog, not merely hide it. They run one after another on
    // the same window.
    const std::vector<std::function<void()>> closers = {
        [&] { window->move(window->pos() + QPoint(15, 10)); },
        [&] { window->resize(window->width() - 30, window->height()); },
        [&] { window->closeToolDialog(); }, // view-mode changes and the print start call this
        [&] { window->startPrint(); },
    };
    int i = 0;
    // The menu entry opens it: the window manager may not have the window
    // where the last closer put it yet, and a click would miss the button.
    part<QAction>(*window, "actionPosition")->setEnabled(true);
    for (const auto& close : closers) {
        // The entry toggles, so this opens a dialog only because the previous round ended with
        // none held.
        part<QAction>(*window, "actionPosition")->trigger();
        QPointer<QDialog> dlg = window->toolDialog();
        ASSERT_TRUE(dlg);
        close();
        WAIT_TRUE(dlg.isNull());
        EXPECT_EQ(window->toolDialog(), nullptr) << "closer " << i;
        ++i;
        // Lets events left over from this closer run out before the next dialog opens, which a
        // late move or resize would close.
        QApplication::processEvents();
    }
}

TEST_F(Editing, ScaleWindowCommitsTheSelectedScaleFirst)
{
    addModel({{0, 0, 0, 50, 30, 20}}, 100, 100);
    // Sets a scale that is not committed yet; opening the scale window has to commit it before
    // showing any sizes.
    viewer()->SelectedVolumeScale(2, 2, 2);
    clickTool("scale");
    VboVolume* v = viewer()->getSelectedVolume();
    EXPECT_EQ(v->committedScaleFactors(), QVector3D(2, 2, 2));
    auto* scale = qobject_cast<ScaleDialog*>(window->toolDialog());
    ASSERT_TRUE(scale);
    // The box is 50 mm wide and scaled by 2, so the field has to show 100.00 and not the unscaled
    // 50.00.
    EXPECT_EQ(scale->ui.doubleSpinBox_scale_x_mm->text(), "100.00");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(scale, 60000));
    shot("window_scale");
}

TEST_F(Editing, AnotherActiveWindowHidesItTheMainWindowShowsItInPlace)
{
    clickTool("move");
    QDialog* dlg = window->toolDialog();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg, 60000));
    // Remembered so that the dialog can be checked to come back where it was, not at the place
    // computed from its button.
    const QPoint at = dlg->pos();
    QWidget other;
    other.setGeometry(900, 700, 200, 100);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other, 60000));
    other.activateWindow();
    WAIT_TRUE(!dlg->isVisible());
    window->activateWindow();
    WAIT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->pos(), at);
    // The same object: losing the active window hides the dialog without closing it.
    EXPECT_EQ(window->toolDialog(), dlg);
}

// ---- Commands

TEST_F(Editing, DeleteWithoutSelectionOnlyDeselectsDeletingTheLastDisablesSave)
{
    addModel({{0, 0, 0, 20, 20, 20}}, 100, 100);
    // -1 means no selection. The delete must then leave both the plate and the save action alone.
    viewer()->selectVolume(-1);
    window->DeleteSelectedVolume();
    EXPECT_EQ(plate().size(), 1u);
    EXPECT_TRUE(part<QAction>(*window, "actionSave_GCode")->isEnabled());
    viewer()->selectVolume(0);
    window->DeleteSelectedVolume();
    EXPECT_TRUE(plate().empty());
    EXPECT_EQ(viewer()->getSelectedVolumeIndex(), -1);
    EXPECT_FALSE(part<QAction>(*window, "actionSave_GCode")->isEnabled());
}

TEST_F(Editing, DeleteAllEmptiesThePlateAndTheSummary)
{
    addModel({{0, 0, 0, 20, 20, 20}}, 60, 60);
    addModel({{0, 0, 0, 20, 20, 20}}, 160, 160);
    // Filled by hand, since nothing was sliced; without a text there would be nothing to see
    // cleared.
    part<QLabel>(*window, "printString")->setText("1h 2m");
    part<QAction>(*window, "actionDelete_All")->trigger();
    EXPECT_TRUE(plate().empty());
    EXPECT_EQ(part<QLabel>(*window, "printString")->text(), "");
    EXPECT_FALSE(part<QAction>(*window, "actionSave_GCode")->isEnabled());
    EXPECT_EQ(viewer()->getSelectedVolumeIndex(), -1);
}

TEST_F(Editing, ReloadResetsScaleAndOrientationAndArrangesAfresh)
{
    for (int i = 0; i < 3; ++i) {
        // The three models start at x 40, 100 and 160, and each is then moved, turned and scaled
        // while it is the selected one.
        addModel({{0, 0, 0, 20, 15, 10}}, 40 + 60 * i, 40);
        viewer()->SelectedVolumeTranslate(5, 7, 0);
        viewer()->SelectedVolumeRotate_Z(30);
        viewer()->SelectedVolumeScale(1.5, 1.5, 1.5);
    }
    part<QAction>(*window, "actionReload_All")->trigger();
    for (int i = 0; i < 3; ++i) {
        VboVolume& v = *model(i).vbo;
        EXPECT_EQ(v.scaleFactors(), QVector3D(1, 1, 1));
        EXPECT_TRUE(sameOrientation(v.getFrame().orientation(), v.getOriginFrame().orientation()));
        // Each new place is the model's origin position.
        EXPECT_NEAR((v.getFrame().position() - v.getOriginFrame().position()).norm(), 0.0, 1e-3);
    }
    // Arranging afresh puts the first model at the plate's centre within 1 mm; it started near 40,
    // 40, so leaving it in place would fail.
    const QVector3D c = viewer()->plateCenter();
    const qglviewer::Vec first = model(0).vbo->getFrame().position();
    EXPECT_NEAR(first.x, c.x(), 1.0);
    EXPECT_NEAR(first.y, c.y(), 1.0);
}

TEST_F(Editing, CopiesAppendTheCopiedStaysSelectedAndTurned)
{
    addModel({{0, 0, 0, 20, 20, 20}}, 150, 150);
    viewer()->SelectedVolumeRotate_Z(30);
    const qglviewer::Quaternion turned = model(0).vbo->getFrame().orientation();
    // Zero and negative counts make no copies. The default makes one and 3 makes three, so the
    // plate goes from 1 to 2 to 5.
    window->MultiplySelectedObject(0);
    window->MultiplySelectedObject(-2);
    EXPECT_EQ(plate().size(), 1u);
    window->MultiplySelectedObject();
    EXPECT_EQ(plate().size(), 2u);
    window->MultiplySelectedObject(3);
    ASSERT_EQ(plate().size(), 5u);
    EXPECT_EQ(viewer()->getSelectedVolumeIndex(), 0);
    // Starts at 1: the copies are appended, and record 0 is the original, which also keeps the
    // selection.
    for (int i = 1; i < 5; ++i) {
        VboVolume& v = *model(i).vbo;
        EXPECT_EQ(v.volume(), &model(i)) << "each copy draws its own record";
        EXPECT_TRUE(sameOrientation(v.getFrame().orientation(), turned));
        // The lowest point of each copy is at height 0, so it stands on the plate.
        EXPECT_NEAR(v.calc_min_real().z(), 0.0, 1e-3);
        EXPECT_GT(v.getFrame().position().x, -500) << "no copy stays parked";
        EXPECT_NEAR((v.getFrame().position() - v.getOriginFrame().position()).norm(), 0.0, 1e-3);
    }
}

TEST_F(Editing, CopyDialogMakesTheCopies)
{
    addModel({{0, 0, 0, 20, 20, 20}}, 150, 150);
    // Registered first, because the dialog is modal and the call that shows it does not return
    // until it is closed. The Return key then accepts the 3 set here.
    onNextModal(
        [](QWidget* modal) {
            auto* box = modal->findChild<QSpinBox*>("spinBox_num");
            ASSERT_TRUE(box);
            box->setValue(3);
        },
        Qt::Key_Return);
    window->ShowMultiplyDialog();
    EXPECT_EQ(plate().size(), 4u);
    EXPECT_EQ(viewer()->getSelectedVolumeIndex(), 0);
}

TEST_F(Editing, TwoCubesOfOneFileSplitIntoTwoModels)
{
    addModel({{0, 0, 0, 20, 20, 20}, {40, 0, 0, 10, 10, 10}}, 120, 80);
    // Taken before the split, since record 0 afterwards is a part and not the source.
    const qglviewer::Vec source = model(0).vbo->getFrame().position();
    window->SplitSelectedObject();
    ASSERT_EQ(plate().size(), 2u);
    // The part with face 0 (the 20 mm cube) takes the source's place, centred there.
    EXPECT_EQ(model(0).faces.size(), 12u);
    QVector3D size = model(0).vbo->calc_size();
    EXPECT_NEAR(size.x(), 20.0f, 1e-3);
    EXPECT_NEAR(model(0).vbo->getFrame().position().x, source.x, 1e-3);
    EXPECT_NEAR(model(0).vbo->getFrame().position().y, source.y, 1e-3);
    EXPECT_NEAR(model(0).vbo->calc_min_real().z(), 0.0, 1e-3);
    size = model(1).vbo->calc_size();
    EXPECT_NEAR(size.x(), 10.0f, 1e-3);
    // The selection ends on the second part, not on the one that took the source's place.
    EXPECT_EQ(viewer()->getSelectedVolumeIndex(), 1);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(model(i).materials.size(), 1u);
}

TEST_F(Editing, OneShellSplitsIntoNothingMergeKeyChangesNothing)
{
    addModel({{0, 0, 0, 20, 20, 20}}, 120, 80);
    const qglviewer::Vec before = model(0).vbo->getFrame().position();
    viewer()->setFocus();
    // One connected box has nothing to split, so neither key may change the count, the selection
    // or the position.
    windowinput::keyThroughWindow(viewer(), Qt::Key_S);
    windowinput::keyThroughWindow(viewer(), Qt::Key_M);
    EXPECT_EQ(plate().size(), 1u);
    EXPECT_EQ(viewer()->getSelectedVolumeIndex(), 0);
    EXPECT_NEAR((model(0).vbo->getFrame().position() - before).norm(), 0.0, 1e-6);
}

TEST_F(Editing, SplitKeyOnlyInTheNormalView)
{
    addModel({{0, 0, 0, 20, 20, 20}, {40, 0, 0, 10, 10, 10}}, 120, 80);
    // The two buttons are set one by one, so both modes are asserted: layer on and normal off.
    part<QPushButton>(*window, "normalViewer")->setChecked(false);
    part<QPushButton>(*window, "layerViewer")->setChecked(true);
    ASSERT_TRUE(window->isLayerViewerMode());
    ASSERT_FALSE(window->isNormalViewerMode());
    viewer()->setFocus();
    windowinput::keyThroughWindow(viewer(), Qt::Key_S);
    EXPECT_EQ(plate().size(), 1u) << "the layer view would keep the unsplit slice";
    // The same model and key now do split, which shows that the view held the first press back and
    // not the model.
    part<QPushButton>(*window, "layerViewer")->setChecked(false);
    part<QPushButton>(*window, "normalViewer")->setChecked(true);
    ASSERT_TRUE(window->isNormalViewerMode());
    windowinput::keyThroughWindow(viewer(), Qt::Key_S);
    EXPECT_EQ(plate().size(), 2u);
}

TEST_F(Editing, TwoMaterialVolumesSplitIntoOneMaterialModels)
{
    addModel({{0, 0, 0, 20, 20, 20}, {40, 0, 0, 10, 10, 10}, {80, 0, 0, 10, 10, 10}}, 120, 80);
    // As an AMF object with two volumes: the first cube, then the other two.
    zoltVolume& m = model(0);
    // Both ranges start as copies of the single material, so only the id and the end differ. A box
    // has 12 triangles and faceEnd is the index after the last one: the first material covers
    // faces 0 to 11, the second 12 to 35, three boxes in all.
    VolumeMaterial a = m.materials.at(0), b = a;
    a.materialId = 1;
    a.faceEnd = 12;
    b.materialId = 2;
    b.faceEnd = 36;
    m.materials = {a, b};
    window->SplitSelectedObject();
    ASSERT_EQ(plate().size(), 3u);
    // The parts follow the order of the boxes in the file. The second material covered two
    // separate boxes, so its id appears twice, and each part keeps just its own material.
    const int ids[] = {1, 2, 2};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(model(i).materials.size(), 1u);
        EXPECT_EQ(model(i).materials[0].materialId, ids[i]);
        EXPECT_EQ(model(i).faces.size(), 12u);
    }
}
