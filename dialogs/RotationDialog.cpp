/*
 * Turns button clicks and typed angles into rotation calls on the viewer. The quarter-turn slots
 * and OnApplyRotation() rotate first and then emit VolumeTransformed, which the constructor
 * connects to AfterTransformed(), where the model is put back on the platform and the view
 * repainted. Reset reaches AfterTransformed() by a direct connection instead. The viewer pointer
 * is not owned here and must stay valid for as long as the dialog can be used.
 */
#include "dialogs/RotationDialog.h"

#include "dialogs/DialogFrame.h"
#include "dialogs/ToolWindowView.h"

#include <QIcon>
#include <QKeyEvent>
#include <cstdio>

RotationDialog::RotationDialog(QWidget* parent, RotationToolView* viewer)
    : IconDialog(parent)
    , m_viewer(viewer)
{
    ui.setupUi(this);
    connect(ui.pushButton_apply_rot, &QPushButton::clicked, this, &RotationDialog::OnApplyRotation);
    connect(ui.pushButton_resetori, &QPushButton::clicked, this, [this] { m_viewer->ResetOrientation(); });
    // Qt calls slots in the order they were connected, so the orientation is reset before the
    // model is dropped and the view repainted.
    connect(ui.pushButton_resetori, &QPushButton::clicked, this, &RotationDialog::AfterTransformed);
    // Lay flat drops the model and repaints by itself.
    connect(ui.pushButton_layFlat, &QPushButton::clicked, this, [this] { m_viewer->LayFlat(); });
    connect(ui.pushButton_axisXplus90, &QPushButton::clicked, this, &RotationDialog::RotateAxisX_plus90);
    connect(ui.pushButton_axisXminus90, &QPushButton::clicked, this, &RotationDialog::RotateAxisX_minus90);
    connect(ui.pushButton_axisYplus90, &QPushButton::clicked, this, &RotationDialog::RotateAxisY_plus90);
    connect(ui.pushButton_axisYminus90, &QPushButton::clicked, this, &RotationDialog::RotateAxisY_minus90);
    connect(ui.pushButton_axisZplus90, &QPushButton::clicked, this, &RotationDialog::RotateAxisZ_plus90);
    connect(ui.pushButton_axisZminus90, &QPushButton::clicked, this, &RotationDialog::RotateAxisZ_minus90);
    connect(this, &RotationDialog::VolumeTransformed, this, &RotationDialog::AfterTransformed);
    DialogFrame::install(this, DialogFrameOptions::toolWindowFrame());
    setWindowTitle(tr("Rotation"));
    setWindowIcon(QIcon());
}

RotationDialog::~RotationDialog() = default;

void RotationDialog::OnHide() { hide(); }
void RotationDialog::OnShow() { show(); }
void RotationDialog::reUI() { ui.retranslateUi(this); }

void RotationDialog::OnApplyRotation()
{
    std::fprintf(stderr, "OnApplyRotation\n");
    // Successive turns about the fixed world axes: X, then Y, then Z.
    m_viewer->SelectedVolumeRotate_X(ui.doubleSpinBox_rot_x->value());
    m_viewer->SelectedVolumeRotate_Y(ui.doubleSpinBox_rot_y->value());
    m_viewer->SelectedVolumeRotate_Z(ui.doubleSpinBox_rot_z->value());
    // Back to zero, so a second Apply does not turn the model by the same angles again.
    ui.doubleSpinBox_rot_x->setValue(0);
    ui.doubleSpinBox_rot_y->setValue(0);
    ui.doubleSpinBox_rot_z->setValue(0);
    emit VolumeTransformed();
}

void RotationDialog::AfterTransformed()
{
    // A turn about the model's centre lifts or sinks it.
    m_viewer->OnPlatform();
    // Repainted after the drop, so the view shows the model at its final height.
    m_viewer->updateGL();
}

void RotationDialog::RotateAxisX_plus90() { m_viewer->SelectedVolumeRotate_X(90.0); emit VolumeTransformed(); }
void RotationDialog::RotateAxisX_minus90() { m_viewer->SelectedVolumeRotate_X(-90.0); emit VolumeTransformed(); }
void RotationDialog::RotateAxisY_plus90() { m_viewer->SelectedVolumeRotate_Y(90.0); emit VolumeTransformed(); }
void RotationDialog::RotateAxisY_minus90() { m_viewer->SelectedVolumeRotate_Y(-90.0); emit VolumeTransformed(); }
void RotationDialog::RotateAxisZ_plus90() { m_viewer->SelectedVolumeRotate_Z(90.0); emit VolumeTransformed(); }
void RotationDialog::RotateAxisZ_minus90() { m_viewer->SelectedVolumeRotate_Z(-90.0); emit VolumeTransformed(); }

// Return and Enter apply the typed angles. Other keys end here because the base class handler is
// not called, so Escape does not reach QDialog's closing of the window.
void RotationDialog::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        OnApplyRotation();
}
