// Threads that parallel work needs are started while memory is plentiful:
// under a cap on the address space that leaves no room for a new thread's
// stack, work that would start one runs on the threads already there. Each
// case runs in a child process of its own, whose threads nothing else made.
#include "common/AddressSpaceCap.h"
#include "common/TestSupport.h"
#include "engine/ParallelTeam.h"

#include <QImage>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <malloc.h>
#include <memory>
#include <mutex>
#include <omp.h>
#include <thread>
#include <vector>

namespace {

struct TeamCase {
    const char* name;
    std::function<void()> makeEarly;
    // Work that needs the threads; true when it was done whole.
    std::function<bool()> work;
};

void PrintTo(const TeamCase& c, std::ostream* os) { *os << c.name; }

const TeamCase kCases[] = {
    {"openmp",
     [] { engine::makeParallelTeam(); },
     [] {
         std::atomic<int> ran {0};
#pragma omp parallel num_threads(omp_get_max_threads())
         ran.fetch_add(1);
         return ran.load() == omp_get_max_threads();
     }},
    {"image_conversion",
     [] { engine::keepPoolThreads(); },
     [] {
         // Large enough that the conversion is split over the pool.
         QImage image(512, 512, QImage::Format_ARGB32_Premultiplied);
         image.fill(0x80402010u);
         const QImage converted = image.convertToFormat(QImage::Format_ARGB32);
         // Every piece done: the first row and the last alike, unpremultiplied.
         return converted.format() == QImage::Format_ARGB32 && converted.pixel(0, 0) == converted.pixel(511, 511) &&
                qAlpha(converted.pixel(0, 0)) == 0x80 && qRed(converted.pixel(0, 0)) > 0x70;
     }},
};

// True in the child process the test runs in, whose threads nothing else
// made; in the parent, runs the test there and is false.
bool inAChildOfItsOwn()
{
    if (qEnvironmentVariableIsSet("PLOVA_TEAM_CHILD"))
        return true;
    // The child's own watchdog ends a hang well before this guard.
    testsupport::runCurrentTestInChild("PLOVA_TEAM_CHILD", 300000);
    return false;
}

class ParallelTeam : public ::testing::TestWithParam<TeamCase> {};

TEST_P(ParallelTeam, WorkNeedsNoNewThreadOnceTheTeamStands)
{
    const TeamCase& c = GetParam();
    if (!inAChildOfItsOwn())
        return;
    c.makeEarly();
    bool whole = false;
    {
        // A wait that never ends is the fault: the watchdog ends the child then.
        const testsupport::Watchdog watchdog(std::chrono::seconds(120),
                                             "the work waits for a thread that never started");
        // Room for the work's own memory, none for a thread's stack.
        testsupport::AddressSpaceCap cap(testsupport::mappedBytes() + (rlim_t(4) << 20));
        ASSERT_TRUE(cap.set());
        whole = c.work();
    }
    EXPECT_TRUE(whole);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParallelTeam, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TeamCase>& info) { return std::string(info.param.name); });

// Under a cap on the address space malloc's heaps hold at most a quarter of
// it. Each holds 64 MiB, and a full one where the cap leaves no aligned
// 64 MiB for another maps a page for every small allocation, several system
// calls each: near the cap's edge that slowed the window's start to minutes.
class ThreadHeaps : public ::testing::Test {
protected:
    // In the test's own child, sets the cap as the program starts under one:
    // before the threads are kept small. False in the parent.
    bool inChildUnderCap(rlim_t capBytes)
    {
        if (!inAChildOfItsOwn())
            return false;
        // What the test's own libraries map stays well below the room.
        EXPECT_LT(testsupport::mappedBytes(), capBytes / 4);
        m_cap = std::make_unique<testsupport::AddressSpaceCap>(capBytes);
        EXPECT_TRUE(m_cap->set());
        engine::keepThreadsSmall();
        return !HasFailure();
    }

    // Runs `work` on `count` threads at once: each has started before any runs it.
    static void onThreads(int count, const std::function<void(int)>& work)
    {
        std::mutex lock;
        std::condition_variable changed;
        int started = 0;
        std::vector<std::thread> threads;
        for (int i = 0; i < count; ++i)
            threads.emplace_back([&, i] {
                {
                    std::unique_lock<std::mutex> held(lock);
                    ++started;
                    changed.notify_all();
                    changed.wait(held, [&] { return started == count; });
                }
                work(i);
            });
        for (std::thread& t : threads)
            t.join();
    }

private:
    std::unique_ptr<testsupport::AddressSpaceCap> m_cap;
};

TEST_F(ThreadHeaps, HoldAQuarterOfTheCapAtMost)
{
    constexpr rlim_t kCap = rlim_t(1) << 30;
    if (!inChildUnderCap(kCap))
        return;
    // Threads that allocate at once take heaps of their own, up to the limit.
    std::mutex lock;
    rlim_t withStacks = 0, withHeaps = 0;
    std::vector<void*> blocks(16);
    int allocated = 0;
    std::condition_variable changed;
    onThreads(int(blocks.size()), [&](int i) {
        std::unique_lock<std::mutex> held(lock);
        if (withStacks == 0)
            withStacks = testsupport::mappedBytes();
        held.unlock();
        blocks[size_t(i)] = std::malloc(64);
        held.lock();
        if (++allocated == int(blocks.size())) {
            withHeaps = testsupport::mappedBytes();
            changed.notify_all();
        }
        // Each holds its heap until all have allocated.
        changed.wait(held, [&] { return allocated == int(blocks.size()); });
    });
    for (void* b : blocks)
        std::free(b);
    EXPECT_LE(withHeaps - withStacks, kCap / 4) << "the heaps took " << ((withHeaps - withStacks) >> 20) << " MiB";
}

TEST_F(ThreadHeaps, SmallAllocationsUpToTheCapAreNotMappedOneByOne)
{
    // Room for one heap.
    if (!inChildUnderCap(rlim_t(448) << 20))
        return;
    constexpr size_t kBlock = size_t(16) << 10; // well below the mmap threshold
    constexpr size_t kPerThread = size_t(48) << 20;
    std::vector<std::vector<void*>> blocks(8);
    for (std::vector<void*>& mine : blocks)
        mine.reserve(kPerThread / kBlock);
    onThreads(int(blocks.size()), [&blocks](int i) {
        // Until the cap is reached.
        for (size_t n = 0; n < kPerThread / kBlock; ++n) {
            void* block = std::malloc(kBlock);
            if (!block)
                return;
            static_cast<char*>(block)[0] = 1;
            blocks[size_t(i)].push_back(block);
        }
    });
    size_t taken = 0;
    for (const std::vector<void*>& mine : blocks)
        taken += mine.size() * kBlock;
    const size_t mappedOneByOne = size_t(mallinfo2().hblks);
    for (std::vector<void*>& mine : blocks)
        for (void* b : mine)
            std::free(b);
    EXPECT_GT(taken, size_t(64) << 20) << "the cap left the threads too little";
    EXPECT_LT(mappedOneByOne, 64u) << "of " << taken / kBlock << " small allocations";
}

} // namespace
