#pragma once
// Shared by the print job and file transfer tests: a printer's raw port on
// loopback, a scripted USB channel that answers PJL, a machine interface table.
#include "printers/NetworkInterfaceSource.h"
#include "printers/usb/Communication.h"

#include <QByteArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <atomic>
#include <deque>
#include <thread>
#include <vector>
#include <mutex>
#include <string>
#include <map>

namespace printjobtest {

// The raw print port of one loopback address, in the test's thread.
class Receiver : public QObject {
public:
    enum Mode { Keep, Count, Paused };
    explicit Receiver(Mode mode = Keep) : mode(mode) {}
    bool listen(const QString& address);
    void setMode(Mode m);

    QByteArray data;
    qint64 received = 0;
    int connections = 0;
    QTcpServer server;
    QTcpSocket* peer = nullptr;

private:
    void drain();
    Mode mode;
};

// A printer that takes bytes as fast as it can on its own thread and only
// counts them (plain sockets: no event loop between reads).
class CountingPrinter {
public:
    ~CountingPrinter();
    bool listen(const QString& address);
    std::atomic<long long> received{0};
    std::atomic<bool> closed{false};

private:
    int listener = -1;
    std::thread reader;
};

// A USB channel of the family: answers PJL inquiries from a table, keeps the
// job's bytes, and fails writes as scripted.
class ScriptedChannel : public Communication {
public:
    struct State {
        std::mutex mutex;
        std::map<std::string, std::string> pjl;
        std::deque<std::string> replies;
        std::string job;        // bytes of the print job
        int failuresLeft = 0;   // the next job writes that fail
        int takenBeforeFailure = 0; // bytes the first failing write still takes
        int failedWrites = 0;
    };
    explicit ScriptedChannel(std::shared_ptr<State> state) : state(std::move(state)) {}
    bool WriteDataToPrinter(const char* data, int size, int* moved, const std::atomic<bool>*) override;
    int ReadDataFromPrinter(char* buffer, int size, const std::atomic<bool>*) override;
    bool ResetAllPipe() override { return true; }

private:
    std::shared_ptr<State> state;
};

// One running network interface with a broadcast address.
class OneInterface : public NetworkInterfaceSource {
public:
    QList<NetworkInterfaceRecord> interfaces() const override;
};

// `size` bytes of a repeating pattern that tells the chunks apart.
QByteArray pattern(qint64 size);

} // namespace printjobtest
