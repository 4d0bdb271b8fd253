/*
 * Keeps two sets of boxes, factors and millimetres, in step with the selected model's scale. An
 * edit goes through a ChangeScale slot to changeScale(), which scales the model in the viewer and
 * emits VolumeTransformed; AfterTransformed() then drops the model, repaints it and reads the
 * scale back through updateScaleFromVolume(). Writing the boxes there fires valueChanged again,
 * and the `updating` flag stops that echo from becoming another scaling. A new selection in the
 * viewer enters the same path at updateScaleFromVolume().
 */
#include "dialogs/ScaleDialog.h"

#include "dialogs/DialogFrame.h"
#include "dialogs/ToolWindowView.h"

#include <QIcon>
#include <QKeyEvent>
#include <cmath>
#include <cstdio>

namespace {
// Both sides to the nearest hundredth, halves away from zero: a box that
// already shows the model's value at two decimals is left alone.
bool differsAtHundredths(double boxValue, float modelValue)
{
    // A box at 33.33 and a model at 33.3333 both give 3333 and count as equal. Without this, the
    // model's longer value would be written back after an edit, even into the box the user is
    // typing in.
    return std::llround(boxValue * 100.0) != std::llround(double(modelValue * 100.0f));
}
} // namespace

ScaleDialog::ScaleDialog(QWidget* parent, ScaleToolView* viewer)
    : IconDialog(parent)
    , m_viewer(viewer)
{
    // The form's initial values are set here, before any connection: they scale nothing.
    ui.setupUi(this);
    connect(ui.pushButton_maxsize, &QPushButton::clicked, this, [this] { m_viewer->MaxSize(); });
    // Connected second, so it runs after MaxSize() and shows the new size.
    connect(ui.pushButton_maxsize, &QPushButton::clicked, this, &ScaleDialog::AfterTransformed);
    connect(ui.pushButton_resetscale, &QPushButton::clicked, this, [this] { m_viewer->ResetScale(); });
    connect(ui.pushButton_resetscale, &QPushButton::clicked, this, &ScaleDialog::updateScaleFromVolume);
    connect(ui.pushButton_resetscale, &QPushButton::clicked, this, &ScaleDialog::AfterTransformed);
    const auto changed = QOverload<double>::of(&QDoubleSpinBox::valueChanged);
    connect(ui.doubleSpinBox_scale_x, changed, this, &ScaleDialog::ChangeScale_X);
    connect(ui.doubleSpinBox_scale_y, changed, this, &ScaleDialog::ChangeScale_Y);
    connect(ui.doubleSpinBox_scale_z, changed, this, &ScaleDialog::ChangeScale_Z);
    connect(ui.doubleSpinBox_scale_x_mm, changed, this, &ScaleDialog::ChangeScale_X_mm);
    connect(ui.doubleSpinBox_scale_y_mm, changed, this, &ScaleDialog::ChangeScale_Y_mm);
    connect(ui.doubleSpinBox_scale_z_mm, changed, this, &ScaleDialog::ChangeScale_Z_mm);
    connect(m_viewer, &ScaleToolView::VolumeSelected, this, &ScaleDialog::updateScaleFromVolume);
    connect(this, &ScaleDialog::VolumeTransformed, this, &ScaleDialog::AfterTransformed);
    DialogFrame::install(this, DialogFrameOptions::toolWindowFrame());
    setWindowIcon(QIcon());
    updateScaleFromVolume();
}

ScaleDialog::~ScaleDialog() = default;

void ScaleDialog::OnHide() { hide(); }
void ScaleDialog::OnShow() { show(); }
void ScaleDialog::reUI() { ui.retranslateUi(this); }

bool ScaleDialog::uniform() const
{
    return ui.checkBox_uniform_scale->isChecked();
}

void ScaleDialog::changeScale(double val, int dim, bool millimetres)
{
    if (updating)
        return;
    // With uniform scaling the other axes can change too; their boxes catch up when
    // AfterTransformed() reads the scale back.
    if (millimetres)
        m_viewer->SelectedVolumeScale2_mm(val, dim, uniform());
    else
        m_viewer->SelectedVolumeScale2(val, dim, uniform());
    // Even an unchanged model is dropped, repainted and shown again.
    emit VolumeTransformed();
}

void ScaleDialog::ChangeScale_X(double val) { changeScale(val, 0, false); }
void ScaleDialog::ChangeScale_Y(double val) { changeScale(val, 1, false); }
void ScaleDialog::ChangeScale_Z(double val) { changeScale(val, 2, false); }
void ScaleDialog::ChangeScale_X_mm(double val) { changeScale(val, 0, true); }
void ScaleDialog::ChangeScale_Y_mm(double val) { changeScale(val, 1, true); }
void ScaleDialog::ChangeScale_Z_mm(double val) { changeScale(val, 2, true); }

void ScaleDialog::OnApplyScale()
{
    m_viewer->SelectedVolumeScale(ui.doubleSpinBox_scale_x->value(), ui.doubleSpinBox_scale_y->value(),
                                  ui.doubleSpinBox_scale_z->value());
    updateScaleFromVolume();
    emit VolumeTransformed();
}

void ScaleDialog::setScaleMinMax()
{
    for (QDoubleSpinBox* box : {ui.doubleSpinBox_scale_x, ui.doubleSpinBox_scale_y, ui.doubleSpinBox_scale_z})
        box->setRange(0.1, 100.0);
    for (QDoubleSpinBox* box : {ui.doubleSpinBox_scale_x_mm, ui.doubleSpinBox_scale_y_mm, ui.doubleSpinBox_scale_z_mm})
        box->setRange(0.1, 200.0);
}

void ScaleDialog::AfterTransformed()
{
    m_viewer->OnPlatform();
    m_viewer->updateGL();
    updateScaleFromVolume();
}

void ScaleDialog::updateScaleFromVolume()
{
    QVector3D factors, size;
    // With no scale to read, the boxes and their ranges stay as they are.
    if (!m_viewer->selectedScale(factors, size))
        return;
    QDoubleSpinBox* const factorBox[3] = {ui.doubleSpinBox_scale_x, ui.doubleSpinBox_scale_y, ui.doubleSpinBox_scale_z};
    QDoubleSpinBox* const mmBox[3] = {ui.doubleSpinBox_scale_x_mm, ui.doubleSpinBox_scale_y_mm,
                                      ui.doubleSpinBox_scale_z_mm};
    // setValue(), and also a range change that clamps the value, emits valueChanged, which arrives
    // in changeScale() at once, so the flag must cover all three loops.
    updating = true;
    for (int axis = 0; axis < 3; ++axis) {
        if (differsAtHundredths(factorBox[axis]->value(), factors[axis]))
            factorBox[axis]->setValue(factors[axis]);
    }
    for (int axis = 0; axis < 3; ++axis) {
        // The millimetre boxes allow exactly the sizes the factor boxes allow.
        if (factors[axis] != 0.0f) {
            // The base is the size at factor 1. A size of 50 at factor 2 gives 25, so factor
            // limits of 0.1 and 100 become 2.5 and 2500 mm. A zero factor gives no base and leaves
            // the range alone.
            const float base = size[axis] / factors[axis];
            mmBox[axis]->setMaximum(double(base) * factorBox[axis]->maximum());
            mmBox[axis]->setMinimum(double(base) * factorBox[axis]->minimum());
        }
    }
    // Sizes are written after the ranges, since setValue() clamps to the range in force and would
    // cut a size that only the new range allows.
    for (int axis = 0; axis < 3; ++axis) {
        if (differsAtHundredths(mmBox[axis]->value(), size[axis]))
            mmBox[axis]->setValue(size[axis]);
    }
    updating = false;
    std::printf("init function();\n");
}

void ScaleDialog::keyPressEvent(QKeyEvent*)
{
    // Every key stops here: the boxes already took their value while typing,
    // no button is pressed and Escape does not close the window.
}
