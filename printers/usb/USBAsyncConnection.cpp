/*
 * Runs each transfer on the shared OpenedUsbDevice and passes the result to CallBackReturn, which
 * records it in done, error and transferred. The status getters read that record back to decide
 * what the caller is told. bulkTransfer blocks, so the transfer is already over when the record is
 * made. There is one record per object, so transfers on it must not overlap.
 */
#include "printers/usb/USBAsyncConnection.h"

#include "printers/usb/Exceptions.h"
#include "printers/usb/USBConnection.h"

#include <algorithm>
#include <cstdio>

USBAsyncConnection::USBAsyncConnection(int vendorId, int productId, std::unique_ptr<usb::Device> device)
{
    usbDevice.device = std::move(device);
    if (!usbDevice.findDevice(vendorId, productId))
        throw USBAsyncException("(USBAsyncConnection)USB Connection fail in FindDeviceInterface");
    if (!usbDevice.findInterfacesForWrite("USBAsyncConnection")) {
        // The destructor does not run when a constructor throws, so interfaces claimed before the
        // failure are given back here.
        usbDevice.releaseDevice();
        throw USBAsyncException("(USBAsyncConnection)USB Connection fail in FindInterfacesForWrite");
    }
}

USBAsyncConnection::~USBAsyncConnection()
{
    ReleaseInterfaceInterface();
    ReleaseDeviceInterface();
}

void USBAsyncConnection::AnalyseError(usb::TransferStatus status)
{
    switch (status) {
    case usb::TransferStatus::NoDevice:
        std::printf("no device\n");
        break;
    case usb::TransferStatus::NotStarted:
        std::printf("not started\n");
        break;
    default:
        std::printf("not mention error in list\n");
        break;
    }
}

// A failure leaves done and transferred alone. Callers therefore clear done before each transfer,
// and transferred may still hold the count of an earlier one.
void USBAsyncConnection::CallBackReturn(const usb::TransferResult& result)
{
    std::printf("async call\n");
    if (result.status == usb::TransferStatus::Completed) {
        done = true;
        error = false;
        transferred = unsigned(std::max(0, result.transferred));
    } else {
        error = true;
    }
}

bool USBAsyncConnection::GetWriteStatus(unsigned* count) const
{
    if (count)
        *count = transferred;
    return done;
}

bool USBAsyncConnection::GetReadStatus(unsigned* count) const
{
    // Reports 0 until a transfer has completed, which hides a count left from an earlier one.
    if (count)
        *count = done ? transferred : 0;
    return done;
}

bool USBAsyncConnection::WriteDataToPrinter(const char* data, int size, int* moved, const std::atomic<bool>* cancel)
{
    if (moved)
        *moved = 0;
    // A size of 0 is accepted, even with null data; a null pointer with a positive size is not.
    if (!usbDevice.isOpen() || size < 0 || (size > 0 && !data))
        return false;
    done = false;
    const usb::TransferResult result =
        usbDevice.handle->bulkTransfer(usbDevice.writePipe, reinterpret_cast<unsigned char*>(const_cast<char*>(data)),
                                       size, USBConnection::timeouts().writeMs, cancel);
    // Set before anything below can throw, so the caller learns how far the write got even when an
    // exception follows.
    if (moved)
        *moved = std::max(0, std::min(result.transferred, size));
    if (result.status == usb::TransferStatus::NotStarted) {
        AnalyseError(result.status);
        throw USBAsyncException("Write Pipe Fails");
    }
    CallBackReturn(result);
    unsigned count = 0;
    // The full size must go out in one transfer. If 4000 of 4096 bytes complete, the endpoint is
    // reset and the write fails; the rest is not sent from here.
    if (GetWriteStatus(&count) && count == unsigned(size))
        return true;
    done = false;
    if (!usbDevice.handle->clearHalt(usbDevice.writePipe))
        throw USBAsyncException("write pipe fail");
    return false;
}

int USBAsyncConnection::ReadDataFromPrinter(char* buffer, int size, const std::atomic<bool>* cancel)
{
    if (!usbDevice.isOpen() || usbDevice.readPipe == 0 || !buffer || size <= 0)
        return 0;
    done = false;
    const usb::TransferResult result = usbDevice.handle->bulkTransfer(
        usbDevice.readPipe, reinterpret_cast<unsigned char*>(buffer), size, USBConnection::timeouts().readMs, cancel);
    if (result.status == usb::TransferStatus::NotStarted)
        throw USBAsyncException("Read failure");
    CallBackReturn(result);
    unsigned count = 0;
    // A short read is a success: 12 bytes arriving for a 256-byte buffer return 12. A time-out or
    // cancel leaves done false, so the endpoint is reset and 0 returned.
    if (GetReadStatus(&count))
        return int(std::min(count, unsigned(size)));
    if (!usbDevice.handle->clearHalt(usbDevice.readPipe))
        throw USBAsyncException("Read pipe fail");
    return 0;
}

void USBAsyncConnection::ReleaseInterfaceInterface()
{
    usbDevice.releaseInterfaces();
}

void USBAsyncConnection::ReleaseDeviceInterface()
{
    usbDevice.releaseDevice();
}
