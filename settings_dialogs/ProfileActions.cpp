#include "settings_dialogs/ProfileActions.h"

#include "dialogs/MessagePresenter.h"
#include "profiles/PathFinder.h"
#include "profiles/SliceProfile.h"
#include "settings_dialogs/ProfileDialogHost.h"
#include "settings_dialogs/ProfileSettingDlg.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <cstdio>
#include <exception>

namespace {

// The window's messages live in its translation context.
const char* const kContext = "morvaP";
const char* const kFilter = QT_TRANSLATE_NOOP("morvaP", "Profile Information File (*.ini)");
constexpr int kProfileLines = 88;

const char* const kMaterialFiles[] = {
    "profile_setting_value_PLA.ini", "profile_setting_value_ABS.ini", "profile_setting_value_WOOD.ini",
    "profile_setting_value_PETG.ini", "profile_setting_value_HIPS.ini",
};

} // namespace

QString QtProfileFileChooser::openFileName(QWidget* parent, const QString& caption, const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
}

QString QtProfileFileChooser::saveFileName(QWidget* parent, const QString& caption, const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, caption, QString(), filter);
}

ProfileActions::ProfileActions(ProfileDialogHost& host, ProfileSettingDlg& dialog, ProfileFileChooser& chooser)
    : m_host(host), m_dialog(dialog), m_chooser(&chooser)
{
}

void ProfileActions::showFailure(const QString& file)
{
    showMessage(m_host.hostWindow(), kContext, QT_TRANSLATE_NOOP("morvaP", "MainMsg_ProfileFileFailed"), MsgError,
                BtnOk, {file});
}

void ProfileActions::ViewProfileSettingDlg()
{
    m_dialog.LoadSettingValue();
    m_dialog.SetConnectControlforBedAdhesionType();
    m_dialog.SetDisabledApplyButton();
    m_dialog.SetUIcontrolByMachineModel();
    m_dialog.show();
    m_dialog.WarningMessageBedAdhesionType(m_host.sliceProfile()->platform_adhesion.value);
}

bool ProfileActions::ResetProfile()
{
    QWidget* window = m_host.hostWindow();
    if (!askQuestion(window, kContext, QT_TRANSLATE_NOOP("morvaP", "MainMsgM")))
        return false;

    SliceProfile* profile = m_host.sliceProfile();
    const int material = profile->filament_material.value;
    if (material >= 0 && material < 5) {
        const QString path = m_host.profileFolder() + QLatin1String(kMaterialFiles[material]);
        // Read into a copy: a short or broken shipped file must not zero the defaults.
        SliceProfile read = *profile;
        int lines = 0;
        if (!read.SetProfileDataDefault(path.toUtf8().constData(), &lines) || lines != kProfileLines) {
            std::fprintf(stderr, "ResetProfile: %s is not a whole profile (%d lines)\n", path.toUtf8().constData(),
                         lines);
            showFailure(path);
            return false;
        }
        *profile = read;
    }
    profile->SetSliceProfileFromDefaultAll();
    m_dialog.LoadSettingValue();
    m_dialog.SaveSettingValue();
    showMessage(window, kContext, QT_TRANSLATE_NOOP("morvaP", "MainMsgC"), MsgInfo, BtnOk);
    m_dialog.SetCurrentTabIndex(0);
    return true;
}

bool ProfileActions::ImportProfile()
{
    QWidget* window = m_host.hostWindow();
    const QString path = m_chooser->openFileName(
        window, QCoreApplication::translate(kContext, QT_TRANSLATE_NOOP("morvaP", "Import profile")),
        QCoreApplication::translate(kContext, kFilter));
    if (path.isEmpty())
        return false;

    // Take the file only when it is a whole profile.
    SliceProfile* profile = m_host.sliceProfile();
    SliceProfile read = *profile;
    int lines = 0;
    if (!read.LoadSliceProfile(path.toUtf8().constData(), &lines) || lines != kProfileLines) {
        std::fprintf(stderr, "ImportProfile: %s is not a whole profile (%d lines)\n", path.toUtf8().constData(),
                     lines);
        showFailure(path);
        return false;
    }
    *profile = read;
    showMessage(window, kContext, QT_TRANSLATE_NOOP("morvaP", "MainMsgN"), MsgInfo, BtnOk);
    if (m_host.isLayerViewerMode())
        m_host.Slice();
    m_dialog.SetCurrentTabIndex(0);
    return true;
}

bool ProfileActions::ExportProfile()
{
    QWidget* window = m_host.hostWindow();
    const QString target = m_chooser->saveFileName(
        window, QCoreApplication::translate(kContext, QT_TRANSLATE_NOOP("morvaP", "Export profile")),
        QCoreApplication::translate(kContext, kFilter));
    if (target.isEmpty())
        return false;

    QString recent;
    try {
        recent = PathFinder::GetReceneSettingFileName(m_host.printerModelCode());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ExportProfile: %s\n", e.what());
        showFailure(target);
        return false;
    }
    if (!m_host.sliceProfile()->SaveSliceProfile(recent.toUtf8().constData())) {
        showFailure(target);
        return false;
    }
    if (!Utilities::CopyTofile(recent, target)) {
        std::fprintf(stderr, "ExportProfile: cannot copy %s to %s\n", recent.toUtf8().constData(),
                     target.toUtf8().constData());
        showFailure(target);
        return false;
    }
    showMessage(window, kContext, QT_TRANSLATE_NOOP("morvaP", "MainMsgO"), MsgInfo, BtnOk);
    return true;
}
