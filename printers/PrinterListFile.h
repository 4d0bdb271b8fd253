#pragma once
// "myPrinters.ini": the user's printer list, five UTF-8 lines per printer
// (connection type, name, model, address, default flag), every line ending in
// one line feed. One reader serves the list dialog and the window's start-up;
// one writer replaces the file whole or not at all.
#include <QString>
#include <QStringList>
#include <QVector>

struct PrinterListRecord {
    QString connectionType;
    QString name;
    QString model;
    QString address;
    QString defaultFlag; // "Y" marks the default printer; anything else is not default

    bool isDefault() const { return defaultFlag == QLatin1String("Y"); }
};

namespace printerlist {

constexpr int linesPerPrinter = 5;
// Larger lists are refused unread: a real one holds a few printers.
constexpr qint64 maxFileBytes = 1 << 20;
constexpr int maxPrinters = 10000;

// The file's place in the application data folder.
QString filePath();

// Every line of the file: a CR before a LF is dropped, a last line without a
// LF still counts, an empty line is an empty value. Empty when the file is
// missing or unreadable (`opened` then false); one that stands there but is
// not a regular file or cannot be read is also refused. A file above maxFileBytes or
// with more lines than maxPrinters records is refused before it is read
// whole: empty, `refused` true, and one line on standard error.
QStringList readLines(const QString& path, bool* opened = nullptr, bool* refused = nullptr);

// The whole records of the file in order. Lines that do not fill a last
// record are left out with a line on standard error, so both readers see the
// same printers. `refused` as for readLines.
QVector<PrinterListRecord> readRecords(const QString& path, bool* refused = nullptr);

// The first record flagged "Y"; false when there is none.
bool findDefault(const QVector<PrinterListRecord>& records, PrinterListRecord* found);

// A field as one line: CR, LF, every other character below 0x20 and DEL
// become blanks, so a name taken from a printer cannot split a record.
QString singleLine(const QString& field);

// Five lines per record, fields made single lines.
QStringList toLines(const QVector<PrinterListRecord>& records);

// Writes the lines, each followed by a LF, through a temporary file that
// replaces the old one only when everything was written. False (with a line
// on standard error) when it could not; the old file is then untouched.
bool writeLines(const QString& path, const QStringList& lines);

} // namespace printerlist
