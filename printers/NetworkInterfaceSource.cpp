/*
 * Copies the system's interface list into plain records in the order given; interfaces that are
 * down or loopback stay in, marked by their flags, so a caller must filter them itself.
 */
#include "printers/NetworkInterfaceSource.h"

#include <QNetworkInterface>

QList<NetworkInterfaceRecord> SystemInterfaceSource::interfaces() const
{
    QList<NetworkInterfaceRecord> out;
    for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces()) {
        NetworkInterfaceRecord record;
        record.name = nic.name();
        const auto flags = nic.flags();
        record.up = flags.testFlag(QNetworkInterface::IsUp);
        record.running = flags.testFlag(QNetworkInterface::IsRunning);
        record.loopback = flags.testFlag(QNetworkInterface::IsLoopBack);
        // An IPv6 entry has no broadcast address, so its broadcast field is a null QHostAddress.
        for (const QNetworkAddressEntry& entry : nic.addressEntries())
            record.entries.append({entry.ip(), entry.broadcast()});
        out.append(record);
    }
    return out;
}
