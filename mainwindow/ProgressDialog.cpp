#include "mainwindow/ProgressDialog.h"

#include <QCoreApplication>
#include <QIcon>
#include <QPushButton>
#include <QShortcut>
#include <algorithm>

PacedProgressDialog* createProgressDialog(QWidget* parent, const QString& title, const QString& label,
                                          PacedProgressDialog::Pace pace)
{
    auto* dialog = new PacedProgressDialog(parent, pace);
    dialog->setRange(0, 100);
    dialog->setLabelText(label);
    // The dialog's own button, relabelled: a button of ours would add a second
    // Escape shortcut beside the one Qt keeps, and two make Escape do nothing.
    dialog->setCancelButtonText(QCoreApplication::translate("morvaP", "Cancel"));
    auto* cancel = dialog->findChild<QPushButton*>();
    cancel->setAttribute(Qt::WA_MacShowFocusRect, false);
    cancel->setFocusPolicy(Qt::NoFocus);
    cancel->setAutoDefault(true);
    cancel->setDefault(true);
    // Escape pressed as the dialog appears reaches the window below, which
    // still has the keyboard until the dialog is mapped and made active, and
    // which the dialog blocks: the key would be lost. Qt tries shortcuts
    // before it drops a blocked window's key, and an application-wide one
    // counts only while the dialog is shown and no other modal window is
    // over it. The dialog's own shortcut: a second one would be ambiguous.
    for (QShortcut* escape : dialog->findChildren<QShortcut*>(QString(), Qt::FindDirectChildrenOnly))
        escape->setContext(Qt::ApplicationShortcut);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setWindowTitle(title);
    dialog->setWindowIcon(QIcon());
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    dialog->setValue(0);
    return dialog;
}

ProgressDialogSink::~ProgressDialogSink()
{
    close();
}

void ProgressDialogSink::begin(const QString& label, int maximum)
{
    if (m_inTask && m_dialog) {
        m_dialog->setWindowTitle(label);
        m_dialog->setLabelText(label);
        m_dialog->setValue(0);
    } else {
        close();
        PacedProgressDialog::Pace pace = PacedProgressDialog::windowPace();
        if (m_inTask && m_taskShowAfterMs >= 0)
            pace.showAfterMs = std::min(pace.showAfterMs, m_taskShowAfterMs);
        m_dialog = createProgressDialog(m_parent, label, label, pace);
    }
    m_dialog->setMaximum(maximum > 0 ? maximum : 100);
}

void ProgressDialogSink::setValue(int value)
{
    if (m_dialog)
        m_dialog->step(value);
}

bool ProgressDialogSink::wasCanceled() const
{
    return m_dialog && m_dialog->wasCanceled();
}

void ProgressDialogSink::end()
{
    if (!m_inTask)
        close();
}

void ProgressDialogSink::close()
{
    if (m_dialog) {
        m_dialog->close();
        delete m_dialog.data();
    }
    m_dialog = nullptr;
}

ProgressDialogSink::Task::Task(ProgressDialogSink& sink, int showAfterMs)
    : m_sink(sink)
{
    m_sink.close();
    m_sink.m_inTask = true;
    m_sink.m_taskShowAfterMs = showAfterMs;
}

ProgressDialogSink::Task::~Task()
{
    m_sink.m_inTask = false;
    m_sink.m_taskShowAfterMs = -1;
    m_sink.close();
}
