#pragma once
// The synchronous channel to one USB printer: born open (device opened, its
// interfaces claimed, an out endpoint known) or not at all. Every transfer
// runs in the calling thread with a time limit; a failed write closes the
// channel for good.
#include "printers/usb/Communication.h"
#include "printers/usb/OpenedUsbDevice.h"
#include "printers/usb/UsbBackend.h"

#include <memory>
#include <vector>

class USBConnection : public Communication {
public:
    // Process-wide transfer limits (tests shorten them).
    struct Timeouts {
        int writeMs = 15000;
        int readMs = 6000;
        int drainMs = 3000;
    };
    static Timeouts timeouts();
    static void setTimeouts(const Timeouts& timeouts);

    // Throws USBException when the device is not the wanted one, cannot be
    // opened, or offers no interface to claim with an out endpoint.
    USBConnection(int vendorId, int productId, std::unique_ptr<usb::Device> device);
    ~USBConnection() override;

    bool WriteDataToPrinter(const char* data, int size, int* moved = nullptr,
                            const std::atomic<bool>* cancel = nullptr) override;
    int ReadDataFromPrinter(char* buffer, int size, const std::atomic<bool>* cancel = nullptr) override;
    bool ResetAllPipe() override { return true; }
    void ReadAllRemainDataFromPrinter(char* buffer, int size) override;

    bool FindDeviceInterface(int vendorId, int productId);
    bool FindInterfacesForWrite();
    void ReleaseDeviceInterface();
    void ReleaseInterfaceInterface();
    bool isOpen() const override { return usbDevice.isOpen(); }

private:
    OpenedUsbDevice usbDevice;
};
