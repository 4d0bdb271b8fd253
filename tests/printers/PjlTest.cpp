/*
 * Checks the PJL question-and-answer path from the exact request bytes up to the values that the
 * rest of the program gets. Plain tests feed text straight to the request builder and the parser.
 * The others put a scripted printer on a fake USB bus, open a handle through PJLControl, ask, and
 * then compare the answer with what the printer counted: reads, inquiries, opens and closes.
 * Failure cases end an exchange by silence, a refused write, a stop flag or an unplugged cable.
 * Where a test blocks on another thread, it must wait until the question is under way before it
 * disturbs it.
 */
#include "harness/printers/AnswerGate.h"
#include "harness/printers/FakeUsb.h"

#include "model/ModelMatchList.h"
#include "printers/PJLCommandHandler.h"
#include "printers/PJLControl.h"
#include "printers/PrinterInfo.h"
#include "printers/USBPrinter.h"
#include "profiles/PathFinder.h"

#include <QFile>
#include <chrono>
#include <future>
#include <map>
#include <gtest/gtest.h>

using namespace printerfixtures;

namespace {

// The log must find its folder at its first line.
class DataFolder : public ::testing::Environment {
public:
    void SetUp() override { PathFinder::CreateApplicationLocationDirectory(); }
};
::testing::Environment* const dataFolder = ::testing::AddGlobalTestEnvironment(new DataFolder);

std::string logText()
{
    // This is the whole log file as it stands, with whatever was written before the current test.
    // Tests therefore search it for one line and do not compare it in full.
    QFile f(PathFinder::FilePathInApplictionDataLocationDirectory(QStringLiteral("Logger.log")));
    // A log that can't be opened gives an empty string, so a search in it finds nothing and the
    // calling test fails with its own message.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll().toStdString();
}

// Builds a reply as the scripted printer sends it: the question echoed on the first line, the
// value on the second, and a form feed at the end. The parser has to skip the echo and stop at the
// carriage return after the value.
std::string answer(const std::string& name, const std::string& value)
{
    return "@PJL INQUIRE " + name + "\r\n" + value + "\r\n\f";
}

TEST(PjlRequest, ByteForByte)
{
    const std::string serial = PJLControl::inquiry(QStringLiteral("SERIAL"));
    // The sizes are checked apart from the text so that an extra or missing byte shows up as a
    // number. For SERIAL: 9 for the escape sequence, 5 for the first line, 1 space, 20 for the
    // question with its line feed, 1 space and 9 for the closing escape make 45.
    EXPECT_EQ(serial.size(), 45u);
    EXPECT_EQ(serial, std::string("\x1b%-12345X@PJL\n @PJL INQUIRE SERIAL\n \x1b%-12345X"));
    const std::string memory = PJLControl::inquiry(QStringLiteral("MEMSTATUS"));
    // MEMSTATUS is three letters longer than SERIAL, hence 48 instead of 45.
    EXPECT_EQ(memory.size(), 48u);
    EXPECT_EQ(memory, std::string("\x1b%-12345X@PJL\n @PJL INQUIRE MEMSTATUS\n \x1b%-12345X"));
}

struct ParseCase {
    const char* name;
    std::string reply;
    // The number of bytes the parser may look at, passed apart from the reply because a read
    // buffer can hold more than the last read delivered.
    int length;
    const char* variable;
    std::string value;
};

// The instantiation below registers these cases under a prefixed suite name, which is why a plain
// TEST further down can also use PjlParse without mixing two fixtures in one suite.
class PjlParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(PjlParse, ValueAfterTheName)
{
    const ParseCase& c = GetParam();
    // The reply goes in as a std::string and the value is compared as one, so a zero byte inside
    // the value counts and does not cut the comparison short.
    EXPECT_EQ(PJLCommandHandler::GetPJLCommandHanlder().ParsePJL(c.reply, c.length, QString::fromUtf8(c.variable)), c.value);
}

const std::string echoed = "@PJL INQUIRE SERIAL\r\nTV21A00123\r\n";
// The first line with its line ending takes 18 bytes. A length of 20 therefore reaches just two
// bytes into the value and leaves the rest and the forty z outside.
const std::string stale = "@PJL INQUIRE TLI\r\nKV-520\r\n" + std::string(40, 'z');

// Together the cases fix the rule: the value starts after the first line feed that follows the
// name and runs to the next carriage return or, without one, to the given length. A missing name
// or a missing line feed gives an empty value. When the name occurs twice, as in TLI with A and
// then B, the first one counts.
INSTANTIATE_TEST_SUITE_P(Cases, PjlParse, ::testing::Values(
    ParseCase{"echoed", echoed, int(echoed.size()), "SERIAL", "TV21A00123"},
    ParseCase{"absent", "@PJL INQUIRE TLI\r\nKV-520\r\n", 26, "SERIAL", ""},
    ParseCase{"no line feed", "@PJL INQUIRE SERIAL", 19, "SERIAL", ""},
    ParseCase{"no carriage return", "@PJL INQUIRE SERIAL\nTV21", 24, "SERIAL", "TV21"},
    ParseCase{"empty value", "@PJL INQUIRE SERIAL\n\r\n", 22, "SERIAL", ""},
    ParseCase{"several answers", "TLI\nA\r\nTLI\nB\r\n", 14, "TLI", "A"},
    ParseCase{"zero byte inside", std::string("X\nab\0cd\r", 8), 8, "X", std::string("ab\0cd", 5)},
    // Only the bytes of this read count, never what an earlier, longer one left.
    ParseCase{"stale bytes", stale, 20, "TLI", "KV"},
    ParseCase{"Hangul", "@PJL INQUIRE MECHNAME\r\n3층\r\n", 30, "MECHNAME", "3층"}));

TEST(PjlParse, RecognisesAnswersInTableOrder)
{
    const PJLCommandHandler& h = PJLCommandHandler::GetPJLCommandHanlder();
    // FILAUSED stands first in the text, yet SERIAL is the result: the search goes through the
    // command table and not through the reply. Reordering the table can therefore change which
    // command a mixed reply is taken for.
    EXPECT_EQ(h.FindCommandofResponse("FILAUSED\r\n3\r\nSERIAL\r\n"), "SERIAL");
    // MEMSTATUS is a question the program does ask, but the table does not hold it, so its reply
    // is not recognised. The exchange tests below depend on this difference.
    EXPECT_EQ(h.FindCommandofResponse("@PJL INQUIRE MEMSTATUS\r\n12\r\n"), "");
    EXPECT_EQ(h.FindCommandofResponse("@PJL INQUIRE FILACOLOR\r\n"), "FILACOLOR");
}

// The program's own transfer limits; a printer with nothing to say (or that
// takes no more bytes) has the test turn the clock at once.
class PjlExchange : public ::testing::Test {
protected:
    // Without this a silent printer would hold each test for the real transfer limit.
    void SetUp() override { bus.setWaitsTimeOutAtOnce(true); }
    FakeUsbBus bus;

    // A printer online with 10 of 100 filament used.
    auto onlineWithFilament()
    {
        auto printer = bus.addPrinter();
        printer->setPjlValue("PRINTONLINE", "Y");
        printer->setPjlValue("FILAUSED", "10");
        printer->setPjlValue("FILALENGTH", "100");
        return printer;
    }
};

TEST_F(PjlExchange, LateReplyIsLoggedAndSkipped)
{
    auto printer = bus.addPrinter("TV21A00123", "", "KV-520");
    // The queued reply is handed out before the printer's answer to the next question, like an
    // answer that comes too late for the question it belongs to. The first read gets the colour,
    // the second the serial, which makes the two reads expected below.
    printer->queueReply(answer("FILACOLOR", "1,2,3"));
    PJLControl pjl;
    PrinterInterface handle = pjl.getAllTarvenPrinter().at(0);
    EXPECT_EQ(pjl.getSerial(handle).toStdString(), "TV21A00123");
    EXPECT_NE(logText().find("Command sent for = SERIAL: but response from printer = FILACOLOR\n"), std::string::npos)
        << logText();
    EXPECT_EQ(printer->readCalls(), 2);
}

TEST_F(PjlExchange, EndlessOtherAnswersEndAfterEightReReads)
{
    auto printer = bus.addPrinter();
    // The reply names a known command, but not the one asked for, so each read gives the exchange
    // a reason to read again. Just the cap on re-reads can end it here.
    printer->setEndlessReply(answer("FILAUSED", "12"));
    PJLControl pjl;
    PrinterInterface handle = pjl.getAllTarvenPrinter().at(0);
    EXPECT_EQ(pjl.getSerial(handle).toStdString(), "");
    // One is the first read, which does not count as a re-read.
    EXPECT_EQ(printer->readCalls(), 1 + PJLControl::maxReReads);
}

TEST(PjlLimit, NoReReadThatCouldEndPastThirtySeconds)
{
    // With a read limit of 29.9 s, a first reply that took 150 ms leaves no
    // room for another read within the exchange's 30 s.
    UsbTimeoutScope limits(15000, 29900, 3000);
    FakeUsbBus bus;
    auto printer = bus.addPrinter();
    printer->setEndlessReply(answer("FILAUSED", "12"));
    printer->setReplyDelay(150);
    PJLControl pjl;
    PrinterInterface handle = pjl.getAllTarvenPrinter().at(0);
    EXPECT_EQ(pjl.getSerial(handle).toStdString(), "");
    EXPECT_EQ(printer->readCalls(), 1) << "no second read of up to 29.9 s";
}

TEST_F(PjlExchange, NamedWithoutValueEndsByTheTable)
{
    auto printer = bus.addPrinter();
    PJLControl pjl;
    PrinterInterface handle = pjl.getAllTarvenPrinter().at(0);
    // A known name without a line feed reads again; the next silent read ends it.
    printer->queueReply("@PJL INQUIRE SERIAL");
    // Two reads: the first brings the bare name, the second finds the printer silent and ends with
    // an empty answer and the log line about the cable.
    EXPECT_EQ(pjl.getSerial(handle).toStdString(), "");
    EXPECT_EQ(printer->readCalls(), 2);
    EXPECT_NE(logText().find("PJLControl::getPJLValue--> Reattach the USB cable\n"), std::string::npos);
    // MEMSTATUS is not in the table: such a reply ends the exchange at once.
    printer->queueReply("@PJL INQUIRE MEMSTATUS");
    // An answer that can't be had turns into 99999999, a figure so large that a memory check
    // passes. The read count goes from 2 to 3, which shows that no second read followed for this
    // name.
    EXPECT_EQ(pjl.getMemory(handle), 99999999);
    EXPECT_EQ(printer->readCalls(), 3);
}

TEST_F(PjlExchange, ListFormKeepsOnlyAnswers)
{
    auto printer = onlineWithFilament();
    PJLControl pjl;
    PrinterInterface handle = pjl.getAllTarvenPrinter().at(0);
    const QStringList answers = pjl.getPJLValue(
        handle, QStringList{"PRINTONLINE", "FILAMATERIAL", "FILAUSED", "FILALENGTH"});
    // Four questions give three answers, because the unanswered material leaves no gap in the
    // list. A caller can't match answers to questions by position.
    EXPECT_EQ(answers, (QStringList{"Y", "10", "100"}));
    EXPECT_EQ(printer->inquiries(), (std::vector<std::string>{"PRINTONLINE", "FILAMATERIAL", "FILAUSED", "FILALENGTH"}));
}

TEST_F(PjlExchange, EveryExchangeWritesItsAnswerToTheDebugOutput)
{
    auto printer = onlineWithFilament();
    PJLControl pjl;
    PrinterInterface handle = pjl.getAllTarvenPrinter().at(0);
    // The message handler is a plain function pointer, so the lambda may not capture anything and
    // the list has to be static. It is cleared first because a static list outlives one run of the
    // test.
    static QStringList debug;
    debug.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtDebugMsg)
            debug << text;
    });
    pjl.getPJLValue(handle, QStringList{"PRINTONLINE", "FILAMATERIAL", "FILAUSED", "FILALENGTH"});
    // A request the printer never takes still ends with its (empty) answer.
    printer->setWriteAllowance(10);
    pjl.getPJLValue(handle, QStringLiteral("SERIAL"));
    // The earlier handler goes back before the comparison, so later messages don't end up in the
    // list.
    qInstallMessageHandler(previous);
    // Here the unanswered material does appear, as an empty string, unlike in the list that the
    // same call returns. The last empty entry belongs to the request that failed to go out.
    EXPECT_EQ(debug, (QStringList{"Y", "", "10", "100", ""}));
}

TEST_F(PjlExchange, SelectsTheSecondOfTwoAndClosesTheFirst)
{
    auto first = bus.addPrinter("SN-1", "left", "KV-520");
    auto second = bus.addPrinter("SN-2", "right", "KV-520");
    PJLControl pjl;
    PrinterInterface chosen = pjl.getSelectPrinter(QStringLiteral("SN-2"));
    ASSERT_NE(chosen.Get(), nullptr);
    // The first printer is opened to ask for its serial and must be closed again once that does
    // not match. The second stays open because the returned handle is still in use, so its close
    // count is zero.
    EXPECT_EQ(first->closes(), first->opens());
    EXPECT_EQ(second->closes(), 0);
    EXPECT_EQ(pjl.getUserPrinterName(chosen).toStdString(), "right");
    EXPECT_EQ(pjl.getSelectPrinter(QStringLiteral("SN-3")).Get(), nullptr);
}

// A silent printer's serial also reads as empty, so a plain comparison would match an empty search
// text. The search must give up before it asks anything, which the empty inquiry list shows.
TEST_F(PjlExchange, EmptySerialNeverPicksASilentPrinter)
{
    auto silent = bus.addPrinter();
    PJLControl pjl;
    EXPECT_EQ(pjl.getSelectPrinter(QString()).Get(), nullptr);
    EXPECT_TRUE(silent->inquiries().empty());
}

TEST_F(PjlExchange, FailedWriteIsLogged)
{
    auto printer = bus.addPrinter();
    printer->setWriteAllowance(10);
    PJLControl pjl;
    PrinterInterface handle = pjl.getAllTarvenPrinter().at(0);
    // The status is an optional, so that no answer stays distinct from an answer that reports a
    // state.
    EXPECT_FALSE(pjl.getStatus(handle).has_value()) << "a request the printer never took has no answer";
    EXPECT_NE(logText().find("Write on USB failed failed\n"), std::string::npos);
    // After a write that failed there is nothing to wait for, so the exchange must not go on to a
    // read.
    EXPECT_EQ(printer->readCalls(), 0);
}

TEST_F(PjlExchange, StopBeforeTheExchangeAsksNothing)
{
    auto printer = bus.addPrinter();
    printer->setPjlValue("SERIAL", "SN");
    std::atomic<bool> stop{true};
    PJLControl pjl(&stop);
    EXPECT_EQ(pjl.getSelectPrinter(QStringLiteral("SN")).Get(), nullptr);
    EXPECT_TRUE(printer->inquiries().empty());
}

// The printer holds its reply and the read's own limit lies far beyond the
// test: only the stop can end the exchange under way.
TEST(PjlStop, EndsTheExchangeUnderWay)
{
    // Ten minutes for the transfers against a guard of two minutes below: if the stop went unseen,
    // the guard would run out well before the read did.
    UsbTimeoutScope limits(600000, 600000, 3000);
    FakeUsbBus bus;
    auto printer = bus.addPrinter();
    printer->setPjlValue("SERIAL", "SN");
    printer->setPjlValue("TLI", "KV-520");
    printer->hold();
    std::atomic<bool> stop{false};
    const PJLControl pjl(&stop);
    PrinterInterface handle = pjl.getAllTarvenPrinter().at(0);
    std::future<QString> serial = std::async(std::launch::async, [&] { return pjl.getSerial(handle); });
    // Setting the flag earlier could stop the exchange before it began, which is the case of the
    // test above and not of this one.
    ASSERT_TRUE(printer->waitUntilHeld(1));
    stop = true;
    // A hang guard: a stop that is seen ends the read within milliseconds.
    const bool ended = serial.wait_for(std::chrono::seconds(120)) == std::future_status::ready;
    // Lets a read that missed the stop finish. Otherwise fetching the result would block for as
    // long as the read limit, and the failed expectation would come late.
    printer->release();
    EXPECT_TRUE(ended) << "the exchange waited on for the printer";
    EXPECT_EQ(serial.get().toStdString(), "") << "a stopped exchange has no answer";
    // The printer has a value for TLI, so the default here comes from the stop and not from a
    // silent printer. The inquiry list confirms that the question did not go out.
    EXPECT_EQ(pjl.getModel(handle, nullptr).toStdString(), "No Model");
    EXPECT_EQ(printer->inquiries(), std::vector<std::string>{"SERIAL"}) << "nothing asked after the stop";
}

struct ValueCase {
    const char* name;
    // What the printer answers. A name left out of the list makes it stay silent on that question,
    // which is not the same as a name with an empty value.
    std::vector<std::pair<std::string, std::string>> values;
    std::function<QString(const PJLControl&, PrinterInterface)> ask;
    const char* expected;
};

ModelMatchList& matchList()
{
    static ModelMatchList list;
    // The list is shared by the cases and filled at the first use. Its entry maps the name a
    // printer reports, KV-520, to the model name KV520.
    if (list.matchList.isEmpty())
        list.matchList.append({QStringLiteral("KV-520"), QStringLiteral("KV520")});
    return list;
}

class PjlValues : public ::testing::TestWithParam<ValueCase> {};

TEST_P(PjlValues, AnswersAndDefaults)
{
    FakeUsbBus bus;
    bus.setWaitsTimeOutAtOnce(true);
    auto printer = bus.addPrinter();
    for (const auto& v : GetParam().values)
        printer->setPjlValue(v.first, v.second);
    PJLControl pjl;
    PrinterInterface handle = pjl.getAllTarvenPrinter().at(0);
    EXPECT_EQ(GetParam().ask(pjl, handle).toStdString(), GetParam().expected);
}

QString filament(const FilamentInfo& f)
{
    // The form with two strings fills the first two places in one pass. Each number then takes the
    // lowest place still open.
    return QStringLiteral("%1|%2|%3|%4").arg(f.filaMaterial, f.filaColor).arg(f.filaLength).arg(f.filaUsed);
}

QString printerData(const std::optional<PrinterData>& d)
{
    // The USB record keeps the serial number in its ip field, so the third part of the text is the
    // serial.
    return d ? QStringList{d->connectionType, d->printerName, d->ip, d->model}.join('|') : QStringLiteral("no record");
}

// The cases fix what callers see. Y and N become 3 and 2, while other status texts pass unchanged.
// Black is lifted to 30,30,30 and an unreadable colour becomes 230,240,50. A used length that is
// not a number counts as zero, so 900 remain of 900. A record needs the serial and an answer to
// the questions after it. An empty name falls back to the TLI text, and a model missing from the
// list becomes No Model.
INSTANTIATE_TEST_SUITE_P(Cases, PjlValues, ::testing::Values(
    ValueCase{"online", {{"PRINTONLINE", "Y"}}, [](const PJLControl& p, PrinterInterface h) { return p.getStatus(h).value_or("no answer"); }, "3"},
    ValueCase{"offline", {{"PRINTONLINE", "N"}}, [](const PJLControl& p, PrinterInterface h) { return p.getStatus(h).value_or("no answer"); }, "2"},
    ValueCase{"no status", {}, [](const PJLControl& p, PrinterInterface h) { return p.getStatus(h).value_or("no answer"); }, "no answer"},
    ValueCase{"other status", {{"PRINTONLINE", "BUSY"}}, [](const PJLControl& p, PrinterInterface h) { return p.getStatus(h).value_or("no answer"); }, "BUSY"},
    ValueCase{"memory NA", {{"MEMSTATUS", "NA"}}, [](const PJLControl& p, PrinterInterface h) { return QString::number(p.getMemory(h)); }, "99999999"},
    ValueCase{"memory", {{"MEMSTATUS", "128"}}, [](const PJLControl& p, PrinterInterface h) { return QString::number(p.getMemory(h)); }, "128"},
    ValueCase{"no memory", {}, [](const PJLControl& p, PrinterInterface h) { return QString::number(p.getMemory(h)); }, "99999999"},
    ValueCase{"colour black", {{"FILACOLOR", "0,0,0"}}, [](const PJLControl& p, PrinterInterface h) { return p.getFilaColor(h); }, "30,30,30"},
    ValueCase{"colour text", {{"FILACOLOR", "red"}}, [](const PJLControl& p, PrinterInterface h) { return p.getFilaColor(h); }, "230,240,50"},
    ValueCase{"remains", {{"FILALENGTH", "900"}, {"FILAUSED", "x"}}, [](const PJLControl& p, PrinterInterface h) { return QString::number(p.getFilaRemains(h)); }, "900"},
    ValueCase{"model", {{"TLI", "KV-520"}}, [](const PJLControl& p, PrinterInterface h) { return p.getModel(h, &matchList()); }, "KV520"},
    ValueCase{"name from TLI", {{"SERIAL", "SN9"}, {"MECHNAME", ""}, {"TLI", "KV-520"}},
              [](const PJLControl& p, PrinterInterface h) { return printerData(p.getPrinterInfo(h, &matchList())); }, "USB|KV-520|SN9|KV520"},
    ValueCase{"unknown model", {{"SERIAL", "SN9"}, {"MECHNAME", "Desk"}, {"TLI", "KV-999"}},
              [](const PJLControl& p, PrinterInterface h) { return printerData(p.getPrinterInfo(h, &matchList())); }, "USB|Desk|SN9|No Model"},
    ValueCase{"silent after its serial", {{"SERIAL", "SN9"}},
              [](const PJLControl& p, PrinterInterface h) { return printerData(p.getPrinterInfo(h, &matchList())); }, "no record"},
    ValueCase{"no serial", {{"MECHNAME", "Desk"}, {"TLI", "KV-520"}},
              [](const PJLControl& p, PrinterInterface h) { return printerData(p.getPrinterInfo(h, &matchList())); }, "no record"},
    ValueCase{"no colour", {{"FILAMATERIAL", "NA"}, {"FILAUSED", "5"}, {"FILALENGTH", "50"}},
              [](const PJLControl& p, PrinterInterface h) { return filament(p.getFilaInfo(h)); }, "None|230,240,50|50|5"}));

// The cable goes while the printer has not answered yet, and the read's own
// limit lies far beyond the test: only the unplug can end the question, with
// the answer of a printer out of reach, and nothing is asked after it.
struct UnplugCase {
    const char* name;
    const char* unanswered; // asked as the cable goes
    std::function<QString()> ask;
    const char* expected;
    // The inquiries expected in order. The last one is the question under way when the cable goes,
    // so a longer list means that something was asked of a printer already gone.
    std::vector<std::string> asked;
};

class PjlUnplug : public ::testing::TestWithParam<UnplugCase> {};

TEST_P(PjlUnplug, EndsTheQuestionWithItsFailureAnswer)
{
    UsbTimeoutScope limits(600000, 600000, 3000);
    FakeUsbBus bus;
    auto printer = bus.addPrinter("SN1", "P1", "KV-520");
    const std::map<std::string, std::string> values{
        {"PRINTONLINE", "Y"}, {"FILACOLOR", "0,0,0"}, {"FILAMATERIAL", "ABS"}, {"FILAUSED", "5"}, {"FILALENGTH", "50"}};
    for (const auto& v : values)
        if (v.first != GetParam().unanswered)
            printer->setPjlValue(v.first, v.second);
    std::future<QString> answer = std::async(std::launch::async, GetParam().ask);
    // Both conditions are needed. The inquiry is noted when the request arrives, but the read
    // starts after that, and the unplug is meant to hit a transfer that is waiting.
    ASSERT_TRUE(waitUntil([&] {
        const std::vector<std::string> asked = printer->inquiries();
        return !asked.empty() && asked.back() == GetParam().unanswered && printer->waitingTransfers() == 1;
    }));
    bus.unplug(printer);
    // A hang guard: the unplug ends the read within milliseconds.
    const bool ended = answer.wait_for(std::chrono::seconds(120)) == std::future_status::ready;
    // If the unplug went unnoticed, this ends the waiting read so that the result can be fetched
    // and the test can report its failure.
    printer->expireWaits();
    EXPECT_TRUE(ended) << "the question waited on for a printer that is gone";
    EXPECT_EQ(answer.get().toStdString(), GetParam().expected);
    EXPECT_EQ(printer->inquiries(), GetParam().asked);
}

// The colour was already answered as black when filamentRecord loses its printer, yet the
// placeholder colour is expected: a partly read record is dropped whole. In filamentValues the
// material handed in, PLA, stays, because no answer replaced it.
INSTANTIATE_TEST_SUITE_P(Questions, PjlUnplug, ::testing::Values(
    UnplugCase{"status", "PRINTONLINE", [] {
                   USBPrinter p(nullptr, QStringLiteral("SN1"), QStringLiteral("P1"));
                   p.GetPrinterInfoForPrinting();
                   return p.GetStatusOfPrinter() + (p.PrinterConnected() ? "|connected" : "|not connected");
               }, "5|not connected", {"SERIAL", "PRINTONLINE"}},
    UnplugCase{"filamentRecord", "FILAMATERIAL", [] {
                   PrinterData data;
                   data.connectionType = QStringLiteral("USB");
                   data.ip = QStringLiteral("SN1");
                   PrinterInfo info;
                   const bool answered = info.setFilamentData(&data);
                   return filament(info.getFilament(0)) + (answered ? "|answered" : "|placeholder");
               }, "No Info.|230,240,50|0|0|placeholder", {"SERIAL", "FILACOLOR", "FILAMATERIAL"}},
    UnplugCase{"filamentValues", "FILACOLOR", [] {
                   USBPrinter p(nullptr, QStringLiteral("SN1"), QStringLiteral("P1"));
                   p.GetPrinterInfo(QStringLiteral("PLA"));
                   return QStringLiteral("%1|%2|%3|%4").arg(p.FilamentMaterialType(), p.FilamentColor())
                       .arg(p.FilamentTotalLength()).arg(p.ConsumedFilamentLength());
               }, "PLA|230,240,50|0|0", {"SERIAL", "FILACOLOR"}}),
    [](const ::testing::TestParamInfo<UnplugCase>& info) { return std::string(info.param.name); });

} // namespace
