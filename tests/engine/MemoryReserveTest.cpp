// An allocation that fails once the room is held back throws at once, on any
// thread, and leaves the room for the window to give back as it tells; each
// case under a real cap on the address space in a child process of its own.
#include "common/AddressSpaceCap.h"
#include "common/TestSupport.h"
#include "engine/MemoryReserve.h"

#include <chrono>
#include <gtest/gtest.h>
#include <new>
#include <thread>

namespace {

struct RuleCase {
    const char* name;
    bool onPlainThread; // else the main thread, standing for the window's
    size_t bytes;
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

constexpr size_t kTiB = size_t(1) << 40;
// More than the cap leaves, less than the room held back.
constexpr size_t kFitsTheRoom = size_t(128) << 20;

const RuleCase kCases[] = {
    {"impossible_on_a_plain_thread", true, kTiB},
    {"impossible_on_the_main_thread", false, kTiB},
    {"plain_thread", true, kFitsTheRoom},
    {"main_thread", false, kFitsTheRoom},
};

// One allocation of `bytes` under a cap that leaves 64 MiB; true when it threw.
bool allocateUnderCap(size_t bytes)
{
    const testsupport::AddressSpaceCap cap(testsupport::mappedBytes() + (rlim_t(64) << 20));
    EXPECT_TRUE(cap.set());
    try {
        char* block = new char[bytes];
        block[bytes - 1] = 1;
        delete[] block;
    } catch (const std::bad_alloc&) {
        return true;
    }
    return false;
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
    bool threw = false;
    const auto start = std::chrono::steady_clock::now();
    if (c.onPlainThread) {
        std::thread plain([&] { threw = allocateUnderCap(c.bytes); });
        plain.join();
    } else {
        threw = allocateUnderCap(c.bytes);
    }
    const auto took = std::chrono::steady_clock::now() - start;
    // The room stays for the window's guard to give back as it tells.
    EXPECT_TRUE(threw);
    EXPECT_TRUE(memoryreserve::held());
    // Nothing waits inside an allocation: a failure that once waited 10 s
    // for room ends here at once. Only a hang guard, far above any busy run.
    EXPECT_LT(took, std::chrono::seconds(5));
}

INSTANTIATE_TEST_SUITE_P(Rows, MemoryRule, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

} // namespace
