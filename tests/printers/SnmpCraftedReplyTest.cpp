// Replies no honest agent sends: thousands of values for one GET, values of
// objects that were not asked. Only the asked object's value is an answer.
#include "CraftedSnmpAgent.h"
#include "harness/printers/SnmpAgentFixture.h"

#include "printers/control.h"

#include <QElapsedTimer>
#include <arpa/inet.h>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace printerfixtures;

namespace {

const QString agentAddress = testnet::address(3);

using Compose = CraftedSnmpAgent::Compose;

// The asked object `times` times, each with `value`.
Compose repeatAsked(int times, char type, const QString& value)
{
    return [=](const QString& asked) { return std::vector<CraftedValue>(size_t(times), CraftedValue{asked, type, value}); };
}

// `times` values, none of them the asked object.
Compose othersOnly(int times, char type, const QString& value)
{
    return [=](const QString&) {
        std::vector<CraftedValue> out;
        for (int i = 0; i < times; ++i)
            out.push_back({QStringLiteral("1.3.6.1.4.1.41987.9.%1.0").arg(i), type, value});
        return out;
    };
}

// Other objects first, the asked one last.
Compose askedLast(int others, const QString& value)
{
    return [=](const QString& asked) {
        std::vector<CraftedValue> out = othersOnly(others, 's', QStringLiteral("noise"))(asked);
        out.push_back({asked, 's', value});
        return out;
    };
}

struct CraftedCase {
    const char* name;
    Compose compose;
    std::function<QString(const control&, const QString&)> ask;
    QString expected;
    const char* stdoutHas; // the client saw the whole reply
};

void PrintTo(const CraftedCase& c, std::ostream* os)
{
    *os << c.name;
}

class CraftedReply : public ::testing::TestWithParam<CraftedCase> {
protected:
    SnmpSettingsScope settings; // the program's own give-up
};

TEST_P(CraftedReply, OnlyTheAskedObjectAnswers)
{
    const CraftedCase& c = GetParam();
    CraftedSnmpAgent agent(agentAddress, SnmpAgent::port, c.compose);
    ASSERT_TRUE(agent.start()) << agent.error().toStdString();
    const control query;
    testing::internal::CaptureStdout();
    const QString answer = c.ask(query, agentAddress);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_GE(agent.requests(), 1) << "the GET reached the agent";
    EXPECT_EQ(answer.left(80).toStdString(), c.expected.toStdString()) << "answer of " << answer.size() << " characters";
    EXPECT_EQ(answer.size(), c.expected.size());
    if (c.stdoutHas) {
        EXPECT_NE(printed.find(c.stdoutHas), std::string::npos) << printed.substr(0, 400);
    }
}

const auto userName = [](const control& q, const QString& ip) { return q.getUserPrinterName(ip); };
const auto vendor = [](const control& q, const QString& ip) { return q.getVendor(ip); };
const auto memory = [](const control& q, const QString& ip) { return QString::number(q.getMemory(ip)); };
const auto status = [](const control& q, const QString& ip) { return q.askStatus(ip).value_or("no answer"); };
const auto colour = [](const control& q, const QString& ip) { return q.getFilaColor(ip); };
const auto family = [](const control& q, const QString& ip) { return QString(q.checkTarvenMachine(ip) ? "yes" : "no"); };

INSTANTIATE_TEST_SUITE_P(
    Replies, CraftedReply,
    ::testing::Values(
        // Joined, these made a 24,000-character name and a memory of 2147483647.
        CraftedCase{"name2000", repeatAsked(2000, 's', "printer-name"), userName, "printer-name",
                    "1999 values not asked for ignored"},
        CraftedCase{"memory2000", repeatAsked(2000, 'i', "500"), memory, "500", "1999 values not asked for ignored"},
        CraftedCase{"askedAfterOthers", askedLast(50, "TARVEN"), vendor, "TARVEN", "50 values not asked for ignored"},
        // Without the asked object a reply is no answer: each query's default.
        CraftedCase{"others2000Memory", othersOnly(2000, 'i', "500"), memory, "99999999",
                    "2000 values not asked for ignored"},
        CraftedCase{"otherName", othersOnly(1, 's', "Mallory"), userName, "", "1 values not asked for ignored"},
        CraftedCase{"otherStatus", othersOnly(1, 'i', "3"), status, "2", nullptr},
        CraftedCase{"otherColour", othersOnly(1, 's', "0,0,255"), colour, "230,240,50", nullptr},
        CraftedCase{"otherIdentity", othersOnly(1, 's', "TARVEN"), family, "no", nullptr}),
    [](const ::testing::TestParamInfo<CraftedCase>& info) { return std::string(info.param.name); });

// ---- who answers

// Stands at the printer's address and port, hands each GET to the real agent
// behind it and sends the agent's reply back to the asker - from the printer's
// own socket, or from another address or port, as a stranger on the network
// would with the right request id.
class ReplyRelay {
public:
    // `replyFrom` empty: the reply leaves from the asked address and port.
    ReplyRelay(const QString& asked, const QString& agent, const QString& replyFrom, int replyPort)
    {
        inbound = bound(asked, SnmpAgent::port);
        outbound = replyFrom.isEmpty() ? inbound : bound(replyFrom, replyPort);
        agentAt = at(agent, SnmpAgent::port);
        if (inbound >= 0 && outbound >= 0)
            thread = std::thread([this] { run(); });
    }
    ~ReplyRelay()
    {
        stopping = true;
        if (thread.joinable())
            thread.join();
        if (outbound >= 0 && outbound != inbound)
            ::close(outbound);
        if (inbound >= 0)
            ::close(inbound);
    }
    bool ready() const { return thread.joinable(); }
    int repliesSent() const { return replies.load(); }

private:
    static sockaddr_in at(const QString& address, int port)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(quint16(port));
        ::inet_pton(AF_INET, address.toLatin1().constData(), &a.sin_addr);
        return a;
    }
    static int bound(const QString& address, int port)
    {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        const sockaddr_in a = at(address, port);
        if (fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0)
            return fd;
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    void run()
    {
        char buffer[65536];
        sockaddr_in asker{};
        while (!stopping) {
            pollfd fds[2] = {{inbound, POLLIN, 0}, {outbound, POLLIN, 0}};
            if (::poll(fds, outbound == inbound ? 1 : 2, 50) <= 0)
                continue;
            for (const pollfd& p : fds) {
                if (!(p.revents & POLLIN))
                    continue;
                sockaddr_in from{};
                socklen_t length = sizeof from;
                const ssize_t n = ::recvfrom(p.fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
                if (n <= 0)
                    continue;
                const bool fromAgent = from.sin_addr.s_addr == agentAt.sin_addr.s_addr && from.sin_port == agentAt.sin_port;
                if (fromAgent) {
                    ++replies; // counted first: the asker may look as soon as it is sent
                    ::sendto(outbound, buffer, size_t(n), 0, reinterpret_cast<const sockaddr*>(&asker), sizeof asker);
                } else {
                    asker = from;
                    ::sendto(outbound, buffer, size_t(n), 0, reinterpret_cast<const sockaddr*>(&agentAt), sizeof agentAt);
                }
            }
        }
    }

    int inbound = -1;
    int outbound = -1;
    sockaddr_in agentAt{};
    std::atomic<bool> stopping{false};
    std::atomic<int> replies{0};
    std::thread thread;
};

struct SourceCase {
    const char* name;
    int replyHost;  // 0: the asked socket itself; else the host of testnet::address
    int replyPort;
    bool taken;
};

void PrintTo(const SourceCase& c, std::ostream* os)
{
    *os << c.name;
}

// A reply from elsewhere is no answer: the query gives up as the program
// does on silence (six waits of a second), never earlier.
class ReplySource : public ::testing::TestWithParam<SourceCase> {
protected:
    SnmpSettingsScope settings;
};

TEST_P(ReplySource, OnlyTheAskedAddressAndPortAnswer)
{
    const QString printer = testnet::address(11);
    const QString behind = testnet::address(12);
    CraftedSnmpAgent agent(behind, SnmpAgent::port, [](const QString& asked) {
        return std::vector<CraftedValue>{{asked, 'i', QStringLiteral("3")}};
    });
    ASSERT_TRUE(agent.start()) << agent.error().toStdString();
    const SourceCase& c = GetParam();
    ReplyRelay relay(printer, behind, c.replyHost ? testnet::address(c.replyHost) : QString(), c.replyPort);
    ASSERT_TRUE(relay.ready());
    const control query;
    testing::internal::CaptureStdout();
    const QString status = query.askStatus(printer).value_or(QStringLiteral("no answer"));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_GE(relay.repliesSent(), 1) << "a reply with the right request id reached the asker";
    // A reply from elsewhere is no answer.
    EXPECT_EQ(status.toStdString(), c.taken ? "3" : "no answer");
    EXPECT_EQ(printed.find("a reply from another address ignored") == std::string::npos, c.taken) << printed;
}

INSTANTIATE_TEST_SUITE_P(Senders, ReplySource,
                         ::testing::Values(SourceCase{"askedSocket", 0, 0, true},
                                           SourceCase{"otherAddress", 13, SnmpAgent::port, false},
                                           SourceCase{"otherPort", 11, SnmpAgent::port + 1, false}),
                         [](const ::testing::TestParamInfo<SourceCase>& info) { return std::string(info.param.name); });

} // namespace
