/*
 * Opens a USB printer in steps and undoes them in reverse. findDevice checks the IDs and fills the
 * handle, which findInterfacesForWrite needs to claim interfaces and note the pipes. releaseDevice
 * gives the claims back and then closes the handle. Both USB connection classes work through this
 * state.
 */
#include "printers/usb/OpenedUsbDevice.h"

#include <cstdio>
#include <string>

namespace {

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

bool OpenedUsbDevice::findDevice(int vendorId, int productId)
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

bool OpenedUsbDevice::findInterfacesForWrite(const char* who)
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
            std::printf("(%s) Unable to open interface %d (%s)\n", who, itf.number, error.c_str());
            // A refused claim ends the scan with what was found so far. If interface 0 gave an out
            // endpoint and interface 1 is refused, the result is true; if interface 0 is refused,
            // it is false. Earlier claims stay listed for release.
            return result;
        }
        claimed.push_back(itf.number);
        std::printf("Interface has %d endpoints\n", int(itf.endpoints.size()));
        int pipeRef = 0;
        for (const usb::EndpointInfo& ep : itf.endpoints) {
            ++pipeRef;
            std::printf("PipeRef %d: direction %s, transfer type %s, maxPacketSize %d\n", pipeRef,
                        directionName(ep.direction), transferTypeName(ep.transferType), ep.maxPacketSize);
            // The last endpoint of each direction wins, across interfaces too: out endpoints 0x01
            // and then 0x02 leave writePipe at 0x02.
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

void OpenedUsbDevice::releaseInterfaces()
{
    if (handle) {
        for (int number : claimed)
            handle->releaseInterface(number);
    }
    // Emptying the list makes isOpen() false and a second release harmless.
    claimed.clear();
}

void OpenedUsbDevice::releaseDevice()
{
    // Interfaces go first because releasing them needs the open handle.
    releaseInterfaces();
    handle.reset();
}
