/*
 * Checks how PrinterInfo fills its filament list for a network printer asked over SNMP, a USB
 * printer found by serial, and a record without a connection type. The tests build a PrinterData,
 * pass it to setFilamentData and compare the list, flattened to text by entry, with an expected
 * string. Success gives one entry with the printer's answers; failure gives false and a
 * placeholder that replaces whatever the list held before. For a network printer the print port
 * decides first, so a listener must be open before any SNMP value counts.
 */
#include "harness/printers/FakeUsb.h"
#include "harness/printers/SnmpAgentFixture.h"

#include "printers/PrinterInfo.h"

#include <QTcpServer>
#include <gtest/gtest.h>

using namespace printerfixtures;

namespace {

QString entry(const FilamentInfo& f)
{
    // Material and colour go in through one arg call, so a "%2" inside the material is not taken
    // for the colour's place.
    return QStringLiteral("%1|%2|%3|%4").arg(f.filaMaterial, f.filaColor).arg(f.filaLength).arg(f.filaUsed);
}

PrinterData printer(const char* type, const QString& address)
{
    PrinterData d;
    d.connectionType = QLatin1String(type);
    d.ip = address;
    return d;
}

TEST(PrinterRecords, PlaceholderAndIndexes)
{
    PrinterInfo info;
    EXPECT_EQ(entry(info.getFilament(0)).toStdString(), "No Info.|230,240,50|0|0");
    // Index 0 is the placeholder of a new object; an index past the end or below zero gives an
    // empty entry instead of failing.
    EXPECT_EQ(entry(info.getFilament(1)).toStdString(), "||0|0");
    EXPECT_EQ(entry(info.getFilament(-1)).toStdString(), "||0|0");
    ASSERT_NE(info.printerData, nullptr);
    EXPECT_TRUE(info.printerData->connectionType.isEmpty());
    info.filementClear();
    EXPECT_EQ(entry(info.getFilament(0)).toStdString(), "||0|0");

    // The list was cleared just above, so the placeholder found here was put back by the failed
    // call.
    PrinterData unknown = printer("", testnet::address(20));
    EXPECT_FALSE(info.setFilamentData(&unknown));
    EXPECT_EQ(info.filaments.size(), 1);
    EXPECT_EQ(entry(info.filaments[0]).toStdString(), "No Info.|230,240,50|0|0");
}

TEST(PrinterRecords, NetworkPrinterByPortThenSnmp)
{
    // The program's own give-up: answers may be slow on a loaded machine.
    SnmpSettingsScope settings;
    SnmpAgent agent(testnet::address(20));
    ASSERT_TRUE(agent.start()) << agent.error().toStdString();
    // Raw answers that must not come through unchanged: "0,0,0" is expected as "30,30,30" and "NA"
    // as "None". The two numbers have different SNMP types and must both be read.
    agent.setString(QLatin1String(oids::filaColor), QStringLiteral("0,0,0"));
    agent.setString(QLatin1String(oids::filaMaterial), QStringLiteral("NA"));
    agent.setValue(QLatin1String(oids::filaLength), QStringLiteral("integer"), QStringLiteral("10000"));
    agent.setValue(QLatin1String(oids::filaUsed), QStringLiteral("gauge"), QStringLiteral("2500"));
    PrinterInfo info;

    // Print port closed: the placeholder, and not one SNMP question.
    PrinterData closed = printer("Network", testnet::address(20));
    EXPECT_FALSE(info.setFilamentData(&closed));
    EXPECT_EQ(entry(info.filaments.value(0)).toStdString(), "No Info.|230,240,50|0|0");
    EXPECT_TRUE(agent.askedOids().isEmpty());

    QTcpServer port;
    ASSERT_TRUE(listenOnPrintPort(port, testnet::address(20)));
    // The same record that failed above now succeeds; only the listener is new.
    EXPECT_TRUE(info.setFilamentData(&closed));
    ASSERT_EQ(info.filaments.size(), 1);
    EXPECT_EQ(entry(info.filaments[0]).toStdString(), "None|30,30,30|10000|2500");
    // Counted over the whole test: none while the port was closed, then one question for each of
    // the four values.
    EXPECT_EQ(agent.askedOids().size(), 4);

    // A listener without an agent: no answer by the program's own give-ups is
    // no filament, never an empty one: the placeholder, and false.
    QTcpServer silentPort;
    ASSERT_TRUE(listenOnPrintPort(silentPort, testnet::address(21)));
    PrinterData silent = printer("Network", testnet::address(21));
    EXPECT_FALSE(info.setFilamentData(&silent));
    ASSERT_EQ(info.filaments.size(), 1);
    EXPECT_EQ(entry(info.filaments[0]).toStdString(), "No Info.|230,240,50|0|0");
}

TEST(PrinterRecords, UsbPrinterBySerial)
{
    FakeUsbBus bus;
    bus.setWaitsTimeOutAtOnce(true); // the silent printer: the test turns the clock
    auto silent = bus.addPrinter();
    auto kv = bus.addPrinter("SN-7", "bench", "KV-520");
    kv->setPjlValue("FILACOLOR", "12,34,56");
    kv->setPjlValue("FILAMATERIAL", "PLA");
    kv->setPjlValue("FILAUSED", "7");
    kv->setPjlValue("FILALENGTH", "70");
    PrinterInfo info;
    PrinterData found = printer("USB", "SN-7");
    EXPECT_TRUE(info.setFilamentData(&found));
    ASSERT_EQ(info.filaments.size(), 1);
    EXPECT_EQ(entry(info.filaments[0]).toStdString(), "PLA|12,34,56|70|7");
    EXPECT_EQ(kv->closes(), kv->opens()); // the handle is released afterwards

    // A printer that leaves one variable unanswered shows no filament, as
    // one that answers none.
    auto partial = bus.addPrinter("SN-9", "bench", "KV-520");
    // FILALENGTH is the one left out; the other three match the printer that succeeded.
    partial->setPjlValue("FILACOLOR", "12,34,56");
    partial->setPjlValue("FILAMATERIAL", "PLA");
    partial->setPjlValue("FILAUSED", "7");
    // The list still holds the PLA entry from SN-7, so the first pass also shows that a failed
    // lookup removes the previous printer's filament.
    for (const char* serial : {"SN-8", "", "SN-9"}) {
        PrinterData missing = printer("USB", serial);
        EXPECT_FALSE(info.setFilamentData(&missing)) << serial;
        EXPECT_EQ(entry(info.filaments.value(0)).toStdString(), "No Info.|230,240,50|0|0");
    }
}

} // namespace
