#pragma once
// The program's one dialog for messages, questions and print progress. It
// remembers which button closed it and whether its check box is ticked; a
// worker drives it through queued signals and hears Cancel through clickCancelSig.
// Its message is plain text: a printer's or a file's name shows as written.
#include "dialogs/ProgressIndicator.h"
#include "ui_commonDialog.h"

#include <QDialog>

class commonDialog : public QDialog {
    Q_OBJECT
public:
    explicit commonDialog(QWidget* parent);
    // Fills the dialog (unless the message is empty) and runs it modally: the
    // answer is there when the constructor returns.
    commonDialog(QWidget* parent, QString p_message, int p_type, bool p_OkVisible, bool p_cancelVisible,
                 bool p_yesVisible, bool p_noVisible, bool p_delay);

    bool isOkClicked() const { return okClicked; }
    bool isYesClicked() const { return yesClicked; }
    bool isNoClicked() const { return noClicked; }
    bool isCheckboxChecked() const { return checkboxChecked; }

    void reUI();

    // Widest line of text the dialog grows to before it wraps; a longer word
    // (a path) loses its middle.
    static constexpr int widestMessage = 600;

    // The form and spinner, for callers that need a widget (and for tests).
    Ui_commonDialog ui;
    ProgressIndicator indicator;

public slots:
    void setDialogContents(QString p_message, int p_type, bool p_OkVisible = true, bool p_cancelVisible = false,
                           bool p_yesVisible = false, bool p_noVisible = false, bool p_delay = false);
    void setCheckbox(bool p_checkboxVisible, QString p_message = QString(), bool p_check = false);
    void setProgressValue(int value);
    void clickCancel();
    void clickOk();
    void clickYes();
    void clickNo();
    void clickCheckbox();

signals:
    void clickCancelSig();
    void clickOkSig();
    void clickYesSig();
    void clickNoSig();

protected:
    // The frame's close button on a dialog that offers Cancel is Cancel: a
    // job's progress window must not vanish while the job goes on unseen.
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    // Shows `message` whole: wider up to widestMessage, then taller.
    void fitMessage(const QString& message);

    bool cancelClicked = false;
    bool okClicked = false;
    bool yesClicked = false;
    bool noClicked = false;
    bool checkboxChecked = false;
};
