#pragma once
// Shared by the discovery tests: the interface table on the process's own
// loopback block, the match list, screenshots and captured browser pages.
#include "harness/common/TestNet.h"
#include "model/ModelMatchList.h"
#include "printers/NetworkInterfaceSource.h"

#include <QDir>
#include <QObject>
#include <QUrl>
#include <QWidget>
#include <memory>

namespace discoverytest {

class TableInterfaces : public NetworkInterfaceSource {
public:
    QList<NetworkInterfaceRecord> list;
    QList<NetworkInterfaceRecord> interfaces() const override { return list; }
    // One interface up with the block's first address, as if it were the machine's network.
    static TableInterfaces loopbackNetwork()
    {
        TableInterfaces t;
        NetworkInterfaceRecord nic;
        nic.name = "test0";
        nic.up = nic.running = true;
        nic.entries.append({QHostAddress(testnet::address(1)), QHostAddress(testnet::address(255))});
        t.list.append(nic);
        return t;
    }
};

inline std::shared_ptr<ModelMatchList> matchList()
{
    static const std::shared_ptr<ModelMatchList> list = [] {
        auto made = std::make_shared<ModelMatchList>();
        made->matchList.append(qMakePair(QString("KV-520"), QString("KV520")));
        made->matchList.append(qMakePair(QString("KV-630"), QString("KV630")));
        return made;
    }();
    return list;
}

void useAppImages();

// Takes the pages the program opens in the system browser.
class OpenedPages : public QObject {
    Q_OBJECT
public:
    OpenedPages();
    ~OpenedPages() override;
    QList<QUrl> pages;
public slots:
    void open(const QUrl& url) { pages << url; }
};

} // namespace discoverytest
