// The window answers while a file is read, however long one call of the
// reader takes: a timer on the window's thread keeps firing, and Cancel (its
// button or Escape, given through the window system) gives the window back
// with the plate as it was, while the abandoned read ends by itself. Files:
// an AMF whose one start tag holds 200,000 attributes (the parser checks
// them against each other in one long call) and a binary STL of two million
// triangles.
#include "LoadingFixtures.h"
#include "ReadHold.h"
#include "WindowFixture.h"
#include "harness/common/AttributeTag.h"
#include "harness/common/FormPart.h"
#include "common/Shots.h"
#include "common/WindowInput.h"
#include "mainwindow/ModelRead.h"
#include "viewer/VboVolume.h"
#include "viewer/Viewer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <memory>
#include <mutex>

using namespace windowtest;
using namespace loadingfixture;

namespace {

// One start tag of `attributes` distinct attributes, then a cube: a file
// that loads once the parser is through the tag.
QString attributeTag(const QTemporaryDir& dir, int attributes)
{
    const QString path = dir.filePath(QStringLiteral("tag%1.amf").arg(attributes));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    testsupport::writeAttributeTagHead(f, attributes);
    const std::string body = amf({{{0, 0, 0}, {20, 20, 20}}});
    // The cube's objects, after the generated root tag.
    const size_t objects = body.find("  <object");
    f.write(">\n");
    f.write(body.data() + objects, qint64(body.size() - objects));
    return path;
}

// A binary STL of `triangles` (a multiple of 12) triangles: small boxes in a grid.
QString bigStl(const QTemporaryDir& dir, int triangles)
{
    const QString path = dir.filePath(QStringLiteral("big%1.stl").arg(triangles));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    const int boxes = triangles / 12;
    const int side = int(std::ceil(std::sqrt(double(boxes))));
    std::string head = binaryStl({});
    const uint32_t count = uint32_t(boxes) * 12u;
    head.replace(80, 4, reinterpret_cast<const char*>(&count), 4);
    f.write(head.data(), qint64(head.size()));
    std::vector<Box> row;
    for (int i = 0; i < boxes; ++i) {
        const double x = (i % side) * 0.3, y = (i / side) * 0.3;
        row.push_back({{x, y, 0}, {x + 0.2, y + 0.2, 0.2}});
        if (int(row.size()) == side || i + 1 == boxes) {
            const std::string records = binaryStl(row);
            f.write(records.data() + 84, qint64(records.size() - 84));
            row.clear();
        }
    }
    EXPECT_EQ(f.size(), 84 + 50 * qint64(count));
    return path;
}

// The longest time the window's thread stood still, from the ticks of a
// timer on it: armed until stop().
class StandStill {
public:
    StandStill()
    {
        m_ticker.setTimerType(Qt::PreciseTimer);
        m_ticker.setInterval(10);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] { tick(); });
        m_clock.start();
        m_last = 0;
        m_ticker.start();
    }
    void stop()
    {
        if (!m_ticker.isActive())
            return;
        tick();
        m_ticker.stop();
    }
    // The test's own work on the window's thread (a picture) is not the window's.
    void leaveOut(qint64 ms) { m_last += ms; }
    qint64 nowMs() const { return m_clock.elapsed(); }
    qint64 longestMs() const { return m_longest; }
    int ticks() const { return m_ticks; }

private:
    void tick()
    {
        const qint64 now = m_clock.elapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
        ++m_ticks;
    }
    QTimer m_ticker;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    int m_ticks = 0;
};

// The half second the window keeps: drawing it and its dialog takes a
// tenth of that on a busy machine, and a read held on the window's thread
// far more (the tag alone holds a parser call of half a minute).
constexpr qint64 kStandStillBoundMs = 500;
// Cancel to the window back: the read is not waited for.
constexpr qint64 kCancelBoundMs = 500;

class LoadingLive : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        openShown();
        ASSERT_TRUE(loadQuietly(writeCube(dir, "kept.stl", 20.0)));
        kept = position(0);
        // The plate drawn once before: the first frame builds the view's
        // programs, which is drawing, not loading.
        Viewer* view = part<Viewer>(*window, "viewer");
        QSignalSpy drawn(view, &QOpenGLWidget::frameSwapped);
        view->update();
        ASSERT_TRUE(drawn.wait(60000));
    }
    bool load(const QString& path)
    {
        testing::internal::CaptureStdout();
        const bool ok = window->loadModelFile(path);
        loadOutput = testing::internal::GetCapturedStdout();
        return ok;
    }
    void expectPlateKept()
    {
        ASSERT_EQ(count(), 1);
        EXPECT_EQ(model(0).faces.size(), 12u);
        EXPECT_EQ(position(0), kept);
        EXPECT_TRUE(presenter.messages.empty()) << presenter.ids().join(' ').toStdString();
        EXPECT_TRUE(window->findChildren<QProgressDialog*>().isEmpty());
    }

    QTemporaryDir dir;
    QVector3D kept;
    std::string loadOutput;
};

struct LiveCase {
    const char* name;
    QString (*file)(const QTemporaryDir& dir);
    int pressAt; // progress value from which Cancel is pressed
    bool escape;
    // The read is held at pressAt until the window is back: a read whose
    // every step is quick could end before the press on a fast machine. A
    // tag's one parser call of half a minute needs no hold.
    bool held;
};

void PrintTo(const LiveCase& c, std::ostream* os) { *os << c.name; }

QString tag200k(const QTemporaryDir& dir) { return attributeTag(dir, 200000); }
QString stl2M(const QTemporaryDir& dir) { return bigStl(dir, 2000004); }

class LoadingLiveCancel : public LoadingLive, public ::testing::WithParamInterface<LiveCase> {};

TEST_P(LoadingLiveCancel, WindowAnswersAndCancelGivesItBackWithThePlateKept)
{
    const LiveCase& c = GetParam();
    const QString path = c.file(dir);
    std::unique_ptr<ReadHold> hold = c.held ? std::make_unique<ReadHold>(c.pressAt) : nullptr;

    bool pressed = false;
    int readingAtPress = 0;
    int ticksAtShow = -1;
    QElapsedTimer sincePress;
    StandStill still;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* progress = window->findChild<QProgressDialog*>();
        if (pressed || !progress || !progress->isVisible())
            return;
        if (ticksAtShow < 0)
            ticksAtShow = still.ticks();
        // The window has answered a while with the dialog up, and the read is
        // as far as the case wants it.
        // A held read is as far as the case wants it, whether or not the
        // paced dialog has taken its last value yet.
        if (still.ticks() - ticksAtShow < 20 || (hold ? !hold->held() : progress->value() < c.pressAt))
            return;
        pressed = true;
        readingAtPress = ModelRead::reading();
        // What the user sees: the dialog over the window, both drawn while the reader works.
        const qint64 shotFrom = still.nowMs();
        testsupport::saveShot(QGuiApplication::primaryScreen()->grabWindow(0), QString("live-%1").arg(c.name),
                              "loading");
        still.leaveOut(still.nowMs() - shotFrom);
        sincePress.start();
        if (c.escape)
            windowinput::keyThroughWindow(progress, Qt::Key_Escape);
        else
            windowinput::clickThroughWindow(progress->findChild<QPushButton*>());
    });
    poll.start();
    const bool loaded = load(path);
    const qint64 backMs = pressed ? sincePress.elapsed() : -1;
    still.stop();
    poll.stop();
    hold.reset();

    ASSERT_TRUE(pressed) << "Cancel was never pressed";
    EXPECT_FALSE(loaded);
    EXPECT_GE(readingAtPress, 1) << "the read had ended before Cancel";
    EXPECT_LT(still.longestMs(), kStandStillBoundMs) << "the window stood still";
    EXPECT_LT(backMs, kCancelBoundMs) << "from Cancel to the window back";
    std::printf("%s: longest stand-still %lld ms over %d ticks, window back %lld ms after Cancel\n", c.name,
                static_cast<long long>(still.longestMs()), still.ticks(), static_cast<long long>(backMs));
    expectPlateKept();
    EXPECT_NE(loadOutput.find("model loading time : "), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Files, LoadingLiveCancel,
                         ::testing::Values(LiveCase {"tagCancel", tag200k, 0, false, false},
                                           LiveCase {"tagEscape", tag200k, 0, true, false},
                                           LiveCase {"stlCancel", stl2M, 30, false, true},
                                           LiveCase {"stlEscape", stl2M, 30, true, true}),
                         [](const ::testing::TestParamInfo<LiveCase>& info) { return std::string(info.param.name); });

// Read to the end: the window answers until the models are handed over, and
// they arrive whole.
TEST_F(LoadingLive, BigStlReadToTheEndWhileTheWindowAnswers)
{
    const QString path = stl2M(dir);
    StandStill still;
    // The read ends where its dialog goes; what follows is the placing.
    QPointer<QProgressDialog> watched;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (watched)
            return;
        watched = window->findChild<QProgressDialog*>();
        if (watched)
            QObject::connect(watched.data(), &QObject::destroyed, [&still] { still.stop(); });
    });
    poll.start();
    ASSERT_TRUE(load(path));
    poll.stop();
    still.stop();
    std::printf("2,000,004 triangles read: longest stand-still %lld ms over %d ticks\n",
                static_cast<long long>(still.longestMs()), still.ticks());
    EXPECT_TRUE(watched.isNull()) << "the dialog stayed";
    EXPECT_GT(still.ticks(), 10);
    EXPECT_LT(still.longestMs(), kStandStillBoundMs) << "the window stood still";
    ASSERT_EQ(count(), 2);
    EXPECT_EQ(model(0).faces.size(), 12u);
    EXPECT_EQ(model(1).faces.size(), 2000004u);
    EXPECT_EQ(model(1).vbo->volume(), &model(1));
    EXPECT_EQ(position(0), kept);
    EXPECT_TRUE(presenter.messages.empty()) << presenter.ids().join(' ').toStdString();
}

// A load started while an abandoned read still works gets only its own
// models, and the abandoned one, when it ends, brings nothing. The abandoned
// read is held inside the reader's call until the next load has placed its
// models: it still works then on any machine.
TEST_F(LoadingLive, NextLoadWhileAnAbandonedReadStillEnds)
{
    const QString tag = attributeTag(dir, 2000);
    const QString next = writeCube(dir, "next.stl", 10.0);
    ReadHold hold(0);
    QTimer poll;
    poll.setInterval(0);
    bool pressed = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* progress = window->findChild<QProgressDialog*>();
        if (pressed || !hold.held() || !progress || !progress->isVisible())
            return;
        pressed = true;
        windowinput::clickThroughWindow(progress->findChild<QPushButton*>());
    });
    poll.start();
    EXPECT_FALSE(load(tag));
    poll.stop();
    ASSERT_TRUE(pressed);
    ASSERT_GE(ModelRead::reading(), 1) << "the abandoned read had ended before the next load";
    ASSERT_TRUE(load(next));
    EXPECT_GE(ModelRead::reading(), 1) << "the abandoned read had ended before the next load was placed";
    ASSERT_EQ(count(), 2);
    EXPECT_EQ(position(0), kept);
    EXPECT_EQ(model(1).faces.size(), 12u);
    EXPECT_NEAR(part<Viewer>(*window, "viewer")->getVolume(1)->getSize().x(), 10.0, 1e-3);

    // Let go, the abandoned read ends by itself and tells nobody.
    hold.release();
    QTRY_VERIFY_WITH_TIMEOUT(ModelRead::reading() == 0, 600000);
    // All a read sends the window is posted before it counts itself off: a
    // mark posted now is delivered after the last of it.
    bool marked = false;
    QMetaObject::invokeMethod(qApp, [&marked] { marked = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(QTest::qWaitFor([&marked] { return marked; }, 60000));
    ASSERT_EQ(count(), 2);
    EXPECT_EQ(model(1).faces.size(), 12u);
    EXPECT_TRUE(presenter.messages.empty()) << presenter.ids().join(' ').toStdString();
}

} // namespace
