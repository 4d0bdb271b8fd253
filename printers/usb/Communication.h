#pragma once
// The byte channel to one USB printer and the shared handle through which the
// rest of the program holds it: the channel closes when its last handle goes.
#include <atomic>
#include <memory>

class Communication {
public:
    virtual ~Communication() = default;
    // True when all `size` bytes went out. `moved`, when given, receives the
    // bytes that did go out, also after a time-out or a cancel, so a caller
    // can tell how far the printer got. `cancel` ends the wait once true.
    virtual bool WriteDataToPrinter(const char* data, int size, int* moved = nullptr,
                                    const std::atomic<bool>* cancel = nullptr) = 0;
    // Bytes placed in `buffer` (at most `size`; not terminated); 0 when
    // nothing came within the read time-out, on a failure or a cancel.
    virtual int ReadDataFromPrinter(char* buffer, int size, const std::atomic<bool>* cancel = nullptr) = 0;
    virtual bool ResetAllPipe() = 0;
    virtual void ReadAllRemainDataFromPrinter(char* buffer, int size) {}
    // False once the channel has closed itself, as the synchronous USB channel
    // does after a failed write: from then on every write fails at once.
    virtual bool isOpen() const = 0;
};

// Shared handle. Copies may live in different threads; the channel is deleted
// once, with its last handle. A handle made from a null pointer is the empty handle.
template <class T>
class CommunicationInterface {
public:
    explicit CommunicationInterface(T* channel) : channel(channel) {}

    T* Get() const { return channel.get(); }
    T* operator->() const { return channel.get(); }

private:
    std::shared_ptr<T> channel;
};

using PrinterInterface = CommunicationInterface<Communication>;

// The same for a byte buffer allocated as an array.
class SharedCharArray {
public:
    explicit SharedCharArray(char* buffer) : buffer(buffer) {}
    SharedCharArray(const SharedCharArray&) = default;
    SharedCharArray& operator=(const SharedCharArray&) = delete;

    char* Get() const { return buffer.get(); }

private:
    std::shared_ptr<char[]> buffer;
};
