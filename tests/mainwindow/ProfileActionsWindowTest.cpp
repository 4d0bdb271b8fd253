// The window's profile menu entries reach the profile commands, and the
// advanced dialog opens over the window's own profile.
#include "WindowFixture.h"
#include "common/Shots.h"

#include "harness/common/FormPart.h"
#include "common/QuietProfileLoad.h"
#include "common/TestSupport.h"
#include "dialogs/commonDialog.h"
#include "profiles/PrinterModelFiles.h"
#include "settings_dialogs/ProfileSettingDlg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <sys/stat.h>

using namespace windowtest;

using WindowProfileActions = WindowTest;

// One chooser object serves the whole test: the window holds a pointer to it, so changing
// chooser.path picks another file for the next command. The recorded messages are cleared before
// each step, so ids() shows what that one menu entry reported. The steps build on each other: a
// refused import, a good import, an export of what was imported, and a reset.
TEST_F(WindowProfileActions, MenuEntriesImportExportAndReset)
{
    morvaP& w = open();
    ASSERT_TRUE(w.isStartedUp());
    QTemporaryDir tmp;
    const QString abs = w.profileFolder() + "profile_setting_value_ABS.ini";
    ASSERT_TRUE(QFile::exists(abs));

    // A file that is not a whole profile changes nothing.
    AnswerWith chooser(tmp.filePath("empty.ini"));
    // The file exists but is empty, so the refusal comes from its content and not from a missing
    // file.
    testsupport::writeFile(chooser.path, "");
    w.setProfileFileChooser(&chooser);
    // Read before the import, so the check does not depend on which material the window starts
    // with.
    const int materialBefore = w.engineSettings().editSliceProfile().filament_material.value;
    presenter.messages.clear();
    part<QAction>(w, "actionImport_Profile")->trigger();
    EXPECT_EQ(presenter.ids(), QStringList{"MainMsg_ProfileFileFailed"});
    EXPECT_EQ(w.engineSettings().editSliceProfile().filament_material.value, materialBefore);

    // In the profile's own numbering 0 is PLA and 1 is ABS, so a material of 1 after this import
    // shows that the ABS file was taken.
    chooser.path = abs;
    presenter.messages.clear();
    part<QAction>(w, "actionImport_Profile")->trigger();
    EXPECT_EQ(presenter.ids(), QStringList{"MainMsgN"});
    EXPECT_EQ(w.engineSettings().editSliceProfile().filament_material.value, 1);

    // Nothing exists at this path yet, so the export has to create the file. Its text must equal
    // that of the recent profile file of the window's printer model, byte for byte.
    chooser.path = tmp.filePath("exported.ini");
    presenter.messages.clear();
    part<QAction>(w, "actionExport_Profile")->trigger();
    EXPECT_EQ(presenter.ids(), QStringList{"MainMsgO"});
    EXPECT_EQ(testsupport::readFile(chooser.path),
              testsupport::readFile(PathFinder::GetReceneSettingFileName(w.printerModelCode())));

    // A marker value: whatever the reset brings back, it must no longer be 0.123. The answer has
    // to be set before trigger(), because the reset puts its question while trigger() is still
    // running.
    w.engineSettings().editSliceProfile().layer_height.value = 0.123;
    presenter.messages.clear();
    presenter.answerYes();
    part<QAction>(w, "actionReset_Profile")->trigger();
    EXPECT_EQ(presenter.ids(), (QStringList{"MainMsgM", "MainMsgC"}));
    EXPECT_NE(w.engineSettings().editSliceProfile().layer_height.value, 0.123);
    // The chooser is a local of this test while the window belongs to the fixture and outlives it,
    // so the pointer is taken back before the chooser goes.
    w.setProfileFileChooser(nullptr);
}

TEST_F(WindowProfileActions, AdvancedDialogOpensOverTheWindowsProfile)
{
    morvaP& w = open();
    ASSERT_TRUE(w.isStartedUp());
    // Both values are set in memory only, with no file written. The text "0.15" in the dialog's
    // line edit can therefore come only from the window's live profile.
    w.engineSettings().editSliceProfile().layer_height.value = 0.15;
    w.engineSettings().editSliceProfile().platform_adhesion.value = 2;
    presenter.messages.clear();
    w.ViewProfileSettingDlg();
    // An ASSERT, because the lines below dereference the dialog that findChild returns.
    ASSERT_NE(w.findChild<ProfileSettingDlg*>(), nullptr);
    EXPECT_TRUE(w.findChild<ProfileSettingDlg*>()->isVisible());
    EXPECT_EQ(w.findChild<ProfileSettingDlg*>()->findChild<QLineEdit*>("lineEdit_layer_height")->text(), "0.15");
    EXPECT_TRUE(presenter.messages.empty());
    // Cancelling hides the dialog but leaves the object a child of the window, which is why the
    // next line can still find it and ask whether it is visible.
    w.findChild<ProfileSettingDlg*>()->preCancel();
    EXPECT_FALSE(w.findChild<ProfileSettingDlg*>()->isVisible());
}

namespace {

// Splits at each line feed and drops the line feeds. A closing line feed adds no empty entry:
// "a\nb\n" gives {"a", "b"}, while "a\n\nb" keeps the empty line between them. Empty text gives an
// empty list.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        // Without a further line feed `end` is npos, and npos - at is still at least as long as
        // what remains, so substr cuts it to the rest of the text. The next line then sets `at` to
        // the size, which ends the loop.
        out.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return out;
}

// The reverse of lines(): each entry gets a line feed, the last one too, so a text that did not
// end in one gains it here.
std::string joined(const std::vector<std::string>& l)
{
    std::string out;
    for (const std::string& line : l)
        out += line + "\n";
    return out;
}

// The window's whole profile as its file shows it.
std::string profileText(morvaP& w, const QString& path)
{
    // The bytes from encodeName live until the end of the full expression, long enough for the
    // pointer to be valid during the save. The file at `path` is then read back as text, so two
    // profiles can be compared as strings.
    EXPECT_TRUE(w.engineSettings().editSliceProfile().SaveSliceProfile(QFile::encodeName(path).constData()));
    return testsupport::readFile(path);
}

} // namespace

// Each case spoils the shipped PLA profile in its own way and names the exact reason the user must
// be told. After every refusal three things are compared: the message with its arguments, the
// window's profile saved as text, and the bytes of the picked file.
TEST_F(WindowProfileActions, ImportRefusesWhatDoesNotFitThePrinterAndChangesNothing)
{
    morvaP& w = open();
    ASSERT_TRUE(w.isStartedUp());
    QTemporaryDir tmp;
    const std::vector<std::string> pla = lines(testsupport::readFile(w.profileFolder() + "profile_setting_value_PLA.ini"));
    ASSERT_EQ(pla.size(), 88u);
    auto changed = [&](int line, const std::string& text) {
        std::vector<std::string> l = pla;
        l[static_cast<size_t>(line)] = text;
        return joined(l);
    };
    std::vector<std::string> reversed = pla;
    std::reverse(reversed.begin(), reversed.end());
    std::vector<std::string> minus1000 = pla;
    for (std::string& l : minus1000) {
        // Every number has one space before it, so the spaces count the numbers:
        // "print_temperature: 210 180 240" has three and becomes "print_temperature: -1000 -1000
        // -1000". The label stays whole, so the line passes the name check and is refused for its
        // value.
        const size_t numbers = static_cast<size_t>(std::count(l.begin(), l.end(), ' '));
        l = l.substr(0, l.find(' '));
        for (size_t i = 0; i < numbers; ++i)
            l += " -1000";
    }
    // A reason quotes the first number of a line: 50 out of "50 0.05 0.4". The limits it gives, 0
    // to 2, are not the two other numbers on that line. With -1000 everywhere the reason names
    // support, although layer_height stands on the first line and is out of range too, so a bad
    // choice is reported ahead of a bad range.
    const struct {
        std::string content;
        QString reason;
    } cases[] = {
        {joined(std::vector<std::string>(pla.begin(), pla.begin() + 10)), "the file holds 10 of 88 lines"},
        {joined(reversed), "line 1 is \"filament_material(0=PLA,1=ABS,2=WOOD,3=PETG,4=HIPS):\" where "
                           "\"layer_height(mm):\" belongs"},
        {changed(7, "print_temp: 210 180 240"), "line 8 is \"print_temp:\" where \"print_temperature:\" belongs"},
        {joined(minus1000), "support -1000 is not one of the choices 0 to 2"},
        {changed(0, "layer_height(mm): 50 0.05 0.4"), "layer_height(mm) 50 lies outside 0 to 2"},
        {changed(7, "print_temperature: 9999 180 240"), "print_temperature 9999 lies outside 0 to 300"},
        {changed(87, "filament_material(0=PLA,1=ABS,2=WOOD,3=PETG,4=HIPS): 20"),
         "filament_material 20 is not one of the choices 0 to 4"},
    };
    AnswerWith chooser(tmp.filePath("picked.ini"));
    w.setProfileFileChooser(&chooser);
    // A value set in memory before the reference text is taken, so `before` holds the live
    // settings and not merely a copy of a file.
    w.engineSettings().editSliceProfile().layer_height.value = 0.15;
    const std::string before = profileText(w, tmp.filePath("before.ini"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason.toStdString());
        testsupport::writeFile(chooser.path, c.content);
        presenter.messages.clear();
        part<QAction>(w, "actionImport_Profile")->trigger();
        // An ASSERT, because the next two lines read messages[0].
        ASSERT_EQ(presenter.ids(), QStringList{"MainMsg_ProfileFileFailed"});
        EXPECT_EQ(presenter.messages[0].type, MsgError);
        EXPECT_EQ(presenter.messages[0].args, (QStringList{chooser.path, c.reason}));
        EXPECT_EQ(profileText(w, tmp.filePath("after.ini")), before) << "the settings are unchanged";
        EXPECT_EQ(testsupport::readFile(chooser.path), c.content) << "the picked file is untouched";
    }
    w.setProfileFileChooser(nullptr);
}

TEST_F(WindowProfileActions, RefusedRecentProfileAtStartIsSetAsideForTheDefaults)
{
    // Model and mode are stored before open(), since the window reads them while it starts. The
    // recent profile must lie in its place by then for the same reason.
    storeValue("model", "KV410");
    storeValue("mode", "advanced");
    const QString recent = PathFinder::GetReceneSettingFileName("KV410");
    const QString shipped = PathFinder::PathInApplicationOwnDirectory("profile/KV410/profile_setting_value_PLA.ini");
    // The user's recent profile with its lines in reverse order.
    std::vector<std::string> l = lines(testsupport::readFile(shipped));
    std::reverse(l.begin(), l.end());
    const std::string content = joined(l);
    testsupport::writeFile(recent, content);
    // The message is expected to name exactly ".bad" as the new place, so copies left by an
    // earlier run must not occupy that name.
    QFile::remove(recent + ".bad");
    QFile::remove(recent + ".bad.1");

    morvaP& w = open();
    ASSERT_TRUE(w.isStartedUp());
    ASSERT_EQ(presenter.ids(), QStringList{"MainMsg_RecentProfileSetAside"});
    // A copy, because its arguments are shown a second time further down, through the real dialog.
    const RecordedMessage shown = presenter.messages[0];
    EXPECT_EQ(shown.context, "morvaP");
    EXPECT_EQ(shown.type, MsgError);
    EXPECT_EQ(shown.args, (QStringList{recent,
                                       "line 1 is \"filament_material(0=PLA,1=ABS,2=WOOD,3=PETG,4=HIPS):\" "
                                       "where \"layer_height(mm):\" belongs",
                                       recent + ".bad"}));
    // The model's PLA file instead.
    EXPECT_DOUBLE_EQ(w.engineSettings().editSliceProfile().layer_height.value, 0.2);
    EXPECT_DOUBLE_EQ(w.engineSettings().editSliceProfile().print_temperature.value, 210);
    EXPECT_DOUBLE_EQ(w.engineSettings().editSliceProfile().filament_diameter.value, 1.75);
    EXPECT_DOUBLE_EQ(w.engineSettings().editSliceProfile().filament_flow.value, 100);
    // The refused file was moved, not copied: its old name is free and the ".bad" file holds the
    // same bytes.
    EXPECT_FALSE(QFile::exists(recent));
    EXPECT_EQ(testsupport::readFile(recent + ".bad"), content);

    // What the user sees, through the program's own message dialog.
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 60000));
    bool grabbed = false;
    QString text;
    // showMessage() below runs a modal loop and returns only when the dialog closes. The timer is
    // therefore set first: it fires inside that loop, when the dialog is the active modal widget,
    // reads its text, takes the shot and presses OK.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<commonDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(d, 60000));
        text = d->ui.Message->text();
        grabbed = testsupport::saveShot(d, "recent_profile_refused", "profiles");
        d->ui.buttonOK->click();
    });
    // Without the recording presenter the message goes to the program's own dialog. The recorder
    // is put back straight after, before the window closes further down.
    setMessagePresenter(nullptr);
    showMessage(&w, "morvaP", "MainMsg_RecentProfileSetAside", MsgError, BtnOk, shown.args);
    setMessagePresenter(&presenter);
    EXPECT_TRUE(grabbed);
    // A path too long for a line is cut in its middle: its start and file name show.
    EXPECT_TRUE(text.contains(QFileInfo(recent).fileName())) << text.toStdString();
    EXPECT_TRUE(text.contains(recent.left(8))) << text.toStdString();
    EXPECT_TRUE(text.contains(shown.args[1])) << text.toStdString();
    // Where the user's file now is.
    EXPECT_TRUE(text.contains(QFileInfo(recent).fileName() + ".bad")) << text.toStdString();

    // Closing writes the defaults under the recent name, beside the user's file.
    window.reset();
    EXPECT_EQ(testsupport::readFile(recent + ".bad"), content);
    ASSERT_TRUE(QFile::exists(recent));
    SliceProfile saved;
    QString reason;
    // Reading the file back through the profile loader shows that what closing wrote is a whole,
    // acceptable profile, and not just that a file exists. On failure `reason` says why it was
    // refused.
    const bool taken = testsupport::loadUserSliceProfileQuietly(recent, &saved, &reason);
    EXPECT_TRUE(taken) << reason.toStdString();
    EXPECT_DOUBLE_EQ(saved.layer_height.value, 0.2);
    // These files lie where the program looks for the user's recent profile, not in a temporary
    // folder, so they are removed before another window starts from them.
    QFile::remove(recent);
    QFile::remove(recent + ".bad");
}

// A named pipe where the recent profile belongs would hold a blocking reader
// for ever: the window still comes up, with the defaults and the usual message.
TEST_F(WindowProfileActions, RecentProfileThatIsANamedPipeLetsTheWindowAppear)
{
    storeValue("model", "KV410");
    storeValue("mode", "advanced");
    const QString recent = PathFinder::GetReceneSettingFileName("KV410");
    // mkfifo fails when something already has that name or when the folder is missing, so both are
    // dealt with first.
    QFile::remove(recent);
    QFile::remove(recent + ".bad");
    QDir().mkpath(QFileInfo(recent).path());
    ASSERT_EQ(::mkfifo(QFile::encodeName(recent).constData(), 0600), 0);

    morvaP& w = open();
    ASSERT_TRUE(w.isStartedUp());
    ASSERT_EQ(presenter.ids(), QStringList{"MainMsg_RecentProfileSetAside"});
    EXPECT_EQ(presenter.messages[0].args,
              (QStringList{recent, "the file cannot be opened: it is a named pipe, not a regular file", recent + ".bad"}));
    EXPECT_DOUBLE_EQ(w.engineSettings().editSliceProfile().layer_height.value, 0.2);
    struct stat aside;
    // lstat looks at the entry without opening it. Opening the pipe for reading would wait for a
    // writer, and this test has none.
    ASSERT_EQ(::lstat(QFile::encodeName(recent + ".bad").constData(), &aside), 0);
    EXPECT_TRUE(S_ISFIFO(aside.st_mode)) << "what stood there is kept as it was";
    w.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w, 60000));

    window.reset();
    QFile::remove(recent);
    QFile::remove(recent + ".bad");
}
