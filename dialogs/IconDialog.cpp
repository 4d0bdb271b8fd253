/*
 * Derives a tool window's position from its button: anchor x 500 and dialog width 200 give x 290.
 */
#include "dialogs/IconDialog.h"

IconDialog::IconDialog(QWidget* parent)
    : QDialog(parent)
{
}

QPoint getDlgPosition(const QPoint& anchorTopLeft, int dialogWidth)
{
    return QPoint(anchorTopLeft.x() - dialogWidth - 10, anchorTopLeft.y());
}

QPoint getDlgPosition(const QWidget* anchor, const QWidget* dialog)
{
    return getDlgPosition(anchor->mapToGlobal(QPoint(0, 0)), dialog->width());
}
