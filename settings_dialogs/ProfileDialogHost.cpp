#include "settings_dialogs/ProfileDialogHost.h"

#include <QWidget>

ProfileDialogHost* profileDialogHost(QWidget* parent)
{
    // The window derives from both QWidget and the host: a cross cast finds it.
    return dynamic_cast<ProfileDialogHost*>(parent);
}

void showLastSliceWarnings(ProfileDialogHost& host)
{
    if (host.sliceRaftPathShort())
        host.showWarningAboutModel_RaftPathLength();
    const bool thin = host.sliceFoundThinParts();
    const bool overhang = host.sliceFoundOverhangs();
    const int kind = thin && overhang ? 1 : thin ? 2 : overhang ? 3 : 0;
    if (kind != 0)
        host.showWarningAboutModel_Thin_Overhang(host.thinOverhangWarningSuppressed(), kind);
}
