#include "printers/usb/USBConnection.h"

#include "printers/usb/Exceptions.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace {

std::atomic<int> writeLimitMs{15000};
std::atomic<int> readLimitMs{6000};
std::atomic<int> drainLimitMs{3000};
// Draining stops after this many reads even if the printer keeps talking.
const int maxDrainReads = 256;

const char* directionName(int d)
{
    switch (d) {
    case 0: return "out";
    case 1: return "in";
    case 2: return "none";
    case 3: return "any";
    default: return "???";
    }
}

const char* transferTypeName(int t)
{
    switch (t) {
    case 0: return "control";
    case 1: return "isoc";
    case 2: return "bulk";
    case 3: return "interrupt";
    case 255: return "any";
    default: return "???";
    }
}

} // namespace

USBConnection::Timeouts USBConnection::timeouts()
{
    Timeouts t;
    t.writeMs = writeLimitMs.load();
    t.readMs = readLimitMs.load();
    t.drainMs = drainLimitMs.load();
    return t;
}

void USBConnection::setTimeouts(const Timeouts& t)
{
    writeLimitMs = t.writeMs;
    readLimitMs = t.readMs;
    drainLimitMs = t.drainMs;
}

USBConnection::USBConnection(int vendorId, int productId, std::unique_ptr<usb::Device> dev) : device(std::move(dev))
{
    if (!FindDeviceInterface(vendorId, productId))
        throw USBException("(USBConnection)USB Connection fail in FindDeviceInterface");
    if (!FindInterfacesForWrite()) {
        ReleaseInterfaceInterface();
        ReleaseDeviceInterface();
        throw USBException("(USBConnection)USB Connection fail in FindInterfacesForWrite");
    }
}

USBConnection::~USBConnection()
{
    ReleaseInterfaceInterface();
    ReleaseDeviceInterface();
}

bool USBConnection::FindDeviceInterface(int vendorId, int productId)
{
    if (!device)
        return false;
    if (device->vendorId() != vendorId || device->productId() != productId) {
        std::printf("Found unwanted device vendor = %d, product = %d\n", device->vendorId(), device->productId());
        return false;
    }
    std::string error;
    handle = device->open(&error);
    if (!handle) {
        std::printf("Unable to open the device (%s)\n", error.c_str());
        return false;
    }
    return true;
}

bool USBConnection::FindInterfacesForWrite()
{
    if (!handle)
        return false;
    std::vector<usb::InterfaceInfo> interfaces;
    std::string error;
    if (!device->interfaces(&interfaces, &error)) {
        std::printf("Unable to read the interfaces (%s)\n", error.c_str());
        return false;
    }
    bool result = false;
    for (const usb::InterfaceInfo& itf : interfaces) {
        // Exclusive: a printer whose interface a job holds is not ours to talk to.
        if (!handle->claimInterface(itf.number, &error)) {
            std::printf("(USBConnection) Unable to open interface %d (%s)\n", itf.number, error.c_str());
            return result;
        }
        claimed.push_back(itf.number);
        std::printf("Interface has %d endpoints\n", int(itf.endpoints.size()));
        int pipeRef = 0;
        for (const usb::EndpointInfo& ep : itf.endpoints) {
            ++pipeRef;
            std::printf("PipeRef %d: direction %s, transfer type %s, maxPacketSize %d\n", pipeRef,
                        directionName(ep.direction), transferTypeName(ep.transferType), ep.maxPacketSize);
            if (ep.direction == 0)
                writePipe = ep.address;
            else if (ep.direction == 1)
                readPipe = ep.address;
        }
        if (writePipe != 0)
            result = true;
    }
    return result;
}

bool USBConnection::WriteDataToPrinter(const char* data, int size, int* moved, const std::atomic<bool>* cancel)
{
    if (moved)
        *moved = 0;
    if (!isOpen() || size < 0 || (size > 0 && !data))
        return false;
    const auto start = std::chrono::steady_clock::now();
    const int limit = timeouts().writeMs;
    int done = 0;
    usb::TransferResult last;
    last.status = usb::TransferStatus::Completed;
    // A short completion goes on with the rest, all within the one limit.
    while (done < size) {
        const int elapsed = int(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
        if (elapsed >= limit) {
            last.status = usb::TransferStatus::TimedOut;
            break;
        }
        last = handle->bulkTransfer(writePipe, reinterpret_cast<unsigned char*>(const_cast<char*>(data)) + done,
                                    size - done, limit - elapsed, cancel);
        done += std::max(0, std::min(last.transferred, size - done));
        if (last.status != usb::TransferStatus::Completed || last.transferred <= 0)
            break;
    }
    if (moved)
        *moved = done;
    if (done == size && last.status == usb::TransferStatus::Completed)
        return true;
    if (last.status == usb::TransferStatus::TimedOut)
        std::printf("write time out\n");
    std::printf("Unable to perform bulk write (%s), %d of %d bytes written\n", usb::statusName(last.status), done, size);
    // The printer may hold half a chunk now: nothing more goes to it on this channel.
    ReleaseInterfaceInterface();
    return false;
}

int USBConnection::ReadDataFromPrinter(char* buffer, int size, const std::atomic<bool>* cancel)
{
    if (!isOpen() || readPipe == 0 || !buffer || size <= 0)
        return 0;
    const usb::TransferResult r =
        handle->bulkTransfer(readPipe, reinterpret_cast<unsigned char*>(buffer), size, timeouts().readMs, cancel);
    const int count = std::max(0, std::min(r.transferred, size));
    if (r.status == usb::TransferStatus::Completed) {
        std::printf("Read buffer from USB = %.*s\n", count, buffer);
        return count;
    }
    if (r.status == usb::TransferStatus::TimedOut || r.status == usb::TransferStatus::Cancelled) {
        std::printf("Read data USB wait timeout \n");
        return count;
    }
    std::printf(r.status == usb::TransferStatus::NoDevice ? "no device error\n" : "any other error\nlen return = 0\n");
    return 0;
}

void USBConnection::ReadAllRemainDataFromPrinter(char* buffer, int size)
{
    if (!isOpen() || readPipe == 0 || !buffer || size <= 0)
        return;
    for (int i = 0; i < maxDrainReads; ++i) {
        const usb::TransferResult r =
            handle->bulkTransfer(readPipe, reinterpret_cast<unsigned char*>(buffer), size, timeouts().drainMs, nullptr);
        if (r.status != usb::TransferStatus::Completed || r.transferred <= 0)
            return;
        std::printf("Read buffer from USB = %.*s\n", std::min(r.transferred, size), buffer);
    }
}

void USBConnection::ReleaseInterfaceInterface()
{
    if (handle) {
        for (int number : claimed)
            handle->releaseInterface(number);
    }
    claimed.clear();
}

void USBConnection::ReleaseDeviceInterface()
{
    handle.reset();
}
