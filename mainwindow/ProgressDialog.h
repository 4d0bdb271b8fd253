#pragma once
// The window's one way of showing long work: a modal progress dialog parented
// to the window, 0 to 100, with a Cancel button that takes no focus, and a
// ProgressSink over such a dialog for the pipeline's stages.
#include "slicer/ProgressSink.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

class QProgressDialog;
class QWidget;

// Built and shown at value 0 (minimum duration 1 ms); `title` names the
// window, `label` is the first text. The caller owns it.
QProgressDialog* createProgressDialog(QWidget* parent, const QString& title, const QString& label);

class ProgressDialogSink : public ProgressSink {
public:
    explicit ProgressDialogSink(QWidget* parent) : m_parent(parent) {}
    ~ProgressDialogSink() override;

    // Opens a dialog titled and labelled `label`; a second begin replaces the first.
    void begin(const QString& label, int maximum) override;
    void setValue(int value) override;
    bool wasCanceled() const override;
    void end() override;

    QProgressDialog* dialog() const { return m_dialog; }

private:
    QWidget* m_parent;
    QPointer<QProgressDialog> m_dialog;
    QElapsedTimer m_redrawn; // since the bar was last redrawn
};
