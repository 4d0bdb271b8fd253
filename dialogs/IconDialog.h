#pragma once
// Base of the move, rotate and scale tool windows: one type through which the
// main window holds, shows and hides the single open tool window.
#include <QDialog>
#include <QPoint>

class IconDialog : public QDialog {
    Q_OBJECT
public:
    explicit IconDialog(QWidget* parent);
    ~IconDialog() override = default;

    virtual void OnHide() = 0;
    virtual void OnShow() = 0;
};

// Where a tool window goes: left of its button with a 10 px gap, measured
// with the dialog's own width (without its frame), tops level. `anchorTopLeft`
// is the button's top-left corner on the screen.
QPoint getDlgPosition(const QPoint& anchorTopLeft, int dialogWidth);
// The same for a button and a dialog widget.
QPoint getDlgPosition(const QWidget* anchor, const QWidget* dialog);
