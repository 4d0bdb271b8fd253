#pragma once
// Opens a channel to every connected USB device with the given IDs.
#include "printers/usb/Communication.h"

#include <vector>

class USBDevicesFinder {
public:
    // One handle per device that could be opened, in bus order; a device that
    // cannot (another program or job holds it, no out endpoint) is left out.
    static std::vector<PrinterInterface> GetAllDeviceConnected(int vendorId, int productId);
};

std::vector<PrinterInterface> GetAllCommunicationInterface(int vendorId, int productId);
