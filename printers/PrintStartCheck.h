#pragma once
// What the window asks the selected printer before a print - the raw port,
// the state, the filament left, the material and the model - asked on threads
// of their own so the window keeps answering. The state comes first, as it
// decides whether the rest matters; the rest is asked side by side. A stop or
// the deadline ends every wait within about 100 ms, and what was not answered
// by then reads as a silent printer's answer.
#include "printers/DeadlineWatch.h"
#include "printers/PrinterData.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class ModelMatchList;
class NetworkInterfaceSource;
class QObject;

class PrintStartCheck {
public:
    struct Answers {
        // Network: the raw port took a connection. USB: the printer answered to its serial.
        bool reached = false;
        // USB: all four PJL variables came back.
        bool complete = false;
        QString state;        // "3" is ready
        int filamentRemains = 0;
        QString material;
        QString model;        // network: the printer's model folder; USB: empty
    };

    // Starts at once. `done` runs in `receiver`'s thread once the answers are
    // in (not after a stop). `receiver` must outlive this object.
    PrintStartCheck(const PrinterData& printer, std::shared_ptr<ModelMatchList> list,
                    const NetworkInterfaceSource* interfaces, int deadlineMs, QObject* receiver,
                    std::function<void()> done);
    // Stops the checks and joins their threads.
    ~PrintStartCheck();

    void stop();
    bool finished() const { return ended.load(std::memory_order_acquire); }
    // Valid once finished.
    const Answers& answers() const { return result; }

    PrintStartCheck(const PrintStartCheck&) = delete;
    PrintStartCheck& operator=(const PrintStartCheck&) = delete;

private:
    void run(PrinterData printer, QObject* receiver, std::function<void()> done);
    void askNetwork(const QString& address);
    void askUsb(const QString& serial);

    std::shared_ptr<ModelMatchList> matchList;
    const NetworkInterfaceSource* interfaces;
    Answers result;
    std::atomic<bool> stopFlag{false}; // the caller gave up: nothing is answered
    std::atomic<bool> waitEnd{false};  // raised by a stop and by the deadline: every wait ends
    std::atomic<bool> ended{false};
    // Past it the printer counts as silent; this is no stop: the answers still go.
    DeadlineWatch deadline;
    std::thread worker;
};
