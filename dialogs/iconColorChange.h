#pragma once
// A push button that reports the pointer entering and leaving it.
#include <QPushButton>

class iconColorChange : public QPushButton {
    Q_OBJECT
public:
    explicit iconColorChange(QWidget* parent = nullptr);

signals:
    void iconEnterEvent();
    void iconLeaveEvent();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
};
