/*
 * Sets up the form and runs exec() inside the constructor, so the caller continues only once the
 * dialog has closed, by dialogClose() or otherwise.
 */
#include "dialogs/ShortcutInfoDialog.h"

#include "ui_ShortcutInfoDialog.h"

#include "dialogs/DialogFrame.h"

#include <QIcon>

ShortcutInfoDialog::ShortcutInfoDialog(QWidget* parent) : QDialog(parent), ui(new Ui_ShortcutInfoDialog)
{
    ui->setupUi(this);
    DialogFrame::install(this, DialogFrameOptions::dialogFrame());
    setWindowIcon(QIcon());
    ui->tabWidget->setCurrentIndex(0);
    exec();
}

void ShortcutInfoDialog::dialogClose()
{
    close();
}

ShortcutInfoDialog::~ShortcutInfoDialog() = default;
