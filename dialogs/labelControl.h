#pragma once
// A text label that acts as a link: releasing the mouse over it (after a press
// on it) emits labelClicked.
#include <QLabel>

class labelControl : public QLabel {
    Q_OBJECT
public:
    explicit labelControl(QWidget* parent = nullptr);

signals:
    void labelClicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};
