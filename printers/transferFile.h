#pragma once
// Streams a file unchanged to a printer from the calling thread, over port
// 9100 or USB, under its own progress window, reporting plain status texts.
#include "printers/usb/Communication.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>

class QFile;
class QProgressDialog;
class QTcpSocket;
class ChunkSink;

class transferFile : public QObject {
    Q_OBJECT
public:
    explicit transferFile(QObject* parent = nullptr);
    ~transferFile() override;

    bool doConnect(const QString& host, int port);
    void readFile(QFile* file);
    bool fileToPrinter(const QString& type, const QString& path, const QString& address);
    bool fileToUSBPrinter(const QString& path, const QString& serial);
    bool fileToNetworkPrinter(const QString& path, const QString& ip);

    // Tests: the USB printer lookup by serial number.
    void setUsbFinder(std::function<PrinterInterface(const QString& serial)> finder) { usbFinder = std::move(finder); }
    // The current connection (null before the first doConnect).
    QTcpSocket* connection() const { return socket; }

signals:
    void SendStatus(QString text);
    void SendProgress(int value);

private:
    PrinterInterface findUsb(const QString& serial) const;
    // Opens `path` as the current file and sends it under the progress
    // window; true only when every byte went.
    bool sendFile(const QString& path, ChunkSink& sink, const QString& label, bool cancelButton);

    QFile* current = nullptr;
    QTcpSocket* socket = nullptr;
    std::function<PrinterInterface(const QString&)> usbFinder;
};
