/*
 * Reads and writes the printer list as plain lines, with records laid over them five at a time.
 * readRecords builds on readLines, while toLines prepares records for writeLines. Fields have no
 * names in the file, so their order is the format, and one extra line break would shift every
 * field after it. singleLine guards against that on the way out.
 */
#include "printers/PrinterListFile.h"

#include "profiles/PathFinder.h"
#include "profiles/RegularFile.h"
#include "profiles/SafeFileWriter.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace printerlist {

QString filePath()
{
    return PathFinder::FilePathInApplictionDataLocationDirectory(QStringLiteral("myPrinters.ini"));
}

QStringList readLines(const QString& path, bool* opened, bool* refused)
{
    QStringList lines;
    if (refused)
        *refused = false;
    QFile file(path);
    QString why;
    const bool ok = profiles::openRegularFile(file, &why);
    if (opened)
        *opened = ok;
    if (!ok) {
        // Something that stands there and cannot be read (a pipe, a folder) is
        // refused: an empty list written back would take its place.
        if (QFileInfo::exists(path)) {
            std::fprintf(stderr, "%s: the printer list is not read: %s\n", path.toLocal8Bit().constData(),
                         why.toLocal8Bit().constData());
            if (refused)
                *refused = true;
        }
        // A missing file is merely an empty list; `refused` stays false, so a caller can tell it
        // from a file that must not be overwritten.
        return lines;
    }
    auto refuse = [&](const char* why) {
        std::fprintf(stderr, "%s: the printer list is not read: %s\n", path.toLocal8Bit().constData(), why);
        if (refused)
            *refused = true;
        return QStringList();
    };
    // The size first, so a huge file costs nothing; then at most one byte more
    // is read, as a growing file or a device may hold more than its size says.
    if (file.size() > maxFileBytes)
        return refuse("larger than 1 MB");
    const QByteArray bytes = file.read(maxFileBytes + 1);
    if (bytes.size() > maxFileBytes)
        return refuse("larger than 1 MB");
    // An unterminated last line counts too: "a\nb" and "a\nb\n" both give 2, and an empty file
    // gives 0.
    const qint64 lineCount = bytes.count('\n') + (bytes.endsWith('\n') || bytes.isEmpty() ? 0 : 1);
    // The limit is 10000 * 5 = 50000 lines, checked before any line is turned into a string.
    if (lineCount > qint64(maxPrinters) * linesPerPrinter)
        return refuse("more than 10000 printers");
    lines.reserve(int(lineCount));
    int start = 0;
    while (start < bytes.size()) {
        int end = bytes.indexOf('\n', start);
        const bool lastWithoutLf = end < 0;
        // Taking the end of the data as the line's end puts `start` past the size, which ends the
        // loop.
        if (lastWithoutLf)
            end = bytes.size();
        int length = end - start;
        // For "ab\r\n" the length goes from 3 to 2; a CR at the very end of the file, with no LF
        // after it, stays in the value.
        if (!lastWithoutLf && length > 0 && bytes.at(end - 1) == '\r')
            --length;
        lines.append(QString::fromUtf8(bytes.constData() + start, length));
        start = end + 1;
    }
    return lines;
}

QVector<PrinterListRecord> readRecords(const QString& path, bool* refused)
{
    const QStringList lines = readLines(path, nullptr, refused);
    // Twelve lines give 12 / 5 = 2 records, and the remaining 2 lines are reported and dropped.
    const int count = lines.size() / linesPerPrinter;
    if (lines.size() % linesPerPrinter != 0)
        std::fprintf(stderr, "%s: %d lines are not whole printer records; the last %d are left out\n",
                     path.toLocal8Bit().constData(), int(lines.size()), int(lines.size() % linesPerPrinter));
    QVector<PrinterListRecord> records;
    records.reserve(count);
    for (int r = 0; r < count; ++r) {
        const int base = r * linesPerPrinter;
        // Filled by position, so the members of PrinterListRecord must keep the order in which
        // toLines writes them.
        records.append({lines[base], lines[base + 1], lines[base + 2], lines[base + 3], lines[base + 4]});
    }
    return records;
}

bool findDefault(const QVector<PrinterListRecord>& records, PrinterListRecord* found)
{
    for (const PrinterListRecord& record : records) {
        if (record.isDefault()) {
            // `found` may be null when only the existence matters, and it is left untouched when
            // no record is flagged.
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
        // Each character is replaced one for one, so the length stays the same: "A\r\nB" becomes A
        // and B with two blanks between.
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
        // Cleaned again here because the lines need not come from toLines; for those that do, a
        // second pass changes nothing.
        bytes += singleLine(line).toUtf8();
        bytes += '\n';
    }
    QString why;
    if (!writeFileSafely(path, bytes, &why)) {
        std::fprintf(stderr, "%s: the printer list was not saved: %s\n", path.toLocal8Bit().constData(),
                     why.toLocal8Bit().constData());
        return false;
    }
    return true;
}

} // namespace printerlist
