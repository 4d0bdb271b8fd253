#pragma once
// An SNMP agent on a loopback address that answers each GET with whatever
// reply the test composes (other objects, thousands of values), or with
// nothing at all. snmpd cannot be made to send such replies; the library
// builds and sends them here, so they are well-formed on the wire.
#include "harness/printers/AnswerGate.h"

#include <QString>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace printerfixtures {

struct CraftedValue {
    QString oid;   // dotted, without a leading dot
    char type;     // 's' octet string, 'i' integer
    QString value;
};

class CraftedSnmpAgent {
public:
    // The values of the reply to a GET of `askedOid`; an empty list sends no reply.
    using Compose = std::function<std::vector<CraftedValue>(const QString& askedOid)>;

    CraftedSnmpAgent(const QString& address, int port, Compose compose);
    ~CraftedSnmpAgent();

    // Binds and starts answering; false (with `error()`) when the port cannot be had.
    bool start();
    void stop();
    QString error() const { return errorText; }
    // GETs received so far.
    int requests() const { return received.load(); }
    // The asked objects, in order.
    std::vector<QString> askedOids() const;
    // Replaces the composer (the next GET sees it).
    void setCompose(Compose c);

    // From now on composed replies are kept; release() sends them and ends
    // holding. A GET answered with no reply is not held.
    void hold() { gate.hold(); }
    void release() { gate.release(); }
    int heldAnswers() const { return gate.held(); }
    // Waits (pumping Qt events on the application's thread) until at least
    // `count` replies are held; false when the deadline passed first.
    bool waitUntilHeld(int count, int deadlineMs = 60000) const { return gate.waitUntilHeld(count, deadlineMs); }
    AnswerGate& answers() { return gate; }

    // Library callback (public for the C callback that forwards here).
    int handle(int operation, void* session, void* pdu);

private:
    void run();

    QString address;
    int port;
    Compose compose;
    mutable std::mutex mutex;
    std::vector<QString> asked;
    std::atomic<int> received{0};
    std::atomic<bool> stopping{false};
    AnswerGate gate;
    void* sessionHandle = nullptr;
    std::thread thread;
    QString errorText;
};

} // namespace printerfixtures
