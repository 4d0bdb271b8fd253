// Setting mode, temperature unit and language switches of the real window.
#include "WindowFixture.h"

#include <QActionGroup>
#include <QFile>

using namespace windowtest;

namespace {

enum class Answer { Yes, No, Closed };

struct ModeCase {
    const char* name;
    const char* startMode;
    const char* chosen;          // "easy" or "advanced"
    Answer answer;
    const char* modeAfter;
    QStringList ids;             // messages in order
    bool presetApplied;          // the slicing profile took the "normal" preset
};

class ModeSwitch : public WindowTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ModeSwitch, AsksAppliesAndStores)
{
    const ModeCase& c = GetParam();
    storeValue("mode", c.startMode);
    morvaP& w = open();
    // A value no preset holds, within the printer's limits (the window keeps it
    // as the recent profile for the next case): shows whether the preset was applied again.
    w.m_settings.editSliceProfile().layer_height.value = 0.37;
    if (c.answer == Answer::Yes)
        presenter.answerYes();
    else if (c.answer == Answer::No)
        presenter.answerNo();

    QAction* chosen = QString(c.chosen) == "easy" ? w.ui.actionEasy_Mode : w.ui.actionAdvanced_Mode;
    testing::internal::CaptureStdout();
    chosen->trigger();
    testing::internal::GetCapturedStdout();

    EXPECT_EQ(presenter.ids(), c.ids);
    if (!presenter.messages.empty()) {
        EXPECT_EQ(presenter.messages[0].type, MsgQuestion);
        EXPECT_EQ(presenter.messages[0].buttons, BtnYes | BtnNo);
    }
    if (presenter.messages.size() > 1) {
        EXPECT_EQ(presenter.messages[1].type, MsgInfo);
        EXPECT_EQ(presenter.messages[1].buttons, BtnOk);
    }
    EXPECT_EQ(w.m_settingMode, c.modeAfter);
    EXPECT_EQ(stored("mode"), c.modeAfter);
    EXPECT_EQ(w.ui.actionEasy_Mode->isChecked(), QString(c.modeAfter) == "easy");
    EXPECT_EQ(w.ui.actionAdvanced_Mode->isChecked(), QString(c.modeAfter) == "advanced");
    EXPECT_EQ(w.ui.actionStartEnd_Gcode->isEnabled(), QString(c.modeAfter) == "advanced");
    EXPECT_EQ(w.ui.actionReset_Profile->isEnabled(), QString(c.modeAfter) == "advanced");
    EXPECT_EQ(w.m_settings.editSliceProfile().layer_height.value != 0.37, c.presetApplied);
    EXPECT_EQ(w.ui.printingMode->text(), QString(c.modeAfter) == "easy"
                                             ? w.tr("Easy Mode") + " (" + w.tr("Normal Speed - Normal Quality print") + ")"
                                             : w.tr("Advanced Mode"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModeSwitch,
    ::testing::Values(
        ModeCase{"SameModeAsksNothing", "easy", "easy", Answer::Yes, "easy", {}, false},
        ModeCase{"ToAdvancedYesKeepsProfile", "easy", "advanced", Answer::Yes, "advanced",
                 {"MainMsg_ModeChange_ToAdvanced", "MainMsgE"}, false},
        ModeCase{"ToEasyYesAppliesNormalPreset", "advanced", "easy", Answer::Yes, "easy",
                 {"MainMsg_ModeChange_ToEasy", "MainMsgE"}, true},
        ModeCase{"ToAdvancedNoKeepsEasyChecked", "easy", "advanced", Answer::No, "easy",
                 {"MainMsg_ModeChange_ToAdvanced"}, false},
        ModeCase{"ToEasyNoKeepsAdvancedChecked", "advanced", "easy", Answer::No, "advanced",
                 {"MainMsg_ModeChange_ToEasy"}, false},
        ModeCase{"QuestionClosedKeepsCurrentChecked", "easy", "advanced", Answer::Closed, "easy",
                 {"MainMsg_ModeChange_ToAdvanced"}, false},
        ModeCase{"AdvancedQuestionClosed", "advanced", "easy", Answer::Closed, "advanced",
                 {"MainMsg_ModeChange_ToEasy"}, false}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

class Settings : public WindowTest {};

TEST_F(Settings, TemperatureUnitIsStoredAndChecked)
{
    morvaP& w = open();
    w.ui.actionFahrenheit->trigger();
    EXPECT_EQ(w.m_temperatureUnit, "F");
    EXPECT_EQ(stored("temperatureUnit"), "F");
    EXPECT_TRUE(w.ui.actionFahrenheit->isChecked());
    EXPECT_FALSE(w.ui.actionCelsius->isChecked());
    w.ui.actionCelsius->trigger();
    EXPECT_EQ(stored("temperatureUnit"), "C");
    EXPECT_TRUE(w.ui.actionCelsius->isChecked());
    // Choosing the unit shown again keeps it.
    w.ui.actionCelsius->trigger();
    EXPECT_EQ(stored("temperatureUnit"), "C");
    EXPECT_TRUE(w.ui.actionCelsius->isChecked());
}

TEST_F(Settings, ReapplyingTheModeKeepsOneGroupAndAsksOnce)
{
    storeValue("mode", "easy");
    morvaP& w = open();
    // Every model load applies the mode again.
    for (int i = 0; i < 5; ++i) {
        w.setSettingMode(w.m_settingMode);
        w.setTemperatureUnit(w.m_temperatureUnit);
    }
    EXPECT_EQ(w.ui.menuMode->findChildren<QActionGroup*>().size(), 1);
    EXPECT_EQ(w.ui.menuTemperature->findChildren<QActionGroup*>().size(), 1);
    EXPECT_TRUE(w.ui.actionEasy_Mode->isChecked());

    presenter.answerNo();
    testing::internal::CaptureStdout();
    w.ui.actionAdvanced_Mode->trigger();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(presenter.ids(), QStringList{"MainMsg_ModeChange_ToAdvanced"});
    EXPECT_TRUE(w.ui.actionEasy_Mode->isChecked());
    EXPECT_FALSE(w.ui.actionAdvanced_Mode->isChecked());

    w.ui.actionFahrenheit->trigger();
    EXPECT_TRUE(w.ui.actionFahrenheit->isChecked());
    EXPECT_FALSE(w.ui.actionCelsius->isChecked());
    EXPECT_EQ(stored("temperatureUnit"), "F");
}

TEST_F(Settings, LanguageIsStoredEvenWithoutItsTranslation)
{
    storeValue("lang", "en");
    morvaP& w = open();
    w.ui.actionChinese->trigger();
    EXPECT_EQ(stored("lang"), "zh");
    EXPECT_TRUE(w.ui.actionChinese->isChecked());
    EXPECT_FALSE(w.ui.actionEnglish->isChecked());
    // The form was translated again; the mode label was filled again.
    EXPECT_EQ(w.ui.printingMode->text(), w.getCurrentMode());
    EXPECT_EQ(w.ui.filaInfo->text(), "No Info.");
    // The language entries keep their own names.
    EXPECT_EQ(w.ui.actionKorean->text(), QString::fromUtf8("한국어"));
    EXPECT_EQ(w.ui.actionChinese->text(), QString::fromUtf8("中文"));
}

TEST_F(Settings, EasyPresetIsWrittenButEveryStartBeginsNormal)
{
    {
        morvaP& w = open();
        w.setProps("EasyProp", "silent");
        w.m_easyPreset = "silent";
        EXPECT_EQ(w.getCurrentMode(), w.tr("Easy Mode") + " (" + w.tr("Silent Speed - Normal Quality print") + ")");
        window.reset();
    }
    EXPECT_EQ(stored("EasyProp"), "silent");
    morvaP& again = open();
    EXPECT_EQ(again.m_easyPreset, "normal");
}

TEST_F(Settings, PropsReadBackAndAbsentKeysAreEmpty)
{
    morvaP& w = open();
    EXPECT_TRUE(w.getProps("noSuchKey").isEmpty());
    w.setProps("emailAddress", "a@b.c");
    EXPECT_EQ(w.getProps("emailAddress"), "a@b.c");
    EXPECT_EQ(stored("emailAddress"), "a@b.c");
}

} // namespace
