#include "dialogs/commonDialog.h"

#include "dialogs/DialogFrame.h"

#include <QHBoxLayout>
#include <QIcon>

commonDialog::commonDialog(QWidget* parent) : QDialog(parent), indicator(nullptr)
{
    build();
}

commonDialog::commonDialog(QWidget* parent, QString p_message, int p_type, bool p_OkVisible, bool p_cancelVisible,
                           bool p_yesVisible, bool p_noVisible, bool p_delay)
    : QDialog(parent), indicator(nullptr)
{
    build();
    if (!p_message.isEmpty())
        setDialogContents(p_message, p_type, p_OkVisible, p_cancelVisible, p_yesVisible, p_noVisible, p_delay);
    exec();
}

void commonDialog::build()
{
    ui.setupUi(this);
    auto* spinnerLayout = new QHBoxLayout(ui.delay);
    spinnerLayout->addWidget(&indicator);
    indicator.setAnimationDelay(100);
    ui.checkBox->hide();

    connect(ui.buttonOK, &QPushButton::clicked, this, &commonDialog::clickOk);
    connect(ui.buttonCancel, &QPushButton::clicked, this, &commonDialog::clickCancel);
    connect(ui.buttonYes, &QPushButton::clicked, this, &commonDialog::clickYes);
    connect(ui.buttonNo, &QPushButton::clicked, this, &commonDialog::clickNo);
    connect(ui.checkBox, &QCheckBox::clicked, this, &commonDialog::clickCheckbox);

    setModal(true);
    // No key closes it: a message must be answered with a button.
    DialogFrame::install(this, DialogFrameOptions::dialogFrame(DialogFrameOptions::Keys::SwallowAll));
    setWindowTitle(tr("PLOVA"));
    setWindowIcon(QIcon());
}

void commonDialog::reUI()
{
    ui.retranslateUi(this);
}

void commonDialog::setDialogContents(QString p_message, int p_type, bool p_OkVisible, bool p_cancelVisible,
                                     bool p_yesVisible, bool p_noVisible, bool p_delay)
{
    ui.progressBar->hide();
    ui.delay->hide();
    ui.img_confirm->hide();
    ui.img_alert->hide();
    ui.img_error->hide();
    ui.img_info->hide();

    cancelClicked = okClicked = yesClicked = noClicked = false;

    if (!isVisible())
        show();
    ui.Message->setText(p_message);

    ui.buttonOK->setVisible(p_OkVisible);
    ui.buttonCancel->setVisible(p_cancelVisible);
    ui.buttonYes->setVisible(p_yesVisible);
    ui.buttonNo->setVisible(p_noVisible);

    if (p_delay) {
        ui.delay->show();
        indicator.startAnimation();
    } else {
        ui.delay->hide();
        indicator.stopAnimation();
    }

    switch (p_type) {
    case 1:
        ui.img_info->show();
        break;
    case 2:
        ui.img_alert->show();
        break;
    case 3:
        ui.img_error->show();
        break;
    case 4:
        ui.img_confirm->show();
        break;
    case 5:
        ui.progressBar->setValue(0);
        ui.progressBar->show();
        break;
    default:
        break;
    }
    show();
}

void commonDialog::setCheckbox(bool p_checkboxVisible, QString p_message, bool p_check)
{
    if (p_checkboxVisible)
        checkboxChecked = p_check;
    ui.checkBox->setVisible(p_checkboxVisible);
    ui.checkBox->setText(p_message);
    ui.checkBox->setChecked(p_check);
}

void commonDialog::setProgressValue(int value)
{
    ui.progressBar->setValue(value);
    repaint();
}

void commonDialog::clickCancel()
{
    cancelClicked = true;
    emit clickCancelSig();
    close();
}

void commonDialog::clickOk()
{
    okClicked = true;
    emit clickOkSig();
    close();
}

void commonDialog::clickYes()
{
    yesClicked = true;
    emit clickYesSig();
    close();
}

void commonDialog::clickNo()
{
    noClicked = true;
    emit clickNoSig();
    close();
}

void commonDialog::clickCheckbox()
{
    checkboxChecked = ui.checkBox->isChecked();
}
