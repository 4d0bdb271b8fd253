#include "dialogs/MoveDialog.h"

#include "dialogs/DialogFrame.h"
#include "dialogs/ToolWindowView.h"

#include <QIcon>
#include <QKeyEvent>

MoveDialog::MoveDialog(QWidget* parent, MoveToolView* viewer)
    : IconDialog(parent)
    , m_viewer(viewer)
{
    ui.setupUi(this);
    // Where one click has two receivers the view acts first.
    connect(ui.pushButton_apply_trans, &QPushButton::clicked, this, &MoveDialog::OnApplyTranslation);
    connect(ui.pushButton_bedcenter, &QPushButton::clicked, this, [this] { m_viewer->BedCenter(); });
    connect(ui.pushButton_bedcenter, &QPushButton::clicked, this, &MoveDialog::AfterTransformed);
    connect(ui.pushButton_resetpos, &QPushButton::clicked, this, [this] { m_viewer->ResetPosition(); });
    connect(ui.pushButton_resetpos, &QPushButton::clicked, this, &MoveDialog::AfterTransformed);
    connect(this, &MoveDialog::VolumeTransformed, this, &MoveDialog::AfterTransformed);
    // Flags and hiding with the program's focus; keys are our own (Return applies).
    DialogFrame::install(this, DialogFrameOptions::toolWindowFrame());
    setWindowTitle(tr("Position"));
    setWindowIcon(QIcon());
}

MoveDialog::~MoveDialog() = default;

void MoveDialog::OnHide() { hide(); }
void MoveDialog::OnShow() { show(); }
void MoveDialog::reUI() { ui.retranslateUi(this); }

void MoveDialog::OnApplyTranslation()
{
    const double x = ui.doubleSpinBox_trans_x->value();
    const double y = ui.doubleSpinBox_trans_y->value();
    m_viewer->SelectedVolumeTranslate(x, y, 0.0);
    // Each apply is a relative move: nothing stays in the boxes.
    ui.doubleSpinBox_trans_x->setValue(0.0);
    ui.doubleSpinBox_trans_y->setValue(0.0);
    emit VolumeTransformed();
}

void MoveDialog::AfterTransformed()
{
    m_viewer->OnPlatform();
    m_viewer->updateGL();
}

void MoveDialog::keyPressEvent(QKeyEvent* e)
{
    // Return applies; Escape and the rest must not close a palette the user keeps open.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        OnApplyTranslation();
}
