#pragma once
// The scale tool window: factor and size in millimetres per axis for the
// selected model; a change scales at once, "Uniform Scale" keeps the
// proportions. It follows the view's selection.
#include "dialogs/IconDialog.h"
#include "ui_ScaleDialog.h"

class ScaleToolView;

class ScaleDialog : public IconDialog {
    Q_OBJECT
public:
    ScaleDialog(QWidget* parent, ScaleToolView* viewer);
    ~ScaleDialog() override;

    void OnHide() override;
    void OnShow() override;
    void setScaleMinMax();
    void reUI();

    Ui_ScalDialog ui;

signals:
    void VolumeTransformed();

public slots:
    void OnApplyScale();
    void updateScaleFromVolume();
    void ChangeScale_X(double val);
    void ChangeScale_Y(double val);
    void ChangeScale_Z(double val);
    void ChangeScale_X_mm(double val);
    void ChangeScale_Y_mm(double val);
    void ChangeScale_Z_mm(double val);
    void AfterTransformed();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void changeScale(double val, int dim, bool millimetres);
    bool uniform() const;

    ScaleToolView* m_viewer;
    // Set while the window writes its own boxes, so those writes scale nothing.
    bool updating = false;
};
