#pragma once
// How to reach one printer and what it is.
#include <QString>

class PrinterData {
public:
    PrinterData() = default;

    QString connectionType; // "Network" or "USB"
    QString printerName;    // the name shown to the user
    QString ip;             // IPv4 address for "Network", serial number for "USB"
    QString model;          // the model's profile folder, or "No Model"
};
