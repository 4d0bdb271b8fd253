#pragma once
// Copying a finished G-code file to where the user keeps it: written whole
// beside the target and renamed over it, or not at all.
#include <QString>

class ProgressSink;

enum class CopyResult {
    Copied,
    SourceUnreadable,    // the source could not be opened; nothing touched
    Cancelled,           // the target is as it was
    WriteFailed,         // reading or writing stopped short; the target is as it was
};

// Copies source to destination; progress in percent goes to sink (may be
// null) each time the percentage changes. On anything but Copied no
// temporary file is left and an existing destination keeps its bytes.
CopyResult copyFileWhole(const QString& source, const QString& destination, ProgressSink* sink,
                         QString* error = nullptr);
