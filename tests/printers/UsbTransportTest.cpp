#include "harness/printers/AnswerGate.h"
#include "harness/printers/FakeUsb.h"

#include "printers/usb/Communication.h"
#include "printers/usb/LibUsbBackend.h"
#include "printers/usb/USBConnection.h"
#include "printers/usb/USBDevicesFinder.h"

#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <thread>

using namespace printerfixtures;

namespace {

const int vendor = 0x5E2D;
const int product = 0x7E14;

// ---- the handle

class CountedChannel : public Communication {
public:
    explicit CountedChannel(int* deletions) : deletions(deletions) {}
    ~CountedChannel() override { ++*deletions; }
    bool WriteDataToPrinter(const char*, int, int*, const std::atomic<bool>*) override { return true; }
    int ReadDataFromPrinter(char*, int, const std::atomic<bool>*) override { return 0; }
    bool ResetAllPipe() override { return true; }
    bool isOpen() const override { return true; }

private:
    int* deletions;
};

TEST(PrinterHandle, EachChannelDeletedOnce)
{
    int deletedX = 0;
    int deletedY = 0;
    {
        PrinterInterface a(new CountedChannel(&deletedX));
        {
            PrinterInterface copy(a);
            copy = copy;
            copy = a;
            EXPECT_EQ(copy.Get(), a.Get());
        }
        EXPECT_EQ(deletedX, 0);
        PrinterInterface b(new CountedChannel(&deletedY));
        a = b; // a was X's only holder
        EXPECT_EQ(deletedX, 1);
        EXPECT_EQ(a.Get(), b.Get());
        EXPECT_EQ(deletedY, 0);
    }
    EXPECT_EQ(deletedX, 1);
    EXPECT_EQ(deletedY, 1);

    PrinterInterface empty(nullptr);
    PrinterInterface emptyCopy(empty);
    PrinterInterface other(nullptr);
    other = empty;
    EXPECT_EQ(emptyCopy.Get(), nullptr);
}

// Copies, assigns and drops handles to `shared` on four threads at once.
void churnHandles(const PrinterInterface& shared, int rounds)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([shared, rounds] {
            for (int i = 0; i < rounds; ++i) {
                PrinterInterface copy(shared);
                PrinterInterface another(nullptr);
                another = copy;
            }
        });
    for (auto& t : threads)
        t.join();
}

TEST(PrinterHandle, CopiesAcrossThreadsDeleteOnce)
{
    int deleted = 0;
    {
        PrinterInterface shared(new CountedChannel(&deleted));
        churnHandles(shared, 20000);
        EXPECT_EQ(deleted, 0);
    }
    EXPECT_EQ(deleted, 1);
}

// Handles to real connections on the fake bus, copied and dropped across
// threads: the device is opened once and closed once, with the last handle.
TEST(PrinterHandle, TheLastHandleClosesTheDeviceOnce)
{
    FakeUsbBus bus;
    auto printer = bus.addPrinter();
    {
        std::vector<PrinterInterface> list = USBDevicesFinder::GetAllDeviceConnected(vendor, product);
        ASSERT_EQ(list.size(), 1u);
        PrinterInterface kept(list.at(0));
        list.clear();
        churnHandles(kept, 5000);
        EXPECT_EQ(printer->opens(), 1);
        EXPECT_EQ(printer->closes(), 0);
        const std::string probe = "still open";
        EXPECT_TRUE(kept->WriteDataToPrinter(probe.data(), int(probe.size())));
        EXPECT_EQ(printer->written(), probe);
    }
    EXPECT_EQ(printer->opens(), 1);
    EXPECT_EQ(printer->closes(), 1);
    EXPECT_EQ(printer->claimedInterfaces(), 0);
}

// ---- the transport over the fake bus

TEST(UsbTransport, ChunksArriveInOrder)
{
    FakeUsbBus bus;
    auto printer = bus.addPrinter();
    std::vector<PrinterInterface> list = USBDevicesFinder::GetAllDeviceConnected(vendor, product);
    ASSERT_EQ(list.size(), 1u);
    std::string all;
    for (int i = 0; i < 5; ++i) {
        const std::string chunk(1000 + i, char('a' + i));
        int moved = -1;
        EXPECT_TRUE(list[0]->WriteDataToPrinter(chunk.data(), int(chunk.size()), &moved));
        EXPECT_EQ(moved, int(chunk.size()));
        all += chunk;
    }
    EXPECT_EQ(printer->written(), all);
}

// How a write under way ends on the device: its time-out, a halted
// endpoint, a transfer error, an unplug.
class UsbWriteEnd : public ::testing::TestWithParam<usb::TransferStatus> {};

// The fake's clock is the test's: a waiting transfer ends only when the test
// turns it, or on a cancel, never by how long the machine took.
TEST_P(UsbWriteEnd, StalledWriteFailsThenFailsAtOnce)
{
    UsbTimeoutScope limits(600000, 600000, 600000); // the turned clock alone ends a wait
    FakeUsbBus bus;
    auto printer = bus.addPrinter();
    printer->setWriteAllowance(1000);
    PrinterInterface handle = USBDevicesFinder::GetAllDeviceConnected(vendor, product).at(0);
    const std::string chunk(4096, 'x');
    int moved = -1;
    std::future<bool> write = std::async(std::launch::async, [&] {
        return handle->WriteDataToPrinter(chunk.data(), int(chunk.size()), &moved);
    });
    ASSERT_TRUE(waitUntil([&] { return printer->waitingTransfers() == 1; }));
    EXPECT_EQ(write.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout) << "waits for its time-out";
    printer->endWaits(GetParam());
    EXPECT_FALSE(write.get());
    EXPECT_EQ(moved, 1000); // a partial write reports how far it got
    EXPECT_EQ(printer->claimedInterfaces(), 0); // the failed write closed the interface
    EXPECT_FALSE(handle->isOpen());

    // Closed: nothing reaches the device, so nothing waits.
    const int transfers = printer->writeCalls();
    const int reads = printer->readCalls();
    EXPECT_FALSE(handle->WriteDataToPrinter(chunk.data(), int(chunk.size()), &moved));
    EXPECT_EQ(moved, 0);
    char buffer[16];
    EXPECT_EQ(handle->ReadDataFromPrinter(buffer, sizeof buffer), 0);
    EXPECT_EQ(printer->writeCalls(), transfers);
    EXPECT_EQ(printer->readCalls(), reads);
}

INSTANTIATE_TEST_SUITE_P(Ends, UsbWriteEnd,
                         ::testing::Values(usb::TransferStatus::TimedOut, usb::TransferStatus::Stalled,
                                           usb::TransferStatus::Failed, usb::TransferStatus::NoDevice),
                         [](const ::testing::TestParamInfo<usb::TransferStatus>& info) { return statusWord(info.param); });

TEST(UsbTransport, CancelEndsAWriteAndReportsItsBytes)
{
    // Longer than any wait here: only the cancel ends the stalled write.
    UsbTimeoutScope limits(600000, 6000, 3000);
    FakeUsbBus bus;
    auto printer = bus.addPrinter();
    printer->setWriteAllowance(300);
    PrinterInterface handle = USBDevicesFinder::GetAllDeviceConnected(vendor, product).at(0);
    std::atomic<bool> cancel{false};
    const std::string chunk(1000, 'c');
    int moved = -1;
    std::future<bool> write = std::async(std::launch::async, [&] {
        return handle->WriteDataToPrinter(chunk.data(), int(chunk.size()), &moved, &cancel);
    });
    ASSERT_TRUE(waitUntil([&] { return printer->waitingTransfers() == 1; }));
    cancel = true;
    ASSERT_EQ(write.wait_for(std::chrono::seconds(180)), std::future_status::ready);
    EXPECT_FALSE(write.get());
    EXPECT_EQ(moved, 300);
}

TEST(UsbTransport, SilentReadTimesOutAndTheNextReadStillWorks)
{
    UsbTimeoutScope limits(600000, 600000, 600000); // the turned clock alone ends a wait
    FakeUsbBus bus;
    auto printer = bus.addPrinter();
    PrinterInterface handle = USBDevicesFinder::GetAllDeviceConnected(vendor, product).at(0);
    char buffer[8];
    std::future<int> silent = std::async(std::launch::async, [&] { return handle->ReadDataFromPrinter(buffer, sizeof buffer); });
    ASSERT_TRUE(waitUntil([&] { return printer->waitingTransfers() == 1; }));
    EXPECT_EQ(silent.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout) << "waits for its time-out";
    printer->expireWaits();
    EXPECT_EQ(silent.get(), 0);
    printer->queueReply("hello, printer");
    EXPECT_EQ(handle->ReadDataFromPrinter(buffer, sizeof buffer), 8);
    EXPECT_EQ(std::string(buffer, 8), "hello, p");
    EXPECT_EQ(handle->ReadDataFromPrinter(buffer, sizeof buffer), 6);
    // Draining ends at the first silent read.
    printer->queueReply("rest");
    printer->setSilentReadsTimeOut(true);
    handle->ReadAllRemainDataFromPrinter(buffer, sizeof buffer);
    EXPECT_EQ(printer->readCalls(), 5);
}

TEST(UsbFinder, SkipsDevicesItCannotUseAndSaysWhy)
{
    FakeUsbBus bus;
    auto other = bus.addPrinter(0x1234, product);
    auto noOut = bus.addPrinter();
    noOut->removeOutEndpoint();
    auto good = bus.addPrinter();
    auto busy = bus.addPrinter();
    busy->setClaimRefused(true);
    testing::internal::CaptureStdout();
    std::vector<PrinterInterface> list = USBDevicesFinder::GetAllDeviceConnected(vendor, product);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(other->opens(), 0);
    EXPECT_NE(out.find("(USBConnection)USB Connection fail in FindInterfacesForWrite"), std::string::npos) << out;
    // The devices left out are closed again; the kept one holds its claim.
    EXPECT_EQ(noOut->closes(), noOut->opens());
    EXPECT_EQ(busy->closes(), busy->opens());
    EXPECT_EQ(noOut->claimedInterfaces(), 0);
    EXPECT_EQ(good->claimedInterfaces(), 1);
    list.clear();
    EXPECT_EQ(good->claimedInterfaces(), 0);
    EXPECT_EQ(good->closes(), 1);
}

TEST(UsbFinder, ADeviceAJobHoldsIsSkipped)
{
    FakeUsbBus bus;
    auto first = bus.addPrinter();
    auto second = bus.addPrinter();
    PrinterInterface job = USBDevicesFinder::GetAllDeviceConnected(vendor, product).at(0);
    // Another search while the job holds the first printer: only the second answers.
    {
        std::vector<PrinterInterface> search = USBDevicesFinder::GetAllDeviceConnected(vendor, product);
        ASSERT_EQ(search.size(), 1u);
        const std::string probe = "probe";
        EXPECT_TRUE(search[0]->WriteDataToPrinter(probe.data(), int(probe.size())));
    }
    EXPECT_EQ(first->written(), "");
    EXPECT_EQ(second->written(), "probe");
    const std::string data = "G1 X10\n";
    EXPECT_TRUE(job->WriteDataToPrinter(data.data(), int(data.size())));
    EXPECT_EQ(first->written(), data);
}

TEST(LibUsb, NoPrinterAttachedGivesAnEmptyList)
{
    // The real stack: CI machines have no printer of the family (and maybe no USB at all).
    std::vector<PrinterInterface> list;
    EXPECT_NO_THROW(list = GetAllCommunicationInterface(vendor, product));
    EXPECT_TRUE(list.empty());
}

} // namespace
