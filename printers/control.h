#pragma once
// Queries of network printers: the machine's own address, the raw print
// port, and SNMP v2c GETs of identity, names, model, status, memory and
// filament. Every query blocks its thread and never throws. The get* forms
// turn every failure into an empty answer or a fixed default; the ask* forms
// give no value when the printer did not answer in time (or the query was
// stopped), so that silence is never read as an answer.
#include <QHostAddress>
#include <QString>
#include <atomic>
#include <optional>

class ModelMatchList;
class NetworkInterfaceSource;

class control {
public:
    // `stop`, when given, ends a running GET within about 100 ms once it is
    // true (the query then answers as if the printer were silent). `source`
    // replaces the system's interface list; neither is owned.
    explicit control(const std::atomic<bool>* stop = nullptr, const NetworkInterfaceSource* source = nullptr);
    ~control();

    QHostAddress getLocalIP() const;
    bool checkNetwork() const;
    bool checkConnection(const QString& ip, int msecs) const;

    QString getSnmp(const QString& ip, const QString& community, const QString& oid, int timeout = 0) const;
    QString getSnmpValue(const QString& ip, const QString& oid, const QString& community) const;

    // The value the printer answered (empty text when it reported the object
    // missing); no value when no reply came.
    std::optional<QString> askSnmpValue(const QString& ip, const QString& oid) const;

    // No value: the printer did not answer; false: it answered as another device.
    std::optional<bool> askTarvenMachine(const QString& ip) const;
    std::optional<QString> askUserPrinterName(const QString& ip) const;
    std::optional<QString> askModel(const QString& ip, const ModelMatchList* list) const;
    std::optional<QString> askStatus(const QString& ip) const;
    std::optional<QString> askFilaColor(const QString& ip) const;
    std::optional<int> askFilaLength(const QString& ip) const;
    std::optional<int> askFilaUsed(const QString& ip) const;
    std::optional<QString> askFilaMaterial(const QString& ip) const;

    bool checkTarvenMachine(const QString& ip) const;
    QString getVendor(const QString& ip) const;
    QString getCategory(const QString& ip) const;
    QString getPrinterName(const QString& ip) const;
    QString getUserPrinterName(const QString& ip) const;
    QString getModel(const QString& ip, const ModelMatchList* list) const;
    int getMemory(const QString& ip) const;
    QString getFilaColor(const QString& ip) const;
    int getFilaLength(const QString& ip) const;
    int getFilaUsed(const QString& ip) const;
    QString getFilaMaterial(const QString& ip) const;
    int getFilaRemains(const QString& ip) const;

    QString getTLIModel(const QString& text, const ModelMatchList* list) const;

    // The raw print port every check and job uses.
    static const quint16 printPort = 9100;

private:
    static std::optional<QString> askValue(const QString& ip, const QString& oid, const QString& community,
                                           const std::atomic<bool>* stop);

    const QString tarvenIdentity;
    const QString tarvenCategory;
    const std::atomic<bool>* stop;
    const NetworkInterfaceSource* source;
};
