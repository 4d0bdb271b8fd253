// Profile actions (placeholders until built).
#include "mainwindow/morvaP.h"

// Each of these four slots only hands its own name to notBuiltYet and touches no profile.
void morvaP::ViewProfileSettingDlg()
{
    notBuiltYet("ViewProfileSettingDlg");
}

void morvaP::ResetProfile()
{
    notBuiltYet("ResetProfile");
}

void morvaP::ImportProfile()
{
    notBuiltYet("ImportProfile");
}

void morvaP::ExportProfile()
{
    notBuiltYet("ExportProfile");
}
