/*
 * Asks USB printers for one variable at a time and turns the text that comes back into names,
 * numbers and records. Nearly every query runs through getPJLValue into exchange, which writes a
 * request, reads until a reply holds the value, and returns empty text on any failure. The getters
 * above it map that empty text to a default, to no value, or to a second question. No answers are
 * kept between calls, so each getter costs at least one exchange with the printer.
 */
#include "printers/PJLControl.h"

#include "model/ModelMatchList.h"
#include "printers/PJLCommandHandler.h"
#include "printers/PrinterRules.h"
#include "printers/usb/Exceptions.h"
#include "printers/usb/Logger.h"
#include "printers/usb/USBConnection.h"
#include "printers/usb/USBDevicesFinder.h"

#include <QDebug>
#include <QElapsedTimer>
#include <cstdio>
#include <ostream>

namespace {

// Upper bound of one read. Each read is parsed by itself; pieces of a reply are not joined.
const int replyBufferSize = 256;

std::string utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

} // namespace

// The flag is kept as a pointer and not owned: it may be null, and otherwise must outlive this
// object.
PJLControl::PJLControl(const std::atomic<bool>* stop)
    : vendorId(vendorIdOfFamily), productId(productIdOfFamily), stop(stop)
{
}

std::vector<PrinterInterface> PJLControl::getAllTarvenPrinter(bool) const
{
    return GetAllCommunicationInterface(vendorId, productId);
}

PrinterInterface PJLControl::getSelectPrinter(const QString& serial, bool flag) const
{
    // A printer that does not answer has the empty serial too: an empty
    // stored serial must not pick it.
    if (serial.isEmpty())
        return PrinterInterface(nullptr);
    // Finding a printer means asking the connected ones for their serial in turn, so a silent one
    // ahead of the match delays the result by its exchange.
    const std::vector<PrinterInterface> printers = getAllTarvenPrinter(flag);
    for (const PrinterInterface& printer : printers) {
        // A stop ends in the empty handle, just as no match does; a caller that must tell them
        // apart has to read the flag itself.
        if (stop && stop->load())
            break;
        if (getSerial(printer) == serial)
            return printer;
    }
    return PrinterInterface(nullptr);
}

std::string PJLControl::inquiry(const QString& name)
{
    // This is the PJL exit sequence, sent before and after the request so the printer enters PJL
    // from a known state and leaves it again. The hex escape ends at '%', which is no hex digit.
    const std::string exit = "\x1b%-12345X";
    return exit + "@PJL\n @PJL INQUIRE " + utf8(name) + "\n " + exit;
}

QString PJLControl::getPJLValue(PrinterInterface printer, const QString& name) const
{
    const QString result = exchange(printer, name);
    qDebug("%s", qUtf8Printable(result));
    return result;
}

// Takes the empty text as its one sign of failure: no channel, a stop, a failed write, a failed
// read, a reply without the value and an exception all look alike to the callers.
QString PJLControl::exchange(PrinterInterface printer, const QString& name) const
{
    QString result;
    std::printf("getPJLValue-%s", name.toLocal8Bit().constData());
    Communication* channel = printer.Get();
    if (!channel || (stop && stop->load())) {
        std::printf("\n");
        return result;
    }
    QElapsedTimer clock;
    clock.start();
    const std::string request = inquiry(name);
    SharedCharArray buffer(new char[replyBufferSize]);
    Logger& log = Logger::GetInstance();
    try {
        if (!channel->WriteDataToPrinter(request.data(), int(request.size()), nullptr, stop)) {
            std::printf("\n");
            log << "Write on USB failed failed\n";
            return result;
        }
        const PJLCommandHandler& parser = PJLCommandHandler::GetPJLCommandHanlder();
        const int readLimit = USBConnection::timeouts().readMs;
        // A printer that keeps answering other variables must not hold us: a
        // few re-reads, and none that could end past the exchange's limit.
        for (int reRead = 0;; ++reRead) {
            const int count = channel->ReadDataFromPrinter(buffer.Get(), replyBufferSize, stop);
            if (count < 1) {
                std::printf("Reattach the USB cable \n");
                log << "PJLControl::getPJLValue--> Reattach the USB cable\n";
                break;
            }
            // Built from the count, as the buffer has no promised end mark and may still hold
            // bytes of the read before.
            const std::string reply(buffer.Get(), size_t(count));
            const std::string value = parser.ParsePJL(reply, count, name);
            if (!value.empty()) {
                result = QString::fromUtf8(value.data(), int(value.size()));
                std::printf(", %s\n", result.toLocal8Bit().constData());
                break;
            }
            // A reply that names no variable of the table ends the exchange, while one that does
            // is taken as a late answer and read past. The name found can also be the one asked
            // for, when its value was empty.
            const std::string other = parser.FindCommandofResponse(reply);
            if (other.empty())
                break;
            log << "Command sent for = " << utf8(name) << ": but response from printer = " << other << std::endl;
            // The first read has reRead 0, so 8 re-reads make at most 9 reads. The read time is
            // added beforehand because a read may use all of it: at 5000 ms, none starts once more
            // than 25000 ms have passed.
            if (reRead >= maxReReads || clock.elapsed() + readLimit > maxExchangeMs || (stop && stop->load()))
                break;
        }
    } catch (Exception& e) {
        std::printf("exception received = %s\n", e.message());
        log << "PJLControl::getPJLValue--> exception received = " << e.message() << std::endl;
        result.clear();
    }
    return result;
}

// Unanswered names leave no gap: three names with the second silent give two answers, so positions
// do not match the names. Use askAll where the position matters.
QStringList PJLControl::getPJLValue(PrinterInterface printer, const QStringList& names) const
{
    QStringList answers;
    for (const QString& name : names) {
        const QString answer = getPJLValue(printer, name);
        if (!answer.isEmpty())
            answers << answer;
    }
    return answers;
}

std::optional<QStringList> PJLControl::askAll(PrinterInterface printer, const QStringList& names) const
{
    QStringList answers;
    for (const QString& name : names) {
        const QString answer = getPJLValue(printer, name);
        if (answer.isEmpty())
            return std::nullopt;
        answers << answer;
    }
    return answers;
}

// With a read time of 3000 ms, four questions give 4 * 3000 + 1000 = 13000 ms. Re-reads within an
// exchange are not counted.
int PJLControl::deadlineMs(int questions)
{
    // A printer that answers takes the request at once; its reply may take the whole read time.
    return questions * USBConnection::timeouts().readMs + 1000;
}

QString PJLControl::getSerial(PrinterInterface printer) const
{
    return getPJLValue(printer, QStringLiteral("SERIAL"));
}

QString PJLControl::getPrinterName(PrinterInterface printer) const
{
    return getPJLValue(printer, QStringLiteral("TLI"));
}

// Costs a second exchange when the printer has no name of its own to give.
QString PJLControl::getUserPrinterName(PrinterInterface printer) const
{
    const QString name = getPJLValue(printer, QStringLiteral("MECHNAME"));
    return name.isEmpty() ? getPJLValue(printer, QStringLiteral("TLI")) : name;
}

// A silent printer is looked up as empty text and so can end as "No Model" too; getPrinterInfo
// keeps the two cases apart.
QString PJLControl::getModel(PrinterInterface printer, const ModelMatchList* list) const
{
    return getTLIModel(getPJLValue(printer, QStringLiteral("TLI")), list);
}

std::optional<QString> PJLControl::getStatus(PrinterInterface printer) const
{
    // An exchange gives the empty text only when no value came.
    const QString answer = getPJLValue(printer, QStringLiteral("PRINTONLINE"));
    if (answer.isEmpty())
        return std::nullopt;
    if (answer == QLatin1String("Y"))
        return QStringLiteral("3");
    if (answer == QLatin1String("N"))
        return QStringLiteral("2");
    return answer;
}

int PJLControl::getMemory(PrinterInterface printer) const
{
    const QString answer = getPJLValue(printer, QStringLiteral("MEMSTATUS"));
    // "NA" gives the same large number that is passed along as the default for other text.
    return answer == QLatin1String("NA") ? 99999999 : printerrules::number(answer, 99999999);
}

int PJLControl::getFilaLength(PrinterInterface printer) const
{
    return printerrules::number(getPJLValue(printer, QStringLiteral("FILALENGTH")), 0);
}

int PJLControl::getFilaUsed(PrinterInterface printer) const
{
    return printerrules::number(getPJLValue(printer, QStringLiteral("FILAUSED")), 0);
}

int PJLControl::getFilaRemains(PrinterInterface printer) const
{
    const long long length = getFilaLength(printer);
    const long long used = getFilaUsed(printer);
    // Worked out in 64 bits, because two int values can differ by more than an int holds:
    // 2000000000 - (-2000000000) is 4000000000, which is then held at INT32_MAX. More used than
    // the length gives a negative result, as 100 - 150 = -50.
    const long long remains = length - used;
    return int(std::max<long long>(std::min<long long>(remains, INT32_MAX), INT32_MIN));
}

QString PJLControl::getFilaMaterial(PrinterInterface printer) const
{
    return printerrules::filamentMaterial(getPJLValue(printer, QStringLiteral("FILAMATERIAL")));
}

QString PJLControl::getFilaColor(PrinterInterface printer) const
{
    return printerrules::filamentColor(getPJLValue(printer, QStringLiteral("FILACOLOR")));
}

// The text must match a pair exactly, and the first match wins. A null list gives "No Model" like
// an unknown text.
QString PJLControl::getTLIModel(const QString& text, const ModelMatchList* list) const
{
    if (list) {
        for (const auto& pair : list->matchList)
            if (pair.first == text)
                return pair.second;
    }
    return QStringLiteral("No Model");
}

std::optional<PrinterData> PJLControl::getPrinterInfo(PrinterInterface printer, const ModelMatchList* list) const
{
    // Asked first, so a printer that is silent here costs one exchange and not three.
    const QString serial = getPJLValue(printer, QStringLiteral("SERIAL"));
    if (serial.isEmpty())
        return std::nullopt;
    const QString name = getPJLValue(printer, QStringLiteral("MECHNAME"));
    const QString tli = getPJLValue(printer, QStringLiteral("TLI"));
    // Silence on the model string is no model the program does not know.
    if (tli.isEmpty())
        return std::nullopt;
    PrinterData data;
    data.connectionType = QStringLiteral("USB");
    // For USB the ip field carries the serial, the same text getSelectPrinter compares to find the
    // printer again.
    data.ip = serial;
    data.model = getTLIModel(tli, list);
    // A missing name is no failure, unlike a missing serial or model string: the model string
    // stands in.
    data.printerName = name.isEmpty() ? tli : name;
    return data;
}

namespace {

// The parameters follow the order of the questions, while FilamentInfo takes material, color,
// length, used. All four are of one type here, so a swapped pair would compile unnoticed.
FilamentInfo filament(const QString& color, const QString& material, const QString& used, const QString& length)
{
    return FilamentInfo(printerrules::filamentMaterial(material), printerrules::filamentColor(color),
                        printerrules::number(length, 0), printerrules::number(used, 0));
}

} // namespace

// Unanswered questions go on as empty text, so a partly silent printer still gives a record;
// askFilaInfo gives nothing in that case.
FilamentInfo PJLControl::getFilaInfo(PrinterInterface printer) const
{
    const QString color = getPJLValue(printer, QStringLiteral("FILACOLOR"));
    const QString material = getPJLValue(printer, QStringLiteral("FILAMATERIAL"));
    const QString used = getPJLValue(printer, QStringLiteral("FILAUSED"));
    const QString length = getPJLValue(printer, QStringLiteral("FILALENGTH"));
    return filament(color, material, used, length);
}

// askFilaInfo picks the answers by position, so a change of this order must be made there as well.
QStringList PJLControl::filamentVariables()
{
    return {QStringLiteral("FILACOLOR"), QStringLiteral("FILAMATERIAL"), QStringLiteral("FILAUSED"),
            QStringLiteral("FILALENGTH")};
}

std::optional<FilamentInfo> PJLControl::askFilaInfo(PrinterInterface printer) const
{
    const std::optional<QStringList> answers = askAll(printer, filamentVariables());
    if (!answers)
        return std::nullopt;
    // askAll returns one answer for each name or nothing, so positions 0 to 3 exist here.
    return filament(answers->at(0), answers->at(1), answers->at(2), answers->at(3));
}
