// Loading models and G-code files; split, merge, copy, delete and reload (placeholders until built).
#include "mainwindow/morvaP.h"

void morvaP::LoadModelFile()
{
    notBuiltYet("LoadModelFile");
}

void morvaP::LoadPathfromGCode()
{
    notBuiltYet("LoadPathfromGCode");
}

void morvaP::DeleteVolume_All()
{
    notBuiltYet("DeleteVolume_All");
}

void morvaP::ReloadVolume_All()
{
    notBuiltYet("ReloadVolume_All");
}

void morvaP::DeleteSelectedVolume()
{
    notBuiltYet("DeleteSelectedVolume");
}

void morvaP::SplitSelectedObject()
{
    notBuiltYet("SplitSelectedObject");
}

void morvaP::MergingSelectedObjects()
{
    notBuiltYet("MergingSelectedObjects");
}

void morvaP::ShowMultiplyDialog()
{
    notBuiltYet("ShowMultiplyDialog");
}

void morvaP::ConvexHullRotateRun(VboVolume*)
{
    notBuiltYet("ConvexHullRotateRun");
}
