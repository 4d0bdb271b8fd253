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
    webControl::openPage(this, webControl::faqUrl());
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
