// Loading models and G-code files (placeholders until built).
#include "mainwindow/morvaP.h"

void morvaP::LoadModelFile()
{
    notBuiltYet("LoadModelFile");
}

void morvaP::LoadPathfromGCode()
{
    notBuiltYet("LoadPathfromGCode");
}

void morvaP::ConvexHullRotateRun(VboVolume*)
{
    notBuiltYet("ConvexHullRotateRun");
}
