#pragma once
// What the USB transport needs of a USB stack: list devices with their IDs
// and endpoints, open one, claim interfaces exclusively, and move bytes over
// bulk endpoints with a time-out and a cancel. The program uses libusb-1.0;
// tests install an in-process fake.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace usb {

struct EndpointInfo {
    unsigned char address = 0;  // with the direction bit (0x80: in)
    int direction = 0;          // 0 out, 1 in
    int transferType = 2;       // 0 control, 1 isochronous, 2 bulk, 3 interrupt
    int maxPacketSize = 0;
};

struct InterfaceInfo {
    int number = 0;
    std::vector<EndpointInfo> endpoints;
};

enum class TransferStatus { Completed, TimedOut, Cancelled, Stalled, NoDevice, Failed, NotStarted };

struct TransferResult {
    TransferStatus status = TransferStatus::Failed;
    int transferred = 0;  // bytes moved, whatever the status
};

const char* statusName(TransferStatus status);

// An opened device.
class DeviceHandle {
public:
    virtual ~DeviceHandle() = default;
    // Exclusive: fails while another handle (of this process or another) holds it.
    virtual bool claimInterface(int number, std::string* error) = 0;
    virtual void releaseInterface(int number) = 0;
    // One transfer of `length` bytes on a bulk endpoint; returns when it
    // completed, failed, `timeoutMs` passed or *cancel turned true.
    virtual TransferResult bulkTransfer(unsigned char endpoint, unsigned char* data, int length, int timeoutMs,
                                        const std::atomic<bool>* cancel) = 0;
    // Clears a halted endpoint; false when the device refuses.
    virtual bool clearHalt(unsigned char endpoint) = 0;
};

// A device seen on the bus.
class Device {
public:
    virtual ~Device() = default;
    virtual int vendorId() const = 0;
    virtual int productId() const = 0;
    // The active configuration's interfaces (first alternate setting each).
    virtual bool interfaces(std::vector<InterfaceInfo>* out, std::string* error) const = 0;
    virtual std::unique_ptr<DeviceHandle> open(std::string* error) = 0;
};

class Backend {
public:
    virtual ~Backend() = default;
    // Every device on the bus now, in bus order; empty when the stack is missing.
    virtual std::vector<std::unique_ptr<Device>> devices() = 0;
};

// The installed backend, else libusb.
Backend& backend();
// Tests install their fake; null restores libusb. Not owned.
void setBackend(Backend* backend);

} // namespace usb
