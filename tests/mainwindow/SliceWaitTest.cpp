// The window's wait for a slice ends when the slicing thread's job ends,
// whatever the job could send. Memory that runs out on that thread once the
// final file is in place fails the job's last steps and the signal that tells
// the window of its end; the window still sees the end and says what went
// wrong. The failure is injected: while armed, every allocation on the
// slicing thread fails once the final file stands.
#include "LoadingFixtures.h"
#include "WindowFixture.h"
#include "common/FailingAllocations.h"
#include "common/TestSupport.h"
#include "job/SlicingWorker.h"
#include "engine/TeamThread.h"
#include "viewer/Viewer.h"
#include "harness/common/FormPart.h"

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>
#include <unistd.h>

namespace {

std::atomic<bool> g_armed {false};
std::thread::id g_slicingThread; // set before arming
char g_finalPath[4096];          // likewise
char g_bodyPath[4096];

} // namespace

bool allocationFails()
{
    return g_armed.load(std::memory_order_acquire) && std::this_thread::get_id() == g_slicingThread
           && ::access(g_finalPath, F_OK) == 0 && ::access(g_bodyPath, F_OK) != 0;
}

using namespace windowtest;
using namespace loadingfixture;

namespace {

class SliceWait : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        openShown();
        ASSERT_TRUE(loadQuietly(writeCube(dir, "cube.stl", 20.0)));
        SlicingWorker::thread().post([] { g_slicingThread = std::this_thread::get_id(); }).get();
        for (const auto& [from, to] : {std::pair {window->jobState().slicedFile, g_finalPath},
                                       std::pair {window->jobState().slicedBodyFile, g_bodyPath}}) {
            const QByteArray path = QFile::encodeName(from);
            ASSERT_LT(size_t(path.size()), sizeof g_finalPath);
            std::memcpy(to, path.constData(), size_t(path.size()) + 1);
        }
    }
    void TearDown() override
    {
        g_armed = false;
        WindowTest::TearDown();
    }
    int layers() { return part<Viewer>(*window, "viewer")->layerPaths().layerCount(); }

    QTemporaryDir dir;
};

TEST_F(SliceWait, AJobThatCouldNotSendItsEndIsToldNotWaitedFor)
{
    bool sliced = true;
    {
        // Only a guard: without it a wait that never ends would hold the suite.
        const testsupport::Watchdog guard(std::chrono::seconds(240), "the window still waits for a slice that has ended");
        g_armed = true;
        sliced = slice();
        g_armed = false;
    }
    EXPECT_FALSE(sliced);
    // Told once the slice has ended, from the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !presenter.messages.empty(); }, 60000));
    EXPECT_EQ(presenter.ids(), QStringList {"MainMsg_OutOfMemory"}) << "the failure was not told";
    EXPECT_TRUE(window->isNormalViewerMode());
    EXPECT_TRUE(window->isVisible());

    // The slicing thread and the window slice again.
    presenter.messages.clear();
    EXPECT_TRUE(slice());
    EXPECT_GT(layers(), 0);
    EXPECT_TRUE(QFile::exists(window->jobState().slicedFile));
    EXPECT_TRUE(presenter.messages.empty());
}

} // namespace
