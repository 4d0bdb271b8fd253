/*
 * Turns filament counts into a rounded percent and tenths, and colour text into a QColor with a
 * fixed fallback.
 */
#include "mainwindow/PrinterSelection.h"

#include "printers/PrinterRules.h"

#include <QStringList>
#include <cmath>

namespace printerselection {

int filamentPercent(int total, int used)
{
    if (total == 0)
        return 0;
    // Subtracted as doubles, since extreme int values could overflow.
    const double remaining = double(total) - double(used);
    return int(std::floor(remaining * 100.0 / double(total) + 0.5));
}

int filamentLevel(int total, int used)
{
    if (total == 0)
        return 0;
    // Rounding twice matters: 49 left of 1000 gives 5 percent, then level 1, not 0.
    return int(std::floor(double(filamentPercent(total, used)) / 10.0 + 0.5));
}

QColor filamentColor(const QString& rgb)
{
    const QStringList parts = printerrules::filamentColor(rgb).split(QLatin1Char(','));
    if (parts.size() != 3)
        return QColor(230, 240, 50);
    return QColor(parts[0].toInt(), parts[1].toInt(), parts[2].toInt());
}

} // namespace printerselection
