// The easy-mode dialog: which preset file a save reads, the "normal" fallback,
// the material list by printer model and an unreadable preset.
#include "PrinterModelTree.h"
#include "Shots.h"
#include "common/TextFit.h"
#include "common/WindowInput.h"

#include "SettingsFrame.h"
#include "settings_dialogs/ProfileSettingEasymodeDlg.h"

#include <QTest>

namespace {

// One fake host plays all three roles the dialog's constructor asks for. The dialog is built in
// SetUp but not loaded: a test either looks at the bare form or calls openDialog() first.
class EasyDialog : public PrinterModelTree {
protected:
    void SetUp() override
    {
        PrinterModelTree::SetUp();
        host.folder = folder("KV520");
        host.model = "KV520";
        host.mode = "easy";
        // Folder, model and mode are in place before the dialog is built. The profile starts from
        // the model's PLA defaults, so a preset read later shows up as a difference in its bytes.
        host.profile() = fromFile(folder("KV520") + "profile_setting_value_PLA.ini");
        dialog = std::make_unique<ProfileSettingEasymodeDlg>(host, host, host, Qt::WindowFlags());
    }
    // The window's opening order.
    void openDialog()
    {
        // Apply is disabled after the values are loaded, since filling the widgets may count as a
        // change. Fitting the form to the model comes last, so a change made there can leave Apply
        // enabled, as MaterialByModel expects for KV522 with material 1.
        dialog->LoadSettingValue();
        dialog->SetDisabledApplyButton();
        dialog->SetUIcontrolByMachineModel();
        dialog->show();
    }
    // Runs the save with both output streams captured, to keep its log out of the test's output.
    // The result is held in a variable because the captures must be ended before returning: gtest
    // allows one capture per stream at a time.
    bool save()
    {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const bool ok = dialog->SaveSettingValue();
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        return ok;
    }

    // Declared in the derived class, so it is destroyed before the members of the base fixture.
    std::unique_ptr<ProfileSettingEasymodeDlg> dialog;
};

// Looks at the form as the constructor leaves it; openDialog() is not called.
TEST_F(EasyDialog, Form)
{
    Ui_ProfileSettingEasymodeDlg& ui = dialog->form();
    EXPECT_EQ(dialog->size(), QSize(363, 308));
    EXPECT_EQ(dialog->windowTitle(), "Easy Mode");
    // A failed ASSERT inside the helper would end only the helper; this wrapper ends the test as
    // well.
    ASSERT_NO_FATAL_FAILURE(expectSettingsFrame(dialog.get()));
    ASSERT_EQ(ui.comboBox_Material->count(), 5);
    EXPECT_EQ(ui.comboBox_Material->itemText(2), "WOOD");
    EXPECT_EQ(ui.comboBox_Support->itemText(2), "Everywhere");
    EXPECT_FALSE(ui.buttonApply->isEnabled());
    EXPECT_FALSE(dialog->settingChanged());
}

TEST_F(EasyDialog, Screenshot)
{
    openDialog();
    saveShot(dialog.get(), "easy_mode");
    textfit::Language korean;
    EXPECT_TRUE(korean.use("ko"));
    // The widgets already carry their English texts, so switching the language is followed by
    // reUI(), which sets them again. The first support item then no longer reads "None".
    dialog->reUI();
    EXPECT_NE(dialog->form().comboBox_Support->itemText(0), "None");
    saveShot(dialog.get(), "easy_mode_ko");
}

// One radio button with the two names of its preset: the name kept in the settings and the word
// used in the file name. They can differ, as "fast" is read from a "speed" file and "normal" from
// a "standard" one.
struct PresetCase {
    // A pointer to member, because the cases are built before a dialog exists; the test applies it
    // to its own form.
    QRadioButton* Ui_ProfileSettingEasymodeDlg::*radio; // null: none checked
    const char* name;
    const char* stem;
};

class EasyPresetFiles : public EasyDialog, public ::testing::WithParamInterface<PresetCase> {};

// Saves once for each of the five materials and compares the whole profile with the preset file
// that the radio button and the material select.
TEST_P(EasyPresetFiles, EachRadioAndMaterialReadsItsFile)
{
    Ui_ProfileSettingEasymodeDlg& ui = dialog->form();
    // The order is that of the combo box, and the index is also the stored material value: 3 is
    // PETG.
    const char* codes[] = {"PLA", "ABS", "WOOD", "PETG", "HIPS"};
    for (int material = 0; material < 5; ++material) {
        openDialog();
        for (QRadioButton* r : {ui.radioButton_Speed, ui.radioButton_Standard, ui.radioButton_Silent,
                                ui.radioButton_Quality}) {
            // Qt refuses to uncheck the checked button of an auto-exclusive group, so the
            // exclusiveness is lifted for the moment. Without this the button of the last round
            // would stay checked and the case without a radio button could not be set up.
            r->setAutoExclusive(false);
            r->setChecked(false);
            r->setAutoExclusive(true);
        }
        if (GetParam().radio)
            (ui.*GetParam().radio)->setChecked(true);
        ui.comboBox_Material->setCurrentIndex(material);
        ui.comboBox_Support->setCurrentIndex(1);
        // Drops what earlier rounds wrote, so the check below sees the writes of this save alone.
        host.props.clear();
        ASSERT_TRUE(save());

        SliceProfile expected = fromFile(folder("KV520") + "profile_setting_easy_" + GetParam().stem + "_"
                                         + codes[material] + ".ini");
        // Material and support come from the form, everything else from the file. With "speed" and
        // material 1 the save must equal profile_setting_easy_speed_ABS.ini with material 1 and
        // support 1.
        expected.filament_material.value = material;
        expected.support.value = 1;
        EXPECT_EQ(bytesOf(host.profile()), bytesOf(expected)) << GetParam().stem << " " << codes[material];
        EXPECT_EQ(host.preset, GetParam().name);
        EXPECT_EQ(host.props, QStringList({QString("EasyProp=") + GetParam().name}));
        EXPECT_EQ(host.modeLabel, QString("easy ") + GetParam().name);
        EXPECT_FALSE(ui.buttonApply->isEnabled());
    }
    EXPECT_TRUE(presenter.messages.empty());
}

// The last case has no radio button checked and expects the same result as Quality.
INSTANTIATE_TEST_SUITE_P(Cases, EasyPresetFiles, ::testing::Values(
    PresetCase{&Ui_ProfileSettingEasymodeDlg::radioButton_Speed, "fast", "speed"},
    PresetCase{&Ui_ProfileSettingEasymodeDlg::radioButton_Standard, "normal", "standard"},
    PresetCase{&Ui_ProfileSettingEasymodeDlg::radioButton_Silent, "silent", "silent"},
    PresetCase{&Ui_ProfileSettingEasymodeDlg::radioButton_Quality, "quality", "quality"},
    PresetCase{nullptr, "quality", "quality"}));

// Each preset name checks its own button on opening; a name outside the four, here "other", ends
// at Quality.
TEST_F(EasyDialog, OpeningChecksTheRadioOfThePreset)
{
    const std::pair<const char*, QRadioButton*> cases[] = {
        {"fast", dialog->form().radioButton_Speed},   {"normal", dialog->form().radioButton_Standard},
        {"silent", dialog->form().radioButton_Silent}, {"quality", dialog->form().radioButton_Quality},
        {"other", dialog->form().radioButton_Quality}};
    for (const auto& c : cases) {
        host.preset = c.first;
        openDialog();
        EXPECT_TRUE(c.second->isChecked()) << c.first;
    }
}

// Calls the fallback directly, without opening the dialog. Material 3 picks the standard PETG file
// although the stored preset is "fast", and the name becomes "normal".
TEST_F(EasyDialog, NormalPresetKeepsSupportAndTakesThePresetsMaterial)
{
    host.profile().filament_material.value = 3; // PETG
    host.profile().support.value = 2;
    host.preset = "fast";
    testing::internal::CaptureStdout();
    EXPECT_TRUE(dialog->UpdateSettingValueTosliceProfile_normal());
    testing::internal::GetCapturedStdout();
    SliceProfile expected = fromFile(folder("KV520") + "profile_setting_easy_standard_PETG.ini");
    // Only support is carried over from the old profile. The material is not set here, so it has
    // to match the value in the preset file itself.
    expected.support.value = 2;
    EXPECT_EQ(bytesOf(host.profile()), bytesOf(expected));
    EXPECT_EQ(host.profile().support.value, 2);
    EXPECT_EQ(host.preset, "normal");
    EXPECT_EQ(host.props, QStringList({"EasyProp=normal"}));
}

// Preset "silent" with material 1 leads to the one file that was removed. The save must then fail
// with a single message naming that file, and leave profile, preset name and properties alone.
TEST_F(EasyDialog, UnreadablePresetChangesNothing)
{
    ASSERT_TRUE(QFile::remove(folder("KV520") + "profile_setting_easy_silent_ABS.ini"));
    host.profile().filament_material.value = 1;
    host.preset = "silent";
    openDialog();
    // The form now differs from the profile, so a save that wrote the support value before failing
    // on the file would change the bytes.
    dialog->form().comboBox_Support->setCurrentIndex(2);
    const std::string before = bytesOf(host.profile());
    EXPECT_FALSE(save());
    EXPECT_EQ(bytesOf(host.profile()), before);
    ASSERT_EQ(presenter.ids(), QStringList({"PrinterSettingMsgD"}));
    EXPECT_EQ(presenter.messages[0].context, "ProfileSettingEasymodeDlg");
    EXPECT_EQ(presenter.messages[0].type, MsgError);
    EXPECT_EQ(presenter.messages[0].args, QStringList({folder("KV520") + "profile_setting_easy_silent_ABS.ini"}));
    EXPECT_TRUE(host.props.isEmpty());
    EXPECT_EQ(host.preset, "silent");

    // The fallback gets the same treatment from a folder without presets: it fails, keeps the
    // profile and adds a second message.
    host.folder = folder("Broken");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(dialog->UpdateSettingValueTosliceProfile_normal());
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(bytesOf(host.profile()), before);
    EXPECT_EQ(presenter.messages.size(), 2u);
}

// Expected state of the material list and of Apply after the dialog moves from one model to
// another.
struct ModelCase {
    const char* before; // the model the dialog was last opened on
    const char* model;
    int material;
    const char* shown;
    bool enabled;
    bool applyEnabled;
};
class MaterialByModel : public EasyDialog, public ::testing::WithParamInterface<ModelCase> {};

// Opens the dialog twice, first on another model, so that a state left from the first opening,
// such as a locked list, would show in the second.
TEST_P(MaterialByModel, Opens)
{
    host.model = GetParam().before;
    openDialog();
    dialog->hide();
    host.model = GetParam().model;
    host.profile().filament_material.value = GetParam().material;
    openDialog();
    EXPECT_EQ(dialog->form().comboBox_Material->currentText(), GetParam().shown);
    EXPECT_EQ(dialog->form().comboBox_Material->isEnabled(), GetParam().enabled);
    EXPECT_EQ(dialog->form().buttonApply->isEnabled(), GetParam().applyEnabled);
}

// KV521 and KV522 lock the list to PLA. Where the stored material was 1, showing PLA is a change
// and Apply is enabled; where it was 0 nothing changes. The other models unlock the list and show
// the stored material.
INSTANTIATE_TEST_SUITE_P(Cases, MaterialByModel, ::testing::Values(
    ModelCase{"KV520", "KV522", 1, "PLA", false, true},
    ModelCase{"KV520", "KV521", 0, "PLA", false, false},
    ModelCase{"KV521", "KV630", 1, "ABS", true, false},
    ModelCase{"KV521", "KV520", 2, "WOOD", true, false},
    ModelCase{"KV520", "KV410", 4, "HIPS", true, false}));

// The first save changes nothing, so it warns without slicing. After a click on Speed, OK slices
// first and then warns. "Thin_Overhang 0 3" is the fake's record of a false flag and kind 3.
TEST_F(EasyDialog, LayerViewSlicesOnlyWhenChangedAndWarnsEitherWay)
{
    host.view = 1;
    host.overhang = true;
    host.selected = true;
    openDialog();
    ASSERT_TRUE(save());
    EXPECT_EQ(host.calls, QStringList({"Thin_Overhang 0 3", "checkSelectedModelRange"}));
    host.calls.clear();
    windowinput::clickThroughWindow(dialog->form().radioButton_Speed);
    EXPECT_TRUE(dialog->form().buttonApply->isEnabled());
    testing::internal::CaptureStdout();
    windowinput::clickThroughWindow(dialog->form().buttonOk);
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(host.calls, QStringList({"Slice", "Thin_Overhang 0 3", "checkSelectedModelRange"}));
    EXPECT_EQ(host.preset, "fast");
}

// A stored material outside the five has no preset file: neither a save nor
// the "normal" fallback reads one, and the profile's cells stay as they are.
TEST_F(EasyDialog, MaterialWithoutARowReadsNoPresetAndKeepsTheCells)
{
    // The list has the indexes 0 to 4: 5 lies just past its end, 9 further out and -1 below it.
    for (int material : {5, 9, -1}) {
        host.profile() = fromFile(folder("KV520") + "profile_setting_value_PLA.ini");
        host.profile().filament_material.value = material;
        host.profile().layer_height.value = 0.37; // no preset file holds it
        host.profile().support.value = 1;
        const std::string before = bytesOf(host.profile());

        // Differs from the preset chosen below, so the change of name is visible.
        host.preset = "fast";
        host.props.clear();
        openDialog();
        EXPECT_EQ(dialog->form().comboBox_Material->currentIndex(), -1) << material;
        windowinput::clickThroughWindow(dialog->form().radioButton_Quality);
        // The save succeeds although no file is read: the preset name and the property are still
        // written, only the profile stays as it was.
        ASSERT_TRUE(save());
        EXPECT_EQ(host.profile().filament_material.value, material);
        EXPECT_DOUBLE_EQ(host.profile().layer_height.value, 0.37);
        EXPECT_EQ(bytesOf(host.profile()), before) << material;
        EXPECT_EQ(host.preset, "quality");
        EXPECT_EQ(host.props, QStringList({"EasyProp=quality"}));

        host.props.clear();
        testing::internal::CaptureStdout();
        EXPECT_TRUE(dialog->UpdateSettingValueTosliceProfile_normal());
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(bytesOf(host.profile()), before) << material;
        EXPECT_EQ(host.preset, "normal");
        EXPECT_EQ(host.props, QStringList({"EasyProp=normal"}));
        dialog->hide();
    }
    EXPECT_TRUE(presenter.messages.empty());

    // Material 0 with the same cells does read its preset: the checks above can fail.
    host.profile().filament_material.value = 0;
    openDialog();
    ASSERT_TRUE(save());
    // The 0.37 comes from the last round of the loop, so only a preset that was really read can
    // have replaced it.
    EXPECT_NE(host.profile().layer_height.value, 0.37);
}

} // namespace
