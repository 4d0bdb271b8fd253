// What the window offers while a mode holds it: the tool window against an
// opened G-code file, the analysis window against a model load, and a saved
// job opened again in the layer view.
#include "LoadingFixtures.h"
#include "WindowFixture.h"
#include "common/Shots.h"

#include "analysis/VolumeAnalysisDialog.h"
#include "harness/common/FormPart.h"
#include "dialogs/IconDialog.h"
#include "engine/GCodeExport.h"
#include "slicer/GCodeReader.h"
#include "slicer/zoltDataStorage.h"
#include "viewer/Viewer.h"

#include <QAction>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

using namespace windowtest;
using namespace loadingfixture;

namespace {

using States = std::map<std::string, bool>;

// Fixture for the command tests: it opens a shown window, feeds it cubes and G-code files, and
// reads the enabled state of its named commands into a map. The tests drive the window into a
// state by two routes, or through one mode change, and compare whole maps, so a command nobody
// thought of still counts.
class CommandStates : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        show();
    }
    // Kept apart from SetUp because some tests drop the window halfway with window.reset() and
    // need a fresh one within the same test.
    void show() { openShown(); }
    QString cube(const QString& name, double edge = 10.0) { return writeCube(dir, name, edge); }
    // Loads straight through the window's method, without a file dialog, and then sets the job's
    // file itself. GoogleTest allows one stdout capture at a time, so this must not be called
    // while a caller is capturing.
    void load(const QString& path)
    {
        testing::internal::CaptureStdout();
        EXPECT_TRUE(window->loadModelFile(path));
        testing::internal::GetCapturedStdout();
        changeJob(*window, [&](morvaP::JobState& job) { job.file = path; });
    }
    void drop(const QString& path) { dropFiles(window.get(), {path}); }
    // A cube sliced by the window, kept as a job file of its own.
    QString slicedJob(const QString& name)
    {
        // The cube stays on the plate afterwards, and load() has to finish before the capture
        // below starts.
        load(cube("job.stl", 20.0));
        testing::internal::CaptureStdout();
        const bool sliced = window->Slice();
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(sliced);
        const QString path = dir.filePath(name);
        // QFile::copy refuses to overwrite, so an older file of that name has to go first. The
        // copy is needed because the window's own sliced file is removed with the window, while
        // the sequences reopen the job in later windows.
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(window->jobState().slicedFile, path));
        return path;
    }
    // Every command of the window: the menu bar's actions and menus, the
    // panel and tool buttons.
    States commands() const
    {
        // Keys are object names, so two widgets sharing a name would share one entry and the later
        // loop would win. Unnamed ones are skipped, since nothing could look them up.
        States s;
        morvaP& w = *window;
        s["menuBar"] = part<QMenuBar>(w, "menuBar")->isEnabled();
        // Direct children only: actions that belong to a child widget, such as the one each menu
        // owns, are not taken here.
        for (QAction* a : w.findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly))
            if (!a->objectName().isEmpty())
                s[a->objectName().toStdString()] = a->isEnabled();
        // A menu counts as on only if both the menu and the entry that opens it are enabled;
        // either one being off keeps the user out.
        for (QMenu* m : part<QMenuBar>(w, "menuBar")->findChildren<QMenu*>())
            if (!m->objectName().isEmpty())
                s[m->objectName().toStdString()] = m->isEnabled() && m->menuAction()->isEnabled();
        // isEnabled() also reports false when a parent panel is disabled, so a button inside a
        // disabled panel reads as off.
        for (QPushButton* b : part<QWidget>(w, "centralWidget")->findChildren<QPushButton*>())
            if (!b->objectName().isEmpty())
                s[b->objectName().toStdString()] = b->isEnabled();
        return s;
    }
    void saveShot(const QString& name)
    {
        // update() only schedules a repaint; the wait runs the event loop so that the view is
        // painted before the window is grabbed.
        part<Viewer>(*window, "viewer")->update();
        QTest::qWait(50);
        EXPECT_TRUE(testsupport::saveShot(window->grab(), name, "window"));
    }

    // Lives as long as the test, not the window, so files written here can be opened again after
    // window.reset().
    QTemporaryDir dir;
};

// ---- An opened G-code file closes the tool window

struct ToolCase {
    // Becomes part of the test's name and of the screenshot's, so only letters, digits and
    // underscores may be used.
    const char* name;
    // The window method that opens the tool window, called through this pointer on the fixture's
    // window.
    void (morvaP::*show)();
    bool byDrop;
};

// WindowTest is already a test fixture, so the parameter comes in through the interface class
// instead of TestWithParam.
class GcodeOverToolWindow : public CommandStates, public ::testing::WithParamInterface<ToolCase> {};

TEST_P(GcodeOverToolWindow, ClosesTheToolWindow)
{
    // The job is sliced first, while no tool window is up; then a model is loaded and selected, so
    // that the tool window has something to work on when the G-code arrives.
    const QString job = slicedJob("job.gcode");
    load(cube("model.stl"));
    part<Viewer>(*window, "viewer")->selectVolume(0);
    (window.get()->*GetParam().show)();
    // The QPointer turns null when the dialog is deleted. That separates the two checks below: the
    // window no longer holds the dialog, and the dialog itself is gone rather than hidden.
    QPointer<IconDialog> tool = window->toolDialog();
    ASSERT_FALSE(tool.isNull());
    EXPECT_TRUE(tool->isVisible());

    // Both ways of opening a file must close the tool window, so each is paired with the move
    // window and with one other.
    if (GetParam().byDrop) {
        drop(job);
    } else {
        openGCodeByMenu(*window, job);
    }
    ASSERT_TRUE(window->jobState().gcodeFile);
    EXPECT_TRUE(window->isLayerViewerMode());
    EXPECT_EQ(window->toolDialog(), nullptr);
    EXPECT_TRUE(tool.isNull()) << "the tool window still exists";
    // The layer view shown for a G-code file leaves no model to move, so the button has to be off
    // as well.
    EXPECT_FALSE(part<QPushButton>(*window, "move")->isEnabled());
    saveShot(QStringLiteral("gcode_over_%1").arg(GetParam().name));
}

INSTANTIATE_TEST_SUITE_P(Cases, GcodeOverToolWindow,
                         ::testing::Values(ToolCase{"move_menu", &morvaP::showMoveDialog, false},
                                           ToolCase{"rotate_menu", &morvaP::showRotateDialog, false},
                                           ToolCase{"scale_drop", &morvaP::showScaleDialog, true},
                                           ToolCase{"move_drop", &morvaP::showMoveDialog, true}),
                         [](const ::testing::TestParamInfo<ToolCase>& i) { return std::string(i.param.name); });

// ---- A saved job opened again

TEST_F(CommandStates, ASavedJobOpensWithoutAPrintedRunToTheBedCorner)
{
    // The window's own slice, with start and end code, is the input; the test then opens it as if
    // it were a foreign file.
    const QString job = slicedJob("saved.gcode");
    QFile file(job);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The shipped end code lifts and parks the head at the bed corner.
    const int endCode = text.lastIndexOf("M104 S0");
    // lastIndexOf gives -1 when the text is absent, which would make the cut below meaningless.
    ASSERT_GT(endCode, 0);
    // The homing move has to lie after the cut. Were it inside the body, both readings would
    // contain it and their agreement would prove nothing.
    ASSERT_GT(text.indexOf("G28 X0 Y0", endCode), endCode);

    // The body alone, read aside, gives the extent the whole file must give.
    const QString body = dir.filePath("body.gcode");
    // left(endCode) keeps everything before the "M104 S0" and drops the end code with its corner
    // move.
    testsupport::writeFile(body, text.left(endCode).toStdString());
    engine::GCodeExport exporter;
    zoltDataStorage plate;
    ASSERT_TRUE(readGCodeFile(QFile::encodeName(body).constData(), exporter, nullptr, &plate));

    // The window reads the complete file, end code included, while the plate above came from the
    // body alone.
    ASSERT_TRUE(window->openGcodeFile(job));
    const zoltDataStorage& shown = window->plate();
    std::printf("extent of the opened job (um): min %d %d %d, max %d %d %d\n", shown.modelMin.x, shown.modelMin.y,
                shown.modelMin.z, shown.modelMax.x, shown.modelMax.y, shown.modelMax.z);
    // Equal extents mean the moves of the end code added nothing to the printed area.
    EXPECT_EQ(shown.modelMin, plate.modelMin);
    EXPECT_EQ(shown.modelMax, plate.modelMax);
    EXPECT_EQ(shown.modelSize, plate.modelSize);
    // A printed point at the corner would pull the minimum there.
    EXPECT_GT(shown.modelMin.x, 1000);
    // Coordinates are in micrometres, so 1000 is 1 mm. A head parked at Y0 and taken for a printed
    // point would give a minimum of 0 and fail here.
    EXPECT_GT(shown.modelMin.y, 1000);
    saveShot(QStringLiteral("reopened_job"));
}

// ---- A load while the analysis window is shown

struct LoadCase {
    const char* name;
    bool byDrop;
};

// Runs the second load either as a drop on the window or as a direct call, so both paths have to
// take the analysis down.
class LoadOverAnalysis : public CommandStates, public ::testing::WithParamInterface<LoadCase> {
protected:
    void loadSecond(const QString& path)
    {
        if (GetParam().byDrop)
            drop(path);
        else
            load(path);
    }
};

// Two windows get the same two files. The first loads them plainly and records the commands; the
// second shows the analysis between the loads. The analysis passes only if it leaves no trace in
// the final states.
TEST_P(LoadOverAnalysis, ClosesTheAnalysisAndLeavesThePlainLoadStates)
{
    const QString first = cube("first.stl", 20.0);
    const QString second = cube("second.stl", 12.0);

    load(first);
    loadSecond(second);
    const States plain = commands();

    // A new window, so that nothing of the plain run can reach the second one. The STL files are
    // still there and are loaded again.
    window.reset();
    show();
    load(first);
    part<Viewer>(*window, "viewer")->selectVolume(0);
    window->ShowAnalysisDialog();
    ASSERT_TRUE(window->isShownAnalysisDialog());
    // Recorded while the analysis holds the window, as the baseline for the view-mode attempt
    // below and the middle column of the table.
    const States held = commands();
    // The view mode cannot hand the analysis' commands back meanwhile.
    window->setViewerButton(part<QPushButton>(*window, "normalViewer"));
    // held.at() throws for a name that was not there before, so a command appearing meanwhile also
    // fails the test.
    for (const auto& [name, enabled] : commands())
        EXPECT_EQ(enabled, held.at(name)) << name;
    // Without these two, the comparison above would pass even if the analysis had disabled
    // nothing.
    EXPECT_FALSE(held.at("move"));
    EXPECT_FALSE(held.at("menuBar"));

    // This load has to end the analysis itself; nothing in the test closes it.
    loadSecond(second);
    EXPECT_FALSE(window->isShownAnalysisDialog());
    EXPECT_TRUE(window->analysisDialog().isNull());
    // Loading adds to the plate: the first cube plus the second makes 2, so closing the analysis
    // did not discard the model it was showing.
    EXPECT_EQ(window->plate().volumes.size(), 2u);
    const States after = commands();

    std::printf("%-28s %-6s %-9s %s\n", "command", "plain", "analysis", "load over analysis");
    for (const auto& [name, enabled] : plain) {
        const bool during = held.count(name) ? held.at(name) : false;
        // A command missing afterwards is given the opposite of the expected value, so it fails
        // below instead of passing unnoticed: expected on and absent reads as off.
        const bool got = after.count(name) ? after.at(name) : !enabled;
        std::printf("%-28s %-6s %-9s %s\n", name.c_str(), enabled ? "on" : "off", during ? "on" : "off",
                    got ? "on" : "off");
        EXPECT_EQ(got, enabled) << name;
    }
    // The loop walks the plain names only; the size check catches a command that exists only after
    // the analysis.
    EXPECT_EQ(after.size(), plain.size());
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadOverAnalysis,
                         ::testing::Values(LoadCase{"Load", false}, LoadCase{"Drop", true}),
                         [](const ::testing::TestParamInfo<LoadCase>& i) { return std::string(i.param.name); });


// ---- Commands after a sequence of mode changes

enum class Step { Load, Analysis, CloseAnalysis, Layer, Normal, Slice, OpenGcode, DeleteAll, Easy };

// Used in failure messages only. The switch has no default, so a compiler that checks enum
// switches can point out a new step without a name.
const char* stepName(Step step)
{
    switch (step) {
    case Step::Load: return "load";
    case Step::Analysis: return "analysis";
    case Step::CloseAnalysis: return "close analysis";
    case Step::Layer: return "layer view";
    case Step::Normal: return "normal view";
    case Step::Slice: return "slice";
    case Step::OpenGcode: return "open G-code";
    case Step::DeleteAll: return "delete all";
    case Step::Easy: return "easy mode";
    }
    return "";
}

// What each step must leave on or off, whatever came before it.
const std::map<Step, States>& stepRules()
{
    // Built on the first call and kept. Each row names only the commands its step decides; the
    // rest depend on earlier steps and are covered by comparing the two ways. run() looks a step
    // up with at(), so a new step needs a row here, even an empty one.
    static const std::map<Step, States> rules = {
        {Step::Load,
         {{"menuBar", true}, {"move", true}, {"rotate", true}, {"settingIcon", true}, {"print", true},
          {"menuAnalysis", true}, {"menuSetting", true}, {"menuMode", true}, {"actionNormal_Viewer", false}}},
        {Step::Analysis,
         {{"menuBar", false}, {"loadIcon", false}, {"move", false}, {"scale", false}, {"settingIcon", false},
          {"print", false}, {"layerViewer", false}}},
        {Step::CloseAnalysis,
         {{"menuBar", true}, {"loadIcon", true}, {"move", true}, {"settingIcon", true}, {"print", true}}},
        {Step::Layer,
         {{"move", false}, {"actionPosition", false}, {"menuAnalysis", false}, {"actionLayer_Viewer", false},
          {"actionNormal_Viewer", true}, {"actionSave_GCode", true}}},
        {Step::Normal, {{"move", true}, {"menuAnalysis", true}, {"actionNormal_Viewer", false}}},
        {Step::Slice, {{"actionSave_GCode", true}}},
        {Step::OpenGcode,
         {{"settingIcon", false}, {"menuSetting", false}, {"menuMode", false}, {"menuAnalysis", false},
          {"move", false}, {"actionLayer_Viewer", false}, {"actionSave_GCode", true}, {"print", true}}},
        {Step::DeleteAll, {{"actionSave_GCode", false}}},
        {Step::Easy,
         {{"actionStartEnd_Gcode", false}, {"actionReset_Profile", false}, {"actionImport_Profile", false},
          {"actionExport_Profile", false}}},
    };
    return rules;
}

// One route through the window's modes and a shorter one that should end alike. The number of
// models on the plate may differ between them; only the commands are compared.
struct SequenceCase {
    const char* name;
    std::vector<Step> steps;
    // A shorter way to the same window state: every command must end the same.
    std::vector<Step> shortWay;
};

// Plays lists of steps on the window, checking the rules after each step and returning the
// commands after the last.
class CommandSequence : public CommandStates, public ::testing::WithParamInterface<SequenceCase> {
protected:
    void run(Step step)
    {
        morvaP& w = *window;
        // The capture spans the whole switch, so the steps call the window directly; load() starts
        // a capture of its own and would collide with this one.
        testing::internal::CaptureStdout();
        switch (step) {
        case Step::Load:
            // The counter goes up before use and is not reset between the two ways, so each load
            // gets a new file. In LayerGcodeThenLoad the long way loads model1.stl and model2.stl,
            // the short way model3.stl.
            EXPECT_TRUE(w.loadModelFile(cube(QStringLiteral("model%1.stl").arg(++models))));
            break;
        case Step::Analysis:
            // Selected explicitly, so the step does not depend on what the steps before it left
            // selected.
            part<Viewer>(w, "viewer")->selectVolume(0);
            w.ShowAnalysisDialog();
            EXPECT_TRUE(w.isShownAnalysisDialog());
            break;
        case Step::CloseAnalysis: w.closeAnalysis(); break;
        case Step::Layer: w.setLayerViewerMode(); break;
        case Step::Normal: w.setNormalViewerMode(); break;
        case Step::Slice: EXPECT_TRUE(w.Slice()); break;
        // Opens the job the test sliced beforehand; the member has to be set before a sequence
        // containing this step runs.
        case Step::OpenGcode: EXPECT_TRUE(w.openGcodeFile(job)); break;
        case Step::DeleteAll: w.DeleteVolume_All(); break;
        case Step::Easy: w.setSettingMode(QStringLiteral("easy")); break;
        }
        testing::internal::GetCapturedStdout();
        const States now = commands();
        for (const auto& [name, enabled] : stepRules().at(step)) {
            // Guards the at() below. A fatal failure leaves only this step's checks; runAll still
            // goes on with the next step.
            ASSERT_TRUE(now.count(name)) << name;
            EXPECT_EQ(now.at(name), enabled) << name << " after " << stepName(step);
        }
        if (step == Step::OpenGcode)
            menuShot(QStringLiteral("%1_gcode").arg(GetParam().name));
    }
    // The window and its menus opened one by one, side by side.
    void menuShot(const QString& name)
    {
        morvaP& w = *window;
        std::vector<QPixmap> parts{w.grab()};
        // popup() returns at once, unlike exec(), so the menu can be grabbed while open. The short
        // wait lets it paint, and it is hidden before the next one opens.
        for (QMenu* menu : {part<QMenu>(w, "menuFile"), part<QMenu>(w, "menuMode"), part<QMenu>(w, "menuSetting"), part<QMenu>(w, "menuAction"), part<QMenu>(w, "menuAnalysis")}) {
            menu->popup(w.mapToGlobal(QPoint(0, 0)));
            QTest::qWait(30);
            parts.push_back(menu->grab());
            menu->hide();
        }
        // The sheet is as wide as all parts together and as high as the tallest: a 1000x700 window
        // and a 200x300 menu need 1200x700.
        int width = 0;
        int height = 0;
        for (const QPixmap& part : parts) {
            width += part.width();
            height = std::max(height, part.height());
        }
        QPixmap sheet(width, height);
        // A new pixmap has undefined content, and the space under the shorter parts is never drawn
        // on.
        sheet.fill(Qt::white);
        QPainter painter(&sheet);
        int x = 0;
        for (const QPixmap& part : parts) {
            painter.drawPixmap(x, 0, part);
            x += part.width();
        }
        // Painting has to end before the pixmap is handed on, because a pixmap should not be
        // copied or read while a painter is active on it.
        painter.end();
        EXPECT_TRUE(testsupport::saveShot(sheet, QStringLiteral("menus_") + name, "window"));
    }
    // Starts from a new window each time, so the result depends on the steps alone and not on the
    // previous run.
    States runAll(const std::vector<Step>& steps)
    {
        window.reset();
        show();
        for (Step step : steps)
            run(step);
        return commands();
    }

    // A copy in the test's folder, so it outlives the window that sliced it and both ways open the
    // same file.
    QString job;
    int models = 0;
};

// The long way checks that no mode leaves a command stuck; the short way supplies the expected
// states, so they need not be listed by hand.
TEST_P(CommandSequence, EndsAsTheShortWayDoes)
{
    // Sliced in the window SetUp opened, which runAll then throws away.
    job = slicedJob("sequence.gcode");
    const States longWay = runAll(GetParam().steps);
    menuShot(QStringLiteral("%1_end").arg(GetParam().name));
    const States shortWay = runAll(GetParam().shortWay);
    // Equal sizes come first; after that, at() can only throw if the two ways have different
    // names.
    ASSERT_EQ(longWay.size(), shortWay.size());
    for (const auto& [name, enabled] : shortWay)
        EXPECT_EQ(longWay.at(name), enabled) << name;
}

// Each long way passes through modes that switch commands off and must hand them back.
// EasyThroughGcode, for example, chooses easy mode before the G-code file is opened, while its
// short way chooses it afterwards, so the setting has to survive the file.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandSequence,
    ::testing::Values(
        SequenceCase{"AnalysisClosedThenLayerAndBack",
                     {Step::Load, Step::Analysis, Step::CloseAnalysis, Step::Layer, Step::Normal},
                     {Step::Load, Step::Layer, Step::Normal}},
        SequenceCase{"LoadOverAnalysisThenLayer",
                     {Step::Load, Step::Analysis, Step::Load, Step::Layer},
                     {Step::Load, Step::Load, Step::Layer}},
        SequenceCase{"AnalysisSliceGcodeThenLeave",
                     {Step::Load, Step::Analysis, Step::Load, Step::Slice, Step::OpenGcode, Step::Load},
                     {Step::OpenGcode, Step::Load}},
        SequenceCase{"LayerGcodeThenLoad",
                     {Step::Load, Step::Layer, Step::OpenGcode, Step::Load},
                     {Step::OpenGcode, Step::Load}},
        SequenceCase{"GcodeAnalysisThenDeleteAll",
                     {Step::OpenGcode, Step::Load, Step::Analysis, Step::CloseAnalysis, Step::DeleteAll},
                     {Step::Load, Step::DeleteAll}},
        SequenceCase{"EasyThroughGcode",
                     {Step::Easy, Step::Load, Step::Slice, Step::OpenGcode, Step::Load},
                     {Step::OpenGcode, Step::Easy, Step::Load}}),
    [](const ::testing::TestParamInfo<SequenceCase>& i) { return std::string(i.param.name); });

} // namespace
