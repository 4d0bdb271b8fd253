/*
 * Turns raw text into checked values, keeping no state between calls. The address functions and
 * the colour parser share one strict octet reader, so both accept the same spelling of a number.
 * Unusable input never throws: it comes back as an empty text, a false or a fallback value, and
 * the caller has to test for that.
 */
#include "printers/PrinterRules.h"

#include <QStringList>
#include <climits>

namespace printerrules {

const char* const defaultFilamentColor = "230,240,50";

namespace {

// Up to three decimal digits, 0-255; -1 otherwise.
int octet(const QString& part)
{
    // Three digits at most keep the sum at 999 or less, so the loop below cannot overflow whatever
    // the text holds.
    if (part.isEmpty() || part.size() > 3)
        return -1;
    int value = 0;
    for (QChar c : part) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        value = value * 10 + (c.unicode() - '0');
    }
    return value <= 255 ? value : -1;
}

} // namespace

QString canonicalAddress(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return {};
    QStringList out;
    for (const QString& part : parts) {
        const int value = octet(part);
        if (value < 0)
            return {};
        // Rebuilding each part from its number drops leading zeros, so "010" becomes "10" and
        // equal addresses compare equal as text.
        out << QString::number(value);
    }
    return out.join(QLatin1Char('.'));
}

bool isSinglePrinterAddress(const QString& text)
{
    const QString address = canonicalAddress(text);
    if (address.isEmpty() || address == QLatin1String("0.0.0.0") || address == QLatin1String("255.255.255.255"))
        return false;
    // The address is canonical by now, so its first section is sure to be a plain number from 0 to
    // 255.
    const int first = address.section(QLatin1Char('.'), 0, 0).toInt();
    return first < 224 || first > 239;
}

QString filamentColor(const QString& answer)
{
    const QStringList parts = answer.split(QLatin1Char(','));
    if (parts.size() != 3)
        return QString::fromLatin1(defaultFilamentColor);
    int rgb[3];
    for (int i = 0; i < 3; ++i) {
        // Spaces are cut here because octet refuses them; "1, 2, 3" is a valid colour, while an
        // address with spaces is rejected.
        rgb[i] = octet(parts[i].trimmed());
        if (rgb[i] < 0)
            return QString::fromLatin1(defaultFilamentColor);
    }
    if (rgb[0] == 0 && rgb[1] == 0 && rgb[2] == 0)
        return QStringLiteral("30,30,30");
    return QStringLiteral("%1,%2,%3").arg(rgb[0]).arg(rgb[1]).arg(rgb[2]);
}

QString filamentMaterial(const QString& answer)
{
    return answer == QLatin1String("NA") ? QStringLiteral("None") : answer;
}

int number(const QString& answer, int whenEmpty)
{
    if (answer.isEmpty())
        return whenEmpty;
    bool ok = false;
    const qlonglong value = answer.toLongLong(&ok, 10);
    if (!ok) {
        // Beyond 64 bits still counts as a number: saturate by its sign.
        bool digits = true;
        // One sign at most is taken off, so "-" alone leaves an empty body and gives 0, as does
        // "--5".
        const QString body = answer.startsWith(QLatin1Char('-')) || answer.startsWith(QLatin1Char('+')) ? answer.mid(1) : answer;
        for (QChar c : body)
            digits = digits && c.isDigit() && c.unicode() < 128;
        if (!digits || body.isEmpty())
            return 0;
        return answer.startsWith(QLatin1Char('-')) ? INT_MIN : INT_MAX;
    }
    // Text that fits 64 bits but not an int is clamped here: "3000000000" gives 2147483647.
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

} // namespace printerrules
