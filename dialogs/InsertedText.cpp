#include "dialogs/InsertedText.h"

namespace {

const QChar kFirstStrongIsolate(0x2068);
const QChar kPopIsolate(0x2069);

bool turnsDirection(QChar::Direction d)
{
    switch (d) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirAN:
    case QChar::DirLRE:
    case QChar::DirLRO:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirPDF:
    case QChar::DirLRI:
    case QChar::DirRLI:
    case QChar::DirFSI:
    case QChar::DirPDI:
        return true;
    default:
        return false;
    }
}

bool opensIsolate(QChar::Direction d)
{
    return d == QChar::DirLRI || d == QChar::DirRLI || d == QChar::DirFSI;
}

// The code point at `i` and how many UTF-16 units it takes; a lone
// surrogate counts as itself.
uint pointAt(const QString& text, int i, int* units)
{
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        *units = 2;
        return QChar::surrogateToUcs4(c, text.at(i + 1));
    }
    *units = 1;
    return c.unicode();
}

// One paragraph of the text in an isolate of its own. A closing mark the text
// holds without its opening one would end our isolate early, and an opening
// one left open would take our close: both are matched here.
QString isolateParagraph(const QString& part)
{
    if (part.isEmpty())
        return part; // between "\r" and "\n"
    int open = 0, strayCloses = 0;
    for (int i = 0, units = 1; i < part.size(); i += units) {
        const QChar::Direction d = QChar::direction(pointAt(part, i, &units));
        if (opensIsolate(d))
            ++open;
        else if (d == QChar::DirPDI && open > 0)
            --open;
        else if (d == QChar::DirPDI)
            ++strayCloses;
    }
    return QString(strayCloses + 1, kFirstStrongIsolate) + part + QString(open + 1, kPopIsolate);
}

} // namespace

QString isolatedText(const QString& text)
{
    bool needed = false;
    for (int i = 0, units = 1; i < text.size() && !needed; i += units)
        needed = turnsDirection(QChar::direction(pointAt(text, i, &units)));
    if (!needed)
        return text;

    // A paragraph break ends every isolate: each paragraph gets its own.
    QString out;
    int start = 0;
    for (int i = 0, units = 1; i < text.size(); i += units) {
        if (QChar::direction(pointAt(text, i, &units)) != QChar::DirB)
            continue;
        out += isolateParagraph(text.mid(start, i - start)) + text.mid(i, units);
        start = i + units;
    }
    return out + isolateParagraph(text.mid(start));
}

QStringList isolatedTexts(const QStringList& texts)
{
    QStringList out;
    out.reserve(texts.size());
    for (const QString& text : texts)
        out << isolatedText(text);
    return out;
}
