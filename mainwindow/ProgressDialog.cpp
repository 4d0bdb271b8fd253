#include "mainwindow/ProgressDialog.h"

#include <QCoreApplication>
#include <QIcon>
#include <QProgressDialog>
#include <QPushButton>

QProgressDialog* createProgressDialog(QWidget* parent, const QString& title, const QString& label)
{
    auto* dialog = new QProgressDialog(parent);
    dialog->setRange(0, 100);
    dialog->setLabelText(label);
    auto* cancel = new QPushButton(QCoreApplication::translate("morvaP", "Cancel"), dialog);
    cancel->setAttribute(Qt::WA_MacShowFocusRect, false);
    cancel->setFocusPolicy(Qt::NoFocus);
    cancel->setAutoDefault(true);
    cancel->setDefault(true);
    dialog->setCancelButton(cancel);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setMinimumDuration(1);
    dialog->setWindowTitle(title);
    dialog->setWindowIcon(QIcon());
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    dialog->setValue(0);
    return dialog;
}

ProgressDialogSink::~ProgressDialogSink()
{
    end();
}

void ProgressDialogSink::begin(const QString& label, int maximum)
{
    end();
    m_redrawn.invalidate();
    m_dialog = createProgressDialog(m_parent, label, label);
    m_dialog->setMaximum(maximum > 0 ? maximum : 100);
}

void ProgressDialogSink::setValue(int value)
{
    if (!m_dialog)
        return;
    // A modal progress dialog processes events when its value changes: this
    // is where a click on Cancel arrives. Redrawing the shown bar on every step
    // cost a slicing run a sixth of its time, so once the dialog shows, the bar
    // is redrawn at its first step, its end and at most every 20 ms, while
    // events are still taken at every step. Until then every value goes to the
    // dialog, which decides there when to show itself.
    const bool redraw = !m_dialog->isVisible() || m_dialog->value() <= m_dialog->minimum()
                        || value >= m_dialog->maximum() || !m_redrawn.isValid() || m_redrawn.hasExpired(20);
    if (redraw) {
        m_redrawn.start();
        m_dialog->setValue(value);
    } else {
        QCoreApplication::processEvents();
    }
}

bool ProgressDialogSink::wasCanceled() const
{
    return m_dialog && m_dialog->wasCanceled();
}

void ProgressDialogSink::end()
{
    if (m_dialog) {
        m_dialog->close();
        delete m_dialog.data();
    }
    m_dialog = nullptr;
}
