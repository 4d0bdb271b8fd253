#pragma once
// What the window's printer code needs of the printer settings dialog: its
// current printer model, a switch to another model, and committing its values.
// The window hands these to the dialog; tests put a fake in its place.
#include <QString>

class PrinterModelSwitch {
public:
    virtual ~PrinterModelSwitch() = default;
    virtual QString getModel() const = 0;
    // Switches the program to `model` when the dialog lists it; false otherwise.
    virtual bool changeModel(const QString& model) = 0;
    virtual bool SaveSettingValue() = 0;
};
