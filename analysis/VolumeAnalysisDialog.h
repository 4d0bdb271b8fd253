#pragma once
// The small window that stays open while the thickness and overhang analysis
// is shown: minimum wall thickness, overhang display and angle.
#include "ui_VolumeAnalysisDialog.h"

#include <QDialog>

class AnalysisWindow;

class VolumeAnalysisDialog : public QDialog {
    Q_OBJECT
public:
    // window: the main window the analysis runs in; without one the dialog
    // shows and closes but does nothing.
    VolumeAnalysisDialog(QWidget* parent, AnalysisWindow* window);

    bool isOverhangChecked() const { return ui.checkBox_overhang->isChecked(); }

    Ui_VolumAnalysisDialogClass ui;

public slots:
    void SpinboxValueChanged_thickness(double value);
    void SliderValueChanged_thickness(int value);
    void SliderValueChanged_overhang(int value);
    void ToggleCheckbox(bool state);

private:
    AnalysisWindow* m_window = nullptr;
};
