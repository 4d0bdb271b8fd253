#include "printers/printControl.h"

#include "printers/ChunkSender.h"
#include "printers/PJLControl.h"
#include "printers/PrinterRules.h"
#include "printers/control.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTcpSocket>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const int windowPollUs = 10000;
const int connectMs = 5000;

// Whole megabytes, as the printer reports its free memory.
qint64 wholeMegabytes(qint64 bytes)
{
    return bytes / 1000000;
}

enum class Connect { Made, Failed, Stopped };

// One connection attempt with its whole limit, looking at `stopped` every
// step. Qt cannot do this: a waitForConnected that times out abandons the
// attempt, and the socket shows no descriptor to watch until it is connected.
// So the connect is made here and the connected descriptor handed to `socket`.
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
    Connect result = Connect::Failed;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) {
        result = Connect::Made;
    } else if (errno == EINPROGRESS) {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            if (stopped()) {
                result = Connect::Stopped;
                break;
            }
            const qint64 left = limitMs - clock.elapsed();
            if (left <= 0)
                break;
            pollfd watched{fd, POLLOUT, 0};
            const int ready = ::poll(&watched, 1, int(qMin<qint64>(left, SocketChunkSink::stepMs)));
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

} // namespace

printControl::printControl() = default;

printControl::~printControl()
{
    // A job is never destroyed while it runs; a caller that forgot to join gets it joined here.
    abandon();
    wait();
}

void printControl::publishSlice(bool succeeded, float filamentNeeded)
{
    m_sliceResultFlag.store(succeeded, std::memory_order_relaxed);
    m_filamentNeeded.store(filamentNeeded, std::memory_order_relaxed);
    m_completeFlag.store(true, std::memory_order_release);
}

void printControl::publishAnswer(bool yes)
{
    m_yesFlag.store(yes, std::memory_order_relaxed);
    m_completeFlag.store(true, std::memory_order_release);
}

void printControl::abandon()
{
    windowGone.store(true, std::memory_order_release);
    m_cancelFlag.store(true, std::memory_order_release);
}

void printControl::threadCancel()
{
    m_cancelFlag.store(true, std::memory_order_release);
}

bool printControl::waitForWindow()
{
    while (!m_completeFlag.load(std::memory_order_acquire)) {
        if (windowGone.load(std::memory_order_acquire))
            return false;
        QThread::usleep(windowPollUs);
    }
    return true;
}

void printControl::show(const char* id, int type, bool ok, bool cancel, bool delay)
{
    emit sendDialogContents(tr(id), type, ok, cancel, false, false, delay);
}

void printControl::run()
{
    if (m_layerViewFlag)
        show(QT_TR_NOOP("PrintMsgA"), 0, false, false, true);
    // A job that the window abandoned before it began stays cancelled.
    if (!windowGone.load(std::memory_order_acquire))
        m_cancelFlag.store(false, std::memory_order_release);
    m_sliceResultFlag.store(false, std::memory_order_relaxed);
    if (m_gcodeModeFlag)
        m_filePath = m_gcodeFilePath;
    if (!fileControl(m_filePath))
        return;
    if (m_connectionType == QLatin1String("Network"))
        fileToNetworkPrinter(m_filePath, m_printerAddress);
    else if (m_connectionType == QLatin1String("USB"))
        fileToUSBPrinter(m_filePath, m_printerAddress);
}

bool printControl::fileControl(const QString&)
{
    if (!m_layerViewFlag) {
        m_completeFlag.store(false, std::memory_order_release);
        emit sendSliceSignal();
        if (!waitForWindow())
            return false;
        if (m_sliceResultFlag.load(std::memory_order_relaxed)) {
            emit sendLayerViewerMode();
        } else {
            show(QT_TR_NOOP("PrintMsgB"), 3, true);
            return false;
        }
    }
    if (!m_gcodeModeFlag && m_filamentNeeded.load(std::memory_order_relaxed) > float(m_filaRemains)) {
        m_completeFlag.store(false, std::memory_order_release);
        emit sendDialogExec(tr(QT_TR_NOOP("PrintMsgC")), 4, false, false, true, true, false);
        const bool answered = waitForWindow();
        const bool yes = answered && m_yesFlag.load(std::memory_order_relaxed);
        std::printf("m_completeFlag:%d\n", int(m_completeFlag.load(std::memory_order_relaxed)));
        std::printf("m_yesFlag:%d\n", int(yes));
        std::fflush(stdout);
        if (!yes) {
            emit sendClose();
            return false;
        }
    }
    if (windowGone.load(std::memory_order_acquire))
        return false;
    show(QT_TR_NOOP("PrintMsgA"), 0, false, false, true);
    return true;
}

bool printControl::stream(const QString& filePath, qint64 size, ChunkSink& sink)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "print file cannot be opened: %s\n", qPrintable(file.errorString()));
        show(QT_TR_NOOP("PrintMsgE"), 3, true);
        return false;
    }
    show(QT_TR_NOOP("PrintMsgD"), 5, false, true);
    const ChunkSender::Outcome outcome = ChunkSender::send(file, size, sink, &m_cancelFlag, [this](qint64 sent, qint64 total) {
        emit sendProgressValue(ChunkSender::percent(sent, total));
    });
    switch (outcome) {
    case ChunkSender::Outcome::Sent:
        show(QT_TR_NOOP("PrintMsgG"), 1, true);
        return true;
    case ChunkSender::Outcome::Cancelled:
        show(QT_TR_NOOP("PrintMsgF"), 2, true);
        return false;
    case ChunkSender::Outcome::ReadFailed:
    case ChunkSender::Outcome::SinkFailed:
        break;
    }
    show(QT_TR_NOOP("PrintMsgE"), 3, true);
    return false;
}

bool printControl::fileToNetworkPrinter(const QString& filePath, const QString& address)
{
    control query(&m_cancelFlag, interfaces);
    if (!query.checkNetwork()) {
        show(QT_TR_NOOP("MainMsgI"), 2, true);
        return false;
    }
    // The address the window checked: "010" is ten, never octal eight.
    const QString host = printerrules::canonicalAddress(address);
    QTcpSocket socket;
    const Connect connection = connectWithin(socket, host, control::printPort, connectMs, [this] {
        return m_cancelFlag.load(std::memory_order_acquire) || windowGone.load(std::memory_order_acquire);
    });
    if (connection == Connect::Stopped) {
        socket.abort();
        show(QT_TR_NOOP("PrintMsgF"), 2, true);
        return false;
    }
    if (connection != Connect::Made) {
        socket.abort();
        show(QT_TR_NOOP("PrintMsgB"), 3, true);
        return false;
    }
    const QString status = query.getStatus(host);
    if (status != QLatin1String("3")) {
        show(status == QLatin1String("1") ? QT_TR_NOOP("MainMsgX") : QT_TR_NOOP("MainMsgL"), 2, true);
        socket.abort();
        return false;
    }
    const qint64 size = QFileInfo(filePath).size();
    if (wholeMegabytes(size) > qint64(query.getMemory(host))) {
        show(QT_TR_NOOP("PrintMsgI"), 2, true);
        socket.abort();
        return false;
    }
    SocketChunkSink sink(socket, &m_cancelFlag);
    const bool sent = stream(filePath, size, sink);
    if (sent) {
        socket.disconnectFromHost();
        if (socket.state() != QAbstractSocket::UnconnectedState)
            socket.waitForDisconnected(1000);
    }
    socket.abort();
    return sent;
}

bool printControl::fileToUSBPrinter(const QString& filePath, const QString& serial)
{
    PJLControl pjl(&m_cancelFlag);
    PrinterInterface printer = usbFinder ? usbFinder(serial) : pjl.getSelectPrinter(serial, false);
    if (!printer.Get()) {
        show(QT_TR_NOOP("PrintMsgH"), 2, true);
        return false;
    }
    const qint64 size = QFileInfo(filePath).size();
    if (wholeMegabytes(size) > qint64(pjl.getMemory(printer))) {
        show(QT_TR_NOOP("PrintMsgI"), 2, true);
        return false;
    }
    const QString status = pjl.getStatus(printer);
    if (status != QLatin1String("3")) {
        show(status == QLatin1String("1") ? QT_TR_NOOP("MainMsgX") : QT_TR_NOOP("MainMsgL"), 2, true);
        return false;
    }
    UsbChunkSink sink(printer, &m_cancelFlag);
    return stream(filePath, size, sink);
}
