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
    m_dialog = createProgressDialog(m_parent, label, label);
    m_dialog->setMaximum(maximum > 0 ? maximum : 100);
}

void ProgressDialogSink::setValue(int value)
{
    // A modal progress dialog processes events when its value changes: this
    // is where a click on Cancel arrives.
    if (m_dialog)
        m_dialog->setValue(value);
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
