// First start and later starts of the real window under Xvfb: what is stored,
// what the form shows, which printer model is loaded.
#include "harness/common/FormPart.h"
#include "WindowFixture.h"
#include "common/Shots.h"
#include "common/TestSupport.h"
#include "dialogs/MessagePresenter.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QTranslator>

using namespace windowtest;

namespace {

// Starts the real window on prepared settings and compares what start-up leaves behind in the
// store, the form, the engine settings and the recorded messages. Values go in through storeValue
// before open(), because the window takes them up while it starts; stored() and the window's
// getters then show the outcome. Two tests leave this path: one runs a copy of the test program as
// a child process, and one builds the window itself with a presenter that also translates. The
// parameterised suites repeat one start for several stored models or languages.
class Startup : public WindowTest {};

TEST_F(Startup, FirstStartStoresDefaultsAndShowsTheForm)
{
    // Differs from the expected "normal", so the check on the stored preset below proves that
    // start-up overwrites an existing value.
    storeValue("EasyProp", "fast");
    morvaP& w = open();
    ASSERT_TRUE(w.isStartedUp());

    const QString locale = QLocale::system().name();
    // "ko_KR" is cut at index 2 and gives "ko"; "C" has no underscore, so the cut is -1 and the
    // expected text is empty.
    const int cut = locale.lastIndexOf('_');
    const QString lang = cut < 0 ? QString() : locale.left(cut);
    // The expected value can be empty, so the presence of the key is checked apart from its text.
    EXPECT_TRUE(store().contains("lang"));
    EXPECT_EQ(stored("lang"), lang);
    EXPECT_EQ(stored("model"), "KV410");
    EXPECT_EQ(stored("mode"), "easy");
    EXPECT_EQ(stored("temperatureUnit"), "C");
    EXPECT_EQ(w.easyPreset(), "normal");
    EXPECT_EQ(stored("EasyProp"), "normal");

    EXPECT_EQ(w.windowTitle(), "PLOVA Vorezov");
    EXPECT_EQ(w.size(), QSize(999, 678));
    // An action's visible flag is its own property, so the check means something although the
    // window is not shown yet.
    EXPECT_FALSE(part<QAction>(w, "actionSlice")->isVisible());
    EXPECT_FALSE(part<QAction>(w, "actionSave_GCode")->isEnabled());
    EXPECT_FALSE(part<QAction>(w, "actionNormal_Viewer")->isEnabled());
    EXPECT_EQ(part<QComboBox>(w, "radiusSize")->count(), 5);
    EXPECT_EQ(part<QComboBox>(w, "radiusSize")->currentText(), "3");
    EXPECT_EQ(part<QLabel>(w, "printingMode")->text(), w.getCurrentMode());
    EXPECT_TRUE(part<QAction>(w, "actionEasy_Mode")->isChecked());
    EXPECT_TRUE(part<QAction>(w, "actionCelsius")->isChecked());

    EXPECT_EQ(w.modelSetting(), "KV410");
    EXPECT_EQ(w.printerModelCode(), "KV410");
    EXPECT_TRUE(w.profileFolder().endsWith("/profile/KV410/"));
    EXPECT_EQ(w.engineSettings().editMachineProfile().machine_width.value, 210);
    EXPECT_EQ(w.engineSettings().editMachineProfile().machine_depth.value, 200);
    EXPECT_EQ(w.engineSettings().editMachineProfile().machine_height.value, 195);
    EXPECT_EQ(w.jobState().gcodePrinterModel, "NONE");
    EXPECT_TRUE(w.thinOverhangWarningSuppressed());
    // Compares addresses: the processor must work on the window's own plate, not on an equal copy.
    EXPECT_EQ(w.processor().storage, &w.plate());
    // The cast yields the address of the ProcessorWindow base, which can differ from that of the
    // whole object under multiple inheritance.
    EXPECT_EQ(w.processor().window, static_cast<ProcessorWindow*>(&w));
    EXPECT_EQ(w.jobState().filamentMetres, 0.0f);
    EXPECT_TRUE(presenter.messages.empty());

    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 60000));
    testsupport::saveShot(&w, "start-" + (lang.isEmpty() ? QString("C") : lang), "mainwindow");
}

// The C locale has no language part: an empty "lang" is stored, English is
// installed and no language is checked. Other locales check their language.
TEST_F(Startup, LanguageMenuFollowsTheLocale)
{
    morvaP& w = open();
    const QString lang = stored("lang");
    // Both sides are booleans, so a locale such as "de_DE" requires all three language actions to
    // be unchecked.
    EXPECT_EQ(part<QAction>(w, "actionKorean")->isChecked(), lang == "ko");
    EXPECT_EQ(part<QAction>(w, "actionEnglish")->isChecked(), lang == "en");
    EXPECT_EQ(part<QAction>(w, "actionChinese")->isChecked(), lang == "zh");
    if (QLocale::system().name() == "C") {
        EXPECT_TRUE(lang.isEmpty());
        EXPECT_FALSE(part<QAction>(w, "actionKorean")->isChecked() || part<QAction>(w, "actionEnglish")->isChecked() || part<QAction>(w, "actionChinese")->isChecked());
        EXPECT_EQ(part<QLabel>(w, "printingMode")->text(), "Easy Mode (Normal Speed - Normal Quality print)");
    }
}

struct StoredModelCase {
    // Written to "model" before the window opens.
    const char* stored;
    const char* expected;
};

class StoredModel : public WindowTest, public ::testing::WithParamInterface<StoredModelCase> {};

TEST_P(StoredModel, GoneFolderFallsBackToTheFirstByName)
{
    storeValue("model", GetParam().stored);
    storeValue("mode", "advanced");
    morvaP& w = open();
    EXPECT_EQ(w.modelSetting(), GetParam().expected);
    EXPECT_EQ(w.printerModelCode(), GetParam().expected);
    // The fallback is also written back, so the unusable name does not stay in the store.
    EXPECT_EQ(stored("model"), GetParam().expected);
    // Sizes depend on the model; a width above zero is enough to show that a machine profile was
    // loaded.
    EXPECT_GT(w.engineSettings().editMachineProfile().machine_width.value, 0);
    EXPECT_EQ(part<QLabel>(w, "printingMode")->text(), w.getCurrentMode());
    EXPECT_TRUE(part<QAction>(w, "actionAdvanced_Mode")->isChecked());
}

// "KV630" is kept. "XYZ" and the empty name fall back to "KV410", and so does lower-case "kv520",
// as letter case counts.
INSTANTIATE_TEST_SUITE_P(Models, StoredModel,
                         ::testing::Values(StoredModelCase{"KV630", "KV630"}, StoredModelCase{"XYZ", "KV410"},
                                           StoredModelCase{"kv520", "KV410"}, StoredModelCase{"", "KV410"}));

TEST_F(Startup, StoredSettingsAreTakenAndEasyPresetIsAlwaysNormal)
{
    storeValue("lang", "zh");
    storeValue("mode", "easy");
    storeValue("temperatureUnit", "F");
    // A preset other than "normal", to show that the stored one is not taken over.
    storeValue("EasyProp", "quality");
    morvaP& w = open();
    EXPECT_EQ(w.language(), "zh");
    EXPECT_TRUE(part<QAction>(w, "actionChinese")->isChecked());
    EXPECT_EQ(w.temperatureUnit(), "F");
    EXPECT_TRUE(part<QAction>(w, "actionFahrenheit")->isChecked());
    EXPECT_EQ(w.easyPreset(), "normal");
    // Easy mode: the profile start/end code editor and profile files are off.
    EXPECT_FALSE(part<QAction>(w, "actionStartEnd_Gcode")->isEnabled());
    EXPECT_FALSE(part<QAction>(w, "actionImport_Profile")->isEnabled());
}

// A program folder without printer models: the user is told and start-up stops.
// Runs as a copy of this test program in a folder of its own.
TEST_F(Startup, NoPrinterModelFoldersStopsWithAnError)
{
    // The same test body serves parent and child. The variable marks the child, which must return
    // here or it would start a further copy of itself.
    if (qEnvironmentVariableIsSet("PLOVA_TEST_NO_MODELS")) {
        morvaP& w = open();
        EXPECT_FALSE(w.isStartedUp());
        ASSERT_EQ(presenter.messages.size(), 1u);
        EXPECT_EQ(presenter.messages[0].id, "MainMsg_NoPrinterModels");
        EXPECT_EQ(presenter.messages[0].context, "morvaP");
        EXPECT_EQ(presenter.messages[0].type, MsgError);
        EXPECT_EQ(presenter.messages[0].buttons, BtnOk);
        return;
    }
    QTemporaryDir dir;
    // The profile folder exists but is empty, so it offers no model to fall back to.
    ASSERT_TRUE(QDir(dir.path()).mkpath("profile"));
    const QString copy = dir.filePath("startup_copy");
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), copy));
    QFile::setPermissions(copy, QFile::permissions(copy) | QFile::ExeOwner);
    QProcess child;
    // Starts from the full environment, as the child still needs the parent's display and library
    // settings.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PLOVA_TEST_NO_MODELS", "1");
    child.setProcessEnvironment(env);
    // The filter must match this test's name: with no matching test the child would run nothing
    // and still exit with 0.
    child.start(copy, {"--gtest_filter=Startup.NoPrinterModelFoldersStopsWithAnError"});
    ASSERT_TRUE(child.waitForFinished(60000));
    // A failed check in the child gives a non-zero exit code, and its output is then printed here
    // to show which one.
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
}

// A first start whose settings cannot be stored says so in the language it
// then uses, English in the C locale: the translation is in place before the
// first message.
TEST(StartupMessages, AreShownInTheInstalledLanguage)
{
    struct TranslatingPresenter : RecordingPresenter {
        MessageAnswer present(QWidget* parent, const MessageRequest& r) override
        {
            // Translated at the moment of the message and before passing it on, so the list keeps
            // what a user would have read then, even if a translation is installed later.
            shownTexts << translateMessage(r.context, r.id);
            return RecordingPresenter::present(parent, r);
        }
        QStringList shownTexts;
    } presenter;
    store().clear();
    // Writes the cleared store out now, while its folder still exists.
    store().sync();
    const QString organisation = QFileInfo(store().fileName()).absolutePath();
    // A file where the store's folder belongs: no write goes through, even as root.
    ASSERT_TRUE(QDir(organisation).removeRecursively());
    testsupport::writeFile(organisation, "not a folder");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    auto window = std::make_unique<morvaP>();
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    // Removed before the first assertion, since a failing ASSERT leaves the test and would keep
    // the store blocked for later tests.
    QFile::remove(organisation);

    ASSERT_EQ(presenter.ids(), QStringList{"MainMsg_WriteFailed"});
    const QString nowShown = translateMessage("morvaP", "MainMsg_WriteFailed");
    EXPECT_NE(nowShown, "MainMsg_WriteFailed") << "no translation installed at all";
    // Had the message come before the translation was installed, the recorded text would differ
    // from today's.
    EXPECT_EQ(presenter.shownTexts, QStringList{nowShown});
    if (window->language().isEmpty()) {
        QTranslator english;
        ASSERT_TRUE(english.load(testsupport::binDir() + "/languages/morvap_en.qm"));
        EXPECT_EQ(nowShown, english.translate("morvaP", "MainMsg_WriteFailed"));
    }
}

// A stored language without a translation of its own shows English.
struct LanguageCase {
    const char* stored;
    const char* shown; // the translation file in use
};

class StoredLanguage : public WindowTest, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(StoredLanguage, ShowsItsTranslationOrEnglish)
{
    storeValue("lang", GetParam().stored);
    // Opened only for its effect: start-up installs the translation that is compared below.
    open();
    QTranslator expected;
    ASSERT_TRUE(expected.load(testsupport::binDir() + "/languages/morvap_" + GetParam().shown + ".qm"));
    EXPECT_EQ(translateMessage("morvaP", "MainMsgR"), expected.translate("morvaP", "MainMsgR"));
    EXPECT_NE(translateMessage("morvaP", "MainMsgR"), "MainMsgR");
}

// "xx" has no translation and "../en" is no plain language code, so both expect English; "ko" and
// "zh" expect their own files.
INSTANTIATE_TEST_SUITE_P(Languages, StoredLanguage,
                         ::testing::Values(LanguageCase{"xx", "en"}, LanguageCase{"ko", "ko"},
                                           LanguageCase{"../en", "en"}, LanguageCase{"zh", "zh"}),
                         [](const ::testing::TestParamInfo<LanguageCase>& info) {
                             // Test names may hold only letters, digits and underscores, which
                             // "../en" breaks, so the index names the case: "../en" is 2.
                             return std::to_string(info.index);
                         });

} // namespace
