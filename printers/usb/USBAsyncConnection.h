#pragma once
// The second channel kind: each transfer is started asynchronously and the
// caller waits for its completion, within the same limits as USBConnection.
// It differs in what failure does: a transfer that cannot be started throws,
// one that does not complete resets its endpoint and reports failure (and
// throws when even the reset fails), and a failed write keeps the channel open.
#include "printers/usb/Communication.h"
#include "printers/usb/OpenedUsbDevice.h"
#include "printers/usb/UsbBackend.h"

#include <memory>

class USBAsyncConnection : public Communication {
public:
    // Throws USBAsyncException when the device cannot be opened for writing.
    USBAsyncConnection(int vendorId, int productId, std::unique_ptr<usb::Device> device);
    ~USBAsyncConnection() override;

    bool WriteDataToPrinter(const char* data, int size, int* moved = nullptr,
                            const std::atomic<bool>* cancel = nullptr) override;
    int ReadDataFromPrinter(char* buffer, int size, const std::atomic<bool>* cancel = nullptr) override;
    bool ResetAllPipe() override { return true; }
    bool isOpen() const override { return usbDevice.isOpen(); }

    bool GetResultOfIO() const { return done; }
    bool GetWriteStatus(unsigned* count) const;
    bool GetReadStatus(unsigned* count) const;
    static void AnalyseError(usb::TransferStatus status);
    // The completion: done and the count on success, the error flag otherwise.
    void CallBackReturn(const usb::TransferResult& result);
    void ReleaseDeviceInterface();
    void ReleaseInterfaceInterface();

private:
    OpenedUsbDevice usbDevice;
    bool done = true;
    bool error = false;
    unsigned transferred = 0;
};
