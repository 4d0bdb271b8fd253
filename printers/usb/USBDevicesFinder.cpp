#include "printers/usb/USBDevicesFinder.h"

#include "printers/usb/Exceptions.h"
#include "printers/usb/USBAsyncConnection.h"
#include "printers/usb/USBConnection.h"
#include "printers/usb/UsbBackend.h"

#include <cstdio>

namespace {

// Opens a Connection on each device with the IDs; a device that refuses is reported and left out.
template <class Connection>
std::vector<PrinterInterface> openAll(int vendorId, int productId)
{
    std::vector<PrinterInterface> list;
    for (std::unique_ptr<usb::Device>& device : usb::backend().devices()) {
        if (device->vendorId() != vendorId || device->productId() != productId)
            continue;
        try {
            PrinterInterface handle(new Connection(vendorId, productId, std::move(device)));
            list.push_back(handle);
        } catch (Exception& e) {
            std::printf("%s\n", e.message());
        }
    }
    return list;
}

} // namespace

std::vector<PrinterInterface> USBDevicesFinder::GetAllDeviceConnected(int vendorId, int productId)
{
    return openAll<USBConnection>(vendorId, productId);
}

std::vector<PrinterInterface> USBDevicesFinder::GetAllAsyncDeviceConnected(int vendorId, int productId)
{
    return openAll<USBAsyncConnection>(vendorId, productId);
}

std::vector<PrinterInterface> GetAllCommunicationInterface(int vendorId, int productId)
{
    return USBDevicesFinder::GetAllDeviceConnected(vendorId, productId);
}
