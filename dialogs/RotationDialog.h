#pragma once
// The rotate tool window: turns the selected model about the world X, Y and Z
// axes by typed angles or quarter turns, restores its origin orientation and
// lays it flat.
#include "dialogs/IconDialog.h"
#include "ui_RotationDialog.h"

class RotationToolView;

class RotationDialog : public IconDialog {
    Q_OBJECT
public:
    RotationDialog(QWidget* parent, RotationToolView* viewer);
    ~RotationDialog() override;

    void OnHide() override;
    void OnShow() override;
    void reUI();

    Ui_RotationDialog ui;

signals:
    void VolumeTransformed();

public slots:
    void OnApplyRotation();
    void AfterTransformed();
    void RotateAxisX_plus90();
    void RotateAxisX_minus90();
    void RotateAxisY_plus90();
    void RotateAxisY_minus90();
    void RotateAxisZ_plus90();
    void RotateAxisZ_minus90();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    RotationToolView* m_viewer;
};
