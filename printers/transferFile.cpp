/*
 * Carries one file at a time to a printer. fileToPrinter picks the route by connection type. The
 * network route connects through doConnect, and the USB route gets a channel from findUsb. Each
 * route wraps its connection in a chunk sink and hands it to sendFile, which opens the file, shows
 * progress and runs ChunkSender. readFile is a separate entry for a connection already made with
 * doConnect. The current file and socket are kept in the object between calls.
 */
#include "printers/transferFile.h"

#include "dialogs/PacedProgressDialog.h"
#include "printers/ChunkSender.h"
#include "profiles/RegularFile.h"
#include "printers/PJLControl.h"
#include "printers/PrinterRules.h"

#include <QFile>
#include <QHostAddress>
#include <QIcon>
#include <QProgressDialog>
#include <QTcpSocket>
#include <cstdio>
#include <limits>

namespace {

const int transferConnectMs = 5000;

// The progress window counts kilobytes: its range is an int, files may not fit one.
int kilobytes(qint64 bytes)
{
    // Rounds down, so 1023 bytes count as 0 and 6000 as 5. The clamp comes before the cast, which
    // could not hold a larger value.
    return int(qMin<qint64>(bytes / 1024, std::numeric_limits<int>::max()));
}

} // namespace

transferFile::transferFile(QObject* parent) : QObject(parent), current(new QFile(this))
{
}

transferFile::~transferFile() = default;

bool transferFile::doConnect(const QString& host, int port)
{
    socket = new QTcpSocket(this);
    // The one address rule: "010" is ten, and a text that is no address is never looked up.
    const QString address = printerrules::canonicalAddress(host);
    // An empty address skips both the connect and the wait, so a malformed host fails at once with
    // the "Not connected" status.
    if (!address.isEmpty())
        socket->connectToHost(QHostAddress(address), quint16(port), QIODevice::ReadWrite);
    // One wait for the whole limit: a wait that times out abandons the attempt.
    if (!address.isEmpty() && socket->waitForConnected(transferConnectMs)) {
        emit SendStatus(QStringLiteral("Connected with printer!!\n"));
        return true;
    }
    emit SendStatus(QStringLiteral("Not connected with printer!!\n"));
    return false;
}

PrinterInterface transferFile::findUsb(const QString& serial) const
{
    if (usbFinder)
        return usbFinder(serial);
    return PJLControl().getSelectPrinter(serial, false);
}

bool transferFile::sendFile(const QString& path, ChunkSink& sink, const QString& label, bool cancelButton)
{
    // A matching name keeps the same QFile object, so a file that is already open keeps its
    // position. Another path replaces it, but only a file parented to this object is deleted: one
    // handed in through readFile may belong to the caller.
    if (current->fileName() != path) {
        if (current->parent() == this)
            delete current;
        current = new QFile(path, this);
    }
    QString why;
    if (!current->isOpen() && !profiles::openRegularFile(*current, &why)) {
        std::fprintf(stderr, "transfer: cannot open %s: %s\n", qPrintable(path), qPrintable(why));
        return false;
    }
    // Counts from the current position: a 10000-byte file standing at 4000 sends 6000 bytes, and
    // the progress range ends at 5.
    const qint64 size = current->size() - current->pos();
    PacedProgressDialog progress;
    progress.setRange(0, kilobytes(size));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setWindowTitle(QStringLiteral("Sending.."));
    progress.setWindowIcon(QIcon());
    progress.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint
                            | Qt::WindowContextHelpButtonHint);
    progress.setLabelText(label);
    if (cancelButton)
        progress.setCancelButtonText(QStringLiteral("Cancel"));
    else
        progress.setCancelButton(nullptr);
    progress.setValue(0);
    const ChunkSender::Outcome outcome = ChunkSender::send(*current, size, sink, nullptr, [&progress](qint64 sent, qint64) {
        progress.step(kilobytes(sent));
    });
    // Closed whatever the outcome, so the next send of the same path opens the file again instead
    // of going on from where this one stopped.
    current->close();
    if (outcome != ChunkSender::Outcome::Sent)
        return false;
    emit SendStatus(QStringLiteral("Complete File Transfer!!"));
    return true;
}

void transferFile::readFile(QFile* file)
{
    // The file is borrowed, not reparented. Null means the current file is used again.
    if (file)
        current = file;
    if (!socket || socket->state() != QAbstractSocket::ConnectedState) {
        emit SendStatus(QStringLiteral("Not connected with printer!!\n"));
        return;
    }
    // A file given already open is read from where it stands.
    SocketChunkSink sink(*socket, nullptr);
    sendFile(current->fileName(), sink, QStringLiteral("Generating "), true);
    socket->close();
}

bool transferFile::fileToPrinter(const QString& type, const QString& path, const QString& address)
{
    // Both type names must match exactly, including case. Anything else returns false before a
    // connection is tried.
    if (type == QLatin1String("Network"))
        return fileToNetworkPrinter(path, address);
    if (type == QLatin1String("USB"))
        return fileToUSBPrinter(path, address);
    std::fprintf(stderr, "transfer: unknown connection type %s\n", qPrintable(type));
    return false;
}

bool transferFile::fileToUSBPrinter(const QString& path, const QString& serial)
{
    PrinterInterface printer = findUsb(serial);
    // An empty handle means no printer was found. Otherwise this local handle keeps the USB
    // channel open until sendFile has returned.
    if (!printer.Get())
        return false;
    UsbChunkSink sink(printer, nullptr);
    return sendFile(path, sink, QStringLiteral("File sending..."), false);
}

bool transferFile::fileToNetworkPrinter(const QString& path, const QString& ip)
{
    if (!doConnect(ip, 9100))
        return false;
    // A chunk is written once; a retry only waits again, so nothing goes twice.
    SocketChunkSink sink(*socket, nullptr);
    if (!sendFile(path, sink, QStringLiteral("File sending..."), false))
        return false;
    socket->disconnectFromHost();
    // Disconnecting lets pending bytes go out first, so the socket may still be closing here. The
    // wait is skipped when it is already closed and lasts at most one second.
    if (socket->state() != QAbstractSocket::UnconnectedState)
        socket->waitForDisconnected(1000);
    return true;
}
