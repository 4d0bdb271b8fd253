#pragma once
// What a long stage needs of a progress display: the window shows a modal
// dialog, tests use a script that cancels at a chosen layer.
#include <QString>

class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual void begin(const QString& label, int maximum) = 0;
    virtual void setValue(int value) = 0;
    virtual bool wasCanceled() const = 0;
    virtual void end() = 0;
};
