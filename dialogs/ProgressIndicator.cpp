/*
 * Draws a spinner from two pieces of state, the angle and the timer id. startAnimation() starts a
 * Qt timer, each tick advances the angle and asks for a repaint, and paintEvent() draws the
 * capsules from that angle. A timer id of -1 means stopped; isAnimated() reads nothing else.
 */
#include "dialogs/ProgressIndicator.h"

#include <QPainter>
#include <QTimerEvent>

ProgressIndicator::ProgressIndicator(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
}

void ProgressIndicator::startAnimation()
{
    angle = 0;
    if (timerId == -1)
        timerId = startTimer(delay, Qt::CoarseTimer);
}

void ProgressIndicator::stopAnimation()
{
    if (timerId != -1)
        killTimer(timerId);
    timerId = -1;
    update();
}

void ProgressIndicator::setAnimationDelay(int d)
{
    // The killed timer's id stays in timerId for a moment, so that the second check still knows
    // the spinner was running.
    if (timerId != -1)
        killTimer(timerId);
    delay = d;
    if (timerId != -1)
        timerId = startTimer(delay, Qt::CoarseTimer);
}

void ProgressIndicator::setDisplayedWhenStopped(bool state)
{
    displayedWhenStopped = state;
    update();
}

void ProgressIndicator::setColor(QColor color)
{
    m_color = color;
    update();
}

void ProgressIndicator::timerEvent(QTimerEvent*)
{
    angle = (angle + 30) % 360;
    update();
}

QRect ProgressIndicator::capsuleRect(int side, int* cornerRadius)
{
    // For side 20 the radii are 9 and 3, so the capsule is 6 high and int(2.1) = 2 wide, and its
    // rectangle is (-1, -9, 2, 6).
    const int outerRadius = int((side - 1) * 0.5);
    const int innerRadius = int((side - 1) * 0.5 * 0.38);
    const int capsuleHeight = outerRadius - innerRadius;
    const int capsuleWidth = side > 32 ? int(capsuleHeight * 0.23) : int(capsuleHeight * 0.35);
    if (cornerRadius)
        *cornerRadius = capsuleWidth / 2;
    return QRect(int(-capsuleWidth * 0.5), -(innerRadius + capsuleHeight), capsuleWidth, capsuleHeight);
}

void ProgressIndicator::paintEvent(QPaintEvent*)
{
    if (!displayedWhenStopped && !isAnimated())
        return;
    const int side = qMin(width(), height());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    int radius = 0;
    const QRect capsule = capsuleRect(side, &radius);
    for (int i = 0; i < 12; ++i) {
        QColor c = m_color;
        c.setAlphaF(1.0f - float(i) / 12.0f);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.save();
        p.translate((width() - 1) / 2, (height() - 1) / 2);
        // Capsule 0 leads at the current angle; each later one sits 30 degrees further back and a
        // twelfth fainter.
        p.rotate(angle - 30 * i);
        p.drawRoundedRect(capsule, radius, radius);
        p.restore();
    }
}
