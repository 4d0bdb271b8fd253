#pragma once
// What the window asks the selected printer before a print - the raw port,
// the state, the filament left, the material and the model - asked on threads
// of their own so the window keeps answering. The state comes first, as it
// decides whether the rest matters; the rest is asked side by side. A stop or
// the deadline ends every wait within about 100 ms, and what was not answered
// by then has no value: silence never reads as a state, material or model.
#include "printers/PrinterData.h"
#include "printers/PrinterQuestion.h"
#include "printers/SNMPMultiThread.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class ModelMatchList;
class NetworkInterfaceSource;
class QObject;

class PrintStartCheck {
public:
    struct Answers {
        // Network: the raw port took a connection. USB: the printer answered to its serial.
        bool reached = false;
        // Each has a value only when the printer answered it in time.
        std::optional<QString> state;        // "3" is ready
        std::optional<int> filamentRemains;
        std::optional<QString> material;
        std::optional<QString> model;        // network: the printer's model folder; USB: none asked
    };

    // The longest the checks take on a printer that answers every question in
    // time: on the network within the SNMP library's time-out and retries
    // (the port, the state, then the rest side by side, and a second for the
    // threads); on USB each question within the read time, one after another.
    static int deadlineMs(const PrinterData& printer, const SNMPMultiThread::Settings& snmp);

    // Starts at once. `done` runs in `receiver`'s thread once the answers are
    // in (not after a stop). `receiver` must outlive this object.
    PrintStartCheck(const PrinterData& printer, std::shared_ptr<ModelMatchList> list,
                    const NetworkInterfaceSource* interfaces, int deadlineMs, QObject* receiver,
                    std::function<void()> done);

    void stop() { question.stop(); }
    // Valid once `done` has run.
    const Answers& answers() const { return result; }

private:
    void askNetwork(const QString& address, const std::atomic<bool>& waitEnd);
    void askUsb(const QString& serial, const std::atomic<bool>& waitEnd);

    std::shared_ptr<ModelMatchList> matchList;
    const NetworkInterfaceSource* interfaces;
    Answers result;
    // Last: its thread writes the members above.
    PrinterQuestion question;
};
