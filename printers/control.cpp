/*
 * Answers questions about a network printer with blocking SNMP GETs and a trial connection to its
 * print port, and finds this machine's own address. A GET passes through askValue, which keeps
 * silence or a stop (no value) apart from a reply without the object (empty text). The ask*
 * methods carry that difference to the caller, while the SNMP get* methods fold it into a default.
 * No result is kept between calls, so the methods need no order, but the two constructor pointers
 * must outlive the object.
 */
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
#include <memory>

namespace {

// getSnmp and getSnmpValue have a parameter of the same name that hides this constant, so they use
// the caller's string instead.
const char* const community = "zephyr";
// A GET needs the full instance name, so the last number matters: 0 selects the single instance of
// a scalar object, 1 a row of a table.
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

// Takes the first IPv4 entry with a broadcast address from each usable interface. The break leaves
// only the inner loop, so a later interface replaces an earlier one: if eth0 and then wlan0
// qualify, wlan0's address is returned. With none, the result stays a null address.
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
    // A null QHostAddress prints as empty text, which is how getLocalIP reports that it found
    // nothing.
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
    // Only Made counts as success, so a stop, a refusal and a timeout all come back as false.
    const bool connected = printsocket::connectWithin(socket, address, printPort, msecs, [stopFlag] {
                               return stopFlag && stopFlag->load(std::memory_order_acquire);
                           }) == printsocket::Connect::Made;
    socket.abort();
    return connected;
}

// Community comes before oid here but after it in getSnmpValue. All are QStrings, so a swapped
// call still compiles.
QString control::getSnmp(const QString& ip, const QString& community, const QString& oid, int) const
{
    return getSnmpValue(ip, oid, community);
}

QString control::getSnmpValue(const QString& ip, const QString& oid, const QString& community) const
{
    return askValue(ip, oid, community, stop).value_or(QString());
}

std::optional<QString> control::askSnmpValue(const QString& ip, const QString& oid) const
{
    return askValue(ip, oid, QLatin1String(community), stop);
}

// The two try blocks give failures different meanings. A throw or false up to the end of execute
// means no reply, hence no value; a throw from getResponse comes after a reply, hence empty text.
// Merging them would make a missing object look like silence. The query is declared outside
// because both blocks use it.
std::optional<QString> control::askValue(const QString& ip, const QString& oid, const QString& community,
                                         const std::atomic<bool>* stop)
{
    std::unique_ptr<SNMPMultiThread> query;
    try {
        query = std::make_unique<SNMPMultiThread>(ip.toUtf8().toStdString(), community.toUtf8().toStdString());
        if (!query->execute(oid.toUtf8().toStdString(), stop))
            return std::nullopt;
    } catch (...) {
        std::printf("exception received\n");
        return std::nullopt;
    }
    try {
        const std::string& answer = query->getResponse();
        // Passing the size keeps bytes after an embedded zero, and the text is decoded into its
        // own storage before the query is destroyed.
        return QString::fromUtf8(answer.data(), int(answer.size()));
    } catch (...) {
        // The printer answered that it has no such object.
        std::printf("exception received\n");
        return QString();
    }
}

std::optional<bool> control::askTarvenMachine(const QString& ip) const
{
    const std::optional<QString> vendor = askSnmpValue(ip, QLatin1String(oidSysDescr));
    // Both comparisons are exact and case-sensitive. A different or empty description settles the
    // answer as false without a second GET; silence on either question gives no value.
    if (!vendor || *vendor != tarvenIdentity)
        return vendor ? std::optional<bool>(false) : std::nullopt;
    const std::optional<QString> category = askSnmpValue(ip, QLatin1String(oidDeviceDescr));
    if (!category)
        return std::nullopt;
    return *category == tarvenCategory;
}

bool control::checkTarvenMachine(const QString& ip) const
{
    return askTarvenMachine(ip).value_or(false);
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

std::optional<QString> control::askUserPrinterName(const QString& ip) const
{
    const std::optional<QString> name = askSnmpValue(ip, QLatin1String(oidSysName));
    // Only an answered but useless name leads to the second GET. Silence is returned at once, so a
    // dead printer costs one wait instead of two.
    if (name && (name->isEmpty() || *name == QLatin1String("DEFAULT_PRODUCT_STRING")))
        return askSnmpValue(ip, QLatin1String(oidPrinterName));
    return name;
}

QString control::getUserPrinterName(const QString& ip) const
{
    return askUserPrinterName(ip).value_or(QString());
}

std::optional<QString> control::askModel(const QString& ip, const ModelMatchList* list) const
{
    const std::optional<QString> name = askSnmpValue(ip, QLatin1String(oidPrinterName));
    if (!name)
        return std::nullopt;
    // An empty answer is still looked up and normally ends as "No Model"; only silence leaves
    // askModel without a value.
    return getTLIModel(*name, list);
}

QString control::getModel(const QString& ip, const ModelMatchList* list) const
{
    return getTLIModel(getSnmpValue(ip, QLatin1String(oidPrinterName), QLatin1String(community)), list);
}

std::optional<QString> control::askStatus(const QString& ip) const
{
    const std::optional<QString> status = askSnmpValue(ip, QLatin1String(oidPrinterStatus));
    // An answer without a status becomes "2". fileToNetworkPrinter sends only on "3", so such a
    // printer is refused, with the same message as other states except "1".
    if (status && status->isEmpty())
        return QStringLiteral("2");
    return status;
}

int control::getMemory(const QString& ip) const
{
    // Silence and a missing object both arrive as empty text, for which the default is 99999999.
    // The job's check compares whole megabytes, so a 25 MB file then gives 25 > 99999999, false,
    // and is not refused for memory.
    return printerrules::number(getSnmpValue(ip, QLatin1String(oidMemory), QLatin1String(community)), 99999999);
}

std::optional<QString> control::askFilaColor(const QString& ip) const
{
    const std::optional<QString> color = askSnmpValue(ip, QLatin1String(oidFilaColor));
    return color ? std::optional<QString>(printerrules::filamentColor(*color)) : std::nullopt;
}

QString control::getFilaColor(const QString& ip) const
{
    // The default takes the same path as an empty answer, so silence and a missing object give the
    // same colour.
    return askFilaColor(ip).value_or(printerrules::filamentColor(QString()));
}

std::optional<int> control::askFilaLength(const QString& ip) const
{
    const std::optional<QString> length = askSnmpValue(ip, QLatin1String(oidFilaLength));
    return length ? std::optional<int>(printerrules::number(*length, 0)) : std::nullopt;
}

int control::getFilaLength(const QString& ip) const
{
    return askFilaLength(ip).value_or(0);
}

std::optional<int> control::askFilaUsed(const QString& ip) const
{
    const std::optional<QString> used = askSnmpValue(ip, QLatin1String(oidFilaUsed));
    return used ? std::optional<int>(printerrules::number(*used, 0)) : std::nullopt;
}

int control::getFilaUsed(const QString& ip) const
{
    return askFilaUsed(ip).value_or(0);
}

std::optional<QString> control::askFilaMaterial(const QString& ip) const
{
    const std::optional<QString> material = askSnmpValue(ip, QLatin1String(oidFilaMaterial));
    return material ? std::optional<QString>(printerrules::filamentMaterial(*material)) : std::nullopt;
}

QString control::getFilaMaterial(const QString& ip) const
{
    return askFilaMaterial(ip).value_or(printerrules::filamentMaterial(QString()));
}

// Sends two separate GETs, each counting as 0 when unanswered. The result can be negative: length
// 100 and used 120 give -20. The subtraction is done in long long and clamped, so 2147483647 -
// (-1) yields INT_MAX instead of overflowing.
int control::getFilaRemains(const QString& ip) const
{
    const long long length = getFilaLength(ip);
    const long long used = getFilaUsed(ip);
    const long long remains = length - used;
    return int(remains > INT_MAX ? INT_MAX : remains < INT_MIN ? INT_MIN : remains);
}

// Returns the second text of the first pair whose first text equals the given one exactly. A null
// list or no match gives "No Model", never an empty string.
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
