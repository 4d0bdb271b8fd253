#pragma once
// A printer seen through what it is and how it takes a job, with its USB
// implementation over PJL and the USB transport, and a thread that lists the
// connected USB printers by name and serial number.
#include "printers/usb/Communication.h"

#include <QObject>
#include <QString>
#include <QThread>
#include <atomic>

class Sender {
public:
    virtual bool WriteDataToPrinter(const char* data, int size) = 0;
    virtual ~Sender() = default;
};

using SenderInterface = CommunicationInterface<Sender>;

class Printer {
public:
    virtual const QString& PrinterName() const = 0;
    virtual QString PrinterAddress() const = 0;
    virtual const QString& PrinterID() const = 0;
    virtual const QString& FilamentColor() const = 0;
    virtual int FilamentTotalLength() const = 0;
    virtual int ConsumedFilamentLength() const = 0;
    virtual const QString& FilamentMaterialType() const = 0;
    virtual void GetPrinterInfo(const QString& defaultMaterial) = 0;
    virtual void GetPrinterInfoForPrinting() = 0;
    virtual bool CheckConnectionToPrinter() const = 0;
    virtual bool PrinterConnected() const = 0;
    virtual const QString& GetStatusOfPrinter() const = 0;
    virtual int GetAailableFilamentLength() const = 0;
    virtual SenderInterface GetPrinterSender() = 0;
    virtual ~Printer() = default;
};

class USBPrinter : public Printer {
public:
    // `mainWindow` is kept only; nothing here reads it.
    USBPrinter(QObject* mainWindow, const QString& serial, const QString& name);

    const QString& PrinterName() const override { return name; }
    QString PrinterAddress() const override { return QStringLiteral("USB"); }
    const QString& PrinterID() const override { return id; }
    const QString& FilamentColor() const override { return filaColor; }
    int FilamentTotalLength() const override { return filaTotal; }
    int ConsumedFilamentLength() const override { return filaUsed; }
    const QString& FilamentMaterialType() const override { return filaMaterial; }
    void GetPrinterInfo(const QString& defaultMaterial) override;
    void GetPrinterInfoForPrinting() override;
    bool CheckConnectionToPrinter() const override;
    bool PrinterConnected() const override { return connected; }
    const QString& GetStatusOfPrinter() const override { return status; }
    int GetAailableFilamentLength() const override { return filaTotal - filaUsed; }
    SenderInterface GetPrinterSender() override;

private:
    QObject* mainWindow;
    QString name;
    QString id;
    QString filaColor = QStringLiteral("230,240,50");
    int filaTotal = 0;
    int filaUsed = 0;
    QString filaMaterial;
    bool connected = false;
    QString status;
};

class USBPrinterSender : public Sender {
public:
    // Throws CommonException when no printer of the family has this serial.
    USBPrinterSender(const QString& serial, bool flag);
    bool WriteDataToPrinter(const char* data, int size) override;

private:
    PrinterInterface printer;
};

class USBPrinterFinderThread : public QThread {
    Q_OBJECT
public:
    USBPrinterFinderThread();
    // Stops the search and joins it; the wait is bounded by the PJL
    // exchange limits, since every exchange ends soon after the stop.
    ~USBPrinterFinderThread() override;

    void StopThread();

signals:
    void USBPrinter(QString name, QString serial);
    void stopProgress();
    void gotMachine(QString, QString);

protected:
    void run() override;

private:
    std::atomic<bool> stopFlag{false};
};
