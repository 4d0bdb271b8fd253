// Slicing, saving G-code and the print summary (placeholders until built).
#include "mainwindow/morvaP.h"

bool morvaP::Slice()
{
    notBuiltYet("Slice");
    return false;
}

void morvaP::SliceForPrint()
{
    notBuiltYet("SliceForPrint");
}

void morvaP::SaveGCode()
{
    notBuiltYet("SaveGCode");
}

void morvaP::setPrintString()
{
    notBuiltYet("setPrintString");
}

ProgressSink* morvaP::progressSink()
{
    notBuiltYet("progressSink");
    return nullptr;
}

void morvaP::updateLayerPaths(engine::GCodeExport&)
{
    notBuiltYet("updateLayerPaths");
}

void morvaP::clearLayerPaths()
{
    notBuiltYet("clearLayerPaths");
}

bool morvaP::sliceFoundThinParts() const
{
    notBuiltYet("sliceFoundThinParts");
    return false;
}

bool morvaP::sliceFoundOverhangs() const
{
    notBuiltYet("sliceFoundOverhangs");
    return false;
}

bool morvaP::sliceRaftPathShort() const
{
    notBuiltYet("sliceRaftPathShort");
    return false;
}
