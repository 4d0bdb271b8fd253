/*
 * Turns what the last slice found into at most two window warnings, the raft path's first.
 */
#include "settings_dialogs/ProfileDialogHost.h"

void showLastSliceWarnings(SliceWarningHost& host)
{
    if (host.sliceRaftPathShort())
        host.showWarningAboutModel_RaftPathLength();
    const bool thin = host.sliceFoundThinParts();
    const bool overhang = host.sliceFoundOverhangs();
    // Both findings give kind 1, so one message covers them.
    const int kind = thin && overhang ? 1 : thin ? 2 : overhang ? 3 : 0;
    if (kind != 0)
        host.showWarningAboutModel_Thin_Overhang(host.thinOverhangWarningSuppressed(), kind);
}
