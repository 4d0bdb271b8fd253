/*
 * Holds one process-wide backend pointer, with libusb standing in while it is null, and names
 * transfer statuses.
 */
#include "printers/usb/UsbBackend.h"

#include "printers/usb/LibUsbBackend.h"

namespace usb {

namespace {
std::atomic<Backend*> installed{nullptr};
}

const char* statusName(TransferStatus status)
{
    switch (status) {
    case TransferStatus::Completed: return "completed";
    case TransferStatus::TimedOut: return "timed out";
    case TransferStatus::Cancelled: return "cancelled";
    case TransferStatus::Stalled: return "stalled";
    case TransferStatus::NoDevice: return "no device";
    case TransferStatus::Failed: return "failed";
    case TransferStatus::NotStarted: return "not started";
    }
    return "???";
}

Backend& backend()
{
    // Loaded once, so the test and the dereference see the same pointer even if setBackend() runs
    // in between.
    Backend* b = installed.load();
    return b ? *b : libUsbBackend();
}

void setBackend(Backend* b)
{
    installed = b;
}

} // namespace usb
