/*
 * Plays the printer's side for print job tests, over the network and over USB. Receiver works in
 * the event loop of the test's thread and can stop taking bytes, while CountingPrinter reads plain
 * sockets on a thread of its own. ScriptedChannel tells inquiries from job data by the leading
 * bytes of a write and queues replies for later reads, with its state under one lock because job
 * and test share it.
 */
#include "PrintJobSupport.h"

#include "SnmpAgentFixture.h"

#include <QHostAddress>
#include <QElapsedTimer>
#include <QThread>
#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace printjobtest {

bool Receiver::listen(const QString& address)
{
    QObject::connect(&server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* s = server.nextPendingConnection()) {
            ++connections;
            // With several connections the latest one is the peer.
            peer = s;
            if (mode == Paused)
                s->setReadBufferSize(1);
            QObject::connect(s, &QTcpSocket::readyRead, this, [this] { drain(); });
            // Bytes may have arrived before the signal was connected.
            drain();
        }
    });
    return printerfixtures::listenOnPrintPort(server, address);
}

void Receiver::setMode(Mode m)
{
    mode = m;
    if (peer) {
        // Zero means no limit. The drain that follows takes what is already waiting.
        peer->setReadBufferSize(m == Paused ? 1 : 0);
        drain();
    }
}

void Receiver::drain()
{
    if (!peer || mode == Paused)
        return;
    const QByteArray got = peer->readAll();
    received += got.size();
    if (mode == Keep)
        data += got;
}

// The order matters: the shutdown wakes a thread waiting in accept, the join waits for it, and the
// descriptor is closed when nothing uses it any more. A connection already accepted is read until
// the sender ends it.
CountingPrinter::~CountingPrinter()
{
    if (listener >= 0)
        ::shutdown(listener, SHUT_RDWR);
    if (reader.joinable())
        reader.join();
    if (listener >= 0)
        ::close(listener);
}

bool CountingPrinter::listen(const QString& address)
{
    listener = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(9100);
    ::inet_pton(AF_INET, address.toLatin1().constData(), &at.sin_addr);
    QElapsedTimer clock;
    clock.start();
    // The port may still be held by an earlier listener, so the bind is tried again for up to 30
    // seconds.
    while (::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
        if (clock.elapsed() > 30000)
            return false;
        QThread::msleep(250);
    }
    if (::listen(listener, 4) != 0)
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
        // Set after the last bytes are counted, so whoever sees it true can read the final count.
        closed = true;
        ::close(peer);
    });
    return true;
}

bool ScriptedChannel::WriteDataToPrinter(const char* data, int size, int* moved, const std::atomic<bool>*)
{
    std::lock_guard<std::mutex> lock(state->mutex);
    const std::string bytes(data, size_t(size));
    const std::string inquire = "@PJL INQUIRE ";
    if (bytes.rfind("\x1b%-12345X@PJL", 0) == 0) {
        const size_t at = bytes.find(inquire);
        if (at != std::string::npos) {
            const size_t end = bytes.find('\n', at);
            const std::string name = bytes.substr(at + inquire.size(), end - at - inquire.size());
            auto value = state->pjl.find(name);
            // A name without a value gets no reply, but the write still succeeds, like a printer
            // that stays silent.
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
        const int taken = std::min(size, state->takenBeforeFailure);
        // Just the first failing write takes bytes; later ones take none.
        state->takenBeforeFailure = 0;
        state->job.append(data, size_t(taken));
        if (moved)
            *moved = taken;
        return false;
    }
    state->job.append(data, size_t(size));
    if (moved)
        *moved = size;
    return true;
}

int ScriptedChannel::ReadDataFromPrinter(char* buffer, int size, const std::atomic<bool>*)
{
    std::lock_guard<std::mutex> lock(state->mutex);
    if (state->replies.empty())
        return 0;
    std::string reply = state->replies.front();
    state->replies.pop_front();
    // A reply longer than the buffer is cut and its rest dropped.
    const int n = std::min(size, int(reply.size()));
    std::memcpy(buffer, reply.data(), size_t(n));
    return n;
}

QList<NetworkInterfaceRecord> OneInterface::interfaces() const
{
    NetworkInterfaceRecord r;
    r.name = QStringLiteral("eth0");
    r.up = r.running = true;
    r.entries.append({QHostAddress(QStringLiteral("192.0.2.10")), QHostAddress(QStringLiteral("192.0.2.255"))});
    return {r};
}

QByteArray pattern(qint64 size)
{
    QByteArray out(int(size), Qt::Uninitialized);
    // The second term shifts the pattern by 7 after every 262144 bytes: byte 0 is 0, byte 262144
    // is 7. Swapped or repeated blocks therefore don't compare equal.
    for (qint64 i = 0; i < size; ++i)
        out[int(i)] = char((i * 131 + i / 262144 * 7) & 0xff);
    return out;
}

} // namespace printjobtest
