/*
 * Puts a UDP relay in front of an snmpd child process, so that a test can set, hold and count what
 * a printer answers. Values go from the map to values.txt, from there through the bash responder
 * into snmpd, and back through the relay and the gate to the client. Starting binds the relay's
 * sockets, then launches snmpd, and starts the relay thread once the log shows snmpd is up;
 * stopping ends the relay first. The listener list changes only while that thread is not running,
 * so it has no lock.
 */
#include "SnmpAgentFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace printerfixtures {

namespace oids {
// The header's extern declarations give these constants external linkage; a const pointer alone
// would be local to this unit. They carry no leading dot, which dotted() adds before they become
// keys in the map.
const char* const sysDescr = "1.3.6.1.2.1.1.1.0";
const char* const sysUpTime = "1.3.6.1.2.1.1.3.0";
const char* const sysName = "1.3.6.1.2.1.1.5.0";
const char* const deviceDescr = "1.3.6.1.2.1.25.3.2.1.3.1";
const char* const printerStatus = "1.3.6.1.2.1.25.3.5.1.1.1";
const char* const printerName = "1.3.6.1.2.1.43.5.1.1.16.1";
const char* const memory = "1.3.6.1.4.1.41987.1.1.7.0";
const char* const filaColor = "1.3.6.1.4.1.41987.3.1.0";
const char* const filaLength = "1.3.6.1.4.1.41987.3.2.0";
const char* const filaUsed = "1.3.6.1.4.1.41987.3.3.0";
const char* const filaMaterial = "1.3.6.1.4.1.41987.3.4.0";
} // namespace oids

namespace {

// pass_persist responder: answers from values.txt, read anew per request, and
// logs every object asked. Plain bash, no other tools.
const char* const responder = R"SH(#!/bin/bash
dir="$(dirname "$0")"
answer() {
  local want="$1" key type value
  while IFS=' ' read -r key type value; do
    if [ "$key" = "$want" ]; then
      printf '%s\n%s\n%s\n' "$want" "$type" "$value"
      return
    fi
  done < "$dir/values.txt"
  echo NONE
}
while IFS= read -r cmd; do
  case "$cmd" in
    PING) echo PONG ;;
    get) IFS= read -r oid; echo "$oid" >> "$dir/asked.log"; answer "$oid" ;;
    getnext) IFS= read -r oid; echo NONE ;;
    set) IFS= read -r oid; IFS= read -r v; echo not-writable ;;
    *) echo NONE ;;
  esac
done
)SH";

// Exact instances outrank snmpd's own modules; the maker's subtree is all ours.
const char* const servedObjects[] = {
    ".1.3.6.1.2.1.1.1.0", ".1.3.6.1.2.1.1.5.0", ".1.3.6.1.2.1.25.3.2.1.3.1",
    ".1.3.6.1.2.1.25.3.5.1.1.1", ".1.3.6.1.2.1.43.5.1.1.16.1", ".1.3.6.1.4.1.41987",
};

// A test killed mid-run must not leave its agent holding the address for the next run.
class ChildAgentProcess : public QProcess {
protected:
// Runs in the child between fork and exec, and the setting survives the exec of snmpd. Linux sends
// the signal when the thread that forked ends, not just the process, so start the agent from a
// thread that outlives it.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
    void setupChildProcess() override { prctl(PR_SET_PDEATHSIG, SIGKILL); }
QT_WARNING_POP
};

// The sbin folders are often missing from a user's PATH, so they are tried first. An empty result
// means not found, and startOnce() reports it.
QString snmpdProgram()
{
    for (const char* path : {"/usr/sbin/snmpd", "/usr/local/sbin/snmpd"})
        if (QFile::exists(QLatin1String(path)))
            return QLatin1String(path);
    return QStandardPaths::findExecutable(QStringLiteral("snmpd"));
}

// Port and address are stored in network byte order: 16161 is 0x3F21 and goes out as the bytes 3F
// 21.
sockaddr_in udpAddress(const QString& address, int port)
{
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(quint16(port));
    ::inet_pton(AF_INET, address.toLatin1().constData(), &at.sin_addr);
    return at;
}

// Both sides are in network order, so equality needs no conversion. Two sockets of one host differ
// in port and count as two clients.
bool sameClient(const sockaddr_in& a, const sockaddr_in& b)
{
    return a.sin_port == b.sin_port && a.sin_addr.s_addr == b.sin_addr.s_addr;
}

} // namespace

SnmpAgent::SnmpAgent(const QString& address) : addr(address)
{
    writeValues();
}

// Joins the relay thread too: destroying a std::thread that is still joinable would terminate the
// test.
SnmpAgent::~SnmpAgent()
{
    stop();
}

// The responder compares whole strings with the object snmpd passes, which begins with a dot, so
// "1.3.6.1.2.1.1.5.0" has to be stored as ".1.3.6.1.2.1.1.5.0".
QString SnmpAgent::dotted(const QString& oid) const
{
    return oid.startsWith(QLatin1Char('.')) ? oid : QLatin1Char('.') + oid;
}

// Tries at least once and repeats only for a busy address; any other failure returns at once. The
// time is checked between tries, so the last try may run past busyWaitMs.
bool SnmpAgent::start(int busyWaitMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        bool busy = false;
        if (startOnce(&busy))
            return true;
        if (!busy || clock.elapsed() > busyWaitMs)
            return false;
        QThread::msleep(250);
    }
}

// One attempt, which first stops whatever is running. It sets *busy when an address is in use, the
// one failure that start() repeats.
bool SnmpAgent::startOnce(bool* busy)
{
    stop();
    errorText.clear();
    if (!dir.isValid()) {
        errorText = QStringLiteral("no temporary folder");
        return false;
    }
    const QString program = snmpdProgram();
    if (program.isEmpty()) {
        errorText = QStringLiteral("snmpd is not installed");
        return false;
    }
    const QString script = dir.filePath(QStringLiteral("responder.sh"));
    {
        // The inner block closes the script before snmpd runs it: buffered bytes reach the disk,
        // and Linux can refuse to execute a file still open for writing.
        QFile f(script);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(responder) < 0) {
            errorText = QStringLiteral("cannot write the responder");
            return false;
        }
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The relay takes the agent's addresses first: a busy one is found at once.
    if (!bindRelay(busy))
        return false;
    QString conf = QStringLiteral("agentAddress udp:%1:%2\n").arg(addr).arg(snmpdPort);
    // snmpd sees the relay's sockets as senders, not the test's clients, so this source range has
    // to cover the relay.
    conf += QStringLiteral("rocommunity zephyr 127.0.0.0/8\n");
    // An object outside this list does not reach the responder: a value set for sysUpTime would
    // sit in values.txt unread.
    for (const char* object : servedObjects)
        conf += QStringLiteral("pass_persist %1 %2\n").arg(QLatin1String(object), script);
    conf += QStringLiteral("[snmp] persistentDir %1\n").arg(dir.path());
    conf += QStringLiteral("[snmp] noPersistentLoad yes\n[snmp] noPersistentSave yes\n");
    const QString confPath = dir.filePath(QStringLiteral("snmpd.conf"));
    {
        QFile f(confPath);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(conf.toUtf8()) < 0) {
            errorText = QStringLiteral("cannot write snmpd.conf");
            return false;
        }
    }
    const QString logPath = dir.filePath(QStringLiteral("snmpd.log"));
    // The loop below searches the whole log, so the version line of an earlier start in this
    // folder would pass for readiness.
    QFile::remove(logPath);
    writeValues();

    process = std::make_unique<ChildAgentProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MIBS"), QString());
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    // Staying in the foreground (-f) keeps the process id that of snmpd itself, which stop()
    // signals and the loop below watches. -C with -c shuts out the machine's own configuration,
    // and -Lf writes the log that is polled for readiness.
    process->start(program, {QStringLiteral("-f"), QStringLiteral("-C"), QStringLiteral("-c"), confPath,
                             QStringLiteral("-Lf"), logPath, QStringLiteral("-r"), QStringLiteral("-I"),
                             QStringLiteral("-smux")});
    // Deadlines for a machine whose every core is busy: they end a hang only.
    if (!process->waitForStarted(60000)) {
        errorText = QStringLiteral("snmpd did not start: ") + process->errorString();
        process.reset();
        return false;
    }
    // snmpd logs its version once its ports are bound.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000) {
        QFile log(logPath);
        if (log.open(QIODevice::ReadOnly)) {
            const QByteArray text = log.readAll();
            if (text.contains("NET-SNMP version")) {
                // Questions that came meanwhile wait at the agent's address:
                // none goes to snmpd before it listens.
                relayStopping = false;
                // The stop() at the top left relayStopping true. It is cleared before the thread
                // exists, or relay() would return at once.
                relayThread = std::thread([this] { relay(); });
                return true;
            }
            if (text.contains("Error opening specified endpoint")) {
                *busy = true;
                // The relay got its own port but snmpd's port at the same address is still held.
                // stop() gives the relay's sockets back, so the next try can bind them again.
                errorText = QString::fromLocal8Bit(text);
                stop();
                return false;
            }
        }
        // Checked after the log, so that an endpoint error already written there counts as busy
        // and not as a plain exit.
        if (process->state() == QProcess::NotRunning) {
            errorText = QStringLiteral("snmpd ended at start");
            process.reset();
            return false;
        }
        QThread::msleep(10);
    }
    errorText = QStringLiteral("snmpd not ready in a minute");
    stop();
    return false;
}

// Can be called at any time, also before a start or twice. snmpd gets 3 s to end on SIGTERM and up
// to 3 s more after SIGKILL, so the call may block for about 6 s.
void SnmpAgent::stop()
{
    stopRelay();
    if (!process)
        return;
    if (process->state() != QProcess::NotRunning) {
        ::kill(pid_t(process->processId()), SIGTERM);
        if (!process->waitForFinished(3000)) {
            ::kill(pid_t(process->processId()), SIGKILL);
            process->waitForFinished(3000);
        }
    }
    process.reset();
}

// All or nothing: if the second of three addresses fails, stopRelay() closes the first again. The
// sockets are non-blocking because relay() reads each one until nothing is left.
bool SnmpAgent::bindRelay(bool* busy)
{
    for (const QString& a : QStringList{addr} + moreAddresses) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        const sockaddr_in at = udpAddress(a, port);
        if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) {
            // Saved before close(), which may overwrite errno.
            const int error = errno;
            if (fd >= 0)
                ::close(fd);
            *busy = error == EADDRINUSE;
            errorText = QStringLiteral("cannot listen on %1:%2: %3").arg(a).arg(port).arg(QString::fromLocal8Bit(std::strerror(error)));
            stopRelay();
            return false;
        }
        listeners.push_back(fd);
    }
    return true;
}

// The thread is joined before the sockets close, so it cannot poll or send on a descriptor number
// that has been reused. Answers still in the gate hold such numbers as well, hence the drop.
void SnmpAgent::stopRelay()
{
    relayStopping = true;
    if (relayThread.joinable())
        relayThread.join();
    for (int fd : listeners)
        ::close(fd);
    listeners.clear();
    gate.drop(); // what a stopped agent had not sent yet is gone with it
}

void SnmpAgent::relay()
{
    // One socket towards snmpd per client and agent address, so that an
    // answer finds its way back to the question's sender.
    struct Route {
        int listener;
        sockaddr_in client;
        int upstream;
        std::chrono::steady_clock::time_point used;
        std::vector<std::string> asked; // every question seen, byte for byte
    };
    std::vector<Route> routes;
    const sockaddr_in agentAt = udpAddress(addr, snmpdPort);
    // Larger than the largest UDP payload, so no datagram is cut short.
    std::vector<char> buffer(65536);
    while (!relayStopping) {
        // At 257 routes the one whose client asked longest ago goes, along with any answer still
        // on its way to it. This happens before the poll list is built, because positions in that
        // list stand for positions in routes.
        if (routes.size() > 256) {
            auto oldest = std::min_element(routes.begin(), routes.end(),
                                           [](const Route& a, const Route& b) { return a.used < b.used; });
            ::close(oldest->upstream);
            routes.erase(oldest);
        }
        std::vector<pollfd> watched;
        for (int fd : listeners)
            watched.push_back({fd, POLLIN, 0});
        for (const Route& r : routes)
            watched.push_back({r.upstream, POLLIN, 0});
        ::poll(watched.data(), nfds_t(watched.size()), int(gate.untilNext(std::chrono::milliseconds(20)).count()));
        const size_t served = routes.size();
        // Listeners come first, then routes: with two listeners and three routes, k = 1 is the
        // second listener and k = 4 is routes[2]. Routes added during this round are not in the
        // list and are first polled in the next one.
        for (size_t k = 0; k < watched.size(); ++k) {
            if (!(watched[k].revents & POLLIN))
                continue;
            // Reads until the socket is empty; a continue in here moves on to the next datagram,
            // not the next socket.
            for (;;) {
                sockaddr_in from{};
                socklen_t length = sizeof from;
                const ssize_t n = ::recvfrom(watched[k].fd, buffer.data(), buffer.size(), 0,
                                             reinterpret_cast<sockaddr*>(&from), &length);
                if (n < 0)
                    break;
                if (k < listeners.size()) {
                    const int listener = watched[k].fd;
                    // The listener is part of the key: a client asking at two addresses gets two
                    // routes, and each answer leaves from the address that was asked.
                    auto route = std::find_if(routes.begin(), routes.end(), [&](const Route& r) {
                        return r.listener == listener && sameClient(r.client, from);
                    });
                    if (route == routes.end()) {
                        const int up = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
                        if (up < 0)
                            continue;
                        ::connect(up, reinterpret_cast<const sockaddr*>(&agentAt), sizeof agentAt);
                        routes.push_back({listener, from, up, {}, {}});
                        // push_back may move the routes, which invalidates the iterator from the
                        // search.
                        route = routes.end() - 1;
                    }
                    route->used = std::chrono::steady_clock::now();
                    // The client's repeat of an unanswered question (the same
                    // bytes, request id and all) stays here: snmpd's answer to
                    // the first copy answers it, and snmpd sees each question once.
                    std::string question(buffer.data(), size_t(n));
                    // Of three identical datagrams the first goes to snmpd and repeatCount rises
                    // by 2. Entries stay for the life of the route, answered or not; a new request
                    // id makes different bytes and passes.
                    if (std::find(route->asked.begin(), route->asked.end(), question) != route->asked.end()) {
                        ++repeatCount;
                        continue;
                    }
                    // Remembered only once sent whole, so after a failed send the client's repeat
                    // is forwarded as a first copy.
                    if (::send(route->upstream, buffer.data(), size_t(n), 0) == n)
                        route->asked.push_back(std::move(question));
                } else if (k - listeners.size() < served) {
                    const Route& r = routes[k - listeners.size()];
                    const int listener = r.listener;
                    const sockaddr_in client = r.client;
                    const std::string datagram(buffer.data(), size_t(n));
                    // Everything is captured by value, since the gate may keep the answer for many
                    // rounds, while the buffer is overwritten and the route may move or be erased.
                    gate.answer([listener, client, datagram] {
                        ::sendto(listener, datagram.data(), datagram.size(), 0,
                                 reinterpret_cast<const sockaddr*>(&client), sizeof client);
                    });
                }
            }
        }
        for (const AnswerGate::Answer& send : gate.due())
            send();
    }
    for (const Route& r : routes)
        ::close(r.upstream);
}

bool SnmpAgent::running() const
{
    return process && process->state() == QProcess::Running;
}

void SnmpAgent::setValue(const QString& oid, const QString& type, const QString& value)
{
    // The line for sysDescr reads ".1.3.6.1.2.1.1.1.0 string TARVEN". The responder splits at the
    // first two blanks, so a value such as "3D Machine" keeps its own; a line break in a value
    // would cut it off.
    values[dotted(oid)] = type + QLatin1Char(' ') + value;
    writeValues();
}

// The responder then finds no line for the object and answers NONE. Removing an object that was
// not set changes nothing.
void SnmpAgent::removeValue(const QString& oid)
{
    values.erase(dotted(oid));
    writeValues();
}

void SnmpAgent::clearValues()
{
    values.clear();
    writeValues();
}

// Other values stay as they are. The file is rewritten after each of the four, so a query running
// meanwhile may see old and new ones mixed.
void SnmpAgent::servePrinter(const QString& name, const QString& model)
{
    setString(QLatin1String(oids::sysDescr), QStringLiteral("TARVEN"));
    setString(QLatin1String(oids::deviceDescr), QStringLiteral("3D Machine"));
    setString(QLatin1String(oids::sysName), name);
    setString(QLatin1String(oids::printerName), model);
}

void SnmpAgent::writeValues()
{
    if (!dir.isValid())
        return;
    // Whole or not at all: the responder may be reading right now.
    QSaveFile f(dir.filePath(QStringLiteral("values.txt")));
    if (!f.open(QIODevice::WriteOnly))
        return;
    for (const auto& v : values)
        f.write((v.first + QLatin1Char(' ') + v.second + QLatin1Char('\n')).toUtf8());
    // Renames the finished file over values.txt; a responder that has the old one open reads that
    // to its end.
    f.commit();
}

// Lists objects in the order asked, repeats included, and is empty while no log exists. The dot is
// stripped so that entries compare equal to the oids constants.
QStringList SnmpAgent::askedOids() const
{
    QStringList out;
    QFile f(dir.filePath(QStringLiteral("asked.log")));
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QString oid = QString::fromUtf8(line).trimmed();
        if (!oid.isEmpty())
            out << (oid.startsWith(QLatin1Char('.')) ? oid.mid(1) : oid);
    }
    return out;
}

void SnmpAgent::clearAsked()
{
    // The responder opens the log anew for each line it appends, so the next request creates it
    // again.
    QFile::remove(dir.filePath(QStringLiteral("asked.log")));
}

// Only an address in use is worth waiting for; any other error returns false at once. The sleep
// blocks the calling thread, so its event loop stands still meanwhile.
bool listenOnPrintPort(QTcpServer& server, const QString& address, int waitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!server.listen(QHostAddress(address), 9100)) {
        if (server.serverError() != QAbstractSocket::AddressInUseError || clock.elapsed() > waitMs)
            return false;
        QThread::msleep(250);
    }
    return true;
}

// The current settings are saved before the change. The new ones start from the defaults, not from
// the saved ones, so fields not set here go back to their defaults.
SnmpSettingsScope::SnmpSettingsScope(int timeoutMs, int retries) : saved(SNMPMultiThread::settings())
{
    SNMPMultiThread::Settings s;
    s.port = SnmpAgent::port;
    s.timeoutMs = timeoutMs;
    s.retries = retries;
    SNMPMultiThread::setSettings(s);
}

// The settings are shared by the whole process, so nested scopes have to end in reverse order, or
// an inner scope's values would be put back last.
SnmpSettingsScope::~SnmpSettingsScope()
{
    SNMPMultiThread::setSettings(saved);
}

} // namespace printerfixtures
