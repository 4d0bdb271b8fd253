/*
 * Carries out the profile commands: open the settings dialog, reset, import and export. Each works
 * on the engine settings reached through the host and tells the user the outcome in a message over
 * the host's window. Reset, import and export return true only after the whole job is done; a
 * refused question, a cancelled file choice or a failing file ends them early with false. File
 * names come from the chooser object, so the commands themselves open no file dialog.
 */
#include "settings_dialogs/ProfileActions.h"

#include "dialogs/OutOfMemoryGuard.h"
#include "dialogs/MessagePresenter.h"
#include "profiles/PathFinder.h"
#include "profiles/PrinterModelFiles.h"
#include "profiles/EngineSettings.h"
#include "settings_dialogs/ProfileDialogHost.h"
#include "settings_dialogs/ProfileSettingDlg.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <cstdio>
#include <exception>

namespace {

// The window's messages live in its translation context.
const char* const kContext = "morvaP";
// Only marked for translation here; the text is looked up when a dialog opens, under the same
// context.
const char* const kFilter = QT_TRANSLATE_NOOP("morvaP", "Profile Information File (*.ini)");
// An export fails only in writing, whichever of its two files it was.
const char* const kNotWritten = "it cannot be written";

} // namespace

// A cancelled dialog yields an empty string, which the callers take as no choice made.
QString QtProfileFileChooser::openFileName(QWidget* parent, const QString& caption, const QString& filter)
{
    needRoomForFileDialog(caption);
    return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
}

QString QtProfileFileChooser::saveFileName(QWidget* parent, const QString& caption, const QString& filter)
{
    needRoomForFileDialog(caption);
    return QFileDialog::getSaveFileName(parent, caption, QString(), filter);
}

// Only the chooser's address is kept, so it must outlive this object.
ProfileActions::ProfileActions(ProfileDialogHost& host, ProfileSettingDlg& dialog, ProfileFileChooser& chooser)
    : m_host(host), m_dialog(dialog), m_chooser(&chooser)
{
}

void ProfileActions::showFailure(const QString& file, const QString& reason)
{
    showMessage(m_host.hostWindow(), kContext, QT_TRANSLATE_NOOP("morvaP", "MainMsg_ProfileFileFailed"), MsgError,
                BtnOk, {file, reason});
}

// Built afresh on each call, so a change of printer model or folder in the host takes effect at
// once.
PrinterModelFiles ProfileActions::modelFiles() const
{
    PrinterModelFiles files;
    files.model = m_host.printerModelCode();
    files.folder = m_host.profileFolder();
    return files;
}

void ProfileActions::ViewProfileSettingDlg()
{
    m_dialog.LoadSettingValue();
    m_dialog.SetConnectControlforBedAdhesionType();
    m_dialog.SetDisabledApplyButton();
    m_dialog.SetUIcontrolByMachineModel();
    m_dialog.show();
    // Checks the stored profile's value, not the control, and comes after show so the dialog is
    // already up.
    m_dialog.WarningMessageBedAdhesionType(m_host.engineSettings().sliceProfile().platform_adhesion.value);
}

bool ProfileActions::ResetProfile()
{
    QWidget* window = m_host.hostWindow();
    if (!askQuestion(window, kContext, QT_TRANSLATE_NOOP("morvaP", "MainMsgM")))
        return false;

    SliceProfile* profile = &m_host.engineSettings().editSliceProfile();
    // The material is read before the values are reset. An empty path means there is no file to
    // read, and the reset then uses the defaults the profile already holds.
    const QString path = modelFiles().materialFile(profile->filament_material.value);
    if (!path.isEmpty()) {
        // Read into a copy: a short or broken shipped file must not zero the defaults.
        SliceProfile read = *profile;
        std::string why;
        // Fills defaults and limits only; the values follow at SetSliceProfileFromDefaultAll,
        // after the copy has been taken over.
        if (!read.SetProfileDataDefault(path.toUtf8().constData(), &why)) {
            std::fprintf(stderr, "ResetProfile: %s: %s\n", path.toUtf8().constData(), why.c_str());
            showFailure(path, QString::fromStdString(why));
            return false;
        }
        *profile = read;
    }
    profile->SetSliceProfileFromDefaultAll();
    // The controls are refilled before the save, so that it works from the reset numbers and not
    // from what the dialog showed earlier.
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

    // Take the file only when it keeps the rules of a profile file; another
    // printer model's export is as good as this one's.
    QString why;
    if (!loadUserSliceProfile(path, &m_host.engineSettings().editSliceProfile(), &why)) {
        showFailure(path, why);
        return false;
    }
    showMessage(window, kContext, QT_TRANSLATE_NOOP("morvaP", "MainMsgN"), MsgInfo, BtnOk);
    // Layers on screen were cut with the former settings, so they are sliced again.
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
        // The profile is written to the recent-profile file first and copied to the chosen target
        // afterwards. Finding that name can throw, which is reported as a failed export of the
        // target.
        recent = PathFinder::GetReceneSettingFileName(m_host.printerModelCode());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ExportProfile: %s\n", e.what());
        showFailure(target, QLatin1String(kNotWritten));
        return false;
    }
    if (!m_host.engineSettings().editSliceProfile().SaveSliceProfile(recent.toUtf8().constData())) {
        showFailure(target, QLatin1String(kNotWritten));
        return false;
    }
    // The recent file has already been rewritten at this point and keeps the new profile even when
    // the copy fails.
    if (!Utilities::CopyTofile(recent, target)) {
        std::fprintf(stderr, "ExportProfile: cannot copy %s to %s\n", recent.toUtf8().constData(),
                     target.toUtf8().constData());
        showFailure(target, QLatin1String(kNotWritten));
        return false;
    }
    showMessage(window, kContext, QT_TRANSLATE_NOOP("morvaP", "MainMsgO"), MsgInfo, BtnOk);
    return true;
}
