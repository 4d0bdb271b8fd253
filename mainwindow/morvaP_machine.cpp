// Opening the easy-mode and printer settings dialogs and the start/end code
// editor from the window.
#include "mainwindow/morvaP.h"

#include "settings_dialogs/EditStartEndcodeDlg.h"
#include "settings_dialogs/ProfileSettingEasymodeDlg.h"
#include "settings_dialogs/ProfileSettingMachineDlg.h"

void morvaP::ViewProfileSettingEasymodeDlg()
{
    m_profileSettingEasymodeDlg->LoadSettingValue();
    m_profileSettingEasymodeDlg->SetDisabledApplyButton();
    m_profileSettingEasymodeDlg->SetUIcontrolByMachineModel();
    m_profileSettingEasymodeDlg->show();
}

void morvaP::ViewProfileSettingMachineDlg()
{
    m_profileSettingMachineDlg->LoadSettingValue();
    m_profileSettingMachineDlg->show();
}

void morvaP::ViewStartEndGcodeDlg()
{
    // The editor runs modally inside its constructor and lives only while open.
    EditStartEndcodeDlg editor(this, &m_settings.editSliceProfile(), &m_settings.editMachineProfile(),
                               &m_settings.converter());
    // The editor wrote the profiles through the pointers it was given.
    m_settings.markStale();
}
