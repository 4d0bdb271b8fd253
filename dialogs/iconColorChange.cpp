/*
 * Both handlers only emit a signal and do not call QPushButton's own version.
 */
#include "dialogs/iconColorChange.h"

iconColorChange::iconColorChange(QWidget* parent) : QPushButton(parent) {}

void iconColorChange::enterEvent(QEvent*)
{
    emit iconEnterEvent();
}

void iconColorChange::leaveEvent(QEvent*)
{
    emit iconLeaveEvent();
}
