/*
 * Tries to build an open channel for each device on the backend's list that has the wanted IDs and
 * returns those that succeed.
 */
#include "printers/usb/USBDevicesFinder.h"

#include "printers/usb/Exceptions.h"
#include "printers/usb/USBConnection.h"
#include "printers/usb/UsbBackend.h"

#include <cstdio>

std::vector<PrinterInterface> USBDevicesFinder::GetAllDeviceConnected(int vendorId, int productId)
{
    std::vector<PrinterInterface> list;
    for (std::unique_ptr<usb::Device>& device : usb::backend().devices()) {
        if (device->vendorId() != vendorId || device->productId() != productId)
            continue;
        try {
            // The connection takes the device over, so the list entry is null afterwards, even
            // when the constructor throws.
            PrinterInterface handle(new USBConnection(vendorId, productId, std::move(device)));
            list.push_back(handle);
        } catch (Exception& e) {
            std::printf("%s\n", e.message());
        }
    }
    return list;
}

std::vector<PrinterInterface> GetAllCommunicationInterface(int vendorId, int productId)
{
    return USBDevicesFinder::GetAllDeviceConnected(vendorId, productId);
}
