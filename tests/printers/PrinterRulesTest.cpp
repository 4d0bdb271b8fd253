/*
 * Pins down the rules that turn text from users and printers into values: addresses, filament
 * colours, numbers, materials and printed SNMP answers. Most are plain functions fed from tables
 * of input and expected result, where bad input gives an empty string, a default or zero and not
 * an error. The later tests use control: first with a made-up interface table, to see which local
 * address it picks, then against a real listener on the print port. The table can be changed
 * between calls, since control asks its source anew.
 */
#include "harness/printers/SnmpAgentFixture.h"

#include "printers/NetworkInterfaceSource.h"
#include "printers/PrinterRules.h"
#include "printers/SNMPMultiThread.h"
#include "printers/control.h"

#include <QTcpServer>
#include <gtest/gtest.h>

namespace {

struct AddressCase {
    const char* text;
    const char* canonical; // "" when not an address
};

class AddressRule : public ::testing::TestWithParam<AddressCase> {};

TEST_P(AddressRule, OnlyFourDecimalOctets)
{
    EXPECT_EQ(printerrules::canonicalAddress(QString::fromUtf8(GetParam().text)).toStdString(), GetParam().canonical);
}

// Leading zeros are dropped and the octet stays decimal: "010" becomes 10, not the 8 an octal
// reading would give. Padding does not hide a value out of range, so "0256" fails like "256". A
// space, a plus sign, a hex prefix and a digit from another script are refused too, although
// number parsers often accept some of them.
INSTANTIATE_TEST_SUITE_P(Cases, AddressRule, ::testing::Values(
    AddressCase{"127.0.8.1", "127.0.8.1"},
    AddressCase{"010.000.8.001", "10.0.8.1"},
    AddressCase{"0.0.0.0", "0.0.0.0"},
    AddressCase{"255.255.255.255", "255.255.255.255"},
    AddressCase{"1.2.3", ""},
    AddressCase{"1.2.3.4.5", ""},
    AddressCase{"1.2.3.256", ""},
    AddressCase{"1.2.3.0256", ""},
    AddressCase{"1.2..4", ""},
    AddressCase{" 1.2.3.4", ""},
    AddressCase{"1.2.3.+4", ""},
    AddressCase{"0x7f.0.0.1", ""},
    AddressCase{"localhost", ""},
    AddressCase{"TV21A00123", ""},
    AddressCase{"", ""},
    AddressCase{"1.2.3.٤", ""}));

struct SingleCase {
    const char* text;
    bool single;
};

class SinglePrinterAddress : public ::testing::TestWithParam<SingleCase> {};

TEST_P(SinglePrinterAddress, NoneOfTheseIsOnePrinter)
{
    EXPECT_EQ(printerrules::isSinglePrinterAddress(QString::fromUtf8(GetParam().text)), GetParam().single);
}

INSTANTIATE_TEST_SUITE_P(Cases, SinglePrinterAddress, ::testing::Values(
    SingleCase{"192.168.1.10", true},
    SingleCase{"010.0.0.1", true},
    SingleCase{"223.255.255.254", true},
    SingleCase{"240.0.0.1", true},
    SingleCase{"0.0.0.0", false},
    SingleCase{"000.000.000.000", false},
    SingleCase{"255.255.255.255", false},
    SingleCase{"224.0.0.1", false},
    SingleCase{"239.255.255.250", false},
    SingleCase{"1.2.3", false}));

struct ColorCase {
    const char* answer;
    const char* color;
};

class ColorRule : public ::testing::TestWithParam<ColorCase> {};

TEST_P(ColorRule, ThreeIntegersElseDefault)
{
    EXPECT_EQ(printerrules::filamentColor(QString::fromUtf8(GetParam().answer)).toStdString(), GetParam().color);
}

// Black is replaced by 30,30,30, and "000,0,00" shows that the numbers are compared, not the text.
// Spaces around a number are dropped from the result. Anything other than exactly three integers
// from 0 to 255 gives 230,240,50, including a missing third part, 300, a negative number or text
// after the last number.
INSTANTIATE_TEST_SUITE_P(Cases, ColorRule, ::testing::Values(
    ColorCase{"12,34,56", "12,34,56"},
    ColorCase{"255,255,255", "255,255,255"},
    ColorCase{"0,0,0", "30,30,30"},
    ColorCase{"000,0,00", "30,30,30"},
    ColorCase{"1, 2, 3", "1,2,3"},
    ColorCase{"", "230,240,50"},
    ColorCase{"NA", "230,240,50"},
    ColorCase{"12,300", "230,240,50"},
    ColorCase{"12,300,4", "230,240,50"},
    ColorCase{"red", "230,240,50"},
    ColorCase{"1,2,3,4", "230,240,50"},
    ColorCase{"-1,2,3", "230,240,50"},
    ColorCase{"1;2;3", "230,240,50"},
    ColorCase{"1,2,3\");color:red;", "230,240,50"}));

TEST(NumberRule, EmptyGivesDefaultGarbageGivesZeroLargeSaturates)
{
    // The second argument is used only for empty text. "12abc" with default 7 gives 0: neither the
    // default nor the leading 12.
    EXPECT_EQ(printerrules::number("", 99999999), 99999999);
    EXPECT_EQ(printerrules::number("512", 99999999), 512);
    EXPECT_EQ(printerrules::number("-12", 0), -12);
    EXPECT_EQ(printerrules::number("Timeticks: (41) 0:00:00.41", 0), 0);
    EXPECT_EQ(printerrules::number("12abc", 7), 0);
    // This would become -1 if cut down to 32 bits; it has to stop at the largest int instead.
    EXPECT_EQ(printerrules::number("4294967295", 0), 2147483647);
    EXPECT_EQ(printerrules::number("99999999999999999999999", 0), 2147483647);
    // Written as a subtraction because 2147483648 does not fit in an int.
    EXPECT_EQ(printerrules::number("-99999999999999999999999", 0), -2147483647 - 1);
    // Only "NA" is renamed here; an empty material stays empty and does not become "None".
    EXPECT_EQ(printerrules::filamentMaterial("NA").toStdString(), "None");
    EXPECT_EQ(printerrules::filamentMaterial("PLA").toStdString(), "PLA");
    EXPECT_EQ(printerrules::filamentMaterial("").toStdString(), "");
}

struct PrintedCase {
    const char* printed;
    const char* value;
};

class PrintedValue : public ::testing::TestWithParam<PrintedCase> {};

TEST_P(PrintedValue, ValuePartOfThePrintedForm)
{
    EXPECT_EQ(SNMPMultiThread::ExtractStringPart(GetParam().printed), GetParam().value);
}

// For STRING the type and the outer quotes go, quotes inside stay, and a missing closing quote is
// tolerated. INTEGER loses its prefix with or without the space, but keeps a label such as
// idle(3). Other forms come back whole: Hex-STRING must not be mistaken for STRING, and Timeticks
// stays text, which the number rule above then reads as 0.
INSTANTIATE_TEST_SUITE_P(Cases, PrintedValue, ::testing::Values(
    PrintedCase{"STRING: \"TARVEN\"", "TARVEN"},
    PrintedCase{"STRING: \"say \"hi\"\"", "say \"hi\""},
    PrintedCase{"STRING: \"open", "open"},
    PrintedCase{"Hex-STRING: ED 94 84", "Hex-STRING: ED 94 84"},
    PrintedCase{"INTEGER: 3", "3"},
    PrintedCase{"INTEGER: idle(3)", "idle(3)"},
    PrintedCase{"INTEGER:3", "3"},
    PrintedCase{"Timeticks: (41) 0:00:00.41", "Timeticks: (41) 0:00:00.41"},
    PrintedCase{"No Such Instance currently exists at this OID", "No Such Instance currently exists at this OID"}));

TEST(SnmpResponse, MissingObjectTextThrowsEmptyNever)
{
    // The two texts are treated differently: a missing object makes the response invalid, a
    // missing instance does not.
    EXPECT_FALSE(SNMPMultiThread::IsResponseValid("No Such Object available on this agent at this OID"));
    EXPECT_TRUE(SNMPMultiThread::IsResponseValid("No Such Instance currently exists at this OID"));
    SNMPMultiThread unused(testnet::address(1).toStdString(), "zephyr");
    // Nothing is requested between construction and this call, so the answer is still empty, and
    // reading it must not throw.
    EXPECT_NO_THROW(EXPECT_EQ(unused.getResponse(), ""));
}

// ---- local address

class TableSource : public NetworkInterfaceSource {
public:
    QList<NetworkInterfaceRecord> interfaces() const override { return table; }
    // Public so that a test can swap the interfaces while the control under test keeps its pointer
    // to this source.
    QList<NetworkInterfaceRecord> table;
};

NetworkInterfaceRecord nic(const char* name, bool up, bool running, bool loopback, const char* ip, const char* broadcast)
{
    NetworkInterfaceRecord r;
    r.name = QLatin1String(name);
    r.up = up;
    r.running = running;
    r.loopback = loopback;
    // A null broadcast pointer becomes a null QHostAddress, which stands for an entry without a
    // broadcast address.
    r.entries.append({QHostAddress(QLatin1String(ip)), broadcast ? QHostAddress(QLatin1String(broadcast)) : QHostAddress()});
    return r;
}

TEST(LocalAddress, LaterUpInterfaceWinsLoopbackAndDownOnesNever)
{
    TableSource source;
    NetworkInterfaceRecord lo = nic("lo", true, true, true, "127.0.0.1", "127.255.255.255");
    NetworkInterfaceRecord eth0 = nic("eth0", true, true, false, "192.0.2.10", "192.0.2.255");
    // An IPv6 entry and one without broadcast come first and are passed over.
    eth0.entries.prepend({QHostAddress(QStringLiteral("fe80::1")), QHostAddress()});
    NetworkInterfaceRecord wlan = nic("wlan0", true, true, false, "198.51.100.7", "198.51.100.255");
    NetworkInterfaceRecord bridge = nic("br0", false, false, false, "203.0.113.1", "203.0.113.255");
    NetworkInterfaceRecord stale = nic("eth1", true, false, false, "203.0.113.9", "203.0.113.255");
    // The order matters: wlan0 comes after eth0 and wins. br0 is down and eth1 is up but not
    // running, so both are skipped although they come later still.
    source.table = {lo, eth0, wlan, bridge, stale};
    control c(nullptr, &source);
    EXPECT_EQ(c.getLocalIP().toString().toStdString(), "198.51.100.7");
    EXPECT_TRUE(c.checkNetwork());

    // With the loopback last, eth0 is still chosen, so loopback is excluded by its flag and not by
    // its place in the list.
    source.table = {eth0, lo};
    EXPECT_EQ(c.getLocalIP().toString().toStdString(), "192.0.2.10");

    source.table = {lo};
    EXPECT_TRUE(c.getLocalIP().isNull());
    EXPECT_FALSE(c.checkNetwork());

    // ppp0 is up and running but has no broadcast address, which is enough to leave it out, so no
    // network is found.
    source.table = {lo, bridge, nic("ppp0", true, true, false, "192.0.2.77", nullptr)};
    EXPECT_FALSE(c.checkNetwork());
}

TEST(PortCheck, ListenerTrueClosedAndNonAddressesFalse)
{
    QTcpServer server;
    ASSERT_TRUE(printerfixtures::listenOnPrintPort(server, testnet::address(30))) << server.errorString().toStdString();
    control c;
    EXPECT_TRUE(c.checkConnection(testnet::address(30), 1000));
    // The zero-padded spelling must reach the same listener as the plain one.
    EXPECT_TRUE(c.checkConnection(testnet::zeroPadded(testnet::address(30)), 1000));
    EXPECT_FALSE(c.checkConnection(testnet::address(31), 1000));
    EXPECT_FALSE(c.checkConnection(QStringLiteral("TV21A00123"), 1000));
    // Keeps just the first three octets, which is not an address, so the check is false although
    // the full address has a listener.
    EXPECT_FALSE(c.checkConnection(testnet::address(30).section('.', 0, 2), 1000));
}

} // namespace
