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
    // STAND-IN until the slicing run for a print is built: it answers the job
    // with a plain slice's outcome so that the job never waits forever.
    const bool sliced = Slice();
    if (m_printControl)
        m_printControl->publishSlice(sliced, m_filamentNeeded);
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
