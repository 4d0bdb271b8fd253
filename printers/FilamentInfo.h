#pragma once
// What a printer reports about its filament.
#include <QString>

class FilamentInfo {
public:
    FilamentInfo() = default;
    FilamentInfo(const QString& material, const QString& color, int length, int used)
        : filaMaterial(material), filaColor(color), filaLength(length), filaUsed(used)
    {
    }

    QString filaMaterial; // "None" when the printer reports "NA"
    QString filaColor;    // "r,g,b"
    int filaLength = 0;   // total length, as reported
    int filaUsed = 0;     // used length, same unit
};
