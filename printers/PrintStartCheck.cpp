#include "printers/PrintStartCheck.h"

#include "printers/PJLControl.h"
#include "printers/control.h"

#include <QMetaObject>
#include <QObject>
#include <QStringList>
#include <climits>

namespace {

int decimal(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

} // namespace

PrintStartCheck::PrintStartCheck(const PrinterData& printer, std::shared_ptr<ModelMatchList> list,
                                 const NetworkInterfaceSource* interfaces, int deadlineMs, QObject* receiver,
                                 std::function<void()> done)
    : matchList(std::move(list)), interfaces(interfaces), deadline(deadlineMs, &waitEnd)
{
    worker = std::thread(&PrintStartCheck::run, this, printer, receiver, std::move(done));
}

PrintStartCheck::~PrintStartCheck()
{
    stop();
    if (worker.joinable())
        worker.join();
}

void PrintStartCheck::stop()
{
    stopFlag.store(true, std::memory_order_release);
    waitEnd.store(true, std::memory_order_release);
    deadline.finish();
}

void PrintStartCheck::run(PrinterData printer, QObject* receiver, std::function<void()> done)
{
    if (printer.connectionType == QLatin1String("Network"))
        askNetwork(printer.ip);
    else if (printer.connectionType == QLatin1String("USB"))
        askUsb(printer.ip);
    deadline.finish();
    ended.store(true, std::memory_order_release);
    if (!stopFlag.load(std::memory_order_acquire) && receiver && done)
        QMetaObject::invokeMethod(receiver, std::move(done), Qt::QueuedConnection);
}

void PrintStartCheck::askNetwork(const QString& address)
{
    const control query(&waitEnd, interfaces);
    result.reached = query.checkConnection(address, 1000);
    if (!result.reached)
        return;
    result.state = query.getStatus(address);
    if (result.state != QLatin1String("3"))
        return;
    // Independent objects: asked at once, so a silent printer costs one time-out, not four.
    int length = 0;
    int used = 0;
    std::thread askLength([&] { length = query.getFilaLength(address); });
    std::thread askUsed([&] { used = query.getFilaUsed(address); });
    std::thread askModel([&] { result.model = query.getModel(address, matchList.get()); });
    result.material = query.getFilaMaterial(address);
    askLength.join();
    askUsed.join();
    askModel.join();
    const long long remains = (long long)length - used;
    result.filamentRemains = int(qBound<long long>(INT_MIN, remains, INT_MAX));
}

void PrintStartCheck::askUsb(const QString& serial)
{
    const PJLControl pjl(&waitEnd);
    PrinterInterface handle = pjl.getSelectPrinter(serial, false);
    result.reached = handle.Get() != nullptr;
    if (!result.reached)
        return;
    const QStringList answers =
        pjl.getPJLValue(handle, QStringList{"PRINTONLINE", "FILAMATERIAL", "FILAUSED", "FILALENGTH"});
    result.complete = answers.size() >= 4;
    if (!result.complete)
        return;
    QString state = answers.at(0);
    if (state == QLatin1String("Y"))
        state = QStringLiteral("3");
    else if (state == QLatin1String("N"))
        state = QStringLiteral("2");
    result.state = state;
    result.filamentRemains = decimal(answers.at(3)) - decimal(answers.at(2));
    result.material = answers.at(1);
}
