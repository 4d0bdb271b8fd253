#pragma once
// The USB stack over libusb-1.0: one context for the process, kernel drivers
// detached while an interface is claimed.
#include "printers/usb/UsbBackend.h"

namespace usb {

class LibUsbBackend : public Backend {
public:
    std::vector<std::unique_ptr<Device>> devices() override;
    // Whether libusb started; false once, with one message, when it cannot.
    static bool available();
};

LibUsbBackend& libUsbBackend();

} // namespace usb
