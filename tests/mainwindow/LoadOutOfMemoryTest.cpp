// Loading a model when memory runs out: the window says that the file could
// not be loaded for want of memory (not that a plate could not be sliced) and
// the plate keeps what it held. The failure is injected: while armed, the n-th
// allocation made on another thread of an OpenMP region fails, as it would
// under a cap on the address space; and it comes from a real cap.
#include "LoadingFixtures.h"
#include "MessageShot.h"
#include "WindowFixture.h"
#include "common/AddressSpaceCap.h"
#include "common/FailingAllocations.h"
#include "common/OmpThreads.h"
#include "common/Shots.h"

#include "engine/MemoryReserve.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <omp.h>
#include <sys/resource.h>

namespace {

std::atomic<bool> g_counting {false};
std::atomic<long> g_regionAllocations {0};
std::atomic<long> g_failAt {-1}; // the allocation that fails, counted from 0; -1 for none

} // namespace

bool allocationFails()
{
    if (!g_counting.load(std::memory_order_relaxed) || !omp_in_parallel() || omp_get_thread_num() == 0)
        return false;
    const long n = g_regionAllocations.fetch_add(1, std::memory_order_relaxed);
    return n == g_failAt.load(std::memory_order_relaxed);
}

using namespace windowtest;
using namespace loadingfixture;

namespace {

// Counts (and, with failAt set, fails) region allocations for its lifetime.
class Injection {
public:
    explicit Injection(long failAt)
    {
        g_regionAllocations = 0;
        g_failAt = failAt;
        g_counting = true;
    }
    ~Injection()
    {
        g_counting = false;
        g_failAt = -1;
    }
    long counted() const { return g_regionAllocations.load(); }
};

// Where in the load the failure comes, as a share of the load's region
// allocations. Their count varies by a few from load to load with how the
// threads share the work, so the end is not one exact allocation.
struct FailurePoint {
    const char* name;
    double share;
};

void PrintTo(const FailurePoint& p, std::ostream* os) { *os << p.name; }

class LowMemoryLoading : public WindowTest {
protected:
    QTemporaryDir dir;

    // Boxes in a grid: enough faces and corners that every stage of the
    // loader works on all threads.
    QString manyBoxes()
    {
        std::vector<Box> boxes;
        for (int i = 0; i < 40; ++i)
            for (int j = 0; j < 40; ++j)
                boxes.push_back({{i * 3.0, j * 3.0, 0}, {i * 3.0 + 2, j * 3.0 + 2, 2}});
        const QString path = dir.filePath("boxes.stl");
        testsupport::writeFile(path, binaryStl(boxes));
        return path;
    }
    // The load command, its file dialog answered with `path`.
    bool loadByCommand(const QString& path)
    {
        answerFileDialog(path);
        const int before = int(window->plate().volumes.size());
        testing::internal::CaptureStdout();
        window->LoadModelFile();
        testing::internal::GetCapturedStdout();
        return int(window->plate().volumes.size()) > before;
    }
    const zoltVolume& model(int i) { return *std::next(window->plate().volumes.begin(), i); }
};

class LoadOutOfMemory : public LowMemoryLoading, public ::testing::WithParamInterface<FailurePoint> {};

// Records each message, and whether room was still held back as it showed.
class HeldAsShown : public MessagePresenter {
public:
    explicit HeldAsShown(RecordingPresenter& recorder) : m_recorder(recorder) { setMessagePresenter(this); }
    ~HeldAsShown() override { setMessagePresenter(&m_recorder); }
    MessageAnswer present(QWidget* parent, const MessageRequest& request) override
    {
        held.push_back(memoryreserve::held());
        return m_recorder.present(parent, request);
    }
    std::vector<bool> held;

private:
    RecordingPresenter& m_recorder;
};

TEST_P(LoadOutOfMemory, SaysSoAndKeepsThePlate)
{
    testsupport::OmpThreads threads(4);
    openShown();
    ASSERT_TRUE(loadByCommand(writeCube(dir, "cube.stl", 20.0)));
    const QString boxes = manyBoxes();
    long total = 0;
    {
        // How many allocations a whole load makes on the other threads.
        const Injection counting(-1);
        ASSERT_TRUE(loadByCommand(boxes));
        total = counting.counted();
    }
    ASSERT_GT(total, 100) << "the load did not work on several threads";
    window->DeleteVolume(1);
    ASSERT_EQ(window->plate().volumes.size(), 1u);
    const size_t cubeFaces = model(0).faces.size();
    presenter.messages.clear();

    {
        const Injection failing(std::min(total - 1, long(double(total) * GetParam().share)));
        const HeldAsShown shown(presenter);
        EXPECT_FALSE(loadByCommand(boxes));
        // Told once the load has ended, from the event loop.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !presenter.messages.empty(); }, 60000));
        EXPECT_GT(failing.counted(), std::min(total - 1, long(double(total) * GetParam().share)))
            << "the failure never came";
        // The failure came past the new handler, as Qt's own do: the room
        // held back was free for the message and the plate behind it.
        EXPECT_EQ(shown.held, std::vector<bool> {false});
    }
    EXPECT_EQ(presenter.ids(), QStringList {"MainMsg_LoadOutOfMemory"});
    ASSERT_EQ(presenter.messages.size(), 1u);
    EXPECT_EQ(presenter.messages.front().args, QStringList {"boxes.stl"});
    EXPECT_EQ(presenter.messages.front().type, MsgError);
    ASSERT_EQ(window->plate().volumes.size(), 1u);
    EXPECT_EQ(model(0).faces.size(), cubeFaces);

    // Memory back, the same file loads.
    presenter.messages.clear();
    EXPECT_TRUE(loadByCommand(boxes));
    EXPECT_EQ(window->plate().volumes.size(), 2u);
    EXPECT_TRUE(presenter.messages.empty()) << presenter.ids().join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Points, LoadOutOfMemory,
                         ::testing::Values(FailurePoint {"first", 0.0}, FailurePoint {"quarter", 0.25},
                                           FailurePoint {"half", 0.5}, FailurePoint {"three quarters", 0.75},
                                           FailurePoint {"near the end", 0.99}));

using testsupport::AddressSpaceCap;
using testsupport::mappedBytes;

// A model of `triangles` triangles in a grid of boxes, far more than the cap
// leaves room for.
QString manyTriangles(const QTemporaryDir& dir, int triangles)
{
    std::vector<Box> boxes;
    const int side = int(std::ceil(std::sqrt(triangles / 12.0)));
    for (int i = 0; i < side && int(boxes.size()) * 12 < triangles; ++i)
        for (int j = 0; j < side && int(boxes.size()) * 12 < triangles; ++j)
            boxes.push_back({{i * 0.3, j * 0.3, 0}, {i * 0.3 + 0.2, j * 0.3 + 0.2, 0.2}});
    const QString path = dir.filePath("three million.stl");
    testsupport::writeFile(path, binaryStl(boxes));
    return path;
}

// Under a real cap on the address space a three-million-triangle model does
// not fit: the window says the file could not be loaded for want of memory,
// keeps the plate, and loads again once the cap is gone.
TEST_F(LowMemoryLoading, UnderACapOnTheAddressSpace)
{
    testsupport::OmpThreads threads(4);
    openShown();
    ASSERT_TRUE(loadByCommand(writeCube(dir, "cube.stl", 20.0)));
    // Once on all threads first: their stacks and their own heaps are mapped
    // before the cap, as in a window that has loaded before.
    ASSERT_TRUE(loadByCommand(manyBoxes()));
    window->DeleteVolume(1);
    const QString big = manyTriangles(dir, 3000000);
    presenter.messages.clear();
    {
        // The model needs several hundred megabytes; the cap leaves 160.
        const AddressSpaceCap cap(mappedBytes() + (rlim_t(160) << 20));
        ASSERT_TRUE(cap.set());
        EXPECT_FALSE(loadByCommand(big));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !presenter.messages.empty(); }, 60000));
    }
    EXPECT_EQ(presenter.ids(), QStringList {"MainMsg_LoadOutOfMemory"});
    ASSERT_FALSE(presenter.messages.empty());
    EXPECT_EQ(presenter.messages.front().args, QStringList {"three million.stl"});
    ASSERT_EQ(window->plate().volumes.size(), 1u);
    EXPECT_EQ(model(0).faces.size(), 12u);

    presenter.messages.clear();
    EXPECT_TRUE(loadByCommand(dir.filePath("boxes.stl")));
    EXPECT_EQ(window->plate().volumes.size(), 2u);
    EXPECT_TRUE(presenter.messages.empty()) << presenter.ids().join(' ').toStdString();
}

// The message as each language shows it in the program's own dialog.
struct LanguageText {
    const char* lang;
    const char* text;
};

void PrintTo(const LanguageText& l, std::ostream* os) { *os << l.lang; }

class LoadOutOfMemoryMessage : public LowMemoryLoading, public ::testing::WithParamInterface<LanguageText> {};

TEST_P(LoadOutOfMemoryMessage, InTheRealDialog)
{
    testsupport::OmpThreads threads(4);
    storeValue("lang", GetParam().lang);
    openShown();
    ASSERT_TRUE(loadByCommand(writeCube(dir, "cube.stl", 20.0)));
    const QString boxes = manyBoxes();

    setMessagePresenter(nullptr);
    ShownMessage shown;
    onNextMessageDialog(window.get(), &shown,
                        testsupport::shotFolder("loading") + QStringLiteral("/load-out-of-memory-%1.png").arg(GetParam().lang));
    {
        const Injection failing(0);
        EXPECT_FALSE(loadByCommand(boxes));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.text.isEmpty(); }, 60000));
    }
    setMessagePresenter(&presenter);
    EXPECT_EQ(shown.text, QString::fromUtf8(GetParam().text));
    EXPECT_TRUE(shown.errorIcon);
    EXPECT_EQ(window->plate().volumes.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, LoadOutOfMemoryMessage,
    ::testing::Values(
        LanguageText {"en", "There is not enough memory to load boxes.stl. The models already on the plate are kept; "
                            "close other programs or load a smaller model and try again."},
        LanguageText {"ko", "메모리가 부족하여 boxes.stl 파일을 불러올 수 없습니다. 플레이트에 있던 모델은 그대로 남아 "
                            "있습니다. 다른 프로그램을 닫거나 더 작은 모델을 불러와 다시 시도하십시오."},
        LanguageText {"zh", "内存不足，无法加载文件 boxes.stl。平台上已有的模型均已保留；请关闭其他程序或加载较小的模型后重试。"}),
    [](const ::testing::TestParamInfo<LanguageText>& info) { return std::string(info.param.lang); });

} // namespace
