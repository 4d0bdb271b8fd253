// Profile actions (placeholders until built).
#include "mainwindow/morvaP.h"

void morvaP::ViewProfileSettingEasymodeDlg()
{
    notBuiltYet("ViewProfileSettingEasymodeDlg");
}

void morvaP::ViewProfileSettingMachineDlg()
{
    notBuiltYet("ViewProfileSettingMachineDlg");
}

void morvaP::ViewStartEndGcodeDlg()
{
    notBuiltYet("ViewStartEndGcodeDlg");
}
