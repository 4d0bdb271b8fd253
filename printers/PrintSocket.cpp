#include "printers/PrintSocket.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace printsocket {

namespace {

const int stepMs = 100;

// What the kernel may hold for the printer (it doubles the figure asked).
// Less would hold under two segments where segments are large (loopback), and
// each would wait out the printer's delayed acknowledgement.
const int sendBufferBytes = 65536;

// Keeps the kernel's send queue small, so "handed over" is close to "taken by
// the printer" and a reset leaves little unsent.
void limitSendBuffer(int descriptor)
{
    const int bytes = sendBufferBytes;
    if (descriptor >= 0 && ::setsockopt(descriptor, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes) != 0)
        std::perror("print socket send buffer");
}

} // namespace

// Qt cannot do this: a waitForConnected that times out abandons the attempt,
// and the socket shows no descriptor to watch until it is connected. So the
// connect is made here and the connected descriptor handed to `socket`.
Connect connectWithin(QTcpSocket& socket, const QString& host, quint16 port, int limitMs,
                      const std::function<bool()>& stopped)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    if (::inet_pton(AF_INET, host.toLatin1().constData(), &to.sin_addr) != 1)
        return Connect::Failed;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return Connect::Failed;
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    limitSendBuffer(fd);
    Connect result = Connect::Failed;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) {
        result = Connect::Made;
    } else if (errno == EINPROGRESS) {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            if (stopped && stopped()) {
                result = Connect::Stopped;
                break;
            }
            const qint64 left = limitMs - clock.elapsed();
            if (left <= 0)
                break;
            pollfd watched{fd, POLLOUT, 0};
            const int ready = ::poll(&watched, 1, int(qMin<qint64>(left, stepMs)));
            if (ready < 0 && errno != EINTR)
                break;
            if (ready > 0) {
                int error = 0;
                socklen_t length = sizeof error;
                if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0)
                    result = Connect::Made;
                break;
            }
        }
    }
    if (result == Connect::Made && socket.setSocketDescriptor(fd, QAbstractSocket::ConnectedState, QIODevice::ReadWrite))
        return Connect::Made;
    ::close(fd);
    return result == Connect::Made ? Connect::Failed : result;
}

void reset(QTcpSocket& socket)
{
    const qintptr descriptor = socket.socketDescriptor();
    if (descriptor >= 0) {
        const linger now{1, 0};
        if (::setsockopt(int(descriptor), SOL_SOCKET, SO_LINGER, &now, sizeof now) != 0)
            std::perror("print socket reset");
    }
    socket.abort();
}

} // namespace printsocket
