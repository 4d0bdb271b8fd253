// The start/end code editor keeps the machine profile's texts byte for byte
// unless the user edits them.
#include "common/WindowInput.h"
#include "engine/ConfigSettings.h"
#include "profiles/MachineProfile.h"
#include "profiles/ProfileToConfig.h"
#include "profiles/SliceProfile.h"
#include "SettingsFrame.h"
#include "settings_dialogs/EditStartEndcodeDlg.h"

#include "Shots.h"

#include <QImage>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Drives the start/end code editor through real window input and compares what lands in the
// machine profile. The fixture owns the profiles and the converter; the editor works on pointers
// to them, so a test changes machine first, then calls open(), edits or clicks, and reads machine
// again. Some tests go one step further and pass the stored texts to GenerateStartEndCode, to see
// how they end up in the job's start and end code. The last test uses the constructor that runs
// the editor modally.
class StartEndEditor : public ::testing::Test {
protected:
    // Both texts hold double tabs and end in a newline, details that a careless round trip through
    // a text box would lose.
    void SetUp() override
    {
        machine.startCode = "G21\t\t;metric values\nG90\t\t;absolute positioning\n";
        machine.endCode = "M104 S0\t\t;nozzle heater off\nM84\t\t;motors off\n";
    }
    // The NoRun tag selects the constructor that returns at once; the one without it blocks until
    // the editor closes. The caller owns the editor, and as a local of the test body it is
    // destroyed before the fixture members it points to.
    std::unique_ptr<EditStartEndcodeDlg> open()
    {
        auto editor = std::make_unique<EditStartEndcodeDlg>(&parent, &profile, &machine, &converter,
                                                            EditStartEndcodeDlg::NoRun{});
        editor->show();
        return editor;
    }

    QWidget parent;
    SliceProfile profile;
    MachineProfile machine;
    ProfileToConfig converter;
};

TEST_F(StartEndEditor, Form)
{
    auto editor = open();
    EXPECT_EQ(editor->size(), QSize(484, 661));
    EXPECT_EQ(editor->windowTitle(), "Start / End G-code");
    // An ASSERT inside a helper leaves just that helper; the macro makes such a failure stop this
    // test too.
    ASSERT_NO_FATAL_FAILURE(expectSettingsFrame(editor.get()));
    EXPECT_TRUE(editor->windowIcon().isNull());
    EXPECT_EQ(editor->windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(editor->form().pushButton_ok->isDefault());
}

// Pixels of `area` much darker than its lightest one: the drawn text.
int inkPixels(const QImage& area)
{
    // The first pass finds the lightest grey, starting from 0, so the background need not be pure
    // white.
    int lightest = 0;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            lightest = std::max(lightest, qGray(area.pixel(x, y)));
    int ink = 0;
    // With a white background of 255 a pixel counts as ink below 159. If the lightest grey is 96
    // or less, nothing can count.
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            ink += qGray(area.pixel(x, y)) < lightest - 96;
    return ink;
}

// The picture shows the editor with both codes written in their boxes.
TEST_F(StartEndEditor, Screenshot)
{
    auto editor = open();
    saveShot(editor.get(), "start_end_gcode");
    EXPECT_EQ(editor->form().textEdit_startGcode->toPlainText().toStdString(), machine.startCode);
    EXPECT_EQ(editor->form().textEdit_endGcode->toPlainText().toStdString(), machine.endCode);
    const QImage shot = editor->grab().toImage();
    ASSERT_EQ(shot.size() / shot.devicePixelRatio(), editor->size());
    for (QTextEdit* box : {editor->form().textEdit_startGcode, editor->form().textEdit_endGcode}) {
        QWidget* page = box->viewport();
        // The viewport leaves out the box's frame, whose dark lines would otherwise count as ink.
        const QRect area(page->mapTo(editor.get(), QPoint(0, 0)), page->size());
        // QImage::copy fills parts outside the image with zero pixels, which would read as black
        // and pass for text.
        ASSERT_TRUE(QRect(QPoint(0, 0), editor->size()).contains(area)) << box->objectName().toStdString();
        const qreal ratio = shot.devicePixelRatio();
        // Widget coordinates are logical and the image is in device pixels: at a ratio of 2, a
        // corner at (10, 20) is found at (20, 40).
        const QImage inside = shot.copy(QRect(area.topLeft() * ratio, area.size() * ratio));
        // Two lines of code leave well over a hundred dark pixels; an empty box none.
        EXPECT_GT(inkPixels(inside), 100) << box->objectName().toStdString();
    }
    // The same grab with the start box emptied shows no text there: the check can fail.
    editor->form().textEdit_startGcode->clear();
    // Lets the events caused by clearing the box run before the second grab.
    QTest::qWait(20);
    const QImage empty = editor->grab().toImage();
    QWidget* page = editor->form().textEdit_startGcode->viewport();
    const QRect area(page->mapTo(editor.get(), QPoint(0, 0)), page->size());
    const qreal ratio = empty.devicePixelRatio();
    // At most the text cursor's line is left.
    EXPECT_LT(inkPixels(empty.copy(QRect(area.topLeft() * ratio, area.size() * ratio))), 30);
}

TEST_F(StartEndEditor, OkUnchangedKeepsBothTextsByteIdentical)
{
    // Copies, since OK writes into machine itself.
    const std::string start = machine.startCode;
    const std::string end = machine.endCode;
    auto editor = open();
    windowinput::clickThroughWindow(editor->form().pushButton_ok);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(machine.startCode, start);
    EXPECT_EQ(machine.endCode, end);
}

// QTextEdit turns \r\n and \r into its own line breaks, and toPlainText() gives back \n for them
// and a plain space for a no-break space. Storing that text after an OK without edits would change
// these bytes.
TEST_F(StartEndEditor, OkUnchangedKeepsOtherLineEndsAndControlBytes)
{
    machine.startCode = "G21\r\nG90\r\n";
    // The bytes \xc2\xa0 are the UTF-8 form of a no-break space.
    machine.endCode = "M84\rM107\x0b;\xc2\xa0nbsp\n\n";
    const std::string start = machine.startCode;
    const std::string end = machine.endCode;
    auto editor = open();
    windowinput::clickThroughWindow(editor->form().pushButton_ok);
    EXPECT_EQ(machine.startCode, start);
    EXPECT_EQ(machine.endCode, end);
}

TEST_F(StartEndEditor, KoreanCommentsComeBackAfterReopening)
{
    auto editor = open();
    editor->form().textEdit_startGcode->setPlainText(QString::fromUtf8("G28\t;원점 복귀\nM109 S210 ;노즐 가열\n"));
    windowinput::clickThroughWindow(editor->form().pushButton_ok);
    EXPECT_EQ(machine.startCode, "G28\t;원점 복귀\nM109 S210 ;노즐 가열\n");
    // The new editor is built before the assignment destroys the old one, which the OK click has
    // already hidden.
    editor = open();
    EXPECT_EQ(editor->form().textEdit_startGcode->toPlainText(), QString::fromUtf8("G28\t;원점 복귀\nM109 S210 ;노즐 가열\n"));
    // The second OK comes without an edit and must leave the stored UTF-8 as it is.
    windowinput::clickThroughWindow(editor->form().pushButton_ok);
    EXPECT_EQ(machine.startCode, "G28\t;원점 복귀\nM109 S210 ;노즐 가열\n");
}

TEST_F(StartEndEditor, ApplyThenCancelKeepsTheAppliedTexts)
{
    auto editor = open();
    editor->form().textEdit_endGcode->setPlainText("M84\n");
    windowinput::clickThroughWindow(editor->form().pushButton_apply);
    EXPECT_TRUE(editor->isVisible());
    // This edit comes after Apply, so Cancel must drop M300 and keep the applied "M84\n".
    editor->form().textEdit_endGcode->setPlainText("M84\nM300\n");
    windowinput::clickThroughWindow(editor->form().pushButton_cancel);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(machine.endCode, "M84\n");
}

TEST_F(StartEndEditor, EmptiedEditorStoresEmptyText)
{
    auto editor = open();
    editor->form().textEdit_startGcode->clear();
    windowinput::clickThroughWindow(editor->form().pushButton_ok);
    EXPECT_EQ(machine.startCode, "");
    ConfigSettings config;
    converter.GenerateStartEndCode(&profile, &machine, &config);
    // An empty start code must not take the end code with it; that one still arrives with its
    // tabs.
    EXPECT_NE(config.endCode.find("M84\t\t;motors off\n"), std::string::npos);
}

// Codes typed without a Return after their last line: stored as typed, and
// every command the program adds around them stands on a line of its own.
struct UnendedCode {
    // Becomes the last part of the test's name, so it may hold letters, digits and underscores but
    // no spaces.
    const char* name;
    // Each \n stands for a press of Return between two lines.
    const char* typed;
};

// Adds GetParam() to the existing fixture, so the cases share its profiles and open().
class StartEndEditorUnended : public StartEndEditor, public ::testing::WithParamInterface<UnendedCode> {};

TEST_P(StartEndEditorUnended, EveryGeneratedCommandStartsItsOwnLine)
{
    const std::string typed = GetParam().typed;
    // Has to come before the settings below, so that loading the defaults cannot undo them.
    profile.SetSliceProfileFromDefaultAll();
    profile.raft_temperature_control.value = false;
    profile.platform_adhesion.value = 0;
    machine.has_heated_bed.value = true;
    machine.model = "KV520";
    auto editor = open();
    for (QTextEdit* edit : {editor->form().textEdit_startGcode, editor->form().textEdit_endGcode}) {
        // The keys are sent through the window, so the box needs the focus first.
        edit->setFocus();
        edit->selectAll();
        windowinput::keyThroughWindow(edit, Qt::Key_Delete);
        // Splitting "" gives one empty line: no Return is pressed and nothing is typed. "G21\nM117
        // Printing" gives two lines with one Return between them and none at the end.
        const QStringList lines = QString::fromStdString(typed).split('\n');
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0)
                windowinput::keyThroughWindow(edit, Qt::Key_Return);
            windowinput::typeThroughWindow(edit, lines[i]);
        }
    }
    windowinput::clickThroughWindow(editor->form().pushButton_ok);
    // The stored text gets no newline of its own; the line ends checked below come from the
    // generator.
    EXPECT_EQ(machine.startCode, typed);
    EXPECT_EQ(machine.endCode, typed);

    ConfigSettings config;
    converter.GenerateStartEndCode(&profile, &machine, &config);
    const std::string& start = config.startCode;
    for (const char* command : {"M104 S", "M140 S", "M109 S", "M190 S", "G28\t", "G0 F9000", "M206 "}) {
        const size_t at = start.find(command);
        // Stops here if the command is missing, because the next check uses the position as an
        // index.
        ASSERT_NE(at, std::string::npos) << command << " in\n" << start;
        EXPECT_EQ(start[at - 1], '\n') << command << " in\n" << start;
    }
    // For empty text the search string would shrink to "\n\n", an empty line that nobody asks for.
    if (!typed.empty()) {
        EXPECT_NE(start.find("\n" + typed + "\n"), std::string::npos) << start;
    }
    EXPECT_EQ(start.find("\n\n\n"), std::string::npos) << "no empty line is added: " << start;
    // The end code closes the file: its last line ends like every other.
    EXPECT_EQ(config.endCode, typed.empty() ? "\n" : "\n" + typed + "\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, StartEndEditorUnended,
                         ::testing::Values(UnendedCode{"Comment", "; my note"},
                                           UnendedCode{"MessageText", "G21\nM117 Printing"},
                                           UnendedCode{"Empty", ""}),
                         [](const ::testing::TestParamInfo<UnendedCode>& info) { return std::string(info.param.name); });

TEST_F(StartEndEditor, TheWindowsConstructorRunsTheEditorUntilItCloses)
{
    bool wasModal = false;
    // Queued before the editor exists, because its constructor does not return until the editor
    // closes. The timer fires inside that modal loop, and the OK click in it ends the loop.
    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<EditStartEndcodeDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        wasModal = true;
        editor->form().textEdit_startGcode->setPlainText("G28\n");
        windowinput::clickThroughWindow(editor->form().pushButton_ok);
    });
    EditStartEndcodeDlg editor(&parent, &profile, &machine, &converter);
    EXPECT_TRUE(wasModal);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(machine.startCode, "G28\n");
}

} // namespace
