/*
 * Simulates printers for print job tests: TCP listeners on the raw print port that keep, count,
 * stall or delay what a sender delivers, and an in-memory channel that answers PJL inquiries and
 * fails writes to a script. The Qt receiver works through socket signals, while the three
 * raw-socket printers run a thread started by listen() and share flags, counters and buffers with
 * the test. Their destructors first make that thread stop, then join it, and close the listener
 * last because the thread uses it until it ends.
 */
#include "PrintJobSupport.h"

#include "SnmpAgentFixture.h"

#include <QHostAddress>
#include <QElapsedTimer>
#include <QThread>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace printjobtest {

namespace {

// Read from the steady clock, so that differences between two readings are not bent by a change of
// the wall clock.
qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

sockaddr_in printPort(const QString& address)
{
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(9100);
    ::inet_pton(AF_INET, address.toLatin1().constData(), &at.sin_addr);
    return at;
}

// A socket listening on the raw print port of `address`, waiting up to 30 s
// while a listener of the block's last owner still holds it; -1 without one.
int listeningPrintPort(const QString& address, int backlog)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // Allows the bind while old connections of the port linger in TIME_WAIT. A port that still has
    // a listener is refused all the same, hence the retries below.
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    const sockaddr_in at = printPort(address);
    QElapsedTimer clock;
    clock.start();
    while (::bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) {
        if (clock.elapsed() > 30000) {
            ::close(fd);
            return -1;
        }
        QThread::msleep(250);
    }
    if (::listen(fd, backlog) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

bool Receiver::listen(const QString& address)
{
    QObject::connect(&server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* s = server.nextPendingConnection()) {
            ++connections;
            peer = s;
            // Once its one-byte buffer is full Qt stops taking from the socket, so the kernel's
            // buffer fills up and TCP flow control holds the sender back.
            if (mode == Paused)
                s->setReadBufferSize(1);
            QObject::connect(s, &QTcpSocket::readyRead, this, [this] { drain(); });
            // Bytes may have arrived before readyRead was connected, and no signal would announce
            // those.
            drain();
        }
    });
    return printerfixtures::listenOnPrintPort(server, address);
}

void Receiver::setMode(Mode m)
{
    mode = m;
    if (peer) {
        // 0 lifts the limit. The drain that follows is needed because the signal for bytes already
        // buffered was spent on a drain() that returned early.
        peer->setReadBufferSize(m == Paused ? 1 : 0);
        drain();
    }
}

void Receiver::drain()
{
    if (!peer || mode == Paused)
        return;
    const QByteArray got = peer->readAll();
    // Counted in every mode that reads; only Keep also stores the bytes, so a large job need not
    // fill memory.
    received += got.size();
    if (mode == Keep)
        data += got;
}

CountingPrinter::~CountingPrinter()
{
    // Wakes a thread blocked in accept, which then returns an error. A thread already in recv is
    // not woken by it: the join lasts until the sender ends its connection.
    if (listener >= 0)
        ::shutdown(listener, SHUT_RDWR);
    if (reader.joinable())
        reader.join();
    if (listener >= 0)
        ::close(listener);
}

bool CountingPrinter::listen(const QString& address)
{
    listener = listeningPrintPort(address, 4);
    if (listener < 0)
        return false;
    reader = std::thread([this] {
        const int peer = ::accept(listener, nullptr, nullptr);
        if (peer < 0)
            return;
        std::vector<char> buffer(1 << 20);
        for (;;) {
            const ssize_t n = ::recv(peer, buffer.data(), buffer.size(), 0);
            if (n <= 0)
                break;
            received += n;
        }
        closed = true;
        ::close(peer);
    });
    return true;
}

StallingPrinter::~StallingPrinter()
{
    // Set before the join, as serve() may be looping on this flag at its stall point. The
    // shutdowns then end a blocked accept or recv; the job's descriptor is only shut down here,
    // because the thread closes it itself.
    resumed = true;
    if (listener >= 0)
        ::shutdown(listener, SHUT_RDWR);
    const int p = peer.load();
    if (p >= 0)
        ::shutdown(p, SHUT_RDWR);
    if (reader.joinable())
        reader.join();
    if (listener >= 0)
        ::close(listener);
}

bool StallingPrinter::listen(const QString& address)
{
    listener = listeningPrintPort(address, 4);
    if (listener < 0)
        return false;
    reader = std::thread([this] {
        for (;;) {
            const int fd = ::accept(listener, nullptr, nullptr);
            if (fd < 0)
                return;
            // The first `ignored` connections are read to their end and dropped. With ignored = 2,
            // the counts 0 and 1 are skipped and the third connection is the job, after which the
            // thread accepts no more.
            const bool job = accepted.fetch_add(1) >= ignored;
            if (!job) {
                char sink[4096];
                while (::recv(fd, sink, sizeof sink, 0) > 0) {
                }
                ::close(fd);
                continue;
            }
            peer = fd;
            const End how = serve(fd);
            // Withdrawn before the close, so that queued() and the destructor do not pick up a
            // number that has already been closed.
            peer = -1;
            ::close(fd);
            // Stored last: once waitForEnd() sees a value other than Open, serve() has already
            // filled data.
            end = int(how);
            return;
        }
    });
    return true;
}

StallingPrinter::End StallingPrinter::serve(int fd)
{
    std::vector<char> buffer(65536);
    QByteArray got;
    End how = End::Clean;
    for (;;) {
        // Stops reading at stallAfter bytes and leaves the connection open, so that whatever the
        // sender still sends piles up in the socket buffers.
        if (read.load() >= stallAfter && !resumed) {
            isStalled = true;
            while (!resumed)
                QThread::msleep(5);
        }
        size_t want = buffer.size();
        // Cuts the read so the stall falls on the exact byte: with stallAfter 100000, a full first
        // read takes 65536 bytes and the next asks for 34464. The result cannot be 0 here, which
        // matters because a zero-length recv would look like the end of the job.
        if (!resumed)
            want = size_t(qMin<qint64>(qint64(want), stallAfter - read.load()));
        const ssize_t n = ::recv(fd, buffer.data(), want, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // Only a connection reset by the sender counts as Reset; an orderly close leaves the
            // loop with Clean.
            how = errno == ECONNRESET ? End::Reset : End::Clean;
            break;
        }
        if (n == 0)
            break;
        got.append(buffer.data(), int(n));
        read += n;
    }
    data = got;
    return how;
}

// Bytes that have arrived in the kernel's buffer but were not read by serve(); 0 as well when no
// job is connected.
qint64 StallingPrinter::queued() const
{
    const int fd = peer.load();
    int bytes = 0;
    if (fd < 0 || ::ioctl(fd, FIONREAD, &bytes) != 0)
        return 0;
    return bytes;
}

bool StallingPrinter::waitUntilSettled(int ms)
{
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer still;
    still.start();
    // -1 stands for "not stalled yet" and can never settle. From the stall on, each change of the
    // queued count restarts the 300 ms, so true means that nothing more arrived for that long.
    qint64 seen = -1;
    while (clock.elapsed() < ms) {
        const qint64 now = stalled() ? queued() : -1;
        if (now != seen) {
            seen = now;
            still.restart();
        } else if (now >= 0 && still.elapsed() > 300) {
            return true;
        }
        QThread::msleep(10);
    }
    return false;
}

void StallingPrinter::resume()
{
    // Also lifts the limit on the read size, so the rest is read without another stall. Called
    // before the stall point is reached, it prevents the stall altogether.
    resumed = true;
}

StallingPrinter::End StallingPrinter::waitForEnd(int ms)
{
    QElapsedTimer clock;
    clock.start();
    // On a time-out the result is still Open, which tells the caller that the job has not ended.
    while (End(end.load()) == End::Open && clock.elapsed() < ms)
        QThread::msleep(5);
    return End(end.load());
}

SlowPrinter::~SlowPrinter()
{
    stopping = true;
    if (server.joinable())
        server.join();
    // Accepted sockets stay open until here, even when the sender has finished, since serve() only
    // marks them as not open.
    for (const Peer& p : peers)
        ::close(p.fd);
    if (filler >= 0)
        ::close(filler);
    if (listener >= 0)
        ::close(listener);
}

bool SlowPrinter::listen(const QString& at)
{
    address = at;
    // Backlog 0: one finished handshake fills the queue.
    listener = listeningPrintPort(address, 0);
    if (listener < 0)
        return false;
    server = std::thread([this] { serve(); });
    return true;
}

bool SlowPrinter::hold()
{
    holding = true;
    // Two rounds of the server's loop: a connection it was taking is in.
    const int seen = rounds.load();
    // From 5 it waits for 7: the round under way may have read the flag before it was set, and the
    // next one starts after it. The server thread must be running, or this never returns.
    while (rounds.load() < seen + 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    heldAtMs = nowMs();
    // This connection carries no data. It occupies the one place in the queue, so later senders
    // cannot finish their handshake until release() lets the server accept again; it stays open
    // until the destructor.
    filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    timeval limit{2, 0};
    ::setsockopt(filler, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    const sockaddr_in where = printPort(address);
    // The queue is empty, so this handshake completes at once and fills it.
    return ::connect(filler, reinterpret_cast<const sockaddr*>(&where), sizeof where) == 0;
}

void SlowPrinter::release()
{
    holding = false;
}

void SlowPrinter::serve()
{
    std::vector<char> buffer(1 << 16);
    while (!stopping) {
        // Entry 0 is the listener, watched for nothing while holding. Entry k after it belongs to
        // peers[which[k - 1]], as closed peers are left out.
        std::vector<pollfd> watched{{listener, short(holding ? 0 : POLLIN), 0}};
        std::vector<size_t> which;
        {
            std::lock_guard<std::mutex> lock(mutex);
            for (size_t i = 0; i < peers.size(); ++i) {
                if (peers[i].open) {
                    watched.push_back({peers[i].fd, POLLIN, 0});
                    which.push_back(i);
                }
            }
        }
        ::poll(watched.data(), watched.size(), 10);
        for (size_t k = 1; k < watched.size(); ++k) {
            if (!(watched[k].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = ::recv(watched[k].fd, buffer.data(), buffer.size(), 0);
            // Taken only after poll and recv, so a test calling jobs() does not wait for the
            // network. The indexes in `which` remain valid because peers are appended by this
            // thread and not removed.
            std::lock_guard<std::mutex> lock(mutex);
            Peer& peer = peers[which[k - 1]];
            if (n <= 0)
                peer.open = false;
            else
                peer.data.append(buffer.data(), int(n));
        }
        if (!holding && (watched[0].revents & POLLIN)) {
            const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                std::lock_guard<std::mutex> lock(mutex);
                peers.push_back({fd, QByteArray(), nowMs(), true});
            }
        }
        ++rounds;
    }
}

std::vector<QByteArray> SlowPrinter::jobs() const
{
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<QByteArray> out;
    for (const Peer& p : peers)
        if (!p.data.isEmpty())
            out.push_back(p.data);
    return out;
}

std::vector<qint64> SlowPrinter::acceptedAfterHoldMs() const
{
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<qint64> out;
    // Peers without data are left out, which drops the filler connection of hold(); accepted()
    // does count it.
    for (const Peer& p : peers)
        if (!p.data.isEmpty())
            out.push_back(p.acceptedMs - heldAtMs.load());
    return out;
}

int SlowPrinter::accepted() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return int(peers.size());
}

bool ScriptedChannel::WriteDataToPrinter(const char* data, int size, int* moved, const std::atomic<bool>*)
{
    std::lock_guard<std::mutex> lock(state->mutex);
    if (moved)
        *moved = 0;
    if (!open) {
        ++state->writesWhenClosed;
        return false;
    }
    const std::string bytes(data, size_t(size));
    const std::string inquire = "@PJL INQUIRE ";
    // Writes that begin this way are kept out of the job and do not use up a scripted failure, so
    // inquiries work between failing job writes.
    if (bytes.rfind("\x1b%-12345X@PJL", 0) == 0) {
        const size_t at = bytes.find(inquire);
        if (at != std::string::npos) {
            // The name is everything up to the newline, or the rest of the write if there is none.
            // A name missing from the table gets no reply, though the write still succeeds.
            const size_t end = bytes.find('\n', at);
            const std::string name = bytes.substr(at + inquire.size(), end - at - inquire.size());
            auto value = state->pjl.find(name);
            if (value != state->pjl.end())
                state->replies.push_back(inquire + name + "\r\n" + value->second + "\r\n\f");
        }
        if (moved)
            *moved = size;
        return true;
    }
    if (state->failuresLeft > 0) {
        --state->failuresLeft;
        ++state->failedWrites;
        // Only the first failure takes part of the data. With 2 failures left, 1000 bytes to take
        // and writes of 4096, the first reports 1000 moved and the second 0.
        const int taken = std::min(size, state->takenBeforeFailure);
        state->takenBeforeFailure = 0;
        state->job.append(data, size_t(taken));
        if (moved)
            *moved = taken;
        // Unless the script keeps it open, the channel refuses all later writes and counts them in
        // writesWhenClosed.
        open = state->keepsOpen;
        return false;
    }
    state->job.append(data, size_t(size));
    if (moved)
        *moved = size;
    return true;
}

int ScriptedChannel::ReadDataFromPrinter(char* buffer, int size, const std::atomic<bool>*)
{
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        if (!open || state->replies.empty())
            return 0;
    }
    // A slow printer: every answer comes late by the run's delay.
    if (printerfixtures::answerDelayMs() > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(printerfixtures::answerDelayMs()));
    // The lock was dropped for the delay so that others could go on; the reply may have been taken
    // meanwhile, hence the second check.
    std::lock_guard<std::mutex> lock(state->mutex);
    if (state->replies.empty())
        return 0;
    std::string reply = state->replies.front();
    state->replies.pop_front();
    // One call uses up one whole reply: what does not fit into `size` is dropped with it.
    const int n = std::min(size, int(reply.size()));
    std::memcpy(buffer, reply.data(), size_t(n));
    return n;
}

QList<NetworkInterfaceRecord> OneInterface::interfaces() const
{
    NetworkInterfaceRecord r;
    r.name = QStringLiteral("eth0");
    r.up = r.running = true;
    // Both addresses come from a range reserved for documentation, so the result does not depend
    // on the machine's own network.
    r.entries.append({QHostAddress(QStringLiteral("192.0.2.10")), QHostAddress(QStringLiteral("192.0.2.255"))});
    return {r};
}

// Within a 256 KiB block the bytes repeat every 256, and each new block shifts them by 7: byte 0
// is 0, byte 1 is 131, byte 262144 is 7. A block that is lost, doubled or swapped with its
// neighbour therefore shows up in a comparison.
QByteArray pattern(qint64 size)
{
    QByteArray out(int(size), Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        out[int(i)] = char((i * 131 + i / 262144 * 7) & 0xff);
    return out;
}

} // namespace printjobtest
