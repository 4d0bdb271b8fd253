// A read the window walks away from after it has handed its models over (its
// end told, the models not yet taken) lets them go on the reading thread,
// never on the window's: a program of its own, since it replaces the
// deallocation functions to see which thread frees the big tables.
#include "mainwindow/ModelRead.h"

#include "common/BinaryStl.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <malloc.h>
#include <memory>
#include <new>
#include <pthread.h>

namespace {

// Blocks this large are the model's tables; nothing else of the test frees one.
constexpr size_t kBigBlock = size_t(1) << 20;

std::atomic<bool> g_watching {false};
pthread_t g_windowThread;
std::atomic<int> g_bigOnWindow {0};
std::atomic<int> g_bigElsewhere {0};

void noteFree(void* p) noexcept
{
    if (!p || !g_watching.load(std::memory_order_relaxed) || malloc_usable_size(p) < kBigBlock)
        return;
    if (pthread_equal(pthread_self(), g_windowThread))
        ++g_bigOnWindow;
    else
        ++g_bigElsewhere;
}

} // namespace

void operator delete(void* p) noexcept
{
    noteFree(p);
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    noteFree(p);
    std::free(p);
}

namespace {

// Far beyond reading the file on a busy machine.
constexpr int kDeadlineMs = 300000;

bool waitUntilNoRead()
{
    QElapsedTimer clock;
    clock.start();
    while (ModelRead::reading() != 0) {
        if (clock.elapsed() > kDeadlineMs)
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    return true;
}

// A binary STL of separate small boxes: about 100,000 triangles, whose face
// and vertex tables are blocks of megabytes.
QString writeBoxes(const QTemporaryDir& dir)
{
    std::vector<binarystl::Triangle> triangles;
    for (int i = 0; i < 8400; ++i) {
        const float x = float(i % 100) * 3.0f, y = float(i / 100) * 3.0f;
        const binarystl::Corner c[8] = {{x, y, 0},     {x + 1, y, 0},     {x, y + 1, 0},     {x + 1, y + 1, 0},
                                        {x, y, 1},     {x + 1, y, 1},     {x, y + 1, 1},     {x + 1, y + 1, 1}};
        const int faces[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                                  {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
        for (const auto& f : faces)
            triangles.push_back({c[f[0]], c[f[1]], c[f[2]]});
    }
    const QString path = dir.filePath(QStringLiteral("boxes.stl"));
    EXPECT_TRUE(binarystl::write(path, triangles));
    return path;
}

struct WalkCase {
    const char* name;
    bool destroyed; // the window lets go of the read itself, not only abandon()
};

void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

class AbandonAfterHandOver : public ::testing::TestWithParam<WalkCase> {};

TEST_P(AbandonAfterHandOver, FreesTheModelsOnTheReadingThread)
{
    QTemporaryDir dir;
    const QString path = writeBoxes(dir);
    auto read = std::make_unique<ModelRead>(path.toUtf8());
    QSignalSpy ended(read.get(), &ModelRead::ended);
    read->start();
    ASSERT_TRUE(ended.wait(kDeadlineMs));
    ASSERT_EQ(read->outcome(), ModelRead::Outcome::Read);
    // The read's own work is over: what is freed from here on is the models.
    ASSERT_TRUE(waitUntilNoRead());

    g_windowThread = pthread_self();
    g_bigOnWindow = 0;
    g_bigElsewhere = 0;
    g_watching = true;
    QElapsedTimer walk;
    walk.start();
    if (GetParam().destroyed)
        read.reset();
    else
        read->abandon();
    // For the record only.
    std::printf("%s: %lld us on the window's thread\n", GetParam().name, static_cast<long long>(walk.nsecsElapsed() / 1000));
    const bool gone = waitUntilNoRead();
    g_watching = false;

    EXPECT_TRUE(gone);
    EXPECT_EQ(g_bigOnWindow.load(), 0) << "big tables freed on the window's thread";
    // The faces and the vertices at least.
    EXPECT_GE(g_bigElsewhere.load(), 2);
    if (read) {
        EXPECT_TRUE(read->takeModels().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Walks, AbandonAfterHandOver,
                         ::testing::Values(WalkCase {"abandoned", false}, WalkCase {"destroyed", true}),
                         [](const ::testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.name); });

} // namespace
