/*
 * Drives the asynchronous USB channel against a fake bus, checking what a write or read returns,
 * when the endpoint is reset and when an exception is thrown instead. The fixture plugs in one
 * fake printer and gets its channel through the device finder, as the last test does on a bus of
 * its own. Tests script the printer first, then call the channel, then read the printer's
 * counters, which add up over a test. A failed transfer must leave the channel usable.
 */
#include "FakeUsb.h"

#include "printers/usb/Exceptions.h"
#include "printers/usb/USBAsyncConnection.h"
#include "printers/usb/USBDevicesFinder.h"

#include <gtest/gtest.h>

using namespace printerfixtures;

namespace {

class AsyncChannel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The program's own limits; the test turns the clock on a stalled write.
        bus.setWaitsTimeOutAtOnce(true);
        printer = bus.addPrinter();
        std::vector<PrinterInterface> list = USBDevicesFinder::GetAllAsyncDeviceConnected(0x5E2D, 0x7E14);
        ASSERT_EQ(list.size(), 1u);
        // The list dies with SetUp, so this copy keeps the channel alive; the raw pointer below
        // only borrows it.
        handle = std::make_unique<PrinterInterface>(list[0]);
        channel = dynamic_cast<USBAsyncConnection*>(handle->Get());
        ASSERT_NE(channel, nullptr);
    }

    // Members are destroyed in reverse order, so the handle lets go of its channel while the bus
    // still exists.
    FakeUsbBus bus;
    std::shared_ptr<FakeUsbPrinter> printer;
    std::unique_ptr<PrinterInterface> handle;
    USBAsyncConnection* channel = nullptr;
};

TEST_F(AsyncChannel, CompletedWriteLeavesDone)
{
    const std::string data = "M104 S200\n";
    // Starts at -1 so that a count the channel never wrote cannot pass for a result.
    int moved = -1;
    EXPECT_TRUE(channel->WriteDataToPrinter(data.data(), int(data.size()), &moved));
    EXPECT_TRUE(channel->GetResultOfIO());
    EXPECT_EQ(moved, int(data.size()));
    EXPECT_EQ(printer->written(), data);
}

TEST_F(AsyncChannel, ErrorCompletionResetsTheEndpointAndKeepsTheChannel)
{
    const std::string data(100, 'g');
    printer->failNextTransfers(usb::TransferStatus::Stalled, 1);
    EXPECT_FALSE(channel->WriteDataToPrinter(data.data(), int(data.size())));
    EXPECT_FALSE(channel->GetResultOfIO());
    EXPECT_EQ(printer->clearHalts(), 1);
    // A write that did not complete within the limit reports its bytes and resets too.
    printer->setWriteAllowance(40);
    int moved = -1;
    EXPECT_FALSE(channel->WriteDataToPrinter(data.data(), int(data.size()), &moved));
    EXPECT_EQ(moved, 40);
    EXPECT_EQ(printer->clearHalts(), 2);
    // Unlike the synchronous channel, the next write still goes out.
    printer->setWriteAllowance(-1);
    EXPECT_TRUE(channel->WriteDataToPrinter(data.data(), int(data.size())));

    char buffer[32];
    printer->failNextTransfers(usb::TransferStatus::Failed, 1);
    // A failed read gives 0 bytes rather than an exception, provided the reset that follows
    // succeeds.
    EXPECT_EQ(channel->ReadDataFromPrinter(buffer, sizeof buffer), 0);
    EXPECT_EQ(printer->clearHalts(), 3);
    printer->queueReply("ok");
    EXPECT_EQ(channel->ReadDataFromPrinter(buffer, sizeof buffer), 2);
}

struct ThrowCase {
    const char* name;
    usb::TransferStatus status;
    bool refuseReset;
    bool write;
    // Compared exactly, letter case included: "Write Pipe Fails" means the transfer never started,
    // "write pipe fail" that the reset after it was refused.
    const char* message;
};

class AsyncThrows : public AsyncChannel, public ::testing::WithParamInterface<ThrowCase> {};

TEST_P(AsyncThrows, WithItsMessage)
{
    const ThrowCase& c = GetParam();
    printer->failNextTransfers(c.status, 1);
    printer->setClearHaltRefused(c.refuseReset);
    char buffer[8] = {'a', 'b'};
    // Stays empty when nothing is thrown, and no case expects an empty text, so a missing
    // exception fails the test.
    std::string message;
    try {
        if (c.write)
            channel->WriteDataToPrinter(buffer, 2);
        else
            channel->ReadDataFromPrinter(buffer, sizeof buffer);
    } catch (Exception& e) {
        message = e.message();
    }
    EXPECT_EQ(message, c.message);
    // The channel stays as it was.
    printer->setClearHaltRefused(false);
    EXPECT_TRUE(channel->WriteDataToPrinter(buffer, 2));
}

INSTANTIATE_TEST_SUITE_P(Cases, AsyncThrows, ::testing::Values(
    ThrowCase{"write not started", usb::TransferStatus::NotStarted, false, true, "Write Pipe Fails"},
    ThrowCase{"read not started", usb::TransferStatus::NotStarted, false, false, "Read failure"},
    ThrowCase{"write reset refused", usb::TransferStatus::Stalled, true, true, "write pipe fail"},
    ThrowCase{"read reset refused", usb::TransferStatus::NoDevice, true, false, "Read pipe fail"}));

TEST(AsyncFinder, SkipsWhatItCannotOpen)
{
    FakeUsbBus bus;
    // The unusable printer is added first, so the finder has to carry on past a failure to reach
    // the good one.
    auto noOut = bus.addPrinter();
    noOut->removeOutEndpoint();
    auto good = bus.addPrinter();
    testing::internal::CaptureStdout();
    const std::vector<PrinterInterface> list = USBDevicesFinder::GetAllAsyncDeviceConnected(0x5E2D, 0x7E14);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(list.size(), 1u);
    EXPECT_NE(out.find("(USBAsyncConnection)USB Connection fail in FindInterfacesForWrite"), std::string::npos);
}

} // namespace
