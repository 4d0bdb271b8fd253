#include "dialogs/MultiplyDialog.h"

#include "dialogs/DialogFrame.h"
#include "dialogs/MultiplyTarget.h"

#include <QIcon>

MultiplyDialog::MultiplyDialog(QWidget* parent, MultiplyTarget* target)
    : QDialog(parent)
    , m_target(target)
{
    ui.setupUi(this);
    ui.spinBox_num->setAttribute(Qt::WA_MacShowFocusRect, false);
    connect(ui.pushButton_ok, &QPushButton::clicked, this, &MultiplyDialog::OnOK);
    // Standard keys: Return presses OK, Escape closes without copying.
    DialogFrame::install(this, DialogFrameOptions::dialogFrame());
    setWindowIcon(QIcon());
}

MultiplyDialog::~MultiplyDialog() = default;

void MultiplyDialog::OnOK()
{
    // Hidden before the first copy, closed after the last.
    hide();
    if (m_target)
        m_target->MultiplySelectedObject(ui.spinBox_num->value());
    close();
}
