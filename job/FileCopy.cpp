#include "job/FileCopy.h"

#include "profiles/SafeFileWriter.h"
#include "slicer/ProgressSink.h"

#include <QFile>

CopyResult copyFileWhole(const QString& source, const QString& destination, ProgressSink* sink, QString* error)
{
    auto why = [error](const QString& text) {
        if (error)
            *error = text;
    };
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        why(in.errorString());
        return CopyResult::SourceUnreadable;
    }
    const qint64 size = in.size();

    SafeFileWriter out(destination);
    if (!out.open()) {
        why(out.errorString());
        return CopyResult::WriteFailed;
    }

    // Large steps: the copy is bound by the disk, and each progress step
    // runs the event loop, so it only moves when the percentage does.
    constexpr qint64 kStep = qint64(1) << 20;
    qint64 copied = 0;
    int shown = -1;
    if (sink)
        sink->setValue(0);
    for (;;) {
        const qint64 got = out.append(in.handle(), kStep);
        if (got < 0) {
            why(out.errorString());
            out.cancel();
            return CopyResult::WriteFailed;
        }
        if (got == 0)
            break;
        copied += got;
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
