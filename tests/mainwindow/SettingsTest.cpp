// Setting mode, temperature unit and language switches of the real window.
#include "harness/common/FormPart.h"
#include "WindowFixture.h"

#include <QActionGroup>
#include <QFile>

using namespace windowtest;

namespace {

// Closed has no branch of its own in the test: the presenter is given neither yes nor no.
enum class Answer { Yes, No, Closed };

// An empty `ids` means that the window must not ask at all. One id is a question that was not
// accepted, and two are the question followed by the notice that the change was made.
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

// Runs one mode choice from start to end: the window starts in the stored mode, the menu entry is
// triggered, and the answer decides what follows. The mode is then compared in each place that
// shows it: the window, the stored setting, the check marks, the entries open only to the advanced
// mode, the label and the profile.
TEST_P(ModeSwitch, AsksAppliesAndStores)
{
    const ModeCase& c = GetParam();
    // Stored before open(), because the window takes its mode from the settings as it starts.
    storeValue("mode", c.startMode);
    morvaP& w = open();
    // A value no preset holds, within the printer's limits (the window keeps it
    // as the recent profile for the next case): shows whether the preset was applied again.
    w.engineSettings().editSliceProfile().layer_height.value = 0.37;
    if (c.answer == Answer::Yes)
        presenter.answerYes();
    else if (c.answer == Answer::No)
        presenter.answerNo();

    QAction* chosen = QString(c.chosen) == "easy" ? part<QAction>(w, "actionEasy_Mode") : part<QAction>(w, "actionAdvanced_Mode");
    testing::internal::CaptureStdout();
    chosen->trigger();
    testing::internal::GetCapturedStdout();

    EXPECT_EQ(presenter.ids(), c.ids);
    // The number of messages depends on the case, from none to two, so each is looked at only if
    // it is there.
    if (!presenter.messages.empty()) {
        EXPECT_EQ(presenter.messages[0].type, MsgQuestion);
        EXPECT_EQ(presenter.messages[0].buttons, BtnYes | BtnNo);
    }
    if (presenter.messages.size() > 1) {
        EXPECT_EQ(presenter.messages[1].type, MsgInfo);
        EXPECT_EQ(presenter.messages[1].buttons, BtnOk);
    }
    EXPECT_EQ(w.settingMode(), c.modeAfter);
    EXPECT_EQ(stored("mode"), c.modeAfter);
    // Qt moves the check mark of a checkable action on trigger(), before the window has asked
    // anything. After a no or a closed question the window has to put it back on the old mode.
    EXPECT_EQ(part<QAction>(w, "actionEasy_Mode")->isChecked(), QString(c.modeAfter) == "easy");
    EXPECT_EQ(part<QAction>(w, "actionAdvanced_Mode")->isChecked(), QString(c.modeAfter) == "advanced");
    EXPECT_EQ(part<QAction>(w, "actionStartEnd_Gcode")->isEnabled(), QString(c.modeAfter) == "advanced");
    EXPECT_EQ(part<QAction>(w, "actionReset_Profile")->isEnabled(), QString(c.modeAfter) == "advanced");
    // The exact comparison works because 0.37 is stored and compared as the same double. In
    // ToEasyYesAppliesNormalPreset the preset replaces it, so the left side is true; in the six
    // other cases 0.37 must still be there.
    EXPECT_EQ(w.engineSettings().editSliceProfile().layer_height.value != 0.37, c.presetApplied);
    EXPECT_EQ(part<QLabel>(w, "printingMode")->text(), QString(c.modeAfter) == "easy"
                                             ? w.tr("Easy Mode") + " (" + w.tr("Normal Speed - Normal Quality print") + ")"
                                             : w.tr("Advanced Mode"));
}

// The first case carries a yes although no question is expected: choosing the current mode again
// must neither ask nor apply the preset.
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
    // The unit is followed through a switch to Fahrenheit and back, so both entries are seen to
    // take the check mark from each other.
    part<QAction>(w, "actionFahrenheit")->trigger();
    EXPECT_EQ(w.temperatureUnit(), "F");
    EXPECT_EQ(stored("temperatureUnit"), "F");
    EXPECT_TRUE(part<QAction>(w, "actionFahrenheit")->isChecked());
    EXPECT_FALSE(part<QAction>(w, "actionCelsius")->isChecked());
    part<QAction>(w, "actionCelsius")->trigger();
    EXPECT_EQ(stored("temperatureUnit"), "C");
    EXPECT_TRUE(part<QAction>(w, "actionCelsius")->isChecked());
    // Choosing the unit shown again keeps it.
    part<QAction>(w, "actionCelsius")->trigger();
    EXPECT_EQ(stored("temperatureUnit"), "C");
    EXPECT_TRUE(part<QAction>(w, "actionCelsius")->isChecked());
}

TEST_F(Settings, ReapplyingTheModeKeepsOneGroupAndAsksOnce)
{
    storeValue("mode", "easy");
    morvaP& w = open();
    // Every model load applies the mode again.
    for (int i = 0; i < 5; ++i) {
        // Each round hands the window the values it already has. A call that built a new action
        // group every time would leave more than one under the menu, which the counts below would
        // show.
        w.setSettingMode(w.settingMode());
        w.setTemperatureUnit(w.temperatureUnit());
    }
    EXPECT_EQ(part<QMenu>(w, "menuMode")->findChildren<QActionGroup*>().size(), 1);
    EXPECT_EQ(part<QMenu>(w, "menuTemperature")->findChildren<QActionGroup*>().size(), 1);
    EXPECT_TRUE(part<QAction>(w, "actionEasy_Mode")->isChecked());

    // With a no, exactly one question may be recorded. Handlers connected again by each round
    // would ask several times, and the check mark must end up back on the easy mode.
    presenter.answerNo();
    testing::internal::CaptureStdout();
    part<QAction>(w, "actionAdvanced_Mode")->trigger();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(presenter.ids(), QStringList{"MainMsg_ModeChange_ToAdvanced"});
    EXPECT_TRUE(part<QAction>(w, "actionEasy_Mode")->isChecked());
    EXPECT_FALSE(part<QAction>(w, "actionAdvanced_Mode")->isChecked());

    part<QAction>(w, "actionFahrenheit")->trigger();
    EXPECT_TRUE(part<QAction>(w, "actionFahrenheit")->isChecked());
    EXPECT_FALSE(part<QAction>(w, "actionCelsius")->isChecked());
    EXPECT_EQ(stored("temperatureUnit"), "F");
}

TEST_F(Settings, LanguageIsStoredEvenWithoutItsTranslation)
{
    // English is stored first so that choosing Chinese is a real change of language.
    storeValue("lang", "en");
    morvaP& w = open();
    part<QAction>(w, "actionChinese")->trigger();
    EXPECT_EQ(stored("lang"), "zh");
    EXPECT_TRUE(part<QAction>(w, "actionChinese")->isChecked());
    EXPECT_FALSE(part<QAction>(w, "actionEnglish")->isChecked());
    // The form was translated again; the mode label was filled again.
    EXPECT_EQ(part<QLabel>(w, "printingMode")->text(), w.getCurrentMode());
    EXPECT_EQ(part<QLabel>(w, "filaInfo")->text(), "No Info.");
    // The language entries keep their own names.
    EXPECT_EQ(part<QAction>(w, "actionKorean")->text(), QString::fromUtf8("한국어"));
    EXPECT_EQ(part<QAction>(w, "actionChinese")->text(), QString::fromUtf8("中文"));
}

TEST_F(Settings, EasyPresetIsWrittenButEveryStartBeginsNormal)
{
    {
        morvaP& w = open();
        // The preset goes two ways here: setProps writes it to the settings and setEasyPreset
        // changes the running window, whose mode text follows at once.
        w.setProps("EasyProp", "silent");
        w.setEasyPreset("silent");
        EXPECT_EQ(w.getCurrentMode(), w.tr("Easy Mode") + " (" + w.tr("Silent Speed - Normal Quality print") + ")");
        window.reset();
    }
    // The stored value outlives the window, yet the next one starts with "normal": the key is
    // written but does not decide the preset at start.
    EXPECT_EQ(stored("EasyProp"), "silent");
    morvaP& again = open();
    EXPECT_EQ(again.easyPreset(), "normal");
}

TEST_F(Settings, PropsReadBackAndAbsentKeysAreEmpty)
{
    morvaP& w = open();
    // A key that was never written reads as an empty string and not as an error.
    EXPECT_TRUE(w.getProps("noSuchKey").isEmpty());
    w.setProps("emailAddress", "a@b.c");
    // Read once through the window and once from the settings store, so the value is seen to have
    // reached the store and not just the window.
    EXPECT_EQ(w.getProps("emailAddress"), "a@b.c");
    EXPECT_EQ(stored("emailAddress"), "a@b.c");
}

} // namespace
