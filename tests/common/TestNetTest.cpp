// Loopback blocks for tests: a block stays one process's while it lives, and
// is free again once that process has ended.
#include "harness/common/TestNet.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Claims a block in a child process from `start` on; -1 when that failed.
int claimInChild(unsigned start)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        const int n = testnet::claimBlock(start);
        const ssize_t written = ::write(fds[1], &n, sizeof n);
        ::_exit(written == sizeof n ? 0 : 1);
    }
    ::close(fds[1]);
    int n = -1;
    if (child < 0 || ::read(fds[0], &n, sizeof n) != ssize_t(sizeof n))
        n = -1;
    ::close(fds[0]);
    int status = 0;
    if (child > 0)
        ::waitpid(child, &status, 0);
    return n;
}

TEST(TestNet, AnotherProcessNeverGetsThisProcesssBlock)
{
    const int mine = testnet::block();
    ASSERT_GE(mine, testnet::firstBlock);
    ASSERT_LE(mine, testnet::lastBlock);
    EXPECT_EQ(testnet::address(5), QString("127.%1.0.5").arg(mine));
    EXPECT_EQ(testnet::octets(5).join('.'), testnet::address(5));
    EXPECT_EQ(testnet::zeroPadded("127.45.0.5"), "127.045.000.005");

    // Asking for exactly this block from another process skips it.
    const int theirs = claimInChild(unsigned(mine - testnet::firstBlock));
    EXPECT_GE(theirs, testnet::firstBlock);
    EXPECT_NE(theirs, mine);
}

TEST(TestNet, AnEndedProcesssBlockIsFreeAgain)
{
    const int ended = claimInChild(unsigned(testnet::block() + 1 - testnet::firstBlock));
    ASSERT_GE(ended, testnet::firstBlock);
    EXPECT_EQ(testnet::claimBlock(unsigned(ended - testnet::firstBlock)), ended);
}

} // namespace
