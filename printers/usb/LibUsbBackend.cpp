/*
 * Implements the USB backend interfaces on libusb. devices() wraps each listed device, a device's
 * open() yields a handle, and the handle claims interfaces and moves data. They share the single
 * context that context() creates on first use. bulkTransfer submits an asynchronous transfer but
 * handles libusb's events itself until the transfer ends, so its caller simply sees a blocking
 * call that can be cancelled.
 */
#include "printers/usb/LibUsbBackend.h"

#include <libusb.h>

#include <chrono>
#include <cstdio>
#include <mutex>

namespace usb {

namespace {

// Starts libusb on the first call, and only once even when several threads ask together. A failed
// start is remembered as null and is not tried again, so the message appears once.
libusb_context* context()
{
    static libusb_context* ctx = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        const int rc = libusb_init(&ctx);
        if (rc != 0) {
            std::fprintf(stderr, "USB printers are not available: libusb_init failed (%s)\n", libusb_error_name(rc));
            ctx = nullptr;
        }
    });
    return ctx;
}

// Errors without a case of their own, such as an overflow, become Failed.
TransferStatus statusOf(libusb_transfer_status s)
{
    switch (s) {
    case LIBUSB_TRANSFER_COMPLETED: return TransferStatus::Completed;
    case LIBUSB_TRANSFER_TIMED_OUT: return TransferStatus::TimedOut;
    case LIBUSB_TRANSFER_CANCELLED: return TransferStatus::Cancelled;
    case LIBUSB_TRANSFER_STALL: return TransferStatus::Stalled;
    case LIBUSB_TRANSFER_NO_DEVICE: return TransferStatus::NoDevice;
    default: return TransferStatus::Failed;
    }
}

// Runs while libusb events are being handled. user_data points at a local variable of
// bulkTransfer, so that method must not return before this has run.
void LIBUSB_CALL transferDone(libusb_transfer* transfer)
{
    *static_cast<int*>(transfer->user_data) = 1;
}

// Owns the open libusb handle and closes it on destruction. Claimed interfaces must be released by
// the caller before that.
class LibUsbHandle : public DeviceHandle {
public:
    explicit LibUsbHandle(libusb_device_handle* handle) : handle(handle) {}
    ~LibUsbHandle() override { libusb_close(handle); }

    bool claimInterface(int number, std::string* error) override
    {
        const int rc = libusb_claim_interface(handle, number);
        if (rc != 0 && error)
            *error = libusb_error_name(rc);
        return rc == 0;
    }

    void releaseInterface(int number) override { libusb_release_interface(handle, number); }

    TransferResult bulkTransfer(unsigned char endpoint, unsigned char* data, int length, int timeoutMs,
                                const std::atomic<bool>* cancel) override
    {
        TransferResult result;
        libusb_transfer* transfer = libusb_alloc_transfer(0);
        if (!transfer) {
            result.status = TransferStatus::NotStarted;
            return result;
        }
        int completed = 0;
        // libusb's own time-out stays off: the deadline below also honours cancel.
        libusb_fill_bulk_transfer(transfer, handle, endpoint, data, length, transferDone, &completed, 0);
        // A transfer that was never submitted gets no callback, so it is freed here and reported
        // as NotStarted, apart from failures under way.
        if (libusb_submit_transfer(transfer) != 0) {
            libusb_free_transfer(transfer);
            result.status = TransferStatus::NotStarted;
            return result;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        bool cancelRequested = false;
        TransferStatus reason = TransferStatus::Completed;
        while (!completed) {
            // Waking at least every 100 ms lets the loop notice a cancel or the deadline without
            // any USB event. A limit of 250 ms may therefore end near 300 ms. Passing &completed
            // keeps the call from sleeping through a completion that another thread handled.
            timeval step{0, 100000};
            libusb_handle_events_timeout_completed(context(), &step, &completed);
            // Once a cancel has been requested, the loop only waits for the callback. Leaving
            // earlier would free a transfer that libusb still uses.
            if (completed || cancelRequested)
                continue;
            if (cancel && cancel->load()) {
                reason = TransferStatus::Cancelled;
            } else if (std::chrono::steady_clock::now() >= deadline) {
                reason = TransferStatus::TimedOut;
            } else {
                continue;
            }
            cancelRequested = true;
            // A transfer already finishing refuses the cancel; its callback still comes.
            libusb_cancel_transfer(transfer);
        }
        // Read for every outcome, so bytes moved before a time-out or cancel are still reported.
        result.transferred = transfer->actual_length;
        result.status = statusOf(transfer->status);
        // libusb reports a cancelled status for both the deadline and the caller's flag; reason
        // tells them apart. A transfer that completed before the cancel took effect stays
        // Completed.
        if (cancelRequested && result.status == TransferStatus::Cancelled)
            result.status = reason;
        libusb_free_transfer(transfer);
        return result;
    }

    bool clearHalt(unsigned char endpoint) override { return libusb_clear_halt(handle, endpoint) == 0; }

private:
    libusb_device_handle* handle;
};

// Holds its own reference to the libusb device, so it stays usable after devices() has freed the
// list it came from.
class LibUsbDevice : public Device {
public:
    LibUsbDevice(libusb_device* device, const libusb_device_descriptor& descriptor)
        : device(libusb_ref_device(device)), descriptor(descriptor)
    {
    }
    ~LibUsbDevice() override { libusb_unref_device(device); }

    int vendorId() const override { return descriptor.idVendor; }
    int productId() const override { return descriptor.idProduct; }

    bool interfaces(std::vector<InterfaceInfo>* out, std::string* error) const override
    {
        libusb_config_descriptor* config = nullptr;
        // A device may have no readable active configuration; its first one is then used instead.
        int rc = libusb_get_active_config_descriptor(device, &config);
        if (rc != 0)
            rc = libusb_get_config_descriptor(device, 0, &config);
        if (rc != 0) {
            if (error)
                *error = libusb_error_name(rc);
            return false;
        }
        // Cleared only after a descriptor was read, so a failure leaves the caller's list as it
        // was.
        out->clear();
        for (int i = 0; i < config->bNumInterfaces; ++i) {
            const libusb_interface& itf = config->interface[i];
            if (itf.num_altsetting < 1)
                continue;
            // Only the first alternate setting is described; an interface with none is left out.
            const libusb_interface_descriptor& alt = itf.altsetting[0];
            InterfaceInfo info;
            info.number = alt.bInterfaceNumber;
            for (int e = 0; e < alt.bNumEndpoints; ++e) {
                const libusb_endpoint_descriptor& ep = alt.endpoint[e];
                EndpointInfo endpoint;
                endpoint.address = ep.bEndpointAddress;
                // The top bit of the address gives the direction: 0x81 is an in endpoint (1), 0x02
                // an out endpoint (0).
                endpoint.direction = (ep.bEndpointAddress & LIBUSB_ENDPOINT_IN) ? 1 : 0;
                // The low two bits hold the type: 0 control, 1 isochronous, 2 bulk, 3 interrupt.
                endpoint.transferType = ep.bmAttributes & 0x3;
                endpoint.maxPacketSize = ep.wMaxPacketSize;
                info.endpoints.push_back(endpoint);
            }
            out->push_back(info);
        }
        libusb_free_config_descriptor(config);
        return true;
    }

    std::unique_ptr<DeviceHandle> open(std::string* error) override
    {
        libusb_device_handle* handle = nullptr;
        const int rc = libusb_open(device, &handle);
        if (rc != 0) {
            if (error)
                *error = libusb_error_name(rc);
            return nullptr;
        }
        // The kernel's printer driver gives the interface back when we release it.
        libusb_set_auto_detach_kernel_driver(handle, 1);
        return std::make_unique<LibUsbHandle>(handle);
    }

private:
    libusb_device* device;
    libusb_device_descriptor descriptor;
};

} // namespace

bool LibUsbBackend::available()
{
    return context() != nullptr;
}

std::vector<std::unique_ptr<Device>> LibUsbBackend::devices()
{
    std::vector<std::unique_ptr<Device>> out;
    libusb_context* ctx = context();
    if (!ctx)
        return out;
    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(ctx, &list);
    // A negative count is an error code, and there is no list to free then.
    if (count < 0)
        return out;
    for (ssize_t i = 0; i < count; ++i) {
        libusb_device_descriptor descriptor;
        // A device whose descriptor cannot be read is left out; the others are still returned.
        if (libusb_get_device_descriptor(list[i], &descriptor) == 0)
            out.push_back(std::make_unique<LibUsbDevice>(list[i], descriptor));
    }
    // The 1 drops the list's reference on each device. The wrappers made above keep theirs.
    libusb_free_device_list(list, 1);
    return out;
}

LibUsbBackend& libUsbBackend()
{
    static LibUsbBackend instance;
    return instance;
}

} // namespace usb
