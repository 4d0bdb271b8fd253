// The printer settings dialog: model list and switch (all or nothing), machine
// values and the e-mail recipients' save.
#include "PrinterModelTree.h"
#include "Shots.h"
#include "common/TextFit.h"
#include "common/WindowInput.h"

#include "engine/ConfigSettings.h"
#include "profiles/PathFinder.h"
#include "SettingsFrame.h"
#include "settings_dialogs/ProfileSettingMachineDlg.h"

#include <QApplication>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

namespace {

// Has no dialog ready after SetUp: the constructor already loads the stored model, so each test
// first prepares the host, the user's settings and the model folders and then calls open().
class MachineDialog : public PrinterModelTree {
protected:
    // The window's start: the stored model selected by the constructor.
    std::unique_ptr<ProfileSettingMachineDlg> open(const QString& stored)
    {
        host.storedModel = stored;
        testing::internal::CaptureStdout();
        auto dialog = std::make_unique<ProfileSettingMachineDlg>(host, host, host, host, Qt::WindowFlags());
        testing::internal::GetCapturedStdout();
        return dialog;
    }
    // Switches the model with both output streams captured and passes on the result.
    bool change(ProfileSettingMachineDlg& dialog, const QString& model)
    {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const bool ok = dialog.changeModel(model);
        testing::internal::GetCapturedStdout();
        lastStderr = testing::internal::GetCapturedStderr();
        return ok;
    }
    // Holds the error output of the latest change() only; each call replaces it.
    std::string lastStderr;
};

// Covers what the constructor alone does for a known model: list, machine values, bed size,
// properties and view refresh, without LoadSettingValue() or show().
TEST_F(MachineDialog, ListsModelFoldersAndLoadsTheStoredModel)
{
    auto dialog = open("KV520");
    Ui_ProfileSettingMachineDlg& ui = dialog->form();
    ASSERT_EQ(ui.comboBox_machineList->count(), 3);
    // A folder is listed even when its files are missing; that shows only when a switch to it is
    // tried.
    EXPECT_EQ(ui.comboBox_machineList->itemText(0), "Broken");
    EXPECT_EQ(dialog->getModel(), "KV520");
    EXPECT_EQ(dialog->modelFolder(), folder("KV520"));
    EXPECT_EQ(host.folder, folder("KV520"));
    EXPECT_EQ(host.model, "KV520");
    EXPECT_EQ(host.machine().model, "KV520");
    EXPECT_EQ(host.bed, "210 x 200 x 195");
    // The preset property is written in advanced mode too, after the model.
    EXPECT_EQ(host.props, QStringList({"model=KV520", "EasyProp=normal"}));
    EXPECT_EQ(host.modeLabel, "advanced normal");
    EXPECT_TRUE(host.calls.contains("resetCamera"));
    EXPECT_TRUE(host.calls.contains("redraw"));
    EXPECT_TRUE(ui.checkBox_has_heated_bed->isEnabled());
    EXPECT_TRUE(ui.checkBox_has_heated_bed->isChecked());
    EXPECT_EQ(ui.lineEdit_machine_width->text(), "210");
    // The bed size is shown but cannot be edited.
    EXPECT_FALSE(ui.lineEdit_machine_width->isEnabled());
    // The index is the count itself: a later test selects index 5 and finds 5 in the settings.
    EXPECT_EQ(ui.comboBox_email_count->currentIndex(), 3);
    EXPECT_EQ(dialog->size(), QSize(621, 362));
    EXPECT_EQ(dialog->windowTitle(), "Printer Setting");
    ASSERT_NO_FATAL_FAILURE(expectSettingsFrame(dialog.get()));
    EXPECT_TRUE(presenter.messages.empty());
}

// KV521 has no heated bed, so the box is cleared as well as disabled, together with its label.
TEST_F(MachineDialog, StoredKV521DisablesAndClearsTheHeatedBed)
{
    auto dialog = open("KV521");
    EXPECT_EQ(dialog->getModel(), "KV521");
    EXPECT_FALSE(dialog->form().checkBox_has_heated_bed->isEnabled());
    EXPECT_FALSE(dialog->form().checkBox_has_heated_bed->isChecked());
    EXPECT_FALSE(dialog->form().label_6->isEnabled());
}

// A stored name that is not in the list leaves the selection at -1. No model is loaded, so no
// property is written and the bed size is never set.
TEST_F(MachineDialog, UnknownStoredModelSelectsNothing)
{
    auto dialog = open("XYZ");
    EXPECT_EQ(dialog->getModel(), "");
    EXPECT_EQ(dialog->form().comboBox_machineList->currentIndex(), -1);
    EXPECT_TRUE(host.props.isEmpty());
    EXPECT_EQ(host.bed, "");
}

TEST_F(MachineDialog, ChangeModelMatchesExactlyAndReloadsOnlyAnotherModel)
{
    auto dialog = open("KV520");
    // The constructor's own switch has already filled both lists; they are emptied so that only
    // the calls below count.
    host.props.clear();
    host.calls.clear();
    // Neither another letter case nor the beginning of a name matches. The model already selected
    // counts as success but causes no reload.
    EXPECT_FALSE(change(*dialog, "kv520"));
    EXPECT_FALSE(change(*dialog, "KV52"));
    EXPECT_TRUE(change(*dialog, "KV520"));
    EXPECT_TRUE(host.props.isEmpty());
    EXPECT_TRUE(host.calls.isEmpty());
    EXPECT_EQ(dialog->getModel(), "KV520");
}

// In easy mode a switch goes through the "normal" fallback: the profile becomes the new model's
// standard preset and the name changes from "fast" to "normal".
TEST_F(MachineDialog, EasySwitchToKV521AppliesThePlaStandardPresetKeepingSupport)
{
    host.mode = "easy";
    auto dialog = open("KV520");
    // ABS and support 2 are set to tell the two apart: the material must fall back to PLA, which
    // is 0, while the support value survives.
    host.profile().filament_material.value = 1; // ABS
    host.profile().support.value = 2;
    host.preset = "fast";
    host.props.clear();

    EXPECT_TRUE(change(*dialog, "KV521"));
    SliceProfile expected = fromFile(folder("KV521") + "profile_setting_easy_standard_PLA.ini");
    expected.support.value = 2;
    EXPECT_EQ(bytesOf(host.profile()), bytesOf(expected));
    EXPECT_EQ(host.profile().filament_material.value, 0);
    EXPECT_EQ(host.bed, "210 x 200 x 195");
    EXPECT_EQ(host.props, QStringList({"model=KV521", "EasyProp=normal"}));
    EXPECT_EQ(host.preset, "normal");
    EXPECT_EQ(host.storedModel, "KV521");
    EXPECT_EQ(host.model, "KV521");
    EXPECT_FALSE(dialog->form().checkBox_has_heated_bed->isEnabled());
}

// With no recent profile saved for the new model, its default PLA file is taken whole. The bed
// temperature going from 0 to 60 shows that nothing of the KV521 profile remains.
TEST_F(MachineDialog, AdvancedSwitchWithoutRecentProfileTakesTheNewModelsDefaults)
{
    auto dialog = open("KV521");
    EXPECT_EQ(host.profile().print_bed_temperature.value, 0);
    EXPECT_TRUE(change(*dialog, "KV520"));
    EXPECT_EQ(host.profile().print_bed_temperature.value, 60);
    EXPECT_EQ(bytesOf(host.profile()), bytesOf(fromFile(folder("KV520") + "profile_setting_value_PLA.ini")));
    EXPECT_TRUE(dialog->form().checkBox_has_heated_bed->isEnabled());
    EXPECT_TRUE(dialog->form().checkBox_has_heated_bed->isChecked());
}

TEST_F(MachineDialog, AdvancedSwitchReadsTheRecentProfileWhenThereIsOne)
{
    auto dialog = open("KV521");
    SliceProfile recent = fromFile(folder("KV520") + "profile_setting_value_PLA.ini");
    // This value marks the recent profile, so that it can be told from the defaults.
    recent.layer_height.value = 0.3;
    const QString recentFile = PathFinder::GetReceneSettingFileName("KV520");
    ASSERT_TRUE(recent.SaveSliceProfile(QFile::encodeName(recentFile).constData()));
    EXPECT_TRUE(change(*dialog, "KV520"));
    EXPECT_DOUBLE_EQ(host.profile().layer_height.value, 0.3);
    // The file lies where the application keeps its data, so it is removed here; otherwise a later
    // switch to KV520 could pick it up.
    QFile::remove(recentFile);
}

// A recent profile with a value out of range does not stop the switch: the file is renamed, a
// message names the reason and the new model's defaults are used.
TEST_F(MachineDialog, AdvancedSwitchSetsARefusedRecentProfileAsideForTheDefaults)
{
    auto dialog = open("KV521");
    SliceProfile recent = fromFile(folder("KV520") + "profile_setting_value_PLA.ini");
    // Saving does not refuse the value, so the file can be prepared with the normal save; it is
    // refused on reading, where the range is 0 to 300.
    recent.print_temperature.value = 9999;
    const QString recentFile = PathFinder::GetReceneSettingFileName("KV520");
    ASSERT_TRUE(recent.SaveSliceProfile(QFile::encodeName(recentFile).constData()));
    const std::string content = testsupport::readFile(recentFile);
    // An earlier refusal stays: the new one takes the next name.
    testsupport::writeFile(recentFile + ".bad", "an earlier refusal\n");
    // With ".bad" taken and ".bad.1" free, the next name is certain. A leftover from an earlier
    // run would shift it.
    QFile::remove(recentFile + ".bad.1");
    presenter.messages.clear();

    EXPECT_TRUE(change(*dialog, "KV520"));
    ASSERT_EQ(presenter.ids(), QStringList({"MainMsg_RecentProfileSetAside"}));
    EXPECT_EQ(presenter.messages[0].context, "morvaP");
    EXPECT_EQ(presenter.messages[0].type, MsgError);
    // The arguments are the refused file, the reason and the name it was moved to.
    EXPECT_EQ(presenter.messages[0].args, QStringList({recentFile, "print_temperature 9999 lies outside 0 to 300",
                                                       recentFile + ".bad.1"}));
    EXPECT_EQ(host.model, "KV520");
    EXPECT_EQ(bytesOf(host.profile()), bytesOf(fromFile(folder("KV520") + "profile_setting_value_PLA.ini")));
    // The file was moved, not copied: the old name is gone, the earlier refusal is untouched and
    // the new name holds the exact content.
    EXPECT_FALSE(QFile::exists(recentFile));
    EXPECT_EQ(testsupport::readFile(recentFile + ".bad"), "an earlier refusal\n");
    EXPECT_EQ(testsupport::readFile(recentFile + ".bad.1"), content);
    QFile::remove(recentFile + ".bad");
    QFile::remove(recentFile + ".bad.1");
}

// Each folder misses the file that stops the switch.
struct BrokenCase {
    // Becomes the end of the test's name, so it must be unique and made of letters, digits and
    // underscores only.
    const char* name;
    const char* mode;
    const char* missing;          // removed from a copy of KV521, or "" for the empty "Broken"
    const char* text = nullptr;   // written there instead of removing it
};

class MachineSwitchFails : public MachineDialog, public ::testing::WithParamInterface<BrokenCase> {};

// Prepares a model folder with one fault, tries to switch to it from KV520 and checks that dialog,
// host, profile and machine are all as before and that the message names the faulty file.
TEST_P(MachineSwitchFails, ChangesNothingAndSaysWhichFile)
{
    QString target = "Broken";
    // The empty folder lacks every file; the message is expected to name this one, in both modes.
    QString failedFile = folder("Broken") + "profile_start_end_code.ini";
    if (*GetParam().missing) {
        // KV522 is made as a full copy of KV521 in which one file is then removed or rewritten.
        // This happens before open(), so the folder exists when the dialog builds its list.
        target = "KV522";
        QDir().mkpath(folder(target));
        for (const QString& name : QDir(folder("KV521")).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(folder("KV521") + name, folder(target) + name));
        ASSERT_TRUE(QFile::remove(folder(target) + GetParam().missing));
        failedFile = folder(target) + GetParam().missing;
        if (GetParam().text)
            testsupport::writeFile(failedFile, GetParam().text);
    }
    host.mode = GetParam().mode;
    auto dialog = open("KV520");
    ASSERT_EQ(dialog->getModel(), "KV520");
    // What the opening wrote is dropped, so the empty lists at the end prove that the failed
    // switch neither wrote a property nor refreshed the view.
    host.props.clear();
    host.calls.clear();
    // The serialized bytes cover every stored value, so one comparison finds any partial change.
    const std::string profileBefore = bytesOf(host.profile());
    const std::string machineBefore = bytesOf(host.machine());
    const QString bedBefore = host.bed;

    EXPECT_FALSE(change(*dialog, target));
    ASSERT_EQ(presenter.ids(), QStringList({"PrinterSettingMsgD"}));
    EXPECT_EQ(presenter.messages[0].context, "ProfileSettingMachineDlg");
    EXPECT_EQ(presenter.messages[0].type, MsgError);
    EXPECT_EQ(presenter.messages[0].args, QStringList({failedFile}));
    EXPECT_EQ(dialog->getModel(), "KV520");
    EXPECT_EQ(bytesOf(host.profile()), profileBefore);
    EXPECT_EQ(bytesOf(host.machine()), machineBefore);
    EXPECT_EQ(host.bed, bedBefore);
    EXPECT_EQ(host.model, "KV520");
    EXPECT_EQ(host.storedModel, "KV520");
    EXPECT_EQ(host.folder, folder("KV520"));
    EXPECT_TRUE(host.props.isEmpty());
    EXPECT_TRUE(host.calls.isEmpty());

    // The list came back without a second switch, and a good model still switches.
    EXPECT_TRUE(change(*dialog, "KV521"));
    // Still the one message from the failed switch: putting the selection back did not try to load
    // anything again.
    EXPECT_EQ(presenter.messages.size(), 1u);
}

// The last two cases have a readable machine file that must still be refused. One holds all 17
// lines but a width of -210; the other has correct values but stops after the fourth line.
INSTANTIATE_TEST_SUITE_P(Cases, MachineSwitchFails, ::testing::Values(
    BrokenCase{"EmptyFolder", "advanced", ""},
    BrokenCase{"EmptyFolderEasy", "easy", ""},
    BrokenCase{"NoMachineFile", "advanced", "machine_setting_value.ini"},
    BrokenCase{"NoDefaults", "advanced", "profile_setting_value_PLA.ini"},
    BrokenCase{"NoEasyPreset", "easy", "profile_setting_easy_standard_PLA.ini"},
    BrokenCase{"NegativeWidth", "advanced", "machine_setting_value.ini",
               "machine_width(mm): -210\nmachine_depth(mm): 200\nmachine_height(mm): 195\nsteps_per_e(mm): 93 50 150\n"
               "machine_shape: 0\nmachine_center_is_zero(0=False,1=True): 0\nhas_heated_bed(0=False,1=True): 0\n"
               "auto_center(0=False,1=True): 1\nextruder_count: 1\nextruder_offset_x1(mm): 0\n"
               "extruder_offset_y1(mm): 0\nextruder_offset_x2(mm): 0\nextruder_offset_y2(mm): 0\n"
               "extruder_offset_x3(mm): 0\nextruder_offset_y3(mm): 0\nextruder_offset_x4(mm): 0\n"
               "extruder_offset_y4(mm): 0\n"},
    BrokenCase{"FourOf17MachineLines", "easy", "machine_setting_value.ini",
               "machine_width(mm): 210\nmachine_depth(mm): 200\nmachine_height(mm): 195\nsteps_per_e(mm): 93 50 150\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain file placed where the model's data folder belongs keeps that folder from being created.
// The switch must still succeed with the model's defaults, where the bed temperature is 60, and
// report the lack of a recent profile on the error output only.
TEST_F(MachineDialog, DataFolderThatCannotBeMadeSwitchesWithTheModelsDefaults)
{
    auto dialog = open("KV521");
    const QString blocked = PathFinder::FilePathInApplictionDataLocationDirectory("KV520");
    // An existing folder of that name would keep the file from being written.
    QDir(blocked).removeRecursively();
    testsupport::writeFile(blocked, "not a folder");
    EXPECT_TRUE(change(*dialog, "KV520"));
    EXPECT_NE(lastStderr.find("no recent profile for KV520"), std::string::npos) << lastStderr;
    EXPECT_EQ(host.profile().print_bed_temperature.value, 60);
    EXPECT_EQ(dialog->getModel(), "KV520");
    // Removed so that later tests can create the folder again.
    QFile::remove(blocked);
}

// A step value and the text the form must show for it.
struct StepsCase {
    double value;
    const char* shown;
};
class StepsShown : public MachineDialog, public ::testing::WithParamInterface<StepsCase> {};

// Puts the value straight into the machine profile and loads the form again, so the test covers
// the formatting alone.
TEST_P(StepsShown, InTheShorterOfFixedAndExponentNotation)
{
    auto dialog = open("KV520");
    host.machine().steps_per_e.value = GetParam().value;
    dialog->LoadSettingValue();
    EXPECT_EQ(dialog->form().lineEdit_steps_per_e->text(), GetParam().shown);
}

// Six significant digits are kept: 92.6543217 shows as 92.6543. A very small number turns to
// exponent notation, and 93.0 loses its decimals.
INSTANTIATE_TEST_SUITE_P(Cases, StepsShown, ::testing::Values(
    StepsCase{93.0, "93"}, StepsCase{0.0000123, "1.23e-05"}, StepsCase{92.6543217, "92.6543"}));

// An invalid recipient blocks the whole save. Step value, heated bed and count are edited too, to
// show that none of them is stored on its own, neither by Apply, nor by OK, nor when the dialog is
// destroyed.
TEST_F(MachineDialog, InvalidListChangesNothingAlsoAfterTheDestructor)
{
    userStore().setValue("emailAddress", "ab@example.com");
    userStore().setValue("emailCount", 2);
    auto dialog = open("KV520");
    dialog->LoadSettingValue();
    dialog->show();
    Ui_ProfileSettingMachineDlg& ui = dialog->form();
    const std::string machineBefore = bytesOf(host.machine());
    ui.lineEdit_steps_per_e->setText("100");
    ui.checkBox_has_heated_bed->setChecked(false);
    // The first address is valid, the second is not; one bad piece is enough to refuse the list.
    ui.lineEdit_email_address->setText("ab@example.com;x@y");
    ui.comboBox_email_count->setCurrentIndex(7);

    windowinput::clickThroughWindow(ui.pushButton_apply);
    EXPECT_EQ(presenter.ids(), QStringList({"PrinterSettingMsgB"}));
    EXPECT_EQ(bytesOf(host.machine()), machineBefore);
    // These two report the stored recipients, not the 7 and the text now standing in the form.
    EXPECT_EQ(dialog->emailCount(), 2);
    EXPECT_EQ(dialog->emailAddress(), "ab@example.com");
    windowinput::clickThroughWindow(ui.pushButton_ok);
    // OK hides the dialog only after a successful save, so the user keeps the entries and can
    // correct them.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(presenter.count("PrinterSettingMsgB"), 2);

    // The destructor runs here. The form reference above is no longer valid afterwards; only the
    // host and the user's settings are read from now on.
    dialog.reset();
    EXPECT_EQ(userStore().value("emailAddress").toString(), "ab@example.com");
    EXPECT_EQ(userStore().value("emailCount").toInt(), 2);
    EXPECT_EQ(bytesOf(host.machine()), machineBefore);
}

// The opposite case: a valid, changed list is saved by OK, announced once and then found in the
// generated start code.
TEST_F(MachineDialog, ChangedValidListIsStoredAndReachesTheHeader)
{
    auto dialog = open("KV520");
    dialog->LoadSettingValue();
    dialog->show();
    Ui_ProfileSettingMachineDlg& ui = dialog->form();
    ui.lineEdit_steps_per_e->setText("95.5");
    ui.lineEdit_email_address->setText("ab@example.com; cd.ef@mail.example.org");
    ui.comboBox_email_count->setCurrentIndex(5);

    windowinput::clickThroughWindow(ui.pushButton_ok);
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_EQ(presenter.ids(), QStringList({"PrinterSettingMsgC"}));
    EXPECT_EQ(presenter.messages[0].type, MsgAlert);
    // The presenter also records the size asked for each message box.
    EXPECT_EQ(presenter.sizes[0], QSize(500, 180));
    EXPECT_DOUBLE_EQ(host.machine().steps_per_e.value, 95.5);
    EXPECT_EQ(userStore().value("emailAddress").toString(), "ab@example.com; cd.ef@mail.example.org");
    EXPECT_EQ(userStore().value("emailCount").toInt(), 5);

    // A fresh record receives the generated text, so the lines found below come from this call.
    ConfigSettings config;
    host.settings.converter().GenerateStartEndCode(&host.profile(), &host.machine(), &config);
    // The list is encoded as one text, with its separator and the blank after it.
    const QByteArray base64 = QByteArray("ab@example.com; cd.ef@mail.example.org").toBase64();
    EXPECT_NE(config.emailText.find(";EMAIL_RECIPIENTS[1/1] " + base64.toStdString()), std::string::npos)
        << config.emailText;
    EXPECT_NE(config.emailText.find(";EMAIL_CHECKCOUNT: [5]"), std::string::npos) << config.emailText;

    // The same list again: stored without a message.
    dialog->LoadSettingValue();
    dialog->show();
    // After reloading, the form equals what is stored, so Apply saves without announcing the
    // recipients again and the message count stays at 1.
    windowinput::clickThroughWindow(ui.pushButton_apply);
    EXPECT_EQ(presenter.messages.size(), 1u);
}

// The form's recipient fields were never loaded or shown here, so a save that took them as user
// input could overwrite the stored address and count.
TEST_F(MachineDialog, PrintStartSaveWithoutOpeningKeepsTheStoredRecipients)
{
    userStore().setValue("emailAddress", "ab@example.com");
    userStore().setValue("emailCount", 6);
    auto dialog = open("KV520");
    ASSERT_FALSE(dialog->isVisible());
    // A model switch at print start, then the save, without the dialog ever shown.
    EXPECT_TRUE(change(*dialog, "KV521"));
    // With no active window, the save cannot count on a focused widget. It prints a line about the
    // focus widget, and the test expects both that line and a successful save.
    QApplication::setActiveWindow(nullptr);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(dialog->SaveSettingValue());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("this->focusWidget()->accessibleName():"), std::string::npos);
    EXPECT_TRUE(presenter.messages.empty());
    EXPECT_EQ(userStore().value("emailAddress").toString(), "ab@example.com");
    EXPECT_EQ(userStore().value("emailCount").toInt(), 6);
    // The value comes from KV521, which shows that the save kept the switched model's machine
    // data.
    EXPECT_FALSE(host.machine().has_heated_bed.value);
    dialog.reset();
    // Checked again because the destructor could also have written to the settings.
    EXPECT_EQ(userStore().value("emailCount").toInt(), 6);
}

// Nothing was edited, yet the layer view slices, unlike in the easy-mode dialog. The warning has
// kind 2 here where easy mode uses 3. The edit view asks for supports instead and gives no
// warning, although the thin flag is still set.
TEST_F(MachineDialog, SaveInTheLayerViewSlicesAndWarnsInTheEditViewBuildsSupports)
{
    auto dialog = open("KV520");
    host.calls.clear();
    host.view = 1;
    host.thin = true;
    EXPECT_TRUE(dialog->SaveSettingValue());
    EXPECT_EQ(host.calls, QStringList({"Slice", "Thin_Overhang 0 2"}));
    host.calls.clear();
    host.view = 2;
    EXPECT_TRUE(dialog->SaveSettingValue());
    EXPECT_EQ(host.calls, QStringList({"EditSupport"}));
}

// Loading a model whose file turns the option on changes the check box from code, and that must
// warn just as a click does.
TEST_F(MachineDialog, ModelWithTheCentreOptionWarnsWithoutUserAction)
{
    const QString file = folder("KV521") + "machine_setting_value.ini";
    std::string text = testsupport::readFile(file);
    const std::string key = "machine_center_is_zero(0=False,1=True): 0";
    // The replacement below needs a valid position, so a missing key has to end the test here.
    ASSERT_NE(text.find(key), std::string::npos);
    text.replace(text.find(key), key.size(), "machine_center_is_zero(0=False,1=True): 1");
    testsupport::writeFile(file, text);
    auto dialog = open("KV520");
    // Opening on KV520 gives no warning, so the one expected next comes from the switch.
    EXPECT_TRUE(presenter.messages.empty());
    EXPECT_TRUE(change(*dialog, "KV521"));
    EXPECT_EQ(presenter.ids(), QStringList({"PrinterSettingMsgA"}));
    EXPECT_TRUE(host.machine().machine_center_is_zero.value);
    EXPECT_TRUE(dialog->form().checkBox_machine_center_is_zero->isChecked());
}

TEST_F(MachineDialog, CheckingTheCentreOptionWarns)
{
    auto dialog = open("KV520");
    dialog->LoadSettingValue();
    dialog->show();
    // The click position is worked out from the box's layout, so the window must be on screen
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get(), 60000));
    // The box has no text of its own: a click takes only on its indicator.
    QCheckBox* box = dialog->form().checkBox_machine_center_is_zero;
    QStyleOptionButton option;
    option.initFrom(box);
    const QPoint indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).center();
    windowinput::clickThroughWindow(box, indicator);
    EXPECT_EQ(presenter.ids(), QStringList({"PrinterSettingMsgA"}));
    // The second click clears the box; only turning the option on warns, so the count stays at 1.
    windowinput::clickThroughWindow(box, indicator);
    EXPECT_EQ(presenter.messages.size(), 1u);
}

TEST_F(MachineDialog, Screenshot)
{
    userStore().setValue("emailAddress", "ab@example.com; cd@example.org");
    auto dialog = open("KV520");
    dialog->LoadSettingValue();
    dialog->show();
    saveShot(dialog.get(), "printer_setting");
    textfit::Language korean;
    EXPECT_TRUE(korean.use("ko"));
    // Sets the texts of the open dialog again after the language switch, the window title among
    // them.
    dialog->reUI();
    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("프린터 설정"));
    saveShot(dialog.get(), "printer_setting_ko");
}

// ---- The recipients list

struct EmailCase {
    const char* text;
    bool valid;
};
// No model folders needed: a dialog over an empty model list.
struct EmailDialog {
    EmailDialog()
    {
        // A folder that does not exist gives an empty model list, so the constructor has no model
        // to load.
        host.root = "/nonexistent";
        dialog = std::make_unique<ProfileSettingMachineDlg>(host, host, host, host, Qt::WindowFlags());
    }
    // The order matters: members are destroyed in reverse, so the dialog goes first, while the
    // host and the presenter it works with still exist.
    RecordingPresenter presenter;
    FakeProfileHost host;
    std::unique_ptr<ProfileSettingMachineDlg> dialog;
};

class EmailList : public ::testing::TestWithParam<EmailCase> {};

// Only the field's text matters to the check, so the dialog is neither loaded nor shown.
TEST_P(EmailList, Validates)
{
    EmailDialog d;
    auto& dialog = d.dialog;
    dialog->form().lineEdit_email_address->setText(QString::fromUtf8(GetParam().text));
    EXPECT_EQ(dialog->validateEmailString(), GetParam().valid) << GetParam().text;
}

// Blanks in front of an address are ignored, those behind it are not. Two separators in a row are
// accepted, but with a blank between them an empty address remains and fails. The cases also
// reject a one-letter name before the @, letters outside ASCII, a digit in the last part of the
// domain and an ending of seven letters, where the six of "museum" still pass.
INSTANTIATE_TEST_SUITE_P(Cases, EmailList, ::testing::Values(
    EmailCase{"", true},
    EmailCase{"   ", true},
    EmailCase{"\t", false},
    EmailCase{";", true},
    EmailCase{"ab@example.com;cd@example.com", true},
    EmailCase{"ab@example.com; cd@example.com", true},
    EmailCase{"ab@example.com ;cd@example.com", false},
    EmailCase{"ab@example.com;;cd@example.com", true},
    EmailCase{"ab@example.com; ;cd@example.com", false},
    EmailCase{"ab@example.com;   ", true},
    EmailCase{"ab@example.com,cd@example.com", false},
    EmailCase{"a@example.com", false},
    EmailCase{"ab@example.com", true},
    EmailCase{"a..b@example.com", true},
    EmailCase{"ab@example..com", false},
    EmailCase{"ab@example.co", true},
    EmailCase{"ab@example.museum", true},
    EmailCase{"ab@example.museums", false},
    EmailCase{"ab@example.c0m", false},
    EmailCase{"äb@example.com", false},
    EmailCase{"ab@exämple.com", false},
    EmailCase{"a-b+c_d@mail-1.example.org", true},
    EmailCase{"-ab@example.com", false}));

struct AddressCase {
    const char* address;
    bool valid;
};
class EmailAddress : public ::testing::TestWithParam<AddressCase> {};

// Checks one address without any splitting or trimming, so even a single blank at the end must
// fail.
TEST_P(EmailAddress, MatchesInFull)
{
    EmailDialog d;
    auto& dialog = d.dialog;
    EXPECT_EQ(dialog->validateEmailSingleAddress(QString::fromUtf8(GetParam().address)), GetParam().valid);
}

// The line break at the end is a case of its own because "$" in a regular expression also matches
// just before a final line break.
INSTANTIATE_TEST_SUITE_P(Cases, EmailAddress, ::testing::Values(
    AddressCase{"ab@example.com", true},
    AddressCase{"ab@example.com\n", false},
    AddressCase{"ab@example.com\nx", false},
    AddressCase{"\nab@example.com", false},
    AddressCase{"ab@example.com ", false},
    AddressCase{"", false}));

// A list and the pieces expected from it, in order.
struct SplitCase {
    const char* text;
    std::vector<std::string> pieces;
};
class SplitList : public ::testing::TestWithParam<SplitCase> {};

// The function is static, so no dialog is needed.
TEST_P(SplitList, Pieces)
{
    EXPECT_EQ(ProfileSettingMachineDlg::stringSplit(GetParam().text, ';'), GetParam().pieces);
}

// Leading blanks are cut and trailing ones kept: "  a ;  b" gives "a " and "b". An empty piece
// vanishes, but a blank one between two separators stays as "", which the address check then
// rejects. A blank rest after the last separator gives nothing.
INSTANTIATE_TEST_SUITE_P(Cases, SplitList, ::testing::Values(
    SplitCase{"a;b", {"a", "b"}},
    SplitCase{";a", {"a"}},
    SplitCase{"a;;b", {"a", "b"}},
    SplitCase{"a; ;b", {"a", "", "b"}},
    SplitCase{"  a ;  b", {"a ", "b"}},
    SplitCase{"a;  ", {"a"}},
    SplitCase{";", {}},
    SplitCase{"", {}}));

// The check goes on after the first bad address: three pieces give three debug lines, with the
// valid one in the middle.
TEST(EmailCheck, EveryInvalidPieceIsReported)
{
    EmailDialog d;
    auto& dialog = d.dialog;
    // A message handler is a plain function pointer, so the lambda cannot capture and writes to a
    // static list. It is cleared because it would keep its lines if the test is repeated in the
    // same process.
    static QStringList debug;
    debug.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { debug << text; });
    dialog->form().lineEdit_email_address->setText("a@example.com;ab@example.com;c@example.com");
    EXPECT_FALSE(dialog->validateEmailString());
    // The old handler is put back before the comparison. The check above is an EXPECT, so this
    // line is reached even when it fails.
    qInstallMessageHandler(previous);
    EXPECT_EQ(debug, QStringList({"single invalid", "single OK", "single invalid"}));
}

} // namespace
