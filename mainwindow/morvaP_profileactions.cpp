// The window's side of the advanced profile dialog and of the profile reset,
// import and export: each slot forwards to the one object that does the work.
#include "mainwindow/morvaP.h"

#include "settings_dialogs/ProfileSettingDlg.h"

ProfileActions& morvaP::profileActions()
{
    if (!m_profileActions)
        m_profileActions = std::make_unique<ProfileActions>(*this, *m_profileSettingDlg, m_profileFileChooser);
    return *m_profileActions;
}

void morvaP::setProfileFileChooser(ProfileFileChooser* chooser)
{
    profileActions().setChooser(chooser ? *chooser : m_profileFileChooser);
}

void morvaP::ViewProfileSettingDlg()
{
    profileActions().ViewProfileSettingDlg();
}

void morvaP::ResetProfile()
{
    profileActions().ResetProfile();
}

void morvaP::ImportProfile()
{
    profileActions().ImportProfile();
}

void morvaP::ExportProfile()
{
    profileActions().ExportProfile();
}
