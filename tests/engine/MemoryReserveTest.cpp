// The rule for an allocation that fails once the room is held back, row by
// row of the table in MemoryReserve.h, each under a real cap on the address
// space in a child process of its own.
#include "common/AddressSpaceCap.h"
#include "common/TestSupport.h"
#include "engine/MemoryReserve.h"

#include <chrono>
#include <gtest/gtest.h>
#include <new>
#include <thread>

namespace {

// The main thread stands for the window's: a step there catches as a worker does.
enum class Where { PlainThread, CaughtThread, WindowStep, WindowOutsideStep };

struct RuleCase {
    const char* name;
    Where where;
    size_t bytes;
    bool roomGivenFirst; // another failure took the room already
    // What the rule does.
    bool throws;
    bool heldAfter;
    bool noticed;
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

constexpr size_t kTiB = size_t(1) << 40;
// More than the cap leaves, less than the room held back.
constexpr size_t kFitsTheRoom = size_t(128) << 20;

const RuleCase kCases[] = {
    {"impossible_on_a_plain_thread", Where::PlainThread, kTiB, false, true, true, false},
    {"impossible_in_a_step", Where::WindowStep, kTiB, false, true, true, false},
    {"plain_thread", Where::PlainThread, kFitsTheRoom, false, false, false, true},
    {"plain_thread_room_gone", Where::PlainThread, kFitsTheRoom, true, true, false, false},
    {"thread_that_catches", Where::CaughtThread, kFitsTheRoom, false, true, true, false},
    // Kept for the window to give back as it tells: the step's unwinding frees first.
    {"window_step", Where::WindowStep, kFitsTheRoom, false, true, true, false},
    {"window_outside_a_step", Where::WindowOutsideStep, kFitsTheRoom, false, false, false, true},
};

// One allocation of `bytes` under a cap that leaves 64 MiB; true when it threw.
bool allocateUnderCap(size_t bytes, bool caught)
{
    const memoryreserve::FailureCaught* catches = caught ? new memoryreserve::FailureCaught : nullptr;
    bool threw = false;
    {
        const testsupport::AddressSpaceCap cap(testsupport::mappedBytes() + (rlim_t(64) << 20));
        EXPECT_TRUE(cap.set());
        try {
            char* block = new char[bytes];
            block[bytes - 1] = 1;
            delete[] block;
        } catch (const std::bad_alloc&) {
            threw = true;
        }
    }
    delete catches;
    return threw;
}

class MemoryRule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(MemoryRule, FollowsTheTable)
{
    const RuleCase& c = GetParam();
    if (!qEnvironmentVariableIsSet("PLOVA_RESERVE_CHILD")) {
        testsupport::runCurrentTestInChild("PLOVA_RESERVE_CHILD", 120000);
        return;
    }
    ASSERT_TRUE(memoryreserve::install());
    ASSERT_TRUE(memoryreserve::held());
    if (c.roomGivenFirst) {
        ASSERT_TRUE(memoryreserve::release());
    }
    bool threw = false;
    const auto start = std::chrono::steady_clock::now();
    if (c.where == Where::PlainThread || c.where == Where::CaughtThread) {
        std::thread plain([&] { threw = allocateUnderCap(c.bytes, c.where == Where::CaughtThread); });
        plain.join();
    } else {
        threw = allocateUnderCap(c.bytes, c.where == Where::WindowStep);
    }
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(threw, c.throws);
    EXPECT_EQ(memoryreserve::held(), c.heldAfter);
    EXPECT_EQ(memoryreserve::takeFailureNotice(), c.noticed);
    // Nothing waits inside an allocation: a failure that once waited 10 s
    // for room ends here at once. Only a hang guard, far above any busy run.
    EXPECT_LT(took, std::chrono::seconds(5));
}

INSTANTIATE_TEST_SUITE_P(Rows, MemoryRule, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

} // namespace
