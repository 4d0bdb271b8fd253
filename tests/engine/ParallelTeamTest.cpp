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
#include <functional>
#include <gtest/gtest.h>
#include <omp.h>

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

class ParallelTeam : public ::testing::TestWithParam<TeamCase> {};

TEST_P(ParallelTeam, WorkNeedsNoNewThreadOnceTheTeamStands)
{
    const TeamCase& c = GetParam();
    if (!qEnvironmentVariableIsSet("PLOVA_TEAM_CHILD")) {
        // The child's own watchdog ends it well before this guard.
        testsupport::runCurrentTestInChild("PLOVA_TEAM_CHILD", 300000);
        return;
    }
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

} // namespace
