/*
 * Runs an SNMP v2c agent on a thread of its own. start() opens the UDP transport and a session
 * whose callback leads through forward() to handle(). run() loops over the socket and the gate: a
 * GET read there is recorded, its values are asked of the composer, and the finished reply goes
 * into the gate, whose due answers the same loop sends. The mutex guards the composer and the
 * asked list, which the test's thread uses too. stop() must join the thread before it closes the
 * session, because the loop works on that session until it ends.
 */
#include "CraftedSnmpAgent.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <memory>
#include <sys/select.h>

namespace printerfixtures {

namespace {

// `magic` is the agent itself, put into callback_magic by start().
int forward(int operation, netsnmp_session* session, int, netsnmp_pdu* pdu, void* magic)
{
    return static_cast<CraftedSnmpAgent*>(magic)->handle(operation, session, pdu);
}

// A reply waiting in the gate; one dropped unsent is freed with it.
struct HeldReply {
    explicit HeldReply(netsnmp_pdu* pdu) : pdu(pdu) {}
    ~HeldReply()
    {
        if (pdu)
            snmp_free_pdu(pdu);
    }
    // Two copies would free the same PDU twice.
    HeldReply(const HeldReply&) = delete;
    HeldReply& operator=(const HeldReply&) = delete;
    netsnmp_pdu* pdu;
};

// The sub-identifiers {1, 3, 6} give "1.3.6", with no leading dot; a length of zero gives an empty
// string.
QString dottedName(const oid* name, size_t length)
{
    QString out;
    for (size_t i = 0; i < length; ++i)
        out += (i ? QStringLiteral(".") : QString()) + QString::number(name[i]);
    return out;
}

} // namespace

CraftedSnmpAgent::CraftedSnmpAgent(const QString& address, int port, Compose compose)
    : address(address), port(port), compose(std::move(compose))
{
}

CraftedSnmpAgent::~CraftedSnmpAgent()
{
    stop();
}

bool CraftedSnmpAgent::start()
{
    netsnmp_session settings;
    snmp_sess_init(&settings);
    settings.version = SNMP_VERSION_2c;
    settings.callback = forward;
    settings.callback_magic = this;
    const QByteArray endpoint = QStringLiteral("udp:%1:%2").arg(address).arg(port).toLatin1();
    netsnmp_transport* transport = netsnmp_transport_open_server("snmp", endpoint.constData());
    if (!transport) {
        errorText = QStringLiteral("cannot listen on ") + QString::fromLatin1(endpoint);
        return false;
    }
    sessionHandle = snmp_sess_add(&settings, transport, nullptr, nullptr);
    if (!sessionHandle) {
        errorText = QStringLiteral("cannot make a session on ") + QString::fromLatin1(endpoint);
        return false;
    }
    stopping = false;
    // Started last: run() reads sessionHandle without a lock, so it must be set by now.
    thread = std::thread(&CraftedSnmpAgent::run, this);
    return true;
}

void CraftedSnmpAgent::stop()
{
    // A second call, such as the destructor's after a test's own stop(), finds no joinable thread
    // and a null handle and does nothing.
    stopping = true;
    if (thread.joinable())
        thread.join();
    if (sessionHandle) {
        snmp_sess_close(sessionHandle);
        sessionHandle = nullptr;
    }
}

void CraftedSnmpAgent::setCompose(Compose c)
{
    std::lock_guard<std::mutex> lock(mutex);
    compose = std::move(c);
}

std::vector<QString> CraftedSnmpAgent::askedOids() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return asked;
}

void CraftedSnmpAgent::run()
{
    while (!stopping) {
        int count = 0;
        int block = 0;
        fd_set fds;
        FD_ZERO(&fds);
        timeval wait{0, 50000};
        snmp_sess_select_info(sessionHandle, &count, &fds, &wait, &block);
        const long nextMs = long(gate.untilNext(std::chrono::milliseconds(50)).count());
        // Milliseconds to microseconds: 50 becomes 50000. select() sleeps by the gate's next
        // answer, not by the library's timeout in `wait`.
        timeval step{0, nextMs * 1000};
        const int ready = select(count, &fds, nullptr, nullptr, &step);
        if (ready > 0)
            snmp_sess_read(sessionHandle, &fds);
        // Sent on this thread: the session is the library's single-session kind.
        for (const AnswerGate::Answer& send : gate.due())
            send();
    }
    // Waiting answers hold the bare session pointer, so none may run once stop() has closed it.
    gate.drop();
}

int CraftedSnmpAgent::handle(int operation, void*, void* data)
{
    auto* request = static_cast<netsnmp_pdu*>(data);
    // Returning 1 tells the library the message is dealt with. Only the first object of a GET is
    // looked at further on.
    if (operation != NETSNMP_CALLBACK_OP_RECEIVED_MESSAGE || !request || request->command != SNMP_MSG_GET
        || !request->variables)
        return 1;
    const QString askedOid = dottedName(request->variables->name, request->variables->name_length);
    Compose now;
    {
        // The composer is copied under the lock but called outside it, so it may itself call
        // askedOids() or setCompose() without a deadlock.
        std::lock_guard<std::mutex> lock(mutex);
        asked.push_back(askedOid);
        now = compose;
    }
    // Counted after the push: a test that sees n requests finds at least n asked objects.
    ++received;
    const std::vector<CraftedValue> values = now ? now(askedOid) : std::vector<CraftedValue>();
    if (values.empty())
        return 1;

    // The clone keeps the request id and the sender's address, so the reply reaches the asker and
    // matches its question.
    netsnmp_pdu* reply = snmp_clone_pdu(request);
    snmp_free_varbind(reply->variables);
    reply->variables = nullptr;
    reply->command = SNMP_MSG_RESPONSE;
    reply->errstat = SNMP_ERR_NOERROR;
    reply->errindex = 0;
    netsnmp_variable_list* last = nullptr;
    for (const CraftedValue& v : values) {
        oid name[MAX_OID_LEN];
        // Goes in as the capacity and comes out as the length used, so it is set anew for each
        // value. A name that does not parse is skipped and the rest still go out.
        size_t length = MAX_OID_LEN;
        if (!snmp_parse_oid(v.oid.toLatin1().constData(), name, &length))
            continue;
        // Appended by hand: the library walks the whole list for every value.
        netsnmp_variable_list* var = static_cast<netsnmp_variable_list*>(calloc(1, sizeof(netsnmp_variable_list)));
        snmp_set_var_objid(var, name, length);
        // Text that is no number is sent as 0; a type other than 'i' goes out as a UTF-8 octet
        // string.
        if (v.type == 'i') {
            const long number = v.value.toLong();
            snmp_set_var_typed_value(var, ASN_INTEGER, &number, sizeof number);
        } else {
            const QByteArray bytes = v.value.toUtf8();
            snmp_set_var_typed_value(var, ASN_OCTET_STR, bytes.constData(), size_t(bytes.size()));
        }
        if (last)
            last->next_variable = var;
        else
            reply->variables = var;
        last = var;
    }
    void* session = sessionHandle;
    // Shared because HeldReply cannot be copied: copies of the lambda then have one owner, and the
    // PDU is freed once.
    auto owned = std::make_shared<HeldReply>(reply);
    gate.answer([session, owned] {
        // The library frees what it sent; a send that failed leaves it to us.
        if (snmp_sess_send(session, owned->pdu))
            owned->pdu = nullptr;
    });
    return 1;
}

} // namespace printerfixtures
