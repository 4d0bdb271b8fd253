#pragma once
// Shared by the print job and file transfer tests: a printer's raw port on
// loopback, a scripted USB channel that answers PJL, a machine interface table.
#include "printers/NetworkInterfaceSource.h"
#include "printers/PrinterData.h"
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

// A printer whose port is slow to open. On Linux a listener whose accept
// queue is full drops an incoming SYN, and the client sends it again after
// its first retransmission time-out (1 s): so while the printer holds, its
// queue (backlog 0, one entry) is kept full with a connection of its own, and
// a connect made then opens only at that second SYN once `release` has
// emptied the queue - about 1 s after it began, never after a fixed sleep in
// the printer. Every accepted connection is read to its end on the printer's
// own thread.
class SlowPrinter {
public:
    ~SlowPrinter();
    bool listen(const QString& address);
    // From now on connections wait in the kernel. Call when no connect is under way.
    bool hold();
    // Empties the queue: the waiting connect opens at its next SYN.
    void release();
    // The bytes of every connection that sent some, in the order accepted,
    // and how long after `hold` each such connection was accepted.
    std::vector<QByteArray> jobs() const;
    std::vector<qint64> acceptedAfterHoldMs() const;
    int accepted() const;

private:
    void serve();
    struct Peer {
        int fd;
        QByteArray data;
        qint64 acceptedMs;
        bool open;
    };
    int listener = -1;
    int filler = -1;
    QString address;
    std::atomic<bool> holding{false};
    std::atomic<bool> stopping{false};
    std::atomic<int> rounds{0};
    std::atomic<qint64> heldAtMs{0};
    mutable std::mutex mutex;
    std::vector<Peer> peers;
    std::thread server;
};

// A printer that reads the first `stallAfter` bytes of its job's connection,
// then stops reading until `resume`, and then reads to the end on its own
// thread with plain sockets, so it tells a reset from a clean end.
class StallingPrinter {
public:
    enum class End { Open, Clean, Reset };
    // The first `ignored` connections (the window's port check) are read to
    // their end and forgotten.
    explicit StallingPrinter(qint64 stallAfter, int ignored = 0) : stallAfter(stallAfter), ignored(ignored) {}
    ~StallingPrinter();
    bool listen(const QString& address);
    // The printer has read its first bytes and stopped.
    bool stalled() const { return isStalled.load(); }
    // Bytes the printer's kernel holds that it has not read yet (0 without a connection).
    qint64 queued() const;
    void resume();
    // Waits up to `ms` until the printer has stopped reading and nothing more
    // has reached its kernel for a while; false when that never happened.
    bool waitUntilSettled(int ms);
    // Waits up to `ms` for the connection to end; its end.
    End waitForEnd(int ms);

    std::atomic<long long> read{0};
    QByteArray data;   // what was read, complete once the connection ended
    int connections() const { return accepted.load(); }

private:
    End serve(int fd);

    qint64 stallAfter;
    int ignored;
    int listener = -1;
    std::atomic<int> peer{-1};
    std::atomic<int> accepted{0};
    std::atomic<bool> isStalled{false};
    std::atomic<bool> resumed{false};
    std::atomic<int> end{int(End::Open)};
    std::thread reader;
};

// A USB channel of the family: answers PJL inquiries from a table, keeps the
// job's bytes, and fails writes as scripted. A failed write closes it, as it
// closes the synchronous channel, unless it keeps open as the asynchronous
// one does. PLOVA_TEST_ANSWER_DELAY_MS delays every answer it hands out.
class ScriptedChannel : public Communication {
public:
    struct State {
        std::mutex mutex;
        std::map<std::string, std::string> pjl;
        std::deque<std::string> replies;
        std::string job;        // bytes of the print job
        int failuresLeft = 0;   // the next job writes that fail
        int takenBeforeFailure = 0; // bytes the first failing write still takes
        bool keepsOpen = false; // after a failed write
        int failedWrites = 0;
        int writesWhenClosed = 0; // refused at once, nothing taken
    };
    explicit ScriptedChannel(std::shared_ptr<State> state) : state(std::move(state)) {}
    bool WriteDataToPrinter(const char* data, int size, int* moved, const std::atomic<bool>*) override;
    int ReadDataFromPrinter(char* buffer, int size, const std::atomic<bool>*) override;
    bool ResetAllPipe() override { return true; }
    bool isOpen() const override { return open; }

private:
    std::shared_ptr<State> state;
    std::atomic<bool> open{true};
};

// One running network interface with a broadcast address.
class OneInterface : public NetworkInterfaceSource {
public:
    QList<NetworkInterfaceRecord> interfaces() const override;
};

// The window's record of the network printer "P1" of `model` at `address`.
inline PrinterData networkPrinter(const QString& address, const QString& model)
{
    PrinterData record;
    record.connectionType = QStringLiteral("Network");
    record.printerName = QStringLiteral("P1");
    record.ip = address;
    record.model = model;
    return record;
}

// `size` bytes of a repeating pattern that tells the chunks apart.
QByteArray pattern(qint64 size);

} // namespace printjobtest
