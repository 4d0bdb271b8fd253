#pragma once
// The byte channel to one USB printer and the shared handle through which the
// rest of the program holds it: the channel closes when its last handle goes.
#include <atomic>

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
};

// Reference-counted handle. Copies may live in different threads: the count
// is atomic. A handle made from a null pointer is the empty handle.
template <class T>
class CommunicationInterface {
public:
    explicit CommunicationInterface(T* channel) : channel(channel), count(new std::atomic<int>(1)) {}
    CommunicationInterface(const CommunicationInterface& other) : channel(other.channel), count(other.count)
    {
        count->fetch_add(1);
    }
    CommunicationInterface& operator=(const CommunicationInterface& other)
    {
        if (channel == other.channel)
            return *this;
        release();
        channel = other.channel;
        count = other.count;
        count->fetch_add(1);
        return *this;
    }
    ~CommunicationInterface() { release(); }

    T* Get() const { return channel; }
    T* operator->() const { return channel; }

private:
    void release()
    {
        if (count->fetch_sub(1) == 1) {
            delete channel;
            delete count;
        }
    }

    T* channel;
    std::atomic<int>* count;
};

using PrinterInterface = CommunicationInterface<Communication>;

// The same scheme for a byte buffer allocated as an array.
class SharedCharArray {
public:
    explicit SharedCharArray(char* buffer) : buffer(buffer), count(new std::atomic<int>(1)) {}
    SharedCharArray(const SharedCharArray& other) : buffer(other.buffer), count(other.count)
    {
        if (count)
            count->fetch_add(1);
    }
    SharedCharArray& operator=(const SharedCharArray&) = delete;
    ~SharedCharArray()
    {
        if (count && count->fetch_sub(1) == 1) {
            delete[] buffer;
            delete count;
        }
    }
    char* Get() const { return buffer; }

private:
    char* buffer;
    std::atomic<int>* count;
};
