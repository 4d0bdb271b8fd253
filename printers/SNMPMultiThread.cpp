/*
 * Asks one printer for one SNMP object and waits in the calling thread until the question is
 * settled. execute opens a session and sends the request, then IterateSnmp pumps the library,
 * which calls back into processNotification through a plain function. That call checks the sender,
 * lets print_result store the value in reply and lowers outstanding, which ends the pump.
 * getResponse is meaningful only after execute has returned. The port, time-out and retries are
 * process-wide atomics.
 */
#include "printers/SNMPMultiThread.h"

#include "printers/PrinterRules.h"
#include "printers/usb/GlobalMutex.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <net-snmp/library/large_fd_set.h>

#include <QString>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <stdexcept>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>

// objectId is a vector of unsigned long that is handed to the library as oid*, so the two must
// have the same size.
static_assert(sizeof(oid) == sizeof(unsigned long), "object identifier storage");

namespace {

std::atomic<int> settingPort{161};
std::atomic<int> settingTimeoutMs{1000};
std::atomic<int> settingRetries{5};

const char* const missingObjectText = "No Such Object available on this agent at this OID";
// A printer's text never needs more; a longer one is cut, never trusted to size anything.
const size_t maxValueBytes = 1024;

GlobalMutex& sessionMutex()
{
    static GlobalMutex mutex;
    return mutex;
}

int asynch_response2(int operation, netsnmp_session* session, int requestId, netsnmp_pdu* pdu, void* magic)
{
    // The library takes a plain function only; magic is the callback_magic set in execute and
    // leads back to the asking object, which must outlive its session.
    return static_cast<SNMPMultiThread*>(magic)->processNotification(operation, session, requestId, pdu);
}

std::string saturatedDecimal(long long value)
{
    // Clamping keeps the text readable as an int: 4294967295 becomes "2147483647".
    value = std::min<long long>(std::max<long long>(value, INT_MIN), INT_MAX);
    return std::to_string(value);
}

} // namespace

SNMPMultiThread::Settings SNMPMultiThread::settings()
{
    Settings s;
    s.port = settingPort.load();
    s.timeoutMs = settingTimeoutMs.load();
    s.retries = settingRetries.load();
    return s;
}

void SNMPMultiThread::setSettings(const Settings& s)
{
    settingPort = s.port;
    settingTimeoutMs = s.timeoutMs;
    settingRetries = s.retries;
}

SNMPMultiThread::SNMPMultiThread(const std::string& peer, const std::string& community)
    : peer(peer), community(community), objectId(MAX_OID_LEN)
{
}

SNMPMultiThread::~SNMPMultiThread()
{
    // The handle is null when execute was never called, refused the peer or failed to open;
    // otherwise closing here also drops a request that a stop left open.
    if (sessionHandle)
        snmp_sess_close(sessionHandle);
}

bool SNMPMultiThread::execute(const std::string& oidText, const std::atomic<bool>* stop)
{
    // Only a dotted IPv4 address goes out: a serial number or a half address
    // would otherwise be looked up as a host name.
    const QString address = printerrules::canonicalAddress(QString::fromStdString(peer));
    // One object, one request: a second call would lose the first session.
    if (address.isEmpty() || sessionHandle || (stop && stop->load()))
        return false;
    // One copy serves the whole question, so the port sent to and the port fromAskedPeer checks
    // stay the same even if setSettings runs meanwhile.
    const Settings current = settings();
    askedAddress = address.toStdString();
    askedPort = current.port;
    {
        // Only setting up and opening the session is serialised; the exchange itself runs outside
        // the lock, so several threads can wait for their printers at once.
        ScopedLock lock(&sessionMutex());
        session = std::make_unique<snmp_session>();
        snmp_sess_init(session.get());
        session->version = SNMP_VERSION_2c;
        peerName = "udp:" + address.toStdString() + ":" + std::to_string(current.port);
        session->peername = &peerName[0];
        communityCopy = community;
        session->community = reinterpret_cast<u_char*>(&communityCopy[0]);
        session->community_len = communityCopy.size();
        // The library counts in microseconds: 1000 ms becomes 1000000. With 5 retries a silent
        // printer costs about six seconds.
        session->timeout = static_cast<long>(current.timeoutMs) * 1000;
        session->retries = current.retries;
        session->callback = asynch_response2;
        session->callback_magic = this;
        sessionHandle = snmp_sess_open(session.get());
    }
    if (!sessionHandle)
        return false;

    // The length works both ways: it goes in as the room in objectId and comes out as the number
    // of parts parsed, which print_result later compares against.
    objectIdLength = MAX_OID_LEN;
    if (!snmp_parse_oid(oidText.c_str(), reinterpret_cast<oid*>(objectId.data()), &objectIdLength))
        return false;

    netsnmp_pdu* request = snmp_pdu_create(SNMP_MSG_GET);
    snmp_add_null_var(request, reinterpret_cast<oid*>(objectId.data()), objectIdLength);
    if (!snmp_sess_send(sessionHandle, request)) {
        // A request that was sent belongs to the library, which frees it; one that failed to send
        // is still ours to free.
        snmp_free_pdu(request);
        return false;
    }
    ++outstanding;
    return IterateSnmp(stop);
}

// Drives the session until the callback has lowered outstanding to zero, a stop is seen or the
// select fails. The result is answered, not the end of the loop, so a time-out returns false.
bool SNMPMultiThread::IterateSnmp(const std::atomic<bool>* stop)
{
    usleep(100);
    netsnmp_large_fd_set fds;
    netsnmp_large_fd_set_init(&fds, FD_SETSIZE);
    while (outstanding != 0) {
        if (stop && stop->load())
            break;
        int count = 0;
        int block = 1;
        timeval wait{0, 0};
        NETSNMP_LARGE_FD_ZERO(&fds);
        // The call fills the descriptors and replaces wait with the time to the next retry; block
        // stays set only when no time-out is pending, and wait means nothing then.
        snmp_sess_select_info2(sessionHandle, &count, &fds, &wait, &block);
        // Wake at least every 100 ms so a stop is seen; the library's own
        // time-out handling checks the clock itself.
        const long capUs = 100000;
        // A longer wait is cut into slices: a pending second takes about ten rounds of 100 ms,
        // with the stop flag read before each.
        if (block || wait.tv_sec > 0 || wait.tv_usec > capUs)
            wait = timeval{0, capUs};
        const int ready = netsnmp_large_fd_set_select(count, &fds, nullptr, nullptr, &wait);
        if (ready < 0)
            break;
        // Both calls may run processNotification before they return. The time-out call resends
        // when a try has expired, and reports a time-out once the retries are used up.
        if (ready > 0)
            snmp_sess_read2(sessionHandle, &fds);
        else
            snmp_sess_timeout(sessionHandle);
        if (outstanding != 0)
            usleep(100);
    }
    // The loop is left only by its condition or a break, so the set's memory is released on every
    // path.
    netsnmp_large_fd_set_cleanup(&fds);
    return answered;
}

bool SNMPMultiThread::valueText(const variable_list* v, std::string* text)
{
    // False means there is no value at all; an empty string is still a value and returns true with
    // an empty text.
    switch (v->type) {
    case SNMP_NOSUCHOBJECT:
    case SNMP_NOSUCHINSTANCE:
    case SNMP_ENDOFMIBVIEW:
        return false;
    case ASN_OCTET_STR:
        // The bytes themselves: the library prints anything beyond ASCII as hex.
        *text = v->val.string ? std::string(reinterpret_cast<const char*>(v->val.string), std::min(v->val_len, maxValueBytes)) : std::string();
        return true;
    case ASN_INTEGER:
        *text = v->val.integer ? saturatedDecimal(*v->val.integer) : std::string();
        return true;
    case ASN_COUNTER:
    case ASN_GAUGE:
    case ASN_UINTEGER:
        *text = v->val.integer ? saturatedDecimal(static_cast<long long>(static_cast<unsigned long>(*v->val.integer) & 0xffffffffUL)) : std::string();
        return true;
    default: {
        // The extra byte is for the terminator, so as much text fits here as the octet string case
        // allows.
        char printed[maxValueBytes + 1];
        int n = snprint_value(printed, sizeof printed, v->name, v->name_length, v);
        if (n < 0) {
            // Cut rather than lost: keep what fitted.
            printed[maxValueBytes] = '\0';
        }
        *text = ExtractStringPart(printed);
        return true;
    }
    }
}

// The return value is always 0 and carries nothing; the outcome is whether reply was filled. An
// error status or a missing object leaves it empty.
int SNMPMultiThread::print_result(int status, snmp_session*, snmp_pdu* pdu)
{
    if (status != STAT_SUCCESS || !pdu || pdu->errstat != SNMP_ERR_NOERROR)
        return 0;
    // One object was asked, so one value is the answer: whatever else a reply
    // carries is no part of it, and a reply without the asked object says nothing.
    const variable_list* asked = nullptr;
    int others = 0;
    for (const variable_list* v = pdu->variables; v; v = v->next_variable) {
        // The first match wins: a second variable with the same object identifier is counted among
        // the others and cannot overwrite it.
        if (!asked && snmp_oid_compare(v->name, v->name_length, reinterpret_cast<const oid*>(objectId.data()), objectIdLength) == 0)
            asked = v;
        else
            ++others;
    }
    if (others > 0)
        std::printf("%s: %d values not asked for ignored\n", peer.c_str(), others);
    if (!asked)
        return 0;
    std::string text;
    if (!valueText(asked, &text)) {
        std::printf("%s: no value\n", peer.c_str());
        return 0;
    }
    // Only this console line is converted to the local encoding; reply keeps the bytes as they
    // came.
    std::printf("%s: value = %s\n", peer.c_str(), QString::fromUtf8(text.data(), int(text.size())).toLocal8Bit().constData());
    reply = text;
    return 0;
}

bool SNMPMultiThread::fromAskedPeer(const snmp_pdu* pdu) const
{
    // The library matches a reply to its request by the request id alone,
    // whoever sent it: the sender is checked here.
    if (!pdu || !pdu->transport_data || pdu->transport_data_length < int(sizeof(netsnmp_addr_pair)))
        return false;
    const auto* pair = static_cast<const netsnmp_addr_pair*>(pdu->transport_data);
    const sockaddr_in& from = pair->remote_addr.sin;
    in_addr asked{};
    // Both addresses are in network byte order and compare directly, while the port has to be
    // turned to host order first.
    return from.sin_family == AF_INET && ::inet_pton(AF_INET, askedAddress.c_str(), &asked) == 1
        && from.sin_addr.s_addr == asked.s_addr && ntohs(from.sin_port) == askedPort;
}

int SNMPMultiThread::processNotification(int operation, snmp_session* session, int, snmp_pdu* pdu)
{
    if (operation == NETSNMP_CALLBACK_OP_RECEIVED_MESSAGE) {
        if (!fromAskedPeer(pdu)) {
            // Not handled: the request stays open, and a printer that never
            // answers itself times out as a silent one.
            std::printf("%s: a reply from another address ignored\n", peer.c_str());
            return 0;
        }
        // Set before the value is looked at: a reply without a usable value still makes execute
        // return true, with an empty response.
        answered = true;
        print_result(STAT_SUCCESS, session, pdu);
        --outstanding;
    } else if (operation == NETSNMP_CALLBACK_OP_TIMED_OUT) {
        --outstanding;
    }
    return 1;
}

std::string& SNMPMultiThread::getResponse()
{
    // Empty covers both no answer and an answer without a value; execute's result tells them
    // apart. The reference points into this object and ends with it.
    if (reply.empty())
        return reply;
    if (!IsResponseValid(reply))
        throw std::runtime_error("No such Object avaialbe return");
    return reply;
}

bool SNMPMultiThread::IsResponseValid(const std::string& text)
{
    return text != missingObjectText;
}

std::string SNMPMultiThread::ExtractStringPart(const std::string& r)
{
    if (r.find("STRING") != std::string::npos) {
        // The outermost quotes count, so quotes inside the value survive: STRING: "a"b" gives a"b.
        const size_t first = r.find('"');
        const size_t last = r.rfind('"');
        if (first == std::string::npos)
            return r;
        // A single quote means the closing one is absent, as after a cut; everything behind it is
        // kept, so STRING: "ab gives ab.
        if (first == last)
            return r.substr(first + 1);
        return r.substr(first + 1, last - first - 1);
    }
    if (r.find("INTEGER") != std::string::npos) {
        // The number follows the last space, or the last colon when there is no space: "INTEGER:
        // 3" and "INTEGER:3" both give "3".
        size_t cut = r.rfind(' ');
        if (cut == std::string::npos)
            cut = r.rfind(':');
        if (cut == std::string::npos)
            return r;
        return r.substr(cut + 1);
    }
    return r;
}
