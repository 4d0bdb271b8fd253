/*
 * Copies a file block by block through a SafeFileWriter, which puts the result in place only at
 * commit(). Every failure or cancel after the writer opens returns before that point, so the
 * destination changes only after a full copy. Errors leave their text in the optional error
 * string, while a cancel leaves none.
 */
#include "job/FileCopy.h"

#include "profiles/SafeFileWriter.h"
#include "slicer/ProgressSink.h"

#include <QFile>
#include <vector>

CopyResult copyFileWhole(const QString& source, const QString& destination, ProgressSink* sink, QString* error)
{
    auto why = [error](const QString& text) {
        if (error)
            *error = text;
    };
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        why(in.errorString());
        return CopyResult::SourceUnreadable;
    }
    const qint64 size = in.size();

    SafeFileWriter out(destination);
    if (!out.open()) {
        why(out.errorString());
        return CopyResult::WriteFailed;
    }

    // Large blocks: the copy is bound by the disk, and each progress step
    // runs the event loop, so it only moves when the percentage does.
    std::vector<char> block(size_t(1) << 20);
    qint64 copied = 0;
    int shown = -1;
    if (sink)
        sink->setValue(0);
    for (;;) {
        // A negative count is a read error and zero is the end of the source.
        const qint64 got = in.read(block.data(), qint64(block.size()));
        if (got < 0) {
            why(in.errorString());
            out.cancel();
            return CopyResult::WriteFailed;
        }
        if (got == 0)
            break;
        if (!out.write(block.data(), got)) {
            why(out.errorString());
            out.cancel();
            return CopyResult::WriteFailed;
        }
        copied += got;
        // With 1 MiB of 3 MiB copied this gives 33. The size check avoids a division by zero.
        const int percent = size > 0 ? int(double(copied) / double(size) * 100.0) : 100;
        if (sink && percent != shown) {
            shown = percent;
            sink->setValue(percent);
        }
        if (sink && sink->wasCanceled()) {
            out.cancel();
            return CopyResult::Cancelled;
        }
    }
    // A source that shrank during the copy also ends with a zero read, so only the byte count
    // tells it from a full copy. An empty source passes and gives an empty file.
    if (copied < size) {
        why(QStringLiteral("the source ended after %1 of %2 bytes").arg(copied).arg(size));
        out.cancel();
        return CopyResult::WriteFailed;
    }
    if (!out.commit()) {
        why(out.errorString());
        return CopyResult::WriteFailed;
    }
    return CopyResult::Copied;
}
