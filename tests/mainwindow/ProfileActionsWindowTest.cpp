// The window's profile menu entries reach the profile commands, and the
// advanced dialog opens over the window's own profile.
#include "WindowFixture.h"

#include "common/TestSupport.h"
#include "settings_dialogs/ProfileSettingDlg.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace windowtest;

namespace {

class AnswerWith : public ProfileFileChooser {
public:
    explicit AnswerWith(QString path) : path(std::move(path)) {}
    QString openFileName(QWidget*, const QString&, const QString&) override { return path; }
    QString saveFileName(QWidget*, const QString&, const QString&) override { return path; }
    QString path;
};

} // namespace

using WindowProfileActions = WindowTest;

TEST_F(WindowProfileActions, MenuEntriesImportExportAndReset)
{
    morvaP& w = open();
    ASSERT_TRUE(w.isStartedUp());
    QTemporaryDir tmp;
    const QString abs = w.profileFolder() + "profile_setting_value_ABS.ini";
    ASSERT_TRUE(QFile::exists(abs));

    // A file that is not a whole profile changes nothing.
    AnswerWith chooser(tmp.filePath("empty.ini"));
    testsupport::writeFile(chooser.path, "");
    w.setProfileFileChooser(&chooser);
    const int materialBefore = w.m_sliceProfile.filament_material.value;
    presenter.messages.clear();
    w.ui.actionImport_Profile->trigger();
    EXPECT_EQ(presenter.ids(), QStringList{"MainMsg_ProfileFileFailed"});
    EXPECT_EQ(w.m_sliceProfile.filament_material.value, materialBefore);

    chooser.path = abs;
    presenter.messages.clear();
    w.ui.actionImport_Profile->trigger();
    EXPECT_EQ(presenter.ids(), QStringList{"MainMsgN"});
    EXPECT_EQ(w.m_sliceProfile.filament_material.value, 1);

    chooser.path = tmp.filePath("exported.ini");
    presenter.messages.clear();
    w.ui.actionExport_Profile->trigger();
    EXPECT_EQ(presenter.ids(), QStringList{"MainMsgO"});
    EXPECT_EQ(testsupport::readFile(chooser.path),
              testsupport::readFile(PathFinder::GetReceneSettingFileName(w.printerModelCode())));

    w.m_sliceProfile.layer_height.value = 0.123;
    presenter.messages.clear();
    presenter.answerYes();
    w.ui.actionReset_Profile->trigger();
    EXPECT_EQ(presenter.ids(), (QStringList{"MainMsgM", "MainMsgC"}));
    EXPECT_NE(w.m_sliceProfile.layer_height.value, 0.123);
    w.setProfileFileChooser(nullptr);
}

TEST_F(WindowProfileActions, AdvancedDialogOpensOverTheWindowsProfile)
{
    morvaP& w = open();
    ASSERT_TRUE(w.isStartedUp());
    w.m_sliceProfile.layer_height.value = 0.15;
    w.m_sliceProfile.platform_adhesion.value = 2;
    presenter.messages.clear();
    w.ViewProfileSettingDlg();
    ASSERT_NE(w.m_profileSettingDlg, nullptr);
    EXPECT_TRUE(w.m_profileSettingDlg->isVisible());
    EXPECT_EQ(w.m_profileSettingDlg->findChild<QLineEdit*>("lineEdit_layer_height")->text(), "0.15");
    EXPECT_TRUE(presenter.messages.empty());
    w.m_profileSettingDlg->preCancel();
    EXPECT_FALSE(w.m_profileSettingDlg->isVisible());
}
