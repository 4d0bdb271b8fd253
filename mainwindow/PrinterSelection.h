#pragma once
// The window's reading of a printer's filament: how many of the ten
// swatches show, and the model colour its "r,g,b" text gives.
#include <QColor>
#include <QString>

namespace printerselection {

// Remaining filament in percent, floor(remaining x 100 / total + 0.5); 0 when the total is 0.
int filamentPercent(int total, int used);

// Remaining filament in tenths, rounded as the printers' own display does:
// percent = floor(remaining x 100 / total + 0.5), then floor(percent / 10 + 0.5).
// 0 when the total is 0; negative when more was used than loaded.
int filamentLevel(int total, int used);

// The colour of "r,g,b"; anything that is not three integers 0-255 gives the
// default 230, 240, 50.
QColor filamentColor(const QString& rgb);

} // namespace printerselection
