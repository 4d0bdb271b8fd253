// The busy spinner's geometry and drawing, and the link label.
#include "dialogs/ProgressIndicator.h"
#include "dialogs/iconColorChange.h"
#include "dialogs/labelControl.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimerEvent>
#include <QVBoxLayout>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Checks the spinner by rendering it into transparent images and reading their alpha, and the two
// mouse widgets by counting the signals they emit. The table of capsule sizes pins the geometry
// first; the drawing tests then rely on its side 100 and side 20 rows for where to look. Animation
// is stepped by hand-sent timer events, so no test waits for real ticks.
struct CapsuleCase {
    int side;
    QRect rect;
    int radius;
};

class Capsules : public ::testing::TestWithParam<CapsuleCase> {};

TEST_P(Capsules, MatchTheWorkedSizes)
{
    // No row expects -1, so a radius that is never written fails the check.
    int radius = -1;
    EXPECT_EQ(ProgressIndicator::capsuleRect(GetParam().side, &radius), GetParam().rect);
    EXPECT_EQ(radius, GetParam().radius);
}

// The rectangles are relative to the spinner's centre with y growing downwards, so the capsule
// points straight up. At side 100 it runs from 49 px out to 18 px out, as -49 + 31 = -18. Sides 32
// and 33 pin the rounding: the width drops from 3 to 2 as the side grows.
INSTANTIATE_TEST_SUITE_P(Sides, Capsules,
                         ::testing::Values(CapsuleCase{20, QRect(-1, -9, 2, 6), 1},
                                           CapsuleCase{32, QRect(-1, -15, 3, 10), 1},
                                           CapsuleCase{33, QRect(-1, -16, 2, 10), 1},
                                           CapsuleCase{40, QRect(-1, -19, 2, 12), 1},
                                           CapsuleCase{100, QRect(-3, -49, 7, 31), 3}));

QImage render(ProgressIndicator& p)
{
    QImage img(p.size(), QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    // DrawChildren alone leaves out the window background, which would otherwise fill the image
    // and make every pixel count as painted.
    p.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
}

int paintedPixels(const QImage& img, QRect* box = nullptr)
{
    int n = 0;
    QRect b;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > 0) {
                ++n;
                // Uniting with a null rectangle gives the other one, so the first painted pixel
                // starts the box, and an empty image leaves it null.
                b |= QRect(x, y, 1, 1);
            }
    if (box)
        *box = b;
    return n;
}

// Alpha of the capsule centre `steps` positions clockwise of straight up, side 100.
int alphaAt(const QImage& img, int degrees)
{
    // A side 100 capsule starts 18 px from the centre (49, 49) and is 31 long, so its middle is
    // 33.5 px out. At 0 degrees that samples pixel (49, 15), at 90 degrees (83, 49).
    const double r = 18 + 31 / 2.0, a = degrees * M_PI / 180.0;
    return qAlpha(img.pixel(49 + int(std::lround(r * std::sin(a))), 49 - int(std::lround(r * std::cos(a)))));
}

TEST(ProgressIndicator, BlankUntilStartedAndAfterStop)
{
    ProgressIndicator p(nullptr);
    p.resize(40, 40);
    EXPECT_FALSE(p.isAnimated());
    EXPECT_EQ(paintedPixels(render(p)), 0);
    p.startAnimation();
    EXPECT_TRUE(p.isAnimated());
    EXPECT_GT(paintedPixels(render(p)), 0);
    p.stopAnimation();
    EXPECT_FALSE(p.isAnimated());
    EXPECT_EQ(paintedPixels(render(p)), 0);
}

TEST(ProgressIndicator, StoppedButDisplayedShowsTwelveFadingCapsules)
{
    ProgressIndicator p(nullptr);
    p.resize(100, 100);
    p.setDisplayedWhenStopped(true);
    const QImage img = render(p);
    // Above the highest alpha, 255, so the first capsule passes the "fainter than the last" check.
    int previous = 256;
    for (int i = 0; i < 12; ++i) {
        // Capsule i sits 30 degrees counter-clockwise of the one before.
        const int a = alphaAt(img, -30 * i);
        EXPECT_GT(a, 0) << "capsule " << i;
        EXPECT_LT(a, previous) << "capsule " << i;
        previous = a;
    }
    EXPECT_GE(alphaAt(img, 0), 250);
    // Nothing between the capsules.
    EXPECT_EQ(alphaAt(img, 15), 0);
}

TEST(ProgressIndicator, DelayWhileStoppedOnlyStores)
{
    ProgressIndicator p(nullptr);
    EXPECT_EQ(p.property("delay").toInt(), 40);
    p.setAnimationDelay(100);
    EXPECT_FALSE(p.isAnimated());
    EXPECT_EQ(p.property("delay").toInt(), 100);
    p.startAnimation();
    EXPECT_TRUE(p.isAnimated());
    // Changing it while running keeps it running.
    p.setAnimationDelay(60);
    EXPECT_TRUE(p.isAnimated());
    EXPECT_EQ(p.animationDelay(), 60);
}

TEST(ProgressIndicator, TwelveTicksComeBackToZero)
{
    ProgressIndicator p(nullptr);
    // About 17 minutes between real ticks, so the angle moves only by the events sent below.
    p.setAnimationDelay(1000000);
    p.startAnimation();
    for (int i = 1; i <= 12; ++i) {
        QTimerEvent tick(0);
        // sendEvent() delivers before it returns, so the new angle can be read at once; the
        // twelfth step gives 360 % 360 = 0.
        QCoreApplication::sendEvent(&p, &tick);
        EXPECT_EQ(p.currentAngle(), (30 * i) % 360);
    }
    EXPECT_EQ(p.currentAngle(), 0);
    // A second start while running only resets the angle.
    QTimerEvent tick(0);
    QCoreApplication::sendEvent(&p, &tick);
    p.startAnimation();
    EXPECT_EQ(p.currentAngle(), 0);
    EXPECT_TRUE(p.isAnimated());
}

TEST(ProgressIndicator, WideWidgetDrawsASide20SpinnerCentredAt29And9)
{
    ProgressIndicator p(nullptr);
    // The shorter edge sets the side, 20, and the centre is half of each edge less one: 60 / 2 - 1
    // = 29 and 20 / 2 - 1 = 9.
    p.resize(60, 20);
    p.setDisplayedWhenStopped(true);
    QRect box;
    ASSERT_GT(paintedPixels(render(p), &box), 0);
    // Capsules reach 9 px from the centre (29, 9), plus antialiasing.
    EXPECT_GE(box.left(), 29 - 10);
    EXPECT_LE(box.right(), 29 + 10);
    EXPECT_NEAR((box.left() + box.right()) / 2.0, 29, 1.0);
    EXPECT_NEAR((box.top() + box.bottom()) / 2.0, 9, 1.0);
}

TEST(ProgressIndicator, SizeAndFocus)
{
    ProgressIndicator p(nullptr);
    EXPECT_EQ(p.sizeHint(), QSize(20, 20));
    EXPECT_EQ(p.heightForWidth(37), 37);
    EXPECT_EQ(p.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(p.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(p.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(p.color(), QColor(Qt::black));
}

// A shown window with one label covering x 10 to 129 and y 10 to 39. The window is the label's
// parent and deletes it.
struct LabelWindow {
    LabelWindow()
    {
        window.resize(300, 200);
        label = new labelControl(&window);
        label->setText("Add a printer");
        label->setGeometry(10, 10, 120, 30);
        window.show();
    }
    // Clicks the label reports for a press, a move and a release at window points.
    int clicksFor(QPoint press, QPoint over, QPoint release)
    {
        QSignalSpy spy(label, &labelControl::labelClicked);
        // Events go to the native window, not to the label, so Qt itself decides which widget
        // receives them. The handle exists because the constructor has already shown the window.
        QWindow* win = window.windowHandle();
        QTest::mousePress(win, Qt::LeftButton, Qt::NoModifier, press);
        QTest::mouseMove(win, over);
        QTest::mouseRelease(win, Qt::LeftButton, Qt::NoModifier, release);
        return spy.count();
    }
    QWidget window;
    labelControl* label;
};

TEST(LabelControl, PressDragOffReleaseEmitsOnce)
{
    LabelWindow w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window, 60000));
    // Qt keeps sending the mouse to the widget that was pressed until the release, so the label
    // gets this release although it lies outside, and must count it.
    EXPECT_EQ(w.clicksFor(QPoint(20, 20), QPoint(200, 150), QPoint(250, 180)), 1);
}

TEST(LabelControl, ReleaseWithoutPressOnItIsNotAClick)
{
    LabelWindow w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window, 60000));
    // The press lands on the bare window, which then holds the mouse, so the release over the
    // label never reaches the label.
    EXPECT_EQ(w.clicksFor(QPoint(250, 180), QPoint(20, 20), QPoint(20, 20)), 0);
}

TEST(IconColorChange, ReportsEnterAndLeave)
{
    QWidget window;
    window.resize(200, 100);
    auto* button = new iconColorChange(&window);
    button->setGeometry(10, 10, 50, 30);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 60000));
    // The spies start after the window is up, so an enter caused by the real pointer during
    // showing is not counted.
    QSignalSpy enter(button, &iconColorChange::iconEnterEvent);
    QSignalSpy leave(button, &iconColorChange::iconLeaveEvent);
    QEvent e(QEvent::Enter);
    QCoreApplication::sendEvent(button, &e);
    QEvent l(QEvent::Leave);
    QCoreApplication::sendEvent(button, &l);
    EXPECT_EQ(enter.count(), 1);
    EXPECT_EQ(leave.count(), 1);
}

} // namespace
