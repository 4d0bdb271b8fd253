#pragma once
// The copy dialog: asks how many copies of the selected model to make and has
// the window it was handed make them.
#include "ui_MultiplyDialog.h"

#include <QDialog>

class MultiplyTarget;

class MultiplyDialog : public QDialog {
    Q_OBJECT
public:
    // target: makes the copies; null makes none.
    MultiplyDialog(QWidget* parent, MultiplyTarget* target);
    ~MultiplyDialog() override;

    Ui_MultiplyDialogClass ui;

public slots:
    void OnOK();

private:
    MultiplyTarget* m_target;
};
