#pragma once
// Which addresses a network search probes. The plan is a pure function of the
// machine's own address and a scanning thread's start index, so it can be
// checked without sending anything.
#include <QHostAddress>
#include <QStringList>
#include <QVector>
#include <functional>

namespace discovery {

// Third octets in scan order: L, L+1, L-1, L+2, L-2, ..., L-127, L+128, each
// modulo 256, so the local subnet and its neighbours come first.
QVector<int> thirdOctetOrder(int localThird);

// The addresses one of the eight scanning threads probes: for every third octet
// in scan order, the last octets start, start + 8, ..., start + 248. Empty for
// an address that is not a dotted IPv4 address.
QStringList searchPlan(const QHostAddress& local, int startIndex);

// Only the addresses of 127.0.0.0/8.
QStringList loopbackOnly(const QStringList& plan);

// True when PLOVA_SCAN_LOOPBACK_ONLY is set: every plan the program builds then
// stays on loopback, so a test or CI run never probes the machine's network.
bool scanLimitedToLoopback();

// The plan the program scans: searchPlan, cut to loopback when asked.
QStringList programSearchPlan(const QHostAddress& local, int startIndex);

// How the search dialog gets each thread's plan. Tests replace it with a
// loopback plan; null restores programSearchPlan.
using SearchPlanFactory = std::function<QStringList(const QHostAddress& local, int startIndex)>;
void setSearchPlanFactory(SearchPlanFactory factory);
QStringList planFor(const QHostAddress& local, int startIndex);

} // namespace discovery
