// The Help menu: version check, help page, about and shortcut windows.
#include "mainwindow/morvaP.h"

#include "viewer/Viewer.h"

#include "dialogs/InformationDialog.h"
#include "dialogs/MessagePresenter.h"
#include "dialogs/ShortcutInfoDialog.h"
#include "dialogs/checkVersion.h"
#include "dialogs/webControl.h"
#include "profiles/VersionInfo.h"

QString morvaP::getCurrentVersion()
{
    return VersionInfo().getVersion();
}

void morvaP::chkVersion()
{
    new checkVersion(this, getCurrentVersion(), true, this);
}

void morvaP::faqOpen()
{
    // Without a browser nothing would open: the user is told why, with the address to open by hand.
    webControl control;
    if (!control.faqOpen())
        showMessage(this, "morvaP", QT_TRANSLATE_NOOP("morvaP", "MainMsg_NoBrowser"), MsgAlert, BtnOk,
                    {webControl::faqUrl().toString()});
}

void morvaP::ShowShortcutInfoDialog()
{
    ShortcutInfoDialog dialog(this);
}

void morvaP::ShowInformationDialog()
{
    // The about text reads the version of the viewer's context.
    ui.viewer->makeCurrent(Viewer::Pass::NoDrawing);
    InformationDialog dialog(this, getCurrentVersion());
}

void morvaP::CheckOpenGLversion()
{
    showMessageText(this, openGLVersion(), MsgInfo, BtnOk);
}

void morvaP::ProgramVersion()
{
    showMessageText(this, QStringLiteral("ver : 0.487"), MsgInfo, BtnOk);
}
