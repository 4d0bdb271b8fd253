// Tool windows and analysis windows (placeholders until built).
#include "mainwindow/morvaP.h"

void morvaP::ShowAnalysisDialog()
{
    notBuiltYet("ShowAnalysisDialog");
}

void morvaP::ShowOptimizedDialog()
{
    notBuiltYet("ShowOptimizedDialog");
}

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
