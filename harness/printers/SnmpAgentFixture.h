#pragma once
// A real snmpd on a loopback address, answering the printer objects from a
// values file the test writes, and logging every object it was asked for.
// No root needed: everything lives in a temporary folder per agent.
//
// The agent's address is a relay in the test's process, which hands each
// question to snmpd (on a port of its own at the same address) and sends
// snmpd's answer back through the agent's answer gate: so a test may hold the
// answers and release them, and PLOVA_TEST_ANSWER_DELAY_MS delays them.
// snmpd runs a pass_persist script in line and waits for it without a limit,
// answering nothing else meanwhile: a script that held or slept would stall
// every later question, and the client's repeats would queue behind it.
//
// Tests take their addresses from harness/common/TestNet.h: every test process has a
// loopback block of its own, so programs and whole suites run in parallel
// without clashing.
#include "AnswerGate.h"
#include "harness/common/TestNet.h"
#include "printers/SNMPMultiThread.h"

#include <QProcess>
#include <QTcpServer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <atomic>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace printerfixtures {

// The objects the printer queries ask for.
namespace oids {
extern const char* const sysDescr;       // 1.3.6.1.2.1.1.1.0
extern const char* const sysUpTime;      // 1.3.6.1.2.1.1.3.0 (snmpd's own)
extern const char* const sysName;        // 1.3.6.1.2.1.1.5.0
extern const char* const deviceDescr;    // 1.3.6.1.2.1.25.3.2.1.3.1
extern const char* const printerStatus;  // 1.3.6.1.2.1.25.3.5.1.1.1
extern const char* const printerName;    // 1.3.6.1.2.1.43.5.1.1.16.1
extern const char* const memory;         // 1.3.6.1.4.1.41987.1.1.7.0
extern const char* const filaColor;      // 1.3.6.1.4.1.41987.3.1.0
extern const char* const filaLength;     // 1.3.6.1.4.1.41987.3.2.0
extern const char* const filaUsed;       // 1.3.6.1.4.1.41987.3.3.0
extern const char* const filaMaterial;   // 1.3.6.1.4.1.41987.3.4.0
} // namespace oids

class SnmpAgent {
public:
    static const int port = 16161;
    // Where snmpd itself listens, at the agent's own address.
    static const int snmpdPort = 16261;

    explicit SnmpAgent(const QString& address);
    ~SnmpAgent();

    // Writes the configuration and starts snmpd; false (with `error()`) when
    // it is not answering within a minute. While the address is still
    // held (an agent of the block's last owner going down), it waits up to
    // `busyWaitMs` for it.
    bool start(int busyWaitMs = 30000);
    void stop();
    bool running() const;
    QString error() const { return errorText; }
    QString address() const { return addr; }
    // More addresses the same agent answers on (set before start).
    void alsoListenOn(const QStringList& addresses) { moreAddresses = addresses; }

    // Served values, by type as snmpd's pass_persist names them: "string",
    // "integer", "gauge", "counter", "unsigned", "octet" (hex), ... Written
    // at once; the next request sees them.
    void setValue(const QString& oid, const QString& type, const QString& value);
    void setString(const QString& oid, const QString& value) { setValue(oid, QStringLiteral("string"), value); }
    void removeValue(const QString& oid);
    void clearValues();
    // A printer of the family: identity, category and name.
    void servePrinter(const QString& name, const QString& model);
    // One ready to print, idle, with PLA: 100 of it, 40 used.
    void serveReadyPrinter(const QString& name, const QString& model)
    {
        servePrinter(name, model);
        setValue(QLatin1String(oids::printerStatus), QStringLiteral("integer"), QStringLiteral("3"));
        setString(QLatin1String(oids::filaMaterial), QStringLiteral("PLA"));
        setValue(QLatin1String(oids::filaLength), QStringLiteral("integer"), QStringLiteral("100"));
        setValue(QLatin1String(oids::filaUsed), QStringLiteral("integer"), QStringLiteral("40"));
    }

    // Objects asked for since start or the last clear, without leading dot.
    QStringList askedOids() const;
    void clearAsked();

    // From now on snmpd's answers are kept: the questions still reach snmpd
    // (askedOids lists them), nothing goes back.
    void hold() { gate.hold(); }
    // Kept answers go out and holding ends.
    void release() { gate.release(); }
    // Answers kept now, one per question: a client's repeat of a question it
    // has no answer to yet reaches neither snmpd nor the count.
    int heldAnswers() const { return gate.held(); }
    // Repeats of questions since start: the client asked again for want of an answer.
    int repeatedQuestions() const { return repeatCount.load(); }
    // Waits (pumping Qt events on the application's thread) until at least
    // `count` answers are held; false when the deadline passed first.
    bool waitUntilHeld(int count, int deadlineMs = 60000) const { return gate.waitUntilHeld(count, deadlineMs); }
    AnswerGate& answers() { return gate; }

private:
    bool startOnce(bool* busy);
    bool bindRelay(bool* busy);
    void stopRelay();
    void relay();
    void writeValues();
    QString dotted(const QString& oid) const;

    QString addr;
    QStringList moreAddresses;
    QTemporaryDir dir;
    std::unique_ptr<QProcess> process;
    std::map<QString, QString> values; // dotted oid -> "type value"
    QString errorText;
    AnswerGate gate;
    std::vector<int> listeners; // the agent's addresses, in the test's process
    std::atomic<bool> relayStopping{false};
    std::atomic<int> repeatCount{0};
    std::thread relayThread;
};

// Listens on the raw print port of a loopback address, waiting a little while
// a listener of the block's last owner still holds it.
bool listenOnPrintPort(QTcpServer& server, const QString& address, int waitMs = 30000);

// Points the SNMP queries at the agents' port with the given give-up time
// for the life of the object. Tests keep the program's own give-up (the
// defaults) or a longer one, never a shorter: a test that must see a give-up
// holds the answer instead.
class SnmpSettingsScope {
public:
    explicit SnmpSettingsScope(int timeoutMs = 1000, int retries = 5);
    ~SnmpSettingsScope();

private:
    SNMPMultiThread::Settings saved;
};

} // namespace printerfixtures
