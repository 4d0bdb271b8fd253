// The window opens the easy-mode and printer settings dialogs prepared from its
// profiles, and runs the start/end code editor over its machine profile.
#include "harness/common/FormPart.h"
#include "common/WindowInput.h"
#include "mainwindow/WindowFixture.h"
#include "settings_dialogs/EditStartEndcodeDlg.h"
#include "settings_dialogs/ProfileSettingEasymodeDlg.h"
#include "settings_dialogs/ProfileSettingMachineDlg.h"

namespace {

// Checks the wiring between the main window and its settings dialogs. Each test opens the window,
// triggers the menu action or clicks the icon, finds the dialog that results and compares its
// fields with the window's profiles. The printer and easy-mode dialogs stay as children of the
// window and are found there afterwards, while the code editor blocks its trigger and has to be
// handled from a callback set up beforehand.
class WindowOpening : public windowtest::WindowTest {};

TEST_F(WindowOpening, PrinterSettingShowsTheWindowsMachineProfile)
{
    morvaP& w = open();
    ASSERT_TRUE(w.isStartedUp());
    // Set before the action is triggered, so that "95.5" in the field shows that the dialog was
    // filled from this profile.
    w.engineSettings().editMachineProfile().steps_per_e.value = 95.5;
    part<QAction>(w, "actionMachine_Setting")->trigger();
    auto* dialog = w.findChild<ProfileSettingMachineDlg*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->form().lineEdit_steps_per_e->text(), "95.5");
    EXPECT_EQ(dialog->getModel(), w.modelSetting());
    dialog->hide();

    // The model list switches the window.
    testing::internal::CaptureStdout();
    // Stdout is captured around the switch to keep its output out of the test log; the text is
    // thrown away, but fetching it is what ends the capture.
    EXPECT_TRUE(dialog->changeModel("KV521"));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(w.printerModelCode(), "KV521");
    EXPECT_EQ(w.modelSetting(), "KV521");
    EXPECT_TRUE(w.profileFolder().endsWith("/profile/KV521/"));
    EXPECT_EQ(windowtest::stored("model"), "KV521");
    // The switch changes the machine profile too, not just the model name.
    EXPECT_FALSE(w.engineSettings().editMachineProfile().has_heated_bed.value);
}

TEST_F(WindowOpening, EasyModeOpensWithApplyDisabled)
{
    morvaP& w = open();
    ASSERT_EQ(w.settingMode(), "easy");
    w.show();
    // The click goes through the window, which must be on screen to receive it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 60000));
    windowinput::clickThroughWindow(part<QPushButton>(w, "settingIcon"));
    auto* dialog = w.findChild<ProfileSettingEasymodeDlg*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->form().buttonApply->isEnabled());
    EXPECT_TRUE(dialog->form().radioButton_Standard->isChecked());
    EXPECT_EQ(dialog->form().comboBox_Material->currentIndex(), w.engineSettings().editSliceProfile().filament_material.value);
    dialog->hide();
}

TEST_F(WindowOpening, StartEndCodeEditorRunsModallyOverTheMachineProfile)
{
    morvaP& w = open();
    // A copy, to compare with the profile after the editor has written to it.
    const std::string start = w.engineSettings().editMachineProfile().startCode;
    // With an empty start code, the comparisons below would prove little.
    ASSERT_FALSE(start.empty());
    bool seen = false;
    // Must be registered before trigger(), which does not return while the editor is open.
    windowtest::onNextModal(
        [&](QWidget* modal) {
            auto* editor = qobject_cast<EditStartEndcodeDlg*>(modal);
            ASSERT_NE(editor, nullptr);
            seen = true;
            EXPECT_EQ(editor->form().textEdit_startGcode->toPlainText().toStdString(), start);
            // Just the end code is edited, so Apply must store "M84\n" there and leave the start
            // code as it was.
            editor->form().textEdit_endGcode->setPlainText("M84\n");
            windowinput::clickThroughWindow(editor->form().pushButton_apply);
        },
        Qt::Key_Escape);
    // Easy mode disables the entry; the connection is what is checked here.
    part<QAction>(w, "actionStartEnd_Gcode")->setEnabled(true);
    part<QAction>(w, "actionStartEnd_Gcode")->trigger();
    // Without this check, an action that opens nothing would leave the callback's checks unrun and
    // unnoticed.
    EXPECT_TRUE(seen);
    EXPECT_EQ(w.engineSettings().editMachineProfile().startCode, start);
    EXPECT_EQ(w.engineSettings().editMachineProfile().endCode, "M84\n");
    // The editor lasts no longer than its run, so no child of that type is left.
    EXPECT_EQ(w.findChild<EditStartEndcodeDlg*>(), nullptr);
}

} // namespace
