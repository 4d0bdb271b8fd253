// Replies no honest agent sends: thousands of values for one GET, values of
// objects that were not asked. Only the asked object's value is an answer.
#include "CraftedSnmpAgent.h"
#include "SnmpAgentFixture.h"

#include "printers/control.h"

#include <functional>
#include <gtest/gtest.h>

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
    SnmpSettingsScope settings{1000, 1};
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
const auto status = [](const control& q, const QString& ip) { return q.getStatus(ip); };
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

} // namespace
