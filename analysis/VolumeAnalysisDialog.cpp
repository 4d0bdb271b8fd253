/*
 * Links the sliders, spin box and check box of the analysis window to the thickness colours and
 * overhang flags. The thickness slider counts hundredths of a millimetre and is the one that
 * triggers recolouring; the spin box merely feeds it. A change of either slider recomputes from
 * values measured earlier and repaints, so the measuring and the face normals have to be done
 * before the dialog is built.
 */
#include "analysis/VolumeAnalysisDialog.h"

#include "analysis/AnalysisHost.h"
#include "analysis/AnalysisView.h"
#include "analysis/AnalysisWindow.h"
#include "analysis/zoltVolumeAnalysis.h"
#include "dialogs/DialogFrame.h"
#include "dialogs/OutOfMemoryGuard.h"
#include "engine/ConfigSettings.h"
#include "profiles/EngineSettings.h"

#include <QIcon>
#include <algorithm>
#include <cmath>

VolumeAnalysisDialog::VolumeAnalysisDialog(QWidget* parent, AnalysisWindow* window)
    : QDialog(parent)
    , m_window(window)
{
    ui.setupUi(this);
    DialogFrameOptions frame = DialogFrameOptions::dialogFrame();
    frame.drag = DialogFrameOptions::Drag::Unguarded;
    DialogFrame::install(this, frame);
    setWindowIcon(QIcon());
    // Without the main window there is no analysis to show.
    if (!m_window)
        return;

    connect(ui.doubleSpinBox_minthick, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &VolumeAnalysisDialog::SpinboxValueChanged_thickness);
    connect(ui.horizontalSlider_minthick, &QSlider::valueChanged, this,
            &VolumeAnalysisDialog::SliderValueChanged_thickness);
    connect(ui.horizontalSlider_overhang, &QSlider::valueChanged, this,
            &VolumeAnalysisDialog::SliderValueChanged_overhang);
    connect(ui.checkBox_overhang, &QCheckBox::toggled, this, &VolumeAnalysisDialog::ToggleCheckbox);
    // Done and a rejected dialog, such as one closed with Escape, take the same way out through
    // the main window.
    connect(ui.pushButton_done, &QPushButton::clicked, this, [window] { window->DeleteAnalysisDialog(); });
    connect(this, &QDialog::rejected, this, [window] { window->DeleteAnalysisDialog(); });

    // Colours and overhang flags are computed once per opening, also when the
    // first values equal the sliders' own and raise no change.
    const int thickness = std::clamp(m_window->analysisHost().engineSettings().record().extrusionWidth / 10, 0, 500);
    // extrusionWidth counts micrometres, so a width of 400 becomes slider position 40, or 0.40 mm.
    // setValue reaches the slot through the connections made above, which is why they come first.
    if (ui.horizontalSlider_minthick->value() == thickness)
        SliderValueChanged_thickness(thickness);
    else
        ui.horizontalSlider_minthick->setValue(thickness);
    const int degree = std::clamp(int(m_window->analysisHost().engineSettings().sliceProfile().support_angle.value), 0, 90);
    if (ui.horizontalSlider_overhang->value() == degree)
        SliderValueChanged_overhang(degree);
    else
        ui.horizontalSlider_overhang->setValue(degree);

    ui.checkBox_overhang->setChecked(false);
    // setChecked(false) on a box that is already clear emits no toggled signal, so the enabled
    // states are set by a direct call.
    ToggleCheckbox(false);
}

void VolumeAnalysisDialog::SpinboxValueChanged_thickness(double value)
{
    // Rounding matters: 100.0 * 0.29 is slightly below 29 in floating point, and a plain cast
    // would give 28.
    ui.horizontalSlider_minthick->setValue(int(std::lround(100.0 * value)));
}

void VolumeAnalysisDialog::SliderValueChanged_thickness(int value)
{
    const MemoryTaskScope analysis(MemoryTask::Analysis);
    if (!m_window)
        return;
    const double minimum = value * 0.01;
    // The spin box is written just when it disagrees with the slider. This keeps a value typed
    // there from being overwritten and ends the exchange of signals between the two.
    if (value != int(std::lround(100.0 * ui.doubleSpinBox_minthick->value())))
        ui.doubleSpinBox_minthick->setValue(minimum);
    m_window->volumeAnalysis().assignPolygonColor(minimum);
    m_window->analysisView().repaintView();
}

void VolumeAnalysisDialog::SliderValueChanged_overhang(int value)
{
    const MemoryTaskScope analysis(MemoryTask::Analysis);
    if (!m_window)
        return;
    // Flags and colours are rebuilt from the stored face normals; the normals themselves do not
    // depend on the angle.
    m_window->volumeAnalysis().calcOverhangeRegion(value);
    m_window->analysisView().repaintView();
}

void VolumeAnalysisDialog::ToggleCheckbox(bool state)
{
    const MemoryTaskScope analysis(MemoryTask::Analysis);
    ui.horizontalSlider_minthick->setEnabled(!state);
    ui.doubleSpinBox_minthick->setEnabled(!state);
    ui.horizontalSlider_overhang->setEnabled(state);
    ui.spinBox_overhang->setEnabled(state);
    if (m_window)
        m_window->analysisView().repaintView();
}
