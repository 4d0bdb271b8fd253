/*
 * Builds the list of addresses a scanning thread probes, nearest subnets first. planFor is the
 * entry that honours an installed factory; without one it falls back to programSearchPlan, which
 * filters searchPlan's result. The factory is the only state, and no lock guards it, so it must
 * not be replaced while another thread calls planFor.
 */
#include "printers/SearchPlan.h"

namespace discovery {

namespace {
SearchPlanFactory& installedFactory()
{
    static SearchPlanFactory factory;
    return factory;
}

int wrap(int octet)
{
    // The remainder of a negative number is negative in C++, hence the second step: -3 gives -3,
    // then 253.
    return ((octet % 256) + 256) % 256;
}
} // namespace

QVector<int> thirdOctetOrder(int localThird)
{
    QVector<int> order;
    order.reserve(256);
    // Each round adds one octet below and one above. From 1 the order runs 1, 2, 0, 3, 255, 4; the
    // 256 values are consecutive before wrapping, so each octet appears exactly once.
    for (int k = 0; k < 128; ++k) {
        order.append(wrap(localThird - k));
        order.append(wrap(localThird + 1 + k));
    }
    return order;
}

QStringList searchPlan(const QHostAddress& local, int startIndex)
{
    QStringList plan;
    if (local.protocol() != QAbstractSocket::IPv4Protocol || startIndex < 0 || startIndex > 7)
        return plan;
    const QStringList parts = local.toString().split(QLatin1Char('.'));
    if (parts.size() != 4)
        return plan;
    const QString prefix = parts[0] + QLatin1Char('.') + parts[1] + QLatin1Char('.');
    plan.reserve(256 * 32);
    for (int third : thirdOctetOrder(parts[2].toInt())) {
        const QString subnet = prefix + QString::number(third) + QLatin1Char('.');
        // Start 3 gives 3, 11, up to 251. The eight starts 0 to 7 share no address and together
        // cover 0 to 255.
        for (int i = 0; i < 32; ++i)
            plan.append(subnet + QString::number(startIndex + 8 * i));
    }
    return plan;
}

QStringList loopbackOnly(const QStringList& plan)
{
    QStringList kept;
    for (const QString& address : plan) {
        // Text that does not parse as an address has no IPv4 protocol and is dropped, so a host
        // name never passes.
        const QHostAddress host(address);
        if (host.protocol() == QAbstractSocket::IPv4Protocol && (host.toIPv4Address() >> 24) == 127)
            kept.append(address);
    }
    return kept;
}

bool scanLimitedToLoopback()
{
    return qEnvironmentVariableIsSet("PLOVA_SCAN_LOOPBACK_ONLY");
}

QStringList programSearchPlan(const QHostAddress& local, int startIndex)
{
    QStringList plan = searchPlan(local, startIndex);
    return scanLimitedToLoopback() ? loopbackOnly(plan) : plan;
}

void setSearchPlanFactory(SearchPlanFactory factory)
{
    installedFactory() = std::move(factory);
}

QStringList planFor(const QHostAddress& local, int startIndex)
{
    const SearchPlanFactory& factory = installedFactory();
    QStringList plan = factory ? factory(local, startIndex) : programSearchPlan(local, startIndex);
    // The limit holds for a replaced factory too: nothing built here leaves loopback.
    return scanLimitedToLoopback() ? loopbackOnly(plan) : plan;
}

} // namespace discovery
