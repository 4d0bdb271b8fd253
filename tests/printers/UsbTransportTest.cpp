#include "FakeUsb.h"

#include "printers/usb/Communication.h"
#include "printers/usb/LibUsbBackend.h"
#include "printers/usb/USBConnection.h"
#include "printers/usb/USBDevicesFinder.h"

#include <QElapsedTimer>
#include <atomic>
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

TEST(UsbTransport, StalledWriteFailsThenFailsAtOnce)
{
    UsbTimeoutScope limits(300, 200, 100);
    FakeUsbBus bus;
    auto printer = bus.addPrinter();
    printer->setWriteAllowance(1000);
    PrinterInterface handle = USBDevicesFinder::GetAllDeviceConnected(vendor, product).at(0);
    const std::string chunk(4096, 'x');
    QElapsedTimer clock;
    clock.start();
    int moved = -1;
    EXPECT_FALSE(handle->WriteDataToPrinter(chunk.data(), int(chunk.size()), &moved));
    EXPECT_GE(clock.elapsed(), 250);
    EXPECT_EQ(moved, 1000); // a partial write reports how far it got
    EXPECT_EQ(printer->claimedInterfaces(), 0); // the failed write closed the interface

    const int transfers = printer->writeCalls();
    clock.restart();
    EXPECT_FALSE(handle->WriteDataToPrinter(chunk.data(), int(chunk.size()), &moved));
    EXPECT_EQ(moved, 0);
    char buffer[16];
    EXPECT_EQ(handle->ReadDataFromPrinter(buffer, sizeof buffer), 0);
    EXPECT_LT(clock.elapsed(), 50);
    EXPECT_EQ(printer->writeCalls(), transfers);
}

TEST(UsbTransport, CancelEndsAWriteAndReportsItsBytes)
{
    UsbTimeoutScope limits(10000, 200, 100);
    FakeUsbBus bus;
    auto printer = bus.addPrinter();
    printer->setWriteAllowance(300);
    PrinterInterface handle = USBDevicesFinder::GetAllDeviceConnected(vendor, product).at(0);
    std::atomic<bool> cancel{false};
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cancel = true;
    });
    QElapsedTimer clock;
    clock.start();
    const std::string chunk(1000, 'c');
    int moved = -1;
    EXPECT_FALSE(handle->WriteDataToPrinter(chunk.data(), int(chunk.size()), &moved, &cancel));
    canceller.join();
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(moved, 300);
}

TEST(UsbTransport, SilentReadTimesOutAndTheNextReadStillWorks)
{
    UsbTimeoutScope limits(300, 200, 100);
    FakeUsbBus bus;
    auto printer = bus.addPrinter();
    PrinterInterface handle = USBDevicesFinder::GetAllDeviceConnected(vendor, product).at(0);
    char buffer[8];
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(handle->ReadDataFromPrinter(buffer, sizeof buffer), 0);
    EXPECT_GE(clock.elapsed(), 180);
    printer->queueReply("hello, printer");
    EXPECT_EQ(handle->ReadDataFromPrinter(buffer, sizeof buffer), 8);
    EXPECT_EQ(std::string(buffer, 8), "hello, p");
    EXPECT_EQ(handle->ReadDataFromPrinter(buffer, sizeof buffer), 6);
    // Draining ends at the first silent read.
    printer->queueReply("rest");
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
