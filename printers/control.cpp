#include "printers/control.h"

#include "model/ModelMatchList.h"
#include "printers/NetworkInterfaceSource.h"
#include "printers/PrintSocket.h"
#include "printers/PrinterRules.h"
#include "printers/SNMPMultiThread.h"

#include <QTcpSocket>
#include <climits>
#include <cstdio>
#include <exception>

namespace {

const char* const community = "zephyr";
const char* const oidSysDescr = "1.3.6.1.2.1.1.1.0";
const char* const oidSysName = "1.3.6.1.2.1.1.5.0";
const char* const oidDeviceDescr = "1.3.6.1.2.1.25.3.2.1.3.1";
const char* const oidPrinterStatus = "1.3.6.1.2.1.25.3.5.1.1.1";
const char* const oidPrinterName = "1.3.6.1.2.1.43.5.1.1.16.1";
const char* const oidMemory = "1.3.6.1.4.1.41987.1.1.7.0";
const char* const oidFilaColor = "1.3.6.1.4.1.41987.3.1.0";
const char* const oidFilaLength = "1.3.6.1.4.1.41987.3.2.0";
const char* const oidFilaUsed = "1.3.6.1.4.1.41987.3.3.0";
const char* const oidFilaMaterial = "1.3.6.1.4.1.41987.3.4.0";

} // namespace

control::control(const std::atomic<bool>* stop, const NetworkInterfaceSource* source)
    : tarvenIdentity(QStringLiteral("TARVEN")), tarvenCategory(QStringLiteral("3D Machine")), stop(stop), source(source)
{
}

control::~control() = default;

QHostAddress control::getLocalIP() const
{
    SystemInterfaceSource system;
    const NetworkInterfaceSource& from = source ? *source : static_cast<const NetworkInterfaceSource&>(system);
    QHostAddress result;
    for (const NetworkInterfaceRecord& nic : from.interfaces()) {
        // Loopback carries a broadcast address on Linux, and a down interface
        // keeps its address: neither is a network a printer can be found on.
        if (!nic.up || !nic.running || nic.loopback)
            continue;
        for (const NetworkAddressEntry& entry : nic.entries) {
            if (entry.ip.protocol() == QAbstractSocket::IPv4Protocol && !entry.broadcast.toString().isEmpty()) {
                result = entry.ip;
                break;
            }
        }
    }
    return result;
}

bool control::checkNetwork() const
{
    return !getLocalIP().toString().isEmpty();
}

bool control::checkConnection(const QString& ip, int msecs) const
{
    const QString address = printerrules::canonicalAddress(ip);
    if (address.isEmpty())
        return false;
    QTcpSocket socket;
    // A stop ends the wait within a step, as it ends a GET.
    const std::atomic<bool>* stopFlag = stop;
    const bool connected = printsocket::connectWithin(socket, address, printPort, msecs, [stopFlag] {
                               return stopFlag && stopFlag->load(std::memory_order_acquire);
                           }) == printsocket::Connect::Made;
    socket.abort();
    return connected;
}

QString control::getSnmp(const QString& ip, const QString& community, const QString& oid, int) const
{
    return getSnmpValue(ip, oid, community);
}

QString control::getSnmpValue(const QString& ip, const QString& oid, const QString& community) const
{
    QString result;
    try {
        SNMPMultiThread query(ip.toUtf8().toStdString(), community.toUtf8().toStdString());
        if (query.execute(oid.toUtf8().toStdString(), stop)) {
            const std::string& answer = query.getResponse();
            result = QString::fromUtf8(answer.data(), int(answer.size()));
        }
    } catch (...) {
        std::printf("exception received\n");
        result.clear();
    }
    return result;
}

bool control::checkTarvenMachine(const QString& ip) const
{
    if (getVendor(ip) != tarvenIdentity)
        return false;
    return getCategory(ip) == tarvenCategory;
}

QString control::getVendor(const QString& ip) const
{
    return getSnmpValue(ip, QLatin1String(oidSysDescr), QLatin1String(community));
}

QString control::getCategory(const QString& ip) const
{
    return getSnmpValue(ip, QLatin1String(oidDeviceDescr), QLatin1String(community));
}

QString control::getPrinterName(const QString& ip) const
{
    return getSnmpValue(ip, QLatin1String(oidPrinterName), QLatin1String(community));
}

QString control::getUserPrinterName(const QString& ip) const
{
    const QString name = getSnmpValue(ip, QLatin1String(oidSysName), QLatin1String(community));
    if (name.isEmpty() || name == QLatin1String("DEFAULT_PRODUCT_STRING"))
        return getSnmpValue(ip, QLatin1String(oidPrinterName), QLatin1String(community));
    return name;
}

QString control::getModel(const QString& ip, const ModelMatchList* list) const
{
    return getTLIModel(getSnmpValue(ip, QLatin1String(oidPrinterName), QLatin1String(community)), list);
}

QString control::getStatus(const QString& ip) const
{
    const QString status = getSnmpValue(ip, QLatin1String(oidPrinterStatus), QLatin1String(community));
    return status.isEmpty() ? QStringLiteral("2") : status;
}

int control::getMemory(const QString& ip) const
{
    return printerrules::number(getSnmpValue(ip, QLatin1String(oidMemory), QLatin1String(community)), 99999999);
}

QString control::getFilaColor(const QString& ip) const
{
    return printerrules::filamentColor(getSnmpValue(ip, QLatin1String(oidFilaColor), QLatin1String(community)));
}

int control::getFilaLength(const QString& ip) const
{
    return printerrules::number(getSnmpValue(ip, QLatin1String(oidFilaLength), QLatin1String(community)), 0);
}

int control::getFilaUsed(const QString& ip) const
{
    return printerrules::number(getSnmpValue(ip, QLatin1String(oidFilaUsed), QLatin1String(community)), 0);
}

QString control::getFilaMaterial(const QString& ip) const
{
    return printerrules::filamentMaterial(getSnmpValue(ip, QLatin1String(oidFilaMaterial), QLatin1String(community)));
}

int control::getFilaRemains(const QString& ip) const
{
    const long long length = getFilaLength(ip);
    const long long used = getFilaUsed(ip);
    const long long remains = length - used;
    return int(remains > INT_MAX ? INT_MAX : remains < INT_MIN ? INT_MIN : remains);
}

QString control::getTLIModel(const QString& text, const ModelMatchList* list) const
{
    if (list) {
        for (const auto& pair : list->matchList) {
            std::printf("model : %s\n", pair.second.toLocal8Bit().constData());
            if (pair.first == text)
                return pair.second;
        }
    }
    return QStringLiteral("No Model");
}
