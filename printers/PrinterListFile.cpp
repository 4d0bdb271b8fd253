#include "printers/PrinterListFile.h"

#include "profiles/PathFinder.h"

#include <QFile>
#include <QSaveFile>
#include <cstdio>

namespace printerlist {

QString filePath()
{
    return PathFinder::FilePathInApplictionDataLocationDirectory(QStringLiteral("myPrinters.ini"));
}

QStringList readLines(const QString& path, bool* opened)
{
    QStringList lines;
    QFile file(path);
    const bool ok = file.open(QIODevice::ReadOnly);
    if (opened)
        *opened = ok;
    if (!ok)
        return lines;
    const QByteArray bytes = file.readAll();
    int start = 0;
    while (start < bytes.size()) {
        int end = bytes.indexOf('\n', start);
        const bool lastWithoutLf = end < 0;
        if (lastWithoutLf)
            end = bytes.size();
        int length = end - start;
        if (!lastWithoutLf && length > 0 && bytes.at(end - 1) == '\r')
            --length;
        lines.append(QString::fromUtf8(bytes.constData() + start, length));
        start = end + 1;
    }
    return lines;
}

QVector<PrinterListRecord> readRecords(const QString& path)
{
    const QStringList lines = readLines(path);
    const int count = lines.size() / linesPerPrinter;
    if (lines.size() % linesPerPrinter != 0)
        std::fprintf(stderr, "%s: %d lines are not whole printer records; the last %d are left out\n",
                     path.toLocal8Bit().constData(), int(lines.size()), int(lines.size() % linesPerPrinter));
    QVector<PrinterListRecord> records;
    records.reserve(count);
    for (int r = 0; r < count; ++r) {
        const int base = r * linesPerPrinter;
        records.append({lines[base], lines[base + 1], lines[base + 2], lines[base + 3], lines[base + 4]});
    }
    return records;
}

bool findDefault(const QVector<PrinterListRecord>& records, PrinterListRecord* found)
{
    for (const PrinterListRecord& record : records) {
        if (record.isDefault()) {
            if (found)
                *found = record;
            return true;
        }
    }
    return false;
}

QString singleLine(const QString& field)
{
    QString out = field;
    for (QChar& c : out) {
        const ushort u = c.unicode();
        if (u < 0x20 || u == 0x7F)
            c = QLatin1Char(' ');
    }
    return out;
}

QStringList toLines(const QVector<PrinterListRecord>& records)
{
    QStringList lines;
    for (const PrinterListRecord& r : records)
        lines << singleLine(r.connectionType) << singleLine(r.name) << singleLine(r.model) << singleLine(r.address)
              << singleLine(r.defaultFlag);
    return lines;
}

bool writeLines(const QString& path, const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += singleLine(line).toUtf8();
        bytes += '\n';
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "%s: cannot write the printer list: %s\n", path.toLocal8Bit().constData(),
                     file.errorString().toLocal8Bit().constData());
        return false;
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        std::fprintf(stderr, "%s: the printer list was not saved: %s\n", path.toLocal8Bit().constData(),
                     file.errorString().toLocal8Bit().constData());
        file.cancelWriting();
        return false;
    }
    return true;
}

} // namespace printerlist
