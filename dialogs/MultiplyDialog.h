#pragma once
// The copy dialog: asks how many copies of the selected model to make and has
// its parent window (a MultiplyTarget) make them.
#include "ui_MultiplyDialog.h"

#include <QDialog>

class MultiplyDialog : public QDialog {
    Q_OBJECT
public:
    explicit MultiplyDialog(QWidget* parent);
    ~MultiplyDialog() override;

    Ui_MultiplyDialogClass ui;

public slots:
    void OnOK();
};
