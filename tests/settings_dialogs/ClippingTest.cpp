// The advanced, easy-mode and printer settings dialogs at their opening size,
// in every shipped language: no label, group title, button, value field or
// combo box item shows only part of its text.
#include "PrinterModelTree.h"
#include "ProfileDialogFixture.h"
#include "common/Shots.h"
#include "common/TextFit.h"
#include "settings_dialogs/ProfileSettingEasymodeDlg.h"
#include "settings_dialogs/ProfileSettingMachineDlg.h"

#include <QCoreApplication>
#include <QDir>
#include <QTabWidget>

namespace {

// The parameter is a language code. Both base classes are needed: one brings the dialog fixture,
// the other GetParam().
class ProfileDialogClipping : public ProfileDialogTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        // The language goes first, so whatever the base set-up creates already starts in it. A
        // failed switch ends SetUp here, and gtest then skips the test body.
        ASSERT_TRUE(language.use(GetParam()));
        ProfileDialogTest::SetUp();
    }
    textfit::Language language;
};

TEST_P(ProfileDialogClipping, EveryPageShowsWholeTexts)
{
    open();
    // An assertion, not an expectation: whether a text fits says nothing about the opening size
    // once the dialog has another one.
    ASSERT_EQ(dialog->size(), QSize(849, 555));
    // For Korean on a 96 dpi screen this gives "ko_96dpi", so shots of different languages and
    // resolutions do not overwrite each other.
    const QString lang = GetParam() + QString("_%1dpi").arg(dialog->logicalDpiX());
    auto* tabs = w<QTabWidget>("tabWidget");
    for (int page = 0; page < tabs->count(); ++page) {
        tabs->setCurrentIndex(page);
        QTest::qWait(20);
        // A page's boxes fit their texts once laid out at its first showing.
        dialog->grab();
        // Lets the events that the first grab caused run before the grab that is saved and the
        // check.
        QTest::qWait(20);
        testsupport::saveShot(dialog->grab(), QString("profile_%1_%2").arg(lang).arg(page), "polish");
        // The clipped texts are joined and compared with "", so a failure prints them. EXPECT lets
        // the remaining pages be checked too.
        EXPECT_EQ(textfit::clipped(dialog.get()).join("; ").toStdString(), "") << lang.toStdString() << " page " << page;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ProfileDialogClipping, ::testing::Values("en", "ko", "zh"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// The easy-mode and printer settings dialogs as the window opens them.
class SmallDialogsClipping : public PrinterModelTree, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(language.use(GetParam()));
        PrinterModelTree::SetUp();
        host.folder = folder("KV520");
        host.model = "KV520";
        // The printer dialog's constructor selects this stored model, so it must be set before a
        // test builds the dialog.
        host.storedModel = "KV520";
        host.mode = "easy";
        host.profile() = fromFile(folder("KV520") + "profile_setting_value_PLA.ini");
    }
    // An ASSERT in here leaves only this helper, not the test, so the tests call it as their last
    // step.
    void expectWholeTexts(QWidget* dialog, const QString& name)
    {
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog, 60000));
        QTest::qWait(20);
        const QString shot = QString("%1_%2_%3dpi").arg(name, GetParam()).arg(dialog->logicalDpiX());
        testsupport::saveShot(dialog->grab(), shot, "polish");
        EXPECT_EQ(textfit::clipped(dialog).join("; ").toStdString(), "") << shot.toStdString();
    }
    textfit::Language language;
};

TEST_P(SmallDialogsClipping, EasyModeShowsWholeTexts)
{
    ProfileSettingEasymodeDlg dialog(host, host, host, Qt::WindowFlags());
    dialog.LoadSettingValue();
    dialog.SetDisabledApplyButton();
    dialog.SetUIcontrolByMachineModel();
    expectWholeTexts(&dialog, "easy_mode");
}

TEST_P(SmallDialogsClipping, PrinterSettingsShowWholeTexts)
{
    // Two recipients give the address field a text to measure. They are stored before the dialog
    // is built and loaded.
    userStore().setValue("emailAddress", "ab@example.com; cd@example.org");
    testing::internal::CaptureStdout();
    ProfileSettingMachineDlg dialog(host, host, host, host, Qt::WindowFlags());
    dialog.LoadSettingValue();
    testing::internal::GetCapturedStdout();
    expectWholeTexts(&dialog, "printer_settings");
}

INSTANTIATE_TEST_SUITE_P(Languages, SmallDialogsClipping, ::testing::Values("en", "ko", "zh"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
