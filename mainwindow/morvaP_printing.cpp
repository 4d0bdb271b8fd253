// The start of a print (placeholder until built).
#include "mainwindow/morvaP.h"

void morvaP::startPrint()
{
    notBuiltYet("startPrint");
}
