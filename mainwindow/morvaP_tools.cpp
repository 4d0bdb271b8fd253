// Tool windows (placeholders until built); the analysis windows are in morvaP_analysis.cpp.
#include "mainwindow/morvaP.h"

void morvaP::showMoveDialog()
{
    notBuiltYet("showMoveDialog");
}

void morvaP::showScaleDialog()
{
    notBuiltYet("showScaleDialog");
}

void morvaP::showRotateDialog()
{
    notBuiltYet("showRotateDialog");
}
