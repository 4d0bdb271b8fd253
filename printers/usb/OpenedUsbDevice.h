#pragma once
// One printer opened for transfers: the device, its claimed interfaces and
// the last out and in endpoints seen.
#include "printers/usb/UsbBackend.h"

#include <memory>
#include <vector>

struct OpenedUsbDevice {
    std::unique_ptr<usb::Device> device;
    std::unique_ptr<usb::DeviceHandle> handle;
    std::vector<int> claimed;      // released at close
    unsigned char writePipe = 0;   // out endpoint address; 0 when none
    unsigned char readPipe = 0;    // in endpoint address; 0 when none

    // Opens the device when it has the wanted IDs.
    bool findDevice(int vendorId, int productId);
    // Claims every interface (exclusively) and notes the endpoints; true when
    // an out endpoint was found. `who` names the channel in console lines.
    bool findInterfacesForWrite(const char* who);
    void releaseInterfaces();
    void releaseDevice();
    bool isOpen() const { return handle && !claimed.empty(); }
};
