/*
 * Drives a USB printer with blocking transfers. The constructor opens the device and claims its
 * interfaces, or throws with everything released. A write repeats transfers until all bytes are
 * out or its time limit ends, and a failed one releases the interfaces. A read is a single
 * transfer, while draining repeats reads until the printer falls silent. The time limits are
 * shared by the whole process, and USBAsyncConnection uses them too.
 */
#include "printers/usb/USBConnection.h"

#include "printers/usb/Exceptions.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace {

// Limits in milliseconds, atomic because they can be changed while other threads are transferring.
std::atomic<int> writeLimitMs{15000};
std::atomic<int> readLimitMs{6000};
std::atomic<int> drainLimitMs{3000};
// Draining stops after this many reads even if the printer keeps talking.
const int maxDrainReads = 256;

} // namespace

USBConnection::Timeouts USBConnection::timeouts()
{
    Timeouts t;
    t.writeMs = writeLimitMs.load();
    t.readMs = readLimitMs.load();
    t.drainMs = drainLimitMs.load();
    return t;
}

// A transfer already running keeps the limit it was given; later ones pick up the new values.
void USBConnection::setTimeouts(const Timeouts& t)
{
    writeLimitMs = t.writeMs;
    readLimitMs = t.readMs;
    drainLimitMs = t.drainMs;
}

USBConnection::USBConnection(int vendorId, int productId, std::unique_ptr<usb::Device> dev)
{
    usbDevice.device = std::move(dev);
    if (!FindDeviceInterface(vendorId, productId))
        throw USBException("(USBConnection)USB Connection fail in FindDeviceInterface");
    if (!FindInterfacesForWrite()) {
        // The destructor does not run after a throwing constructor, so claims and handle are
        // released here, interfaces first.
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
    return usbDevice.findDevice(vendorId, productId);
}

bool USBConnection::FindInterfacesForWrite()
{
    return usbDevice.findInterfacesForWrite("USBConnection");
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
    // With a size of 0 the loop never runs, and this preset makes the write succeed without
    // sending anything.
    last.status = usb::TransferStatus::Completed;
    // A short completion goes on with the rest, all within the one limit.
    while (done < size) {
        const int elapsed = int(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
        if (elapsed >= limit) {
            last.status = usb::TransferStatus::TimedOut;
            break;
        }
        // Each round gets only the time that is left: with a limit of 15000 ms and 4000 ms used,
        // the next transfer may take 11000 ms.
        last = usbDevice.handle->bulkTransfer(usbDevice.writePipe, reinterpret_cast<unsigned char*>(const_cast<char*>(data)) + done,
                                    size - done, limit - elapsed, cancel);
        // Counts the bytes of a failed transfer too. If 6000 of 10000 bytes went out and the next
        // transfer times out after 1000 more, moved becomes 7000 and the write returns false.
        done += std::max(0, std::min(last.transferred, size - done));
        // A completion without any bytes also ends the loop, which would otherwise repeat empty
        // transfers until the limit.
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
    if (!isOpen() || usbDevice.readPipe == 0 || !buffer || size <= 0)
        return 0;
    const usb::TransferResult r =
        usbDevice.handle->bulkTransfer(usbDevice.readPipe, reinterpret_cast<unsigned char*>(buffer), size, timeouts().readMs, cancel);
    const int count = std::max(0, std::min(r.transferred, size));
    if (r.status == usb::TransferStatus::Completed) {
        // The precision bounds the output, since the buffer has no terminating null.
        std::printf("Read buffer from USB = %.*s\n", count, buffer);
        return count;
    }
    if (r.status == usb::TransferStatus::TimedOut || r.status == usb::TransferStatus::Cancelled) {
        // Whatever arrived before the limit is still the printer's answer.
        std::printf(r.status == usb::TransferStatus::Cancelled ? "Read cancelled\n" : "Read data USB wait timeout \n");
        return count;
    }
    // For other failures the bytes received are not counted, and the caller gets 0.
    std::printf(r.status == usb::TransferStatus::NoDevice ? "no device error\n" : "any other error\nlen return = 0\n");
    return 0;
}

void USBConnection::ReadAllRemainDataFromPrinter(char* buffer, int size)
{
    if (!isOpen() || usbDevice.readPipe == 0 || !buffer || size <= 0)
        return;
    // Each read overwrites the buffer, and no count is returned: the data is only printed. The
    // first empty or incomplete read ends the drain, so a silent printer costs one drain limit,
    // 3000 ms by default.
    for (int i = 0; i < maxDrainReads; ++i) {
        const usb::TransferResult r =
            usbDevice.handle->bulkTransfer(usbDevice.readPipe, reinterpret_cast<unsigned char*>(buffer), size, timeouts().drainMs, nullptr);
        if (r.status != usb::TransferStatus::Completed || r.transferred <= 0)
            return;
        std::printf("Read buffer from USB = %.*s\n", std::min(r.transferred, size), buffer);
    }
}

void USBConnection::ReleaseInterfaceInterface()
{
    usbDevice.releaseInterfaces();
}

void USBConnection::ReleaseDeviceInterface()
{
    // Also releases any interfaces still claimed, so calling it after ReleaseInterfaceInterface is
    // harmless.
    usbDevice.releaseDevice();
}
