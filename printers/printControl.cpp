#include "printers/printControl.h"

#include "dialogs/InsertedText.h"
#include "dialogs/MessagePresenter.h"
#include "printers/ChunkSender.h"
#include "profiles/RegularFile.h"
#include "printers/PJLControl.h"
#include "printers/PrintSocket.h"
#include "printers/PrinterRules.h"
#include "printers/control.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTcpSocket>
#include <cstdio>
#include <optional>

namespace {

const int windowPollUs = 10000;
// The job's time for the printer's port to open.
const int connectLimitMs = 5000;
// The print start's message for a USB printer out of reach, word for word.
const char* const kMsgNoUsbPrinter = QT_TRANSLATE_NOOP("morvaP", "MainMsgS");

// Whole megabytes, as the printer reports its free memory.
qint64 wholeMegabytes(qint64 bytes)
{
    return bytes / 1000000;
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

void printControl::showPreparing()
{
    // The user may stop the job while it waits on the printer.
    show(QT_TR_NOOP("PrintMsgA"), 0, false, true, true);
}

bool printControl::endedByCancel(QTcpSocket* connection)
{
    if (!m_cancelFlag.load(std::memory_order_acquire))
        return false;
    if (connection)
        printsocket::reset(*connection);
    show(QT_TR_NOOP("PrintMsgF"), 2, true);
    return true;
}

void printControl::run()
{
    // Cleared before the first notice, which offers Cancel: a press that
    // follows it is never lost. A job the window abandoned stays cancelled.
    if (!windowGone.load(std::memory_order_acquire))
        m_cancelFlag.store(false, std::memory_order_release);
    m_sliceResultFlag.store(false, std::memory_order_relaxed);
    if (m_layerViewFlag)
        showPreparing();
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
    if (endedByCancel())
        return false;
    showPreparing();
    return true;
}

bool printControl::stream(const QString& filePath, qint64 size, ChunkSink& sink, const std::function<void()>& abort)
{
    QFile file(filePath);
    QString why;
    if (!profiles::openRegularFile(file, &why)) {
        std::fprintf(stderr, "print file cannot be opened: %s\n", qPrintable(why));
        if (abort)
            abort();
        show(QT_TR_NOOP("PrintMsgE"), 3, true);
        return false;
    }
    show(QT_TR_NOOP("PrintMsgD"), 5, false, true);
    const ChunkSender::Outcome outcome = ChunkSender::send(file, size, sink, &m_cancelFlag, [this](qint64 sent, qint64 total) {
        emit sendProgressValue(ChunkSender::percent(sent, total));
    });
    if (outcome != ChunkSender::Outcome::Sent && abort)
        abort();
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
    const printsocket::Connect connection = printsocket::connectWithin(socket, host, control::printPort, connectLimitMs, [this] {
        return m_cancelFlag.load(std::memory_order_acquire) || windowGone.load(std::memory_order_acquire);
    });
    if (connection == printsocket::Connect::Stopped) {
        show(QT_TR_NOOP("PrintMsgF"), 2, true);
        return false;
    }
    if (connection != printsocket::Connect::Made) {
        show(QT_TR_NOOP("PrintMsgB"), 3, true);
        return false;
    }
    // Every end but the whole job resets the connection: the printer must not
    // take what it got for a complete job.
    const std::optional<QString> status = query.askStatus(host);
    if (endedByCancel(&socket))
        return false;
    // Silence is no state: the printer is out of reach, as the window's checks tell it.
    if (!status) {
        emit sendDialogContents(fillMessageArgs(tr(QT_TR_NOOP("MainMsgJ")), isolatedTexts({m_printerName, address})),
                                2, true, false, false, false, false);
        printsocket::reset(socket);
        return false;
    }
    if (*status != QLatin1String("3")) {
        show(*status == QLatin1String("1") ? QT_TR_NOOP("MainMsgX") : QT_TR_NOOP("MainMsgL"), 2, true);
        printsocket::reset(socket);
        return false;
    }
    const qint64 size = QFileInfo(filePath).size();
    const int memory = query.getMemory(host);
    if (endedByCancel(&socket))
        return false;
    if (wholeMegabytes(size) > qint64(memory)) {
        show(QT_TR_NOOP("PrintMsgI"), 2, true);
        printsocket::reset(socket);
        return false;
    }
    SocketChunkSink sink(socket, &m_cancelFlag);
    // The reset goes before the notice: once the user reads that the job was
    // stopped, the printer has been told so.
    const bool sent = stream(filePath, size, sink, [&socket] { printsocket::reset(socket); });
    if (sent) {
        socket.disconnectFromHost();
        if (socket.state() != QAbstractSocket::UnconnectedState)
            socket.waitForDisconnected(1000);
        socket.abort();
    }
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
    const int memory = pjl.getMemory(printer);
    if (endedByCancel())
        return false;
    if (wholeMegabytes(size) > qint64(memory)) {
        show(QT_TR_NOOP("PrintMsgI"), 2, true);
        return false;
    }
    const std::optional<QString> status = pjl.getStatus(printer);
    if (endedByCancel())
        return false;
    // Silence is no state: told as the window's checks tell a USB printer out of reach.
    if (!status) {
        emit sendDialogContents(QCoreApplication::translate("morvaP", kMsgNoUsbPrinter), 2, true, false, false, false,
                                false);
        return false;
    }
    if (*status != QLatin1String("3")) {
        show(*status == QLatin1String("1") ? QT_TR_NOOP("MainMsgX") : QT_TR_NOOP("MainMsgL"), 2, true);
        return false;
    }
    UsbChunkSink sink(printer, &m_cancelFlag);
    return stream(filePath, size, sink);
}
