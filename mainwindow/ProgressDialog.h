#pragma once
// The window's one way of showing long work: a modal progress dialog parented
// to the window, 0 to 100, with a Cancel button that takes no focus, shown
// only when the work runs long (PacedProgressDialog), and a ProgressSink over
// such a dialog for the pipeline's stages.
#include "dialogs/PacedProgressDialog.h"
#include "slicer/ProgressSink.h"

#include <QPointer>
#include <QString>
#include <functional>

class QWidget;

// Built at value 0; `title` names the window, `label` is the first text.
// Steps go to PacedProgressDialog::step. The caller owns it.
PacedProgressDialog* createProgressDialog(QWidget* parent, const QString& title, const QString& label,
                                          PacedProgressDialog::Pace pace = PacedProgressDialog::windowPace());

class ProgressDialogSink : public ProgressSink {
public:
    explicit ProgressDialogSink(QWidget* parent) : m_parent(parent) {}
    ~ProgressDialogSink() override;

    // Opens a dialog titled and labelled `label`; a second begin replaces the
    // first, or, inside a Task, relabels the task's one dialog.
    void begin(const QString& label, int maximum) override;
    void setValue(int value) override;
    bool wasCanceled() const override;
    void end() override;

    QProgressDialog* dialog() const { return m_dialog; }

    // One dialog for all the stages of a task: their begin and end relabel
    // it, and it is shown once the whole task has run long, not each stage:
    // after showAfterMs when given and sooner than the window's pace.
    class Task {
    public:
        explicit Task(ProgressDialogSink& sink, int showAfterMs = -1);
        ~Task();
        Task(const Task&) = delete;
        Task& operator=(const Task&) = delete;

    private:
        ProgressDialogSink& m_sink;
    };

private:
    void close();

    QWidget* m_parent;
    QPointer<PacedProgressDialog> m_dialog;
    bool m_inTask = false;
    int m_taskShowAfterMs = -1;
};
