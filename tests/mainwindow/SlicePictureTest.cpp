// The plate's picture for the G-code header is drawn on a thread of its own:
// the progress dialog shows, and Cancel or Escape through the window system
// ends the run, while the picture is still being drawn. The drawing is held
// until it is stopped, so nothing here depends on how long drawing takes.
#include "ActInStage.h"
#include "LoadingFixtures.h"
#include "WindowFixture.h"
#include "common/WindowInput.h"

#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace windowtest;
using namespace loadingfixture;

namespace {

// Holds the picture's thread before it draws, until the thread's own stop
// comes; gives up after a minute, a guard against a hang only.
class PictureHold {
public:
    void hold(const std::atomic<bool>& stop)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_holding = true;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!stop.load() && std::chrono::steady_clock::now() < until)
            m_changed.wait_for(lock, std::chrono::milliseconds(5));
        m_stopSeen = stop.load();
        m_holding = false;
    }
    bool holding() const
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        return m_holding;
    }
    bool stopSeen() const
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        return m_stopSeen;
    }

private:
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_holding = false;
    bool m_stopSeen = false;
};

struct PictureInput {
    const char* name;
    bool escape;
};

void PrintTo(const PictureInput& input, std::ostream* os)
{
    *os << input.name;
}

class SliceWhileDrawing : public WindowTest, public ::testing::WithParamInterface<PictureInput> {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        openShown();
        testing::internal::CaptureStdout();
        ASSERT_TRUE(window->loadModelFile(writeCube(dir, "cube.stl", 30.0)));
        testing::internal::GetCapturedStdout();
    }
    bool slice()
    {
        testing::internal::CaptureStdout();
        const bool ok = window->Slice();
        testing::internal::GetCapturedStdout();
        return ok;
    }

    QTemporaryDir dir;
};

TEST_P(SliceWhileDrawing, TheDialogShowsAndItsInputEndsTheRun)
{
    PictureHold picture;
    window->setThumbnailHold([&picture](const std::atomic<bool>& stop) { picture.hold(stop); });
    bool acted = false, heldAtAct = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        QProgressDialog* dialog = shownProgress(*window);
        if (acted || !picture.holding() || !dialog || !dialog->isActiveWindow())
            return;
        acted = true;
        heldAtAct = picture.holding();
        if (GetParam().escape)
            windowinput::keyThroughWindow(dialog, Qt::Key_Escape);
        else
            windowinput::clickThroughWindow(dialog->findChild<QPushButton*>());
    });
    user.start(2);
    const bool sliced = slice();
    user.stop();

    EXPECT_FALSE(sliced) << "the run went on to its end";
    ASSERT_TRUE(acted) << "no progress dialog while the picture was drawn";
    EXPECT_TRUE(heldAtAct);
    EXPECT_TRUE(picture.stopSeen()) << "the drawing was not stopped with the run";
    EXPECT_EQ(shownProgress(*window), nullptr);
    EXPECT_TRUE(window->isNormalViewerMode());
    EXPECT_FALSE(QFile::exists(window->jobState().slicedFile));

    // Let go, the next run draws the picture into the header.
    window->setThumbnailHold({});
    ASSERT_TRUE(slice());
    QFile job(window->jobState().slicedFile);
    ASSERT_TRUE(job.open(QIODevice::ReadOnly));
    EXPECT_TRUE(job.readAll().contains("\n;IMAGE[1/")) << "no picture in the header";
}

INSTANTIATE_TEST_SUITE_P(Inputs, SliceWhileDrawing,
                         ::testing::Values(PictureInput{"Cancel", false}, PictureInput{"Escape", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
