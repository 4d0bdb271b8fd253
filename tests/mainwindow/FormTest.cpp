// The window's form and its connections: actions, menus, properties, and
// each menu entry or button reaching its slot once.
#include "harness/common/FormPart.h"
#include "WindowFixture.h"

#include "viewer/Viewer.h"

#include <functional>
#include <vector>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>

using namespace windowtest;

namespace {

// Opens the window through the fixture in each test and compares what the form built with fixed
// tables: names, order, texts, start values and signal connections. Objects are found by object
// name, so renaming one in the form breaks its row here. Connections are checked in two ways.
// Where a slot has a visible effect, the test triggers the sender and reads the result; elsewhere
// it disconnects a typed signal and slot pair and requires that the pair was there. Disconnecting
// changes the window, so those tests do nothing else with it afterwards.
class Form : public WindowTest {};

// The order is part of the check: the list is compared whole with the window's action children, so
// a new action must be entered here at the place where the form creates it.
const QStringList kActions = {
    "actionLoad_model_file", "actionSave_GCode", "actionIsometric", "actionTop", "actionSide", "actionFront",
    "actionResetPos", "actionBedCenter", "actionOnPlatform", "actionSlice", "actionResetScale", "actionDelete_All",
    "actionReload_All", "actionPrint", "actionEasy_Mode", "actionMachine_Setting", "actionStartEnd_Gcode",
    "actionReset_Profile", "actionMy_Printers", "actionAdd_My_Printer", "actionAdd_IP_Address",
    "actionImport_Profile", "actionExport_Profile", "actionLoad_GCode", "actionShowAnalysisDlg",
    "actionAdd_Local_Printer", "actionCheck_OpenGL_ver", "actionWeb_Browser", "actionImage_Encoding",
    "actionKorean", "actionEnglish", "actionChinese", "actionThickness_Overhang", "actionBuild",
    "actionProgram_Version", "actionOptimized_Direction", "actionOnline_FAQ", "actionShortcutInfo", "actionUpdate",
    "actionInformation", "actionMode", "actionAdvanced_Mode", "actionCelsius", "actionFahrenheit", "actionPosition",
    "actionScale", "actionRotation", "actionNormal_Viewer", "actionEdit_Support", "actionLayer_Viewer",
    "actionPrint_2", "actionHome"};

TEST_F(Form, FiftyTwoActionsInOrderWithoutShortcutsOrIcons)
{
    morvaP& w = open();
    QStringList names;
    // Only direct children count, in the order they were added to the window. Actions owned by a
    // menu or another widget stay out, while an unnamed action owned by the window would add an
    // empty name and fail the comparison.
    for (QAction* a : w.findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly)) {
        names << a->objectName();
        EXPECT_TRUE(a->shortcut().isEmpty()) << a->objectName().toStdString();
        EXPECT_TRUE(a->icon().isNull()) << a->objectName().toStdString();
    }
    EXPECT_EQ(names, kActions);
    EXPECT_FALSE(part<QAction>(w, "actionShowAnalysisDlg")->isEnabled());
    // The expected text goes through the same translation lookup as the form's, so it does not
    // depend on the language loaded. The next check compares with the plain English word instead.
    EXPECT_EQ(part<QAction>(w, "actionMode")->text(), QCoreApplication::translate("morvaPClass", "Mode"));
    EXPECT_EQ(part<QAction>(w, "actionSlice")->text(), "Slice");
}

TEST_F(Form, NineMenusInBarOrderWithTheirEntries)
{
    morvaP& w = open();
    // Turns a menu into a list of names that shows its order: a separator becomes "-", a submenu
    // gives the name of its QMenu rather than of the action that opens it, and a plain entry gives
    // its action's name.
    auto entries = [](QMenu* m) {
        QStringList out;
        for (QAction* a : m->actions())
            out << (a->isSeparator() ? "-" : a->menu() ? a->menu()->objectName() : a->objectName());
        return out;
    };
    QStringList bar;
    // Relies on every entry of the bar opening a menu; a plain action placed there has no menu to
    // take a name from.
    for (QAction* a : part<QMenuBar>(w, "menuBar")->actions())
        bar << a->menu()->objectName();
    // The extra parentheses around the list are needed: the preprocessor does not treat braces as
    // grouping, so the commas would otherwise split the macro's arguments.
    EXPECT_EQ(bar, (QStringList{"menuFile", "menuMode", "menuSetting", "menuAction", "menuDevice", "menuAnalysis", "menuHelp"}));
    EXPECT_EQ(w.menuBar(), part<QMenuBar>(w, "menuBar"));
    // This search goes through all levels, so it finds the seven menus of the bar and the two
    // nested under help: 7 + 2 = 9. A QMenu created anywhere below the window raises the count.
    EXPECT_EQ(w.findChildren<QMenu*>().size(), 9);
    EXPECT_EQ(entries(part<QMenu>(w, "menuFile")), (QStringList{"actionLoad_model_file", "actionLoad_GCode", "actionSave_GCode", "-", "actionPrint_2"}));
    EXPECT_EQ(entries(part<QMenu>(w, "menuMode")), (QStringList{"actionEasy_Mode", "actionAdvanced_Mode"}));
    EXPECT_EQ(entries(part<QMenu>(w, "menuSetting")), (QStringList{"actionMachine_Setting", "-", "actionStartEnd_Gcode", "-",
                                                      "actionImport_Profile", "actionExport_Profile", "-", "actionReset_Profile"}));
    EXPECT_EQ(entries(part<QMenu>(w, "menuAction")), (QStringList{"actionHome", "actionPosition", "actionScale", "actionRotation", "-",
                                                     "actionNormal_Viewer", "actionEdit_Support", "actionLayer_Viewer"}));
    EXPECT_EQ(entries(part<QMenu>(w, "menuDevice")), (QStringList{"actionMy_Printers", "actionAdd_My_Printer", "actionAdd_Local_Printer",
                                                     "actionAdd_IP_Address", "-", "actionWeb_Browser"}));
    EXPECT_EQ(entries(part<QMenu>(w, "menuAnalysis")), (QStringList{"actionThickness_Overhang", "actionOptimized_Direction"}));
    EXPECT_EQ(entries(part<QMenu>(w, "menuHelp")), (QStringList{"menuLanguage", "menuTemperature", "actionOnline_FAQ",
                                                   "actionShortcutInfo", "-", "actionUpdate", "actionInformation"}));
    EXPECT_EQ(entries(part<QMenu>(w, "menuLanguage")), (QStringList{"actionKorean", "actionEnglish", "actionChinese"}));
    EXPECT_EQ(entries(part<QMenu>(w, "menuTemperature")), (QStringList{"actionCelsius", "actionFahrenheit"}));
    EXPECT_EQ(part<QMenu>(w, "menuLanguage")->parent(), part<QMenu>(w, "menuHelp"));
    EXPECT_EQ(part<QMenu>(w, "menuTemperature")->parent(), part<QMenu>(w, "menuHelp"));
}

TEST_F(Form, SevenCheckableActionsCarryTheirValue)
{
    morvaP& w = open();
    struct Prop { QAction* action; const char* name; const char* value; };
    const Prop props[] = {{part<QAction>(w, "actionEasy_Mode"), "mode", "easy"}, {part<QAction>(w, "actionAdvanced_Mode"), "mode", "advanced"},
                          {part<QAction>(w, "actionKorean"), "lang", "ko"}, {part<QAction>(w, "actionEnglish"), "lang", "en"},
                          {part<QAction>(w, "actionChinese"), "lang", "zh"}, {part<QAction>(w, "actionCelsius"), "temperatureUnit", "C"},
                          {part<QAction>(w, "actionFahrenheit"), "temperatureUnit", "F"}};
    int checkable = 0;
    // Each checkable action adds 1. With the total at 7 and the seven different rows below each
    // found checkable, no other action of the window can be checkable.
    for (QAction* a : w.findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly))
        checkable += a->isCheckable();
    EXPECT_EQ(checkable, 7);
    for (const Prop& p : props) {
        EXPECT_TRUE(p.action->isCheckable());
        // A dynamic property that was never set reads as an empty string, so a missing or misspelt
        // property name fails here as a wrong value does.
        EXPECT_EQ(p.action->property(p.name).toString(), p.value) << p.name;
    }
}

TEST_F(Form, WindowPropertiesAndControls)
{
    morvaP& w = open();
    EXPECT_EQ(w.objectName(), "morvaPClass");
    EXPECT_EQ(w.minimumSize(), QSize(800, 600));
    EXPECT_EQ(w.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(w.centralWidget(), part<QWidget>(w, "centralWidget"));
    // This is the limit on entries the box accepts, not the number it holds.
    EXPECT_EQ(part<QComboBox>(w, "radiusSize")->maxCount(), 6);
    EXPECT_TRUE(part<QPushButton>(w, "normalViewer")->isChecked());
    EXPECT_TRUE(part<QCheckBox>(w, "MoveLine")->isChecked());
    EXPECT_TRUE(w.acceptDrops());
    EXPECT_EQ(part<QLabel>(w, "filaInfo")->text(), "No Info.");
    EXPECT_EQ(part<QFrame>(w, "filaRemains")->findChildren<QLabel*>().size(), 10);
    // Equal minimum and maximum keep the frame at a fixed width of 52, whatever the layout around
    // it does.
    EXPECT_EQ(part<QFrame>(w, "rightMenuFrame")->minimumWidth(), 52);
    EXPECT_EQ(part<QFrame>(w, "rightMenuFrame")->maximumWidth(), 52);
    EXPECT_EQ(part<QPushButton>(w, "loadIcon")->toolTip(), QCoreApplication::translate("morvaPClass", "Open 3D model"));
}

// Window slots not built yet say so on standard output: one line per call.
struct Row {
    const char* sender;
    // Must match the name the slot prints, since the expected output line is built from it.
    const char* slot;
};

const std::vector<Row> kWindowRows = {
    // Delete all, reload all and the tool windows are built: mainwindow_editing_test runs them.
    // Reset, import and export are built: tests/mainwindow/ProfileActionsWindowTest.cpp triggers them.
    // The analysis actions are built: analysis_window_test triggers them; the
    // printer actions too: printers_window_printers_test. Slicing, saving and
    // the view modes: slicing_window_test.
};

// Disconnects the connection a row names; true when there was one.
using Unlink = std::function<bool(QObject* sender, QObject* receiver)>;

// Sender and Receiver are named by the caller, while Signal and Slot are deduced from the
// arguments. The result hides all four types, which lets one table hold actions, buttons and
// sliders together.
template <class Sender, class Receiver, class Signal, class Slot>
Unlink unlink(Signal signal, Slot slot)
{
    return [signal, slot](QObject* sender, QObject* receiver) {
        // A sender or receiver of another class casts to null, and disconnect then returns false,
        // so a wrong type in a row fails like a missing connection. A connection made to a lambda
        // that calls the slot is not matched either.
        return QObject::disconnect(qobject_cast<Sender*>(sender), signal, qobject_cast<Receiver*>(receiver), slot);
    };
}

// Built window rows (slicing, saving, view modes): slicing_window_test runs
// them; here each connection exists once.
struct BuiltRow {
    const char* sender;
    Unlink unlink;
};

// The menu actions and the buttons for the same view mode lead to different slots, so each has its
// own row.
const BuiltRow kBuiltRows[] = {
    {"actionLoad_GCode", unlink<QAction, morvaP>(&QAction::triggered, &morvaP::LoadPathfromGCode)},
    {"actionSave_GCode", unlink<QAction, morvaP>(&QAction::triggered, &morvaP::SaveGCode)},
    {"actionSlice", unlink<QAction, morvaP>(&QAction::triggered, &morvaP::Slice)},
    {"actionNormal_Viewer",
     unlink<QAction, morvaP>(&QAction::triggered, &morvaP::setNormalViewerModeForAction)},
    {"actionEdit_Support", unlink<QAction, morvaP>(&QAction::triggered, &morvaP::setEditViewerModeForAction)},
    {"actionLayer_Viewer",
     unlink<QAction, morvaP>(&QAction::triggered, &morvaP::setLayerViewerModeForAction)},
    {"normalViewer", unlink<QPushButton, morvaP>(&QPushButton::clicked, &morvaP::setNormalViewerMode)},
    {"editViewer", unlink<QPushButton, morvaP>(&QPushButton::clicked, &morvaP::setEditViewerMode)},
    {"layerViewer", unlink<QPushButton, morvaP>(&QPushButton::clicked, &morvaP::setLayerViewerMode)}};

TEST_F(Form, BuiltWindowRowsAreConnectedOnce)
{
    morvaP& w = open();
    for (const BuiltRow& r : kBuiltRows) {
        QObject* sender = w.findChild<QObject*>(r.sender);
        // A missing sender ends the whole test, as the calls below need the object; a failed
        // connection check only records the row and goes on.
        ASSERT_NE(sender, nullptr) << r.sender;
        EXPECT_TRUE(r.unlink(sender, &w)) << r.sender;
        EXPECT_FALSE(r.unlink(sender, &w)) << r.sender;
    }
}

// Print is built: with nothing loaded each of its two entries refuses once.
TEST_F(Form, PrintEntriesStartAPrint)
{
    morvaP& w = open();
    // Triggering a disabled action, like clicking a disabled button, does nothing, so both are
    // enabled first.
    part<QAction>(w, "actionPrint_2")->setEnabled(true);
    part<QAction>(w, "actionPrint_2")->trigger();
    part<QPushButton>(w, "print")->setEnabled(true);
    part<QPushButton>(w, "print")->click();
    // One message for the action and one for the button; a sender connected twice would add a
    // third.
    EXPECT_EQ(presenter.ids(), (QStringList{"MainMsgQ", "MainMsgQ"}));
}

TEST_F(Form, EachWindowRowRunsItsSlotOnce)
{
    morvaP& w = open();
    for (const Row& row : kWindowRows) {
        QObject* sender = w.findChild<QObject*>(row.sender);
        ASSERT_NE(sender, nullptr) << row.sender;
        // Disabled entries are enabled for the test: the connection is what is checked.
        if (auto* a = qobject_cast<QAction*>(sender)) {
            a->setEnabled(true);
            // Capture starts after enabling, so only output from the trigger itself is counted. It
            // must be ended before the next row, because only one capture of standard output can
            // be open at a time.
            testing::internal::CaptureStdout();
            a->trigger();
        } else {
            // A sender that is not an action has to be a button of some kind; the cast result is
            // used at once.
            auto* b = qobject_cast<QAbstractButton*>(sender);
            b->setEnabled(true);
            testing::internal::CaptureStdout();
            b->click();
        }
        const std::string out = testing::internal::GetCapturedStdout();
        const QString line = QString(row.slot) + ": not built yet\n";
        // Other output is allowed around the line. A count of 0 means the slot was not reached,
        // and 2 that it ran twice.
        EXPECT_EQ(QString::fromStdString(out).count(line), 1) << row.sender << " -> " << row.slot << "\n" << out;
    }
}

// Rows that reach the viewer: each connection exists (disconnecting it succeeds once).
struct ViewerRow {
    const char* sender;
    Unlink unlink;
};

TEST_F(Form, ViewerRowsAreConnected)
{
    morvaP& w = open();
    // Some rows share a slot, such as the isometric button and the home action. Disconnecting one
    // leaves the other in place, because the sender is part of the match.
    const ViewerRow rows[] = {
        {"isometric", unlink<QPushButton, Viewer>(&QPushButton::clicked, &Viewer::IsometricCamera)},
        {"top", unlink<QPushButton, Viewer>(&QPushButton::clicked, &Viewer::TopView)},
        {"left", unlink<QPushButton, Viewer>(&QPushButton::clicked, &Viewer::LeftView)},
        {"right", unlink<QPushButton, Viewer>(&QPushButton::clicked, &Viewer::RightView)},
        {"front", unlink<QPushButton, Viewer>(&QPushButton::clicked, &Viewer::FrontView)},
        {"actionHome", unlink<QAction, Viewer>(&QAction::triggered, &Viewer::IsometricCamera)},
        {"layerSlider", unlink<QSlider, Viewer>(&QSlider::valueChanged, &Viewer::SetLayer)},
        {"editSlider", unlink<QSlider, Viewer>(&QSlider::valueChanged, &Viewer::SetLayer)},
        {"MoveLine", unlink<QCheckBox, Viewer>(&QCheckBox::toggled, &Viewer::setVisualMoveLine)}};
    for (const ViewerRow& r : rows) {
        QObject* sender = w.findChild<QObject*>(r.sender);
        ASSERT_NE(sender, nullptr) << r.sender;
        // The receiver must be the very Viewer found under this name; a connection to another
        // instance does not count.
        EXPECT_TRUE(r.unlink(sender, part<Viewer>(w, "viewer"))) << r.sender;
        EXPECT_FALSE(r.unlink(sender, part<Viewer>(w, "viewer"))) << r.sender;
    }
}

TEST_F(Form, LayerSliderShowsItsValue)
{
    morvaP& w = open();
    // The range comes first because a slider clamps its value to the range it has at that moment;
    // 42 lies inside 0 to 100 and arrives unchanged.
    part<QSlider>(w, "layerSlider")->setRange(0, 100);
    part<QSlider>(w, "layerSlider")->setValue(42);
    EXPECT_EQ(part<QLabel>(w, "CurLayerNo")->text(), "42");
}

TEST_F(Form, RadiusBoxReachesTheBrushSlot)
{
    morvaP& w = open();
    EXPECT_EQ(w.processor().supportEditor.getRadius(), 12) << "index 2 at start";
    // The box signals only when its index changes. Going from 2 to 4 does so, and the radius must
    // follow from 12 to 20 without any other call.
    part<QComboBox>(w, "radiusSize")->setCurrentIndex(4);
    EXPECT_EQ(w.processor().supportEditor.getRadius(), 20);
}

} // namespace
