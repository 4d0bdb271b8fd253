#pragma once
// Loopback addresses for the agents and listeners a test starts.
//
// Each test process claims a block 127.<n>.0.0/16 of its own by holding an
// flock on /tmp/plova-test-net-<n>.lock for as long as it lives; the kernel
// drops the lock when the process ends, however it ends. So the programs of
// one ctest run, and the suites of other work trees on the same machine, never
// meet on an address, and a search over the block (the program's own plan from
// an interface at 127.<n>.0.1 covers the /16) finds only this process's agents.
// 127.0.x.x is never handed out: fixed local services live there.
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace testnet {

const int firstBlock = 32;
const int lastBlock = 254;

// Claims the first free block from firstBlock + start on (wrapping round) and
// returns its second octet. The lock is held until the process ends.
inline int claimBlock(unsigned start)
{
    const unsigned count = unsigned(lastBlock - firstBlock + 1);
    for (unsigned i = 0; i < count; ++i) {
        const int n = firstBlock + int((start + i) % count);
        char path[64];
        std::snprintf(path, sizeof path, "/tmp/plova-test-net-%d.lock", n);
        const int fd = ::open(path, O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return n; // fd stays open: the claim lasts the process's life
        ::close(fd);
    }
    std::fprintf(stderr, "testnet: every loopback block 127.%d-%d.0.0/16 is claimed\n", firstBlock, lastBlock);
    std::abort();
}

// The second octet of this process's block; claimed on first use.
inline int block()
{
    // Start where the process id points, so concurrent claims rarely race for one file.
    static const int n = claimBlock(unsigned(::getpid()) * 2654435761u);
    return n;
}

// "127.<n>.0.<host>": the address of agent or listener `host` (1-254).
inline QString address(int host)
{
    return QStringLiteral("127.%1.0.%2").arg(block()).arg(host);
}

// The four octets of address(host), as a user types them.
inline QStringList octets(int host)
{
    return {QStringLiteral("127"), QString::number(block()), QStringLiteral("0"), QString::number(host)};
}

// The same address with every octet written in three digits ("127.045.000.005").
inline QString zeroPadded(const QString& dotted)
{
    QStringList parts = dotted.split(QLatin1Char('.'));
    for (QString& p : parts)
        p = p.rightJustified(3, QLatin1Char('0'));
    return parts.join(QLatin1Char('.'));
}

} // namespace testnet
