#pragma once
// One SNMP v2c GET of one object on one printer, run synchronously in the
// asking thread. Construct, execute once, read the response once, destroy.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

struct snmp_session;
struct snmp_pdu;
struct variable_list;

class SNMPMultiThread {
public:
    // Process-wide transport setting: the agent port and how long the library
    // waits before it gives a request up (time-out x (retries + 1)).
    struct Settings {
        int port = 161;
        int timeoutMs = 1000;
        int retries = 5;
        // How long one unanswered GET waits before the library gives it up.
        int giveUpMs() const { return timeoutMs * (retries + 1); }
    };
    static Settings settings();
    static void setSettings(const Settings& settings);

    SNMPMultiThread(const std::string& peer, const std::string& community);
    ~SNMPMultiThread();

    // Sends the GET and waits for the answer, the library's give-up, or - when
    // `stop` is given - at most 100 ms after *stop turns true. True when a
    // datagram was read. A peer that is not a dotted IPv4 address sends nothing.
    bool execute(const std::string& oid, const std::atomic<bool>* stop = nullptr);
    // The answer's value; empty when none came. Throws std::runtime_error when
    // the text is the library's missing-object line.
    std::string& getResponse();

    // The value part of a printed value ("STRING: \"x\"" gives x, "INTEGER: 3" gives 3).
    static std::string ExtractStringPart(const std::string& printed);
    static bool IsResponseValid(const std::string& text);
    // The text one received variable adds to the reply; false when it carries
    // no value (noSuchObject, noSuchInstance, endOfMibView).
    static bool valueText(const variable_list* variable, std::string* text);

    bool IterateSnmp(const std::atomic<bool>* stop);
    // Keeps the value of the asked object only; other objects in the reply are dropped.
    int print_result(int status, snmp_session* session, snmp_pdu* pdu);
    // Takes a reply only from the address and port asked.
    int processNotification(int operation, snmp_session* session, int requestId, snmp_pdu* pdu);

    SNMPMultiThread(const SNMPMultiThread&) = delete;
    SNMPMultiThread& operator=(const SNMPMultiThread&) = delete;

private:
    bool fromAskedPeer(const snmp_pdu* pdu) const;

    std::string peer;
    std::string community;
    void* sessionHandle = nullptr;
    std::unique_ptr<snmp_session> session;
    std::vector<unsigned long> objectId;
    size_t objectIdLength = 128;
    std::string reply;
    int outstanding = 0;
    bool answered = false; // a reply came from the asked address and port
    std::string askedAddress;
    int askedPort = 0;
    // The library keeps pointers to these for the session's life.
    std::string peerName;
    std::string communityCopy;
};
