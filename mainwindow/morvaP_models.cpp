// Opening G-code files for viewing (placeholder until built).
#include "mainwindow/morvaP.h"

void morvaP::LoadPathfromGCode()
{
    notBuiltYet("LoadPathfromGCode");
}
