// Loading a model when memory runs out inside the loader's parallel work: the
// window says so and the plate keeps what it held. The failure is injected:
// while armed, the n-th allocation made on another thread of an OpenMP region
// fails, as it would under a cap on the address space.
#include "LoadingFixtures.h"
#include "WindowFixture.h"
#include "common/OmpThreads.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <atomic>
#include <cstdlib>
#include <iterator>
#include <new>
#include <omp.h>

namespace {

std::atomic<bool> g_counting {false};
std::atomic<long> g_regionAllocations {0};
std::atomic<long> g_failAt {-1}; // the allocation that fails, counted from 0; -1 for none

bool failsNow()
{
    if (!g_counting.load(std::memory_order_relaxed) || !omp_in_parallel() || omp_get_thread_num() == 0)
        return false;
    const long n = g_regionAllocations.fetch_add(1, std::memory_order_relaxed);
    return n == g_failAt.load(std::memory_order_relaxed);
}

} // namespace

void* operator new(std::size_t size)
{
    if (failsNow())
        throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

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

class LoadOutOfMemory : public WindowTest, public ::testing::WithParamInterface<FailurePoint> {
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
        EXPECT_FALSE(loadByCommand(boxes));
        EXPECT_GT(failing.counted(), std::min(total - 1, long(double(total) * GetParam().share)))
            << "the failure never came";
    }
    EXPECT_EQ(presenter.ids(), QStringList {"MainMsg_OutOfMemory"});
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

} // namespace
