// The fakes' holds: a held answer does not come until the test releases it,
// however long the asker is willing to wait, and then it comes whole.
#include "CraftedSnmpAgent.h"
#include "harness/printers/FakeUsb.h"
#include "harness/printers/SnmpAgentFixture.h"

#include "printers/control.h"
#include "harness/common/TestNet.h"

#include <atomic>
#include <future>
#include <gtest/gtest.h>

using namespace printerfixtures;

namespace {

// Patient: nothing here may give up while the test holds (2 minutes).
const int patientMs = 20000;
// The retries come on top of the first attempt: 6 attempts of 20000 ms make 120 seconds.
const int patientRetries = 5;

// Asks on a thread of its own, so the test thread stays free to hold and release. The oid is
// captured as a bare pointer, so its text must outlive the task. The returned future blocks in its
// destructor until the question has ended; declare it after the agent it asks, so that the agent
// is still alive then.
std::future<QString> askInBackground(const QString& address, const char* oid)
{
    return std::async(std::launch::async, [address, oid] {
        return control().getSnmpValue(address, QLatin1String(oid), QStringLiteral("zephyr"));
    });
}

TEST(FakeHold, SnmpdAnswerWaitsForTheReleaseAndThenArrives)
{
    SnmpSettingsScope settings(patientMs, patientRetries);
    SnmpAgent agent(testnet::address(1));
    ASSERT_TRUE(agent.start()) << agent.error().toStdString();
    agent.servePrinter(QStringLiteral("Held"), QStringLiteral("KV-520"));
    agent.hold();
    std::future<QString> answer = askInBackground(agent.address(), oids::sysName);
    // Without this wait, the check for a missing answer would also pass before the question had
    // even reached the agent.
    ASSERT_TRUE(agent.waitUntilHeld(1));
    EXPECT_EQ(agent.askedOids(), QStringList{QLatin1String(oids::sysName)}) << "snmpd saw the question";
    // A wait of zero only looks at the state: timeout means the result is not there yet.
    EXPECT_EQ(answer.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    agent.release();
    EXPECT_EQ(answer.get(), QStringLiteral("Held"));
    EXPECT_EQ(agent.heldAnswers(), 0);
}

TEST(FakeHold, SnmpdAnswersOnEveryAddressItListensOn)
{
    SnmpSettingsScope settings;
    SnmpAgent agent(testnet::address(2));
    // The second address is added before start(). Each question below is finished by get() before
    // the next one is asked, so the addresses are proved one by one.
    agent.alsoListenOn({testnet::address(3)});
    ASSERT_TRUE(agent.start()) << agent.error().toStdString();
    agent.servePrinter(QStringLiteral("Both"), QStringLiteral("KV-520"));
    EXPECT_EQ(askInBackground(testnet::address(2), oids::sysName).get(), QStringLiteral("Both"));
    EXPECT_EQ(askInBackground(testnet::address(3), oids::sysName).get(), QStringLiteral("Both"));
}

TEST(FakeHold, CraftedReplyWaitsForTheRelease)
{
    SnmpSettingsScope settings(patientMs, patientRetries);
    CraftedSnmpAgent agent(testnet::address(4), SnmpAgent::port, [](const QString& asked) {
        return std::vector<CraftedValue>{{asked, 's', QStringLiteral("crafted")}};
    });
    ASSERT_TRUE(agent.start()) << agent.error().toStdString();
    agent.hold();
    std::future<QString> answer = askInBackground(testnet::address(4), oids::sysName);
    ASSERT_TRUE(agent.waitUntilHeld(1));
    EXPECT_EQ(answer.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    agent.release();
    EXPECT_EQ(answer.get(), QStringLiteral("crafted"));
}

TEST(FakeHold, UsbReadWaitsForTheReleaseAndTheTurnedClockEndsAWait)
{
    FakeUsbBus bus;
    auto printer = bus.addPrinter();
    auto devices = bus.devices();
    ASSERT_EQ(devices.size(), 1u);
    std::string error;
    auto handle = devices.front()->open(&error);
    ASSERT_TRUE(handle);
    ASSERT_TRUE(handle->claimInterface(0, &error));
    // The reply is queued before the hold, so the read has its data at hand and only the hold can
    // keep it back.
    printer->queueReply("ready");
    printer->hold();
    std::future<usb::TransferResult> read = std::async(std::launch::async, [&] {
        unsigned char buffer[16] = {};
        return handle->bulkTransfer(0x81, buffer, sizeof buffer, 600000, nullptr);
    });
    ASSERT_TRUE(printer->waitUntilHeld(1));
    EXPECT_EQ(read.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    printer->release();
    const usb::TransferResult got = read.get();
    EXPECT_EQ(got.status, usb::TransferStatus::Completed);
    // The reply "ready" has 5 characters: a read completes with less than the 16 bytes it has room
    // for.
    EXPECT_EQ(got.transferred, 5);

    // Nothing to read: only the turned clock ends the ten-minute wait.
    std::future<usb::TransferResult> silent = std::async(std::launch::async, [&] {
        unsigned char buffer[16] = {};
        return handle->bulkTransfer(0x81, buffer, sizeof buffer, 600000, nullptr);
    });
    // The clock is turned only once the read counts as waiting, so that there is a wait for it to
    // end.
    ASSERT_TRUE(waitUntil([&] { return printer->waitingTransfers() == 1; }));
    printer->expireWaits();
    EXPECT_EQ(silent.get().status, usb::TransferStatus::TimedOut);
}

// An open handle fails as libusb's does, in the terms LibUsbBackend reports.
TEST(FakeUsbHandle, FailsAsTheStackDoes)
{
    FakeUsbBus bus;
    auto printer = bus.addPrinter();
    std::string error;
    auto devices = bus.devices();
    auto handle = devices.front()->open(&error);
    auto other = devices.front()->open(&error);
    ASSERT_TRUE(handle && other);
    ASSERT_TRUE(handle->claimInterface(0, &error));
    EXPECT_FALSE(other->claimInterface(0, &error));
    EXPECT_EQ(error, "LIBUSB_ERROR_BUSY");
    unsigned char data[100] = {};
    // Bit 7 of an endpoint address gives the direction: 0x01 writes and 0x81 reads. A write that
    // has to wait runs on its own thread, because the test must end that wait from here.
    auto writeLater = [&] {
        return std::async(std::launch::async, [&] { return handle->bulkTransfer(0x01, data, sizeof data, 600000, nullptr); });
    };
    auto writeNow = [&](usb::DeviceHandle& h) { return h.bulkTransfer(0x01, data, sizeof data, 600000, nullptr); };
    // A handle that holds no claim starts nothing.
    EXPECT_EQ(writeNow(*other).status, usb::TransferStatus::NotStarted);

    // A stall keeps the bytes moved and halts the endpoint until it is cleared.
    printer->setWriteAllowance(10);
    // Of the 100 bytes 10 are taken, and the write then waits with 90 left until the stall ends
    // it.
    std::future<usb::TransferResult> stalled = writeLater();
    ASSERT_TRUE(waitUntil([&] { return printer->waitingTransfers() == 1; }));
    printer->endWaits(usb::TransferStatus::Stalled);
    const usb::TransferResult stall = stalled.get();
    EXPECT_EQ(stall.status, usb::TransferStatus::Stalled);
    EXPECT_EQ(stall.transferred, 10);
    printer->setWriteAllowance(-1);
    // The allowance no longer limits the write, so this failure shows the halt itself, which lasts
    // until clearHalt.
    EXPECT_EQ(writeNow(*handle).status, usb::TransferStatus::Stalled);
    EXPECT_TRUE(handle->clearHalt(0x01));
    EXPECT_EQ(writeNow(*handle).status, usb::TransferStatus::Completed);

    // A transfer error leaves the endpoint as it was.
    printer->setWriteAllowance(0);
    std::future<usb::TransferResult> failed = writeLater();
    ASSERT_TRUE(waitUntil([&] { return printer->waitingTransfers() == 1; }));
    printer->endWaits(usb::TransferStatus::Failed);
    EXPECT_EQ(failed.get().status, usb::TransferStatus::Failed);
    printer->setWriteAllowance(-1);
    EXPECT_EQ(writeNow(*handle).status, usb::TransferStatus::Completed);

    // The interface given back: nothing starts on it.
    handle->releaseInterface(0);
    EXPECT_EQ(writeNow(*handle).status, usb::TransferStatus::NotStarted);
    ASSERT_TRUE(handle->claimInterface(0, &error));

    // Unplugged: the read under way ends at once, and nothing starts again.
    std::future<usb::TransferResult> reading = std::async(std::launch::async, [&] {
        unsigned char buffer[16] = {};
        return handle->bulkTransfer(0x81, buffer, sizeof buffer, 600000, nullptr);
    });
    ASSERT_TRUE(waitUntil([&] { return printer->waitingTransfers() == 1; }));
    bus.unplug(printer);
    // The outcome is stored before expireWaits, so the guard cannot turn a read that missed the
    // unplug into a pass. The 120 seconds lie well under the read's own 600, so its timeout cannot
    // be taken for the unplug either.
    const bool ended = reading.wait_for(std::chrono::seconds(120)) == std::future_status::ready;
    printer->expireWaits(); // a hang guard
    EXPECT_TRUE(ended) << "the read went on after the unplug";
    EXPECT_EQ(reading.get().status, usb::TransferStatus::NoDevice);
    EXPECT_EQ(writeNow(*handle).status, usb::TransferStatus::NotStarted);
    EXPECT_FALSE(handle->clearHalt(0x01));
    // The claim is given back first, so the refusal that follows comes from the missing device and
    // not from a claim still held.
    handle->releaseInterface(0);
    EXPECT_FALSE(handle->claimInterface(0, &error));
    EXPECT_EQ(error, "LIBUSB_ERROR_NO_DEVICE");
    EXPECT_TRUE(bus.devices().empty());
    // The list taken before the unplug still holds the device object, but opening it now gives no
    // handle.
    EXPECT_EQ(devices.front()->open(&error), nullptr);
}

} // namespace
