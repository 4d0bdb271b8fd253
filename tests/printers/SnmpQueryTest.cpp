/*
 * Puts known values into a local SNMP agent, asks for them through `control`, and compares both
 * the answer and the number of objects asked. The fixture's tests share one agent, emptied before
 * each test, so a test sees just the values it sets itself. Most answers come from a table of
 * cases; the other fixture tests cover long text, the raw printed form, addresses that are none,
 * and a wrong community. Two tests outside the fixture run agents of their own: one withholds its
 * answers to time the give-up and the stop, the other has eight threads ask two agents at once.
 */
#include "harness/printers/SnmpAgentFixture.h"

#include "model/ModelMatchList.h"
#include "printers/SNMPMultiThread.h"
#include "printers/control.h"

#include <QElapsedTimer>
#include <QStringList>
#include <atomic>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace printerfixtures;

namespace {

const QString agentAddress = testnet::address(1);
// Kept apart from the fixture's address, because the agent here withholds its answers.
const QString silentAddress = testnet::address(9);

class SnmpQuery : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        agent = new SnmpAgent(agentAddress);
        ASSERT_TRUE(agent->start()) << agent->error().toStdString();
    }
    static void TearDownTestSuite()
    {
        // Nulled after the delete, so SetUp's check stops a test that would otherwise use a dead
        // agent.
        delete agent;
        agent = nullptr;
    }
    void SetUp() override
    {
        ASSERT_NE(agent, nullptr);
        // The agent outlives each test, so values and the record of questions left by the one
        // before must go first.
        agent->clearValues();
        agent->clearAsked();
    }

    static SnmpAgent* agent;
    // The program's own give-up: a loaded machine may answer slowly.
    SnmpSettingsScope settings;
};

SnmpAgent* SnmpQuery::agent = nullptr;

// One object the agent is given before a case: `type` is the word handed to setValue, `value` is
// UTF-8 text.
struct Served {
    const char* oid;
    const char* type;
    const char* value;
};

// `gets` is the exact number of objects the query may ask for. It tells a query that stops after
// its first answer from one that goes on to a second object.
struct QueryCase {
    const char* name;
    std::vector<Served> served;
    std::function<QString(const control&, const QString&)> ask;
    const char* expected;
    int gets;
};

// The printer's state, or "no answer" when it gave none.
QString statusOf(const control& c, const QString& ip)
{
    // An empty optional becomes its own text, which keeps silence apart from the default "2" that
    // comes back when the agent replies without the object.
    return c.askStatus(ip).value_or(QStringLiteral("no answer"));
}

ModelMatchList& matchList()
{
    static ModelMatchList list;
    // Filled on the first call only, so later cases don't append the same pairs again. The first
    // text of a pair is what the printer reports, the second what getModel returns: KV-520 gives
    // KV520.
    if (list.matchList.isEmpty()) {
        list.matchList.append({QStringLiteral("KV-520"), QStringLiteral("KV520")});
        list.matchList.append({QStringLiteral("KV-410"), QStringLiteral("KV410")});
    }
    return list;
}

QString yesNo(bool b)
{
    return b ? QStringLiteral("yes") : QStringLiteral("no");
}

const std::vector<QueryCase>& queryCases()
{
    using namespace oids;
    // Values and `gets` belong together. With "TARVEN X" the family check fails on the first
    // object, so 1 GET; with "3D machine" it fails on the second, so 2. An empty or default
    // sysName costs a second GET for printerName. Remains is 5000 - 1200 = 3800. The counter
    // 4294967295 doesn't fit an int and is held at 2147483647. The "nothing" rows set no value and
    // expect each query's default.
    static const std::vector<QueryCase> cases = {
        {"family", {{sysDescr, "string", "TARVEN"}, {deviceDescr, "string", "3D Machine"}},
         [](const control& c, const QString& ip) { return yesNo(c.checkTarvenMachine(ip)); }, "yes", 2},
        {"identity with more text", {{sysDescr, "string", "TARVEN X"}, {deviceDescr, "string", "3D Machine"}},
         [](const control& c, const QString& ip) { return yesNo(c.checkTarvenMachine(ip)); }, "no", 1},
        {"category by case", {{sysDescr, "string", "TARVEN"}, {deviceDescr, "string", "3D machine"}},
         [](const control& c, const QString& ip) { return yesNo(c.checkTarvenMachine(ip)); }, "no", 2},
        {"default sysName", {{sysName, "string", "DEFAULT_PRODUCT_STRING"}, {printerName, "string", "KV-520"}},
         [](const control& c, const QString& ip) { return c.getUserPrinterName(ip); }, "KV-520", 2},
        {"empty sysName", {{sysName, "string", ""}, {printerName, "string", "KV-410"}},
         [](const control& c, const QString& ip) { return c.getUserPrinterName(ip); }, "KV-410", 2},
        {"Hangul name", {{sysName, "string", "3층 프린터"}, {printerName, "string", "KV-520"}},
         [](const control& c, const QString& ip) { return c.getUserPrinterName(ip); }, "3층 프린터", 1},
        {"model matched", {{printerName, "string", "KV-520"}},
         [](const control& c, const QString& ip) { return c.getModel(ip, &matchList()); }, "KV520", 1},
        {"model unknown", {{printerName, "string", "KV-999"}},
         [](const control& c, const QString& ip) { return c.getModel(ip, &matchList()); }, "No Model", 1},
        {"black", {{filaColor, "string", "0,0,0"}},
         [](const control& c, const QString& ip) { return c.getFilaColor(ip); }, "30,30,30", 1},
        {"colour NA", {{filaColor, "string", "NA"}},
         [](const control& c, const QString& ip) { return c.getFilaColor(ip); }, "230,240,50", 1},
        {"colour two numbers", {{filaColor, "string", "12,300"}},
         [](const control& c, const QString& ip) { return c.getFilaColor(ip); }, "230,240,50", 1},
        {"colour name", {{filaColor, "string", "red"}},
         [](const control& c, const QString& ip) { return c.getFilaColor(ip); }, "230,240,50", 1},
        {"colour kept", {{filaColor, "string", "10,20,30"}},
         [](const control& c, const QString& ip) { return c.getFilaColor(ip); }, "10,20,30", 1},
        {"memory Gauge32", {{memory, "gauge", "512"}},
         [](const control& c, const QString& ip) { return QString::number(c.getMemory(ip)); }, "512", 1},
        {"memory Counter32 beyond int", {{memory, "counter", "4294967295"}},
         [](const control& c, const QString& ip) { return QString::number(c.getMemory(ip)); }, "2147483647", 1},
        {"memory INTEGER", {{memory, "integer", "77"}},
         [](const control& c, const QString& ip) { return QString::number(c.getMemory(ip)); }, "77", 1},
        {"memory as text", {{memory, "string", "64"}},
         [](const control& c, const QString& ip) { return QString::number(c.getMemory(ip)); }, "64", 1},
        {"memory of another type", {{memory, "timeticks", "41"}},
         [](const control& c, const QString& ip) { return QString::number(c.getMemory(ip)); }, "0", 1},
        {"status INTEGER", {{printerStatus, "integer", "3"}},
         [](const control& c, const QString& ip) { return statusOf(c, ip); }, "3", 1},
        {"material NA", {{filaMaterial, "string", "NA"}},
         [](const control& c, const QString& ip) { return c.getFilaMaterial(ip); }, "None", 1},
        {"remains", {{filaLength, "integer", "5000"}, {filaUsed, "gauge", "1200"}},
         [](const control& c, const QString& ip) { return QString::number(c.getFilaRemains(ip)); }, "3800", 2},
        {"nothing: status", {}, [](const control& c, const QString& ip) { return statusOf(c, ip); }, "2", 1},
        {"nothing: memory", {}, [](const control& c, const QString& ip) { return QString::number(c.getMemory(ip)); }, "99999999", 1},
        {"nothing: length", {}, [](const control& c, const QString& ip) { return QString::number(c.getFilaLength(ip)); }, "0", 1},
        {"nothing: material", {}, [](const control& c, const QString& ip) { return c.getFilaMaterial(ip); }, "", 1},
        {"nothing: model", {}, [](const control& c, const QString& ip) { return c.getModel(ip, &matchList()); }, "No Model", 1},
        {"nothing: colour", {}, [](const control& c, const QString& ip) { return c.getFilaColor(ip); }, "230,240,50", 1},
        {"nothing: name", {}, [](const control& c, const QString& ip) { return c.getUserPrinterName(ip); }, "", 2},
    };
    return cases;
}

TEST_F(SnmpQuery, AnswersByTypeAndDefaults)
{
    control c;
    for (const QueryCase& q : queryCases()) {
        // A failed EXPECT doesn't end the loop, so the trace tells which row it came from.
        SCOPED_TRACE(q.name);
        // Without this a value from an earlier row would answer a later one, above all the
        // "nothing" rows.
        agent->clearValues();
        agent->clearAsked();
        for (const Served& s : q.served)
            agent->setValue(QLatin1String(s.oid), QLatin1String(s.type), QString::fromUtf8(s.value));
        // Asked before the count is read, since the question itself fills the agent's record.
        EXPECT_EQ(q.ask(c, agentAddress).toStdString(), q.expected);
        EXPECT_EQ(agent->askedOids().size(), q.gets) << agent->askedOids().join(' ').toStdString();
    }
}

TEST_F(SnmpQuery, LongTextIsCutAt1024Bytes)
{
    // Each 'n' is one byte, so the 1024 characters left of 1500 are also 1024 bytes.
    agent->setString(QLatin1String(oids::sysName), QString(1500, QLatin1Char('n')));
    control c;
    EXPECT_EQ(c.getUserPrinterName(agentAddress).size(), 1024);
}

TEST_F(SnmpQuery, SnmpdsOwnObjectPrintedWhole)
{
    SNMPMultiThread query(agentAddress.toStdString(), "zephyr");
    ASSERT_TRUE(query.execute(oids::sysUpTime));
    // rfind with position 0 can match only at the very start, so this is a "begins with" test; the
    // ticks that follow change from run to run.
    EXPECT_EQ(query.getResponse().rfind("Timeticks: (", 0), 0u) << query.getResponse();
}

TEST_F(SnmpQuery, NonAddressesSendNothing)
{
    // A real value is set, so a text wrongly taken for the agent's address would give "3" instead
    // of "no answer".
    agent->setValue(QLatin1String(oids::printerStatus), QStringLiteral("integer"), QStringLiteral("3"));
    control c;
    for (const QString& notAnAddress : {QStringLiteral("TV21A00123"), QStringLiteral("1.2.3"), agentAddress + ".1",
                                        agentAddress + ":16161", QStringLiteral("localhost"), QString()})
        EXPECT_EQ(statusOf(c, notAnAddress).toStdString(), "no answer") << notAnAddress.toStdString();
    // Checked before the padded address is asked, which does reach the agent and adds the single
    // entry counted below.
    EXPECT_TRUE(agent->askedOids().isEmpty());
    // Leading zeros still name the agent.
    EXPECT_EQ(statusOf(c, testnet::zeroPadded(agentAddress)).toStdString(), "3");
    EXPECT_EQ(agent->askedOids().size(), 1);
}

TEST_F(SnmpQuery, WrongCommunityGetsNothing)
{
    // The object exists, so the empty answers below come from the wrong community and the
    // malformed OID, not from a missing value.
    agent->setString(QLatin1String(oids::sysName), QStringLiteral("mine"));
    control c;
    EXPECT_EQ(c.getSnmpValue(agentAddress, QLatin1String(oids::sysName), QStringLiteral("public")).toStdString(), "");
    EXPECT_EQ(c.getSnmpValue(agentAddress, QStringLiteral("not.an.oid"), QStringLiteral("zephyr")).toStdString(), "");
    // getSnmp takes the community before the OID, getSnmpValue the OID before the community. All
    // are strings, so swapped arguments would still compile.
    EXPECT_EQ(c.getSnmp(agentAddress, QStringLiteral("zephyr"), QLatin1String(oids::sysName)).toStdString(), "mine");
}

// An agent that takes every question and never answers: the give-up is the
// program's own, seen in how often it asked, and a stop ends a wait that
// would otherwise last ten minutes.
TEST(SnmpSilent, GivesUpAfterTheLibrarysRepeatsOrOnAStop)
{
    SnmpAgent agent(silentAddress);
    ASSERT_TRUE(agent.start()) << agent.error().toStdString();
    agent.setValue(QLatin1String(oids::printerStatus), QStringLiteral("integer"), QStringLiteral("3"));
    agent.hold();
    {
        // The block ends these settings before the patient ones begin.
        SnmpSettingsScope settings;
        control c;
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(statusOf(c, silentAddress).toStdString(), "no answer");
        // Six waits of a second make about 6000 ms; the bound leaves half a second for timer
        // slack.
        EXPECT_GE(clock.elapsed(), 5500) << "not before the library's six waits of a second";
        EXPECT_EQ(agent.askedOids().size(), 1);
        // Waits for at least five first, since the agent may count the last repeat a little late;
        // the next line then rules out a sixth.
        EXPECT_TRUE(waitUntil([&] { return agent.repeatedQuestions() >= 5; }));
        EXPECT_EQ(agent.repeatedQuestions(), 5) << "asked once and repeated five times";
    }

    // Six waits of 100000 ms are 600 seconds, the ten minutes that only a stop can cut short.
    SnmpSettingsScope patient(100000, 5);
    agent.clearAsked();
    std::atomic<bool> stop{false};
    // The control keeps a pointer to the flag, so `stop` is declared first and outlives it. The
    // future comes later still: its destructor waits for the task, which uses both.
    control stoppable(&stop);
    // The first part may have left answers held, so the new question is recognised by one more
    // than this count.
    const int heldBefore = agent.heldAnswers();
    std::future<int> memory = std::async(std::launch::async, [&] { return stoppable.getMemory(silentAddress); });
    // The stop must come while the query is waiting; set earlier, it would only show that nothing
    // is sent.
    ASSERT_TRUE(agent.waitUntilHeld(heldBefore + 1));
    stop = true;
    ASSERT_EQ(memory.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "the stop ends the wait";
    // The same default as for a reply without the memory object.
    EXPECT_EQ(memory.get(), 99999999);
    // Once stopped, nothing more goes out.
    agent.clearAsked();
    EXPECT_EQ(stoppable.getFilaColor(silentAddress).toStdString(), "230,240,50");
    agent.release();
    SnmpSettingsScope settings;
    EXPECT_EQ(statusOf(control(), silentAddress).toStdString(), "3") << "the agent was there all along";
    // The status alone is on record, which also proves that the stopped colour query sent nothing.
    EXPECT_EQ(agent.askedOids(), QStringList{QLatin1String(oids::printerStatus)});
}

// Even threads ask the first agent and odd ones the second, each through its own control. An
// answer delivered to the wrong thread would carry the other printer's name and count as wrong.
TEST(SnmpThreads, EightThreadsTwoAgentsOwnAnswers)
{
    SnmpSettingsScope settings;
    SnmpAgent first(testnet::address(2));
    SnmpAgent second(testnet::address(3));
    ASSERT_TRUE(first.start()) << first.error().toStdString();
    ASSERT_TRUE(second.start()) << second.error().toStdString();
    first.setString(QLatin1String(oids::sysName), QStringLiteral("first printer"));
    second.setString(QLatin1String(oids::sysName), QStringLiteral("두 번째"));
    std::atomic<int> wrong{0};
    std::atomic<int> right{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // `t` is captured by value because the loop changes it while the threads start.
        threads.emplace_back([&, t] {
            const bool odd = t % 2;
            const QString ip = odd ? testnet::address(3) : testnet::address(2);
            const QString expected = odd ? QStringLiteral("두 번째") : QStringLiteral("first printer");
            control c;
            // The condition picks one of the two atomic counters, and the increment acts on that
            // one.
            for (int i = 0; i < 15; ++i)
                (c.getUserPrinterName(ip) == expected ? right : wrong)++;
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(right.load(), 8 * 15);
    // Four threads of 15 questions make 60 for each agent. Both names are neither empty nor the
    // default, so no second GET for printerName is added.
    EXPECT_EQ(first.askedOids().size(), 4 * 15);
    EXPECT_EQ(second.askedOids().size(), 4 * 15);
}

} // namespace
