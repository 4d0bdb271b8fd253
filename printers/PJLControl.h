#pragma once
// Queries of USB printers of the family with PJL INQUIRE exchanges, one
// variable each, over a channel handle. Every failure becomes an empty answer
// or a fixed default; nothing throws out.
#include "printers/FilamentInfo.h"
#include "printers/PrinterData.h"
#include "printers/usb/Communication.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <optional>
#include <string>
#include <vector>

class ModelMatchList;

class PJLControl {
public:
    // `stop`, when given, ends an exchange at its next step once true.
    explicit PJLControl(const std::atomic<bool>* stop = nullptr);

    std::vector<PrinterInterface> getAllTarvenPrinter(bool flag = false) const;
    // The connected printer whose serial equals `serial`; the empty handle
    // when none does, and always for an empty serial.
    PrinterInterface getSelectPrinter(const QString& serial, bool flag = false) const;

    QString getPJLValue(PrinterInterface printer, const QString& name) const;
    QStringList getPJLValue(PrinterInterface printer, const QStringList& names) const;
    // Every answer, in order, when the printer gives all; nothing otherwise,
    // and nothing more is asked after the first question it leaves unanswered.
    std::optional<QStringList> askAll(PrinterInterface printer, const QStringList& names) const;

    QString getSerial(PrinterInterface printer) const;
    QString getPrinterName(PrinterInterface printer) const;
    QString getUserPrinterName(PrinterInterface printer) const;
    QString getModel(PrinterInterface printer, const ModelMatchList* list) const;
    // "3" ready, "2" not ready, any other answer as given; no value when the
    // printer did not answer, which is no state at all.
    std::optional<QString> getStatus(PrinterInterface printer) const;
    int getMemory(PrinterInterface printer) const;
    int getFilaLength(PrinterInterface printer) const;
    int getFilaUsed(PrinterInterface printer) const;
    int getFilaRemains(PrinterInterface printer) const;
    QString getFilaMaterial(PrinterInterface printer) const;
    QString getFilaColor(PrinterInterface printer) const;
    QString getTLIModel(const QString& text, const ModelMatchList* list) const;
    // The found-printer record; nothing when the printer left its serial or
    // its model string unanswered (a printer without them cannot be chosen).
    std::optional<PrinterData> getPrinterInfo(PrinterInterface printer, const ModelMatchList* list) const;
    FilamentInfo getFilaInfo(PrinterInterface printer) const;
    // The filament when the printer answers all four of its variables; nothing otherwise.
    std::optional<FilamentInfo> askFilaInfo(PrinterInterface printer) const;
    // The variables askFilaInfo asks, in its order.
    static QStringList filamentVariables();

    // How long `questions` exchanges may take with a printer that answers
    // each within the read time, and a second for the threads.
    static int deadlineMs(int questions);

    // The request bytes for one variable.
    static std::string inquiry(const QString& name);

    // An exchange reads again at most this often, and never past this time.
    static const int maxReReads = 8;
    static const int maxExchangeMs = 30000;
    static const int vendorIdOfFamily = 0x5E2D;
    static const int productIdOfFamily = 0x7E14;

private:
    // One request and its reply, without the debug line.
    QString exchange(PrinterInterface printer, const QString& name) const;

    const int vendorId;
    const int productId;
    const std::atomic<bool>* stop;
};
