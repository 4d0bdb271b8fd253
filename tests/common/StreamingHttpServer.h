#pragma once
// A web server on loopback that answers every request with a head of its own
// choosing and a body of any length, sent from a thread of its own as fast as
// the client takes it. It holds one chunk in hand, so a long body costs the
// test process nothing: only what the client keeps shows in its memory. Given
// a pause, it sends the body one byte at a time with the pause between, as a
// stalling server does.
#include <QByteArray>
#include <QString>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

class StreamingHttpServer {
public:
    // `head`: status line and headers without the blank line that ends them.
    // The body is `start` followed by `fill` bytes up to `length` bytes in all.
    StreamingHttpServer(QByteArray head, QByteArray start, qint64 length, char fill = '\0', int msPerByte = 0)
        : head(std::move(head)), start(std::move(start)), length(length), fill(fill), msPerByte(msPerByte)
    {
        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(listener, 8) != 0
            || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        port = ntohs(address.sin_port);
        worker = std::thread([this] { serve(); });
    }
    ~StreamingHttpServer()
    {
        stop = true;
        if (worker.joinable())
            worker.join();
        ::close(listener);
    }

    // "127.0.0.1:<port>", for PLOVA_SERVER.
    QString hostAndPort() const { return QStringLiteral("127.0.0.1:%1").arg(port); }
    // Body bytes the clients took, all requests together.
    qint64 bodyBytesSent() const { return sent; }
    // Connections done with: answered whole, or closed by the client (a
    // paced body notices within a twentieth of a second).
    int connectionsEnded() const { return ended; }

private:
    // Waits for `events` on `fd` in short steps so that the destructor is heard.
    bool ready(int fd, short events)
    {
        pollfd p{fd, events, 0};
        while (!stop) {
            const int n = ::poll(&p, 1, 50);
            if (n > 0)
                return !(p.revents & (POLLERR | POLLNVAL)) && (p.revents & events);
            if (n < 0)
                return false;
        }
        return false;
    }
    // Sleeps in short steps so that the destructor is heard; false once it
    // is, or once the client has closed its end.
    bool pause(int fd, int ms)
    {
        for (int waited = 0; waited < ms && !stop; waited += 50) {
            pollfd p{fd, POLLRDHUP, 0};
            if (::poll(&p, 1, std::min(50, ms - waited)) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)))
                return false;
        }
        return !stop;
    }
    // Sends and counts body bytes, paced when asked to.
    bool sendBody(int fd, const char* data, size_t size)
    {
        const size_t step = msPerByte > 0 ? 1 : size;
        for (size_t i = 0; i < size; i += step) {
            if (msPerByte > 0 && !pause(fd, msPerByte))
                return false;
            const size_t n = std::min(step, size - i);
            if (!sendAll(fd, data + i, n))
                return false;
            sent += qint64(n);
        }
        return true;
    }
    bool sendAll(int fd, const char* data, size_t size)
    {
        while (size > 0) {
            if (!ready(fd, POLLOUT))
                return false;
            const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            data += n;
            size -= size_t(n);
        }
        return true;
    }
    void serve()
    {
        while (ready(listener, POLLIN)) {
            const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            answer(fd);
            ::close(fd);
            ++ended;
        }
    }
    void answer(int fd)
    {
        QByteArray request;
        char buffer[4096];
        while (!request.contains("\r\n\r\n")) {
            if (!ready(fd, POLLIN))
                return;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            request.append(buffer, int(n));
        }
        const QByteArray whole = head + "\r\n\r\n";
        if (!sendAll(fd, whole.constData(), size_t(whole.size())))
            return;
        QByteArray chunk(64 * 1024, fill);
        qint64 left = length;
        QByteArray first = start.left(int(std::min<qint64>(start.size(), left)));
        if (!sendBody(fd, first.constData(), size_t(first.size())))
            return;
        left -= first.size();
        while (left > 0) {
            const size_t n = size_t(std::min<qint64>(left, chunk.size()));
            if (!sendBody(fd, chunk.constData(), n))
                return;
            left -= qint64(n);
        }
        ::shutdown(fd, SHUT_WR);
    }

    const QByteArray head;
    const QByteArray start;
    const qint64 length;
    const char fill;
    const int msPerByte;
    int listener = -1;
    int port = 0;
    std::atomic<bool> stop{false};
    std::atomic<qint64> sent{0};
    std::atomic<int> ended{0};
    std::thread worker;
};
