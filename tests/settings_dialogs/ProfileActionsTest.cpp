// The window's profile commands: reset, import and export change the profile
// or the file only when the whole step worked, and say so when it did not.
#include "ProfileDialogFixture.h"

#include "profiles/PathFinder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Lets two profile states be compared as whole files, without naming each field. The path is
// overwritten on each call, so a test keeps the returned bytes, not the file.
std::string profileBytes(SliceProfile& p, const QString& path)
{
    EXPECT_TRUE(p.SaveSliceProfile(path.toUtf8().constData()));
    return testsupport::readFile(path);
}

// A shipped PLA file with line 1 replaced.
std::string materialFile(const QString& folder, const char* firstLine)
{
    std::string text = testsupport::readFile(folder + "profile_setting_value_PLA.ini");
    // The tail starts at the first newline and includes it, so firstLine must come without one. A
    // text with no newline would make substr throw.
    return firstLine + text.substr(text.find('\n'));
}

} // namespace

class ProfileActionsTest : public ProfileDialogTest {
protected:
    void SetUp() override
    {
        ProfileDialogTest::SetUp();
        ASSERT_TRUE(tmp.isValid());
    }
    std::string snapshot() { return profileBytes(host.profile(), tmp.filePath("snapshot.ini")); }

    QTemporaryDir tmp;
};

TEST_F(ProfileActionsTest, ResetAnsweredNoReadsNothing)
{
    host.folder = tmp.path() + "/";
    testsupport::writeFile(host.folder + "profile_setting_value_PLA.ini",
                           materialFile(shippedFolder("KV520"), "layer_height(mm): 0.17 0.05 0.4"));
    // 0.3 differs from the 0.17 in the file, so a reset that ignored the No would change the
    // snapshot.
    host.profile().layer_height.value = 0.3;
    const std::string before = snapshot();
    presenter.answerNo();
    EXPECT_FALSE(actions->ResetProfile());
    EXPECT_EQ(presenter.ids(), QStringList{"MainMsgM"});
    EXPECT_EQ(presenter.messages[0].context, "morvaP");
    EXPECT_EQ(presenter.messages[0].type, MsgQuestion);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ProfileActionsTest, ResetReadsTheMaterialsFile)
{
    host.folder = tmp.path() + "/";
    // Material 3 selects the PETG file, the only one in this folder. Its content is the PLA file
    // with a new first line, so the reset ends with material 0 from the file, not the 3 that chose
    // it.
    testsupport::writeFile(host.folder + "profile_setting_value_PETG.ini",
                           materialFile(shippedFolder("KV520"), "layer_height(mm): 0.17 0.05 0.4"));
    host.profile().filament_material.value = 3;
    host.profile().wall_thickness.value = 2;
    host.view = 1;
    presenter.answerYes();
    EXPECT_TRUE(actions->ResetProfile());
    EXPECT_EQ(presenter.ids(), (QStringList{"MainMsgM", "MainMsgC"}));
    EXPECT_EQ(presenter.messages[1].type, MsgInfo);
    EXPECT_DOUBLE_EQ(host.profile().layer_height.value, 0.17);
    EXPECT_DOUBLE_EQ(host.profile().wall_thickness.value, 0.8);
    EXPECT_EQ(host.profile().filament_material.value, 0) << "the shipped line 88 decides";
    EXPECT_EQ(edit("lineEdit_layer_height")->text(), "0.17") << "the dialog was refreshed";
    // 0.17 mm becomes 170: the engine setting counts in thousandths of a millimetre.
    EXPECT_EQ(host.config().layerThickness, 170) << "and saved into the engine settings";
    EXPECT_EQ(w<QTabWidget>("tabWidget")->currentIndex(), 0);
}

TEST_F(ProfileActionsTest, ResetWithAnUnreadableFileChangesNothing)
{
    host.folder = tmp.path() + "/";
    host.profile().filament_material.value = 3;
    // The order matters: the first case needs a folder without the PETG file, and the file written
    // by the second case stays there. "missing" is a marker for the loop, not file content.
    const std::pair<std::string, QString> cases[] = {
        {"missing", "the file cannot be opened: No such file or directory"},
        {"layer_height(mm): 0.1 0.05 0.4\n", "the file holds 1 of 88 lines"}};
    for (const auto& [content, reason] : cases) {
        if (content != "missing")
            testsupport::writeFile(host.folder + "profile_setting_value_PETG.ini", content);
        const std::string before = snapshot();
        // A saved line holds the value and two further numbers, but not the default. A default
        // overwritten by the short file's readable first line (0.1) would therefore escape the
        // snapshot.
        const double defaultBefore = host.profile().layer_height.defaultValue;
        presenter.messages.clear();
        presenter.answerYes();
        EXPECT_FALSE(actions->ResetProfile());
        EXPECT_EQ(presenter.ids(), (QStringList{"MainMsgM", "MainMsg_ProfileFileFailed"}));
        EXPECT_EQ(presenter.messages[1].type, MsgError);
        EXPECT_EQ(presenter.messages[1].args, (QStringList{host.folder + "profile_setting_value_PETG.ini", reason}));
        EXPECT_EQ(snapshot(), before);
        EXPECT_DOUBLE_EQ(host.profile().layer_height.defaultValue, defaultBefore);
    }
}

TEST_F(ProfileActionsTest, ImportRefusesWhatIsNotAWholeProfile)
{
    host.view = 1;
    const std::string whole = testsupport::readFile(shippedFolder("KV520") + "profile_setting_value_ABS.ini");
    std::string words = whole;
    // The three characters "0.2" become "two" and the line count stays intact, so the number
    // check, not the count, has to refuse this text.
    words.replace(words.find("0.2 0.05"), 3, "two");
    // The innermost find gives the first newline and each outer one starts just after the previous
    // hit. The last + 1 keeps the third newline, so three complete lines remain.
    std::string threeLines = whole.substr(0, whole.find('\n', whole.find('\n', whole.find('\n') + 1) + 1) + 1);
    std::string hot = whole;
    // The 22 characters are the label with its space (19) plus a three-digit temperature. The line
    // count and the number format stay valid, so the range check is what rejects 9999.
    hot.replace(hot.find("print_temperature: "), 22, "print_temperature: 9999");
    const std::pair<std::string, QString> cases[] = {
        {std::string(), "the file holds 0 of 88 lines"},
        {words, "line 1: \"two\" is not a finite number"},
        {threeLines, "the file holds 3 of 88 lines"},
        {hot, "print_temperature 9999 lies outside 0 to 300"}};
    for (const auto& [content, reason] : cases) {
        chooser.answer = tmp.filePath("import.ini");
        testsupport::writeFile(chooser.answer, content);
        const std::string before = snapshot();
        presenter.messages.clear();
        EXPECT_FALSE(actions->ImportProfile());
        EXPECT_EQ(presenter.ids(), QStringList{"MainMsg_ProfileFileFailed"});
        EXPECT_EQ(presenter.messages[0].args, (QStringList{chooser.answer, reason}));
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(testsupport::readFile(chooser.answer), content) << "the picked file is only read";
        // With view at 1 a successful import slices, so an empty list shows that the refusal came
        // before that step.
        EXPECT_TRUE(host.calls.isEmpty()) << "no slice";
    }

    chooser.answer = tmp.filePath("whole.ini");
    testsupport::writeFile(chooser.answer, whole);
    presenter.messages.clear();
    EXPECT_TRUE(actions->ImportProfile());
    EXPECT_EQ(presenter.ids(), QStringList{"MainMsgN"});
    EXPECT_EQ(host.profile().filament_material.value, 1);
    EXPECT_EQ(host.calls, QStringList{"Slice"}) << "the layer view is sliced again";
    // Four refused imports and the good one make five dialogs. The chooser's list is not cleared
    // in between, so this check has to come before the cancelled import adds a sixth pair.
    QStringList asked;
    for (int i = 0; i < 5; ++i)
        asked << "Import profile" << "Profile Information File (*.ini)";
    EXPECT_EQ(chooser.captions, asked);

    chooser.answer.clear();
    presenter.messages.clear();
    EXPECT_FALSE(actions->ImportProfile());
    EXPECT_TRUE(presenter.messages.empty()) << "cancelled";
}

TEST_F(ProfileActionsTest, ExportCopiesTheRecentProfile)
{
    host.profile().layer_height.value = 0.25;
    chooser.answer = tmp.filePath("out.ini");
    EXPECT_TRUE(actions->ExportProfile());
    EXPECT_EQ(presenter.ids(), QStringList{"MainMsgO"});
    const QString recent = PathFinder::GetReceneSettingFileName("KV520");
    EXPECT_TRUE(recent.endsWith("/KV520/recent_profile_setting_value.ini1.1.3"));
    // The 0.25 was set on the profile in memory alone. Finding it in both files shows that export
    // saves the recent file first and then copies it.
    const std::string exported = testsupport::readFile(chooser.answer);
    EXPECT_EQ(exported, testsupport::readFile(recent));
    EXPECT_EQ(exported.substr(0, exported.find('\n')), "layer_height(mm): 0.25 0.05 0.4");

    chooser.answer.clear();
    QFile::remove(recent);
    EXPECT_FALSE(actions->ExportProfile());
    EXPECT_FALSE(QFile::exists(recent)) << "cancelled: nothing written";
}

TEST_F(ProfileActionsTest, ExportFailuresLeaveTheOldFile)
{
    // A target whose folder is a file cannot be written.
    testsupport::writeFile(tmp.filePath("plain"), "x");
    // A path below a plain file fails for any user, even one whom missing write permission would
    // not stop.
    chooser.answer = tmp.filePath("plain/out.ini");
    EXPECT_FALSE(actions->ExportProfile());
    EXPECT_EQ(presenter.ids(), QStringList{"MainMsg_ProfileFileFailed"});
    EXPECT_EQ(presenter.messages[0].type, MsgError);
    EXPECT_EQ(presenter.messages[0].args, (QStringList{chooser.answer, "it cannot be written"}));

    // The model's data folder cannot be made: a file sits where it belongs.
    testsupport::writeFile(PathFinder::GetInstace().ApplicationDataLocation() + "/blocked", "x");
    // The recent file lives in a folder named after the model, so this name now leads to the plain
    // file. Saving the recent profile fails, and the chosen target must keep its "old" bytes.
    host.model = "blocked";
    chooser.answer = tmp.filePath("old.ini");
    testsupport::writeFile(chooser.answer, "old");
    presenter.messages.clear();
    EXPECT_FALSE(actions->ExportProfile());
    EXPECT_EQ(presenter.ids(), QStringList{"MainMsg_ProfileFileFailed"});
    EXPECT_EQ(testsupport::readFile(chooser.answer), "old");
}
