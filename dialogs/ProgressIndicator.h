#pragma once
// The busy spinner: twelve capsules in a circle, the leading one opaque and the
// others fading, advancing 30 degrees per tick.
#include <QColor>
#include <QRect>
#include <QWidget>

class ProgressIndicator : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int delay READ animationDelay WRITE setAnimationDelay)
    Q_PROPERTY(bool displayedWhenStopped READ isDisplayedWhenStopped WRITE setDisplayedWhenStopped)
    Q_PROPERTY(QColor color READ color WRITE setColor)
public:
    explicit ProgressIndicator(QWidget* parent = nullptr);

    bool isAnimated() const { return timerId != -1; }
    bool isDisplayedWhenStopped() const { return displayedWhenStopped; }
    int animationDelay() const { return delay; }
    const QColor& color() const { return m_color; }
    int currentAngle() const { return angle; }

    QSize sizeHint() const override { return QSize(20, 20); }
    int heightForWidth(int w) const override { return w; }

    // The capsule pointing straight up, before rotation, for a square of `side`.
    static QRect capsuleRect(int side, int* cornerRadius = nullptr);

public slots:
    void startAnimation();
    void stopAnimation();
    void setAnimationDelay(int delay);
    void setDisplayedWhenStopped(bool state);
    void setColor(QColor color);

protected:
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int angle = 0;
    int timerId = -1;
    int delay = 40;
    bool displayedWhenStopped = false;
    QColor m_color = Qt::black;
};
