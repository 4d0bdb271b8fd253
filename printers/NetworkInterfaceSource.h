#pragma once
// Where the local address search reads the machine's interfaces from: the
// system, or a table in tests.
#include <QHostAddress>
#include <QList>
#include <QString>

struct NetworkAddressEntry {
    QHostAddress ip;
    QHostAddress broadcast;
};

struct NetworkInterfaceRecord {
    QString name;
    bool up = false;
    bool running = false;
    bool loopback = false;
    QList<NetworkAddressEntry> entries;
};

class NetworkInterfaceSource {
public:
    virtual ~NetworkInterfaceSource() = default;
    // In the order the operating system lists them.
    virtual QList<NetworkInterfaceRecord> interfaces() const = 0;
};

// The machine's own interfaces (QNetworkInterface).
class SystemInterfaceSource : public NetworkInterfaceSource {
public:
    QList<NetworkInterfaceRecord> interfaces() const override;
};
