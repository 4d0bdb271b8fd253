// Printer selection and the start of a print (placeholders until built).
#include "mainwindow/morvaP.h"

void morvaP::showMyPrinters()
{
    notBuiltYet("showMyPrinters");
}

void morvaP::showAddNetPrinter()
{
    notBuiltYet("showAddNetPrinter");
}

void morvaP::showAddUSBPrinter()
{
    notBuiltYet("showAddUSBPrinter");
}

void morvaP::showFindIPPrinter()
{
    notBuiltYet("showFindIPPrinter");
}

void morvaP::viewBrowser()
{
    notBuiltYet("viewBrowser");
}

void morvaP::startPrint()
{
    notBuiltYet("startPrint");
}
