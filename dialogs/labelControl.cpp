/*
 * A release of any mouse button emits the signal; the event is not examined.
 */
#include "dialogs/labelControl.h"

labelControl::labelControl(QWidget* parent) : QLabel(parent) {}

void labelControl::mouseReleaseEvent(QMouseEvent*)
{
    emit labelClicked();
}
