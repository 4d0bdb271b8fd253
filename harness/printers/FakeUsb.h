#pragma once
// An in-process USB bus for tests and benchmarks: printers of the family that
// answer PJL inquiries from a table, with scripted late replies, silent reads,
// stalled and partial writes, and exclusive interface claims. An open handle
// fails as one of libusb's does, reported as LibUsbBackend reports it: a
// transfer on an interface the handle does not hold, or on an unplugged
// device, is not started; one under way at an unplug ends with NoDevice; a
// halted endpoint stalls every transfer until it is cleared. Installed as the
// USB backend for the bus object's life.
#include "printers/usb/UsbBackend.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace printerfixtures {

class TurnedClock;

class FakeUsbPrinter {
public:
    FakeUsbPrinter(int vendorId, int productId);

    // ---- set-up (before or between exchanges)
    // One interface with a bulk out (0x01) and a bulk in (0x81) endpoint by default.
    std::vector<usb::InterfaceInfo> interfaces;
    void removeOutEndpoint();
    // The value an "@PJL INQUIRE name" gets; a name not set gets no reply.
    void setPjlValue(const std::string& name, const std::string& value);
    // Raw bytes handed out by the next reads, before any answer.
    void queueReply(const std::string& bytes);
    // When set, every read gets these bytes (a printer stuck on one answer).
    void setEndlessReply(const std::string& bytes);
    // The next writes accept this many bytes in total, then stall until the
    // time-out, a cancel or a new allowance; -1 (the default) accepts everything.
    void setWriteAllowance(long long bytes);
    // Every read that has something to hand out waits this long first.
    void setReplyDelay(int ms);
    // Writes keep their bytes (default) or only count them (benchmarks).
    void setKeepWrites(bool keep);
    // Refuse interface claims, as a device another program holds.
    void setClaimRefused(bool refused);
    // The next `count` transfers end at once with `status` and no bytes
    // (NotStarted: the stack refused to start them).
    void failNextTransfers(usb::TransferStatus status, int count);
    // Endpoint resets fail, as on a device that went away.
    void setClearHaltRefused(bool refused);

    // ---- holding answers and the clock (any time, from any thread)
    // From now on reads get nothing, whatever the printer has to say; release()
    // lets them take it and ends holding. PLOVA_TEST_ANSWER_DELAY_MS adds to
    // the reply delay of every read.
    void hold();
    void release();
    // Reads waiting now while held with a reply ready.
    int heldReads() const;
    // Waits (pumping Qt events on the application's thread) until at least
    // `count` reads are held; false when the deadline passed first.
    bool waitUntilHeld(int count, int deadlineMs = 60000) const;
    // Turns the clock on: every transfer waiting now ends as timed out, as
    // when its time-out has passed.
    void expireWaits();
    // Every transfer waiting now ends with `status`, keeping the bytes it
    // moved: TimedOut as expireWaits; Stalled halts its endpoint, so later
    // transfers there stall at once until clearHalt; Failed (a transfer error)
    // leaves the device as it was; NoDevice unplugs the printer.
    void endWaits(usb::TransferStatus status);
    // Transfers waiting now (for a reply, an allowance or a release).
    int waitingTransfers() const;
    // A read that finds nothing to hand out, and no hold, ends as timed out at
    // once, as if its time-out had passed: the clock of a test whose asker
    // writes, then reads (a reply comes only from a write).
    void setSilentReadsTimeOut(bool atOnce);
    // The same for reads, and a write the printer takes no more of (its
    // allowance used up) ends as timed out at once too.
    void setWaitsTimeOutAtOnce(bool atOnce);
    // From now on the reply delay and the transfers' time-outs run on `clock`
    // alone (null: the steady clock). Not owned.
    void setClock(const TurnedClock* clock);
    // True while a read waits, with the time on the clock at which it ends by
    // itself: its reply due, or its time-out.
    bool waitingReadEnds(long long* endMs) const;
    // How often a waiting transfer has looked at its cancel flag and the
    // clock: two more looks, and it has seen whatever changed before them.
    long long waitLooks() const;

    // ---- what happened
    std::string written() const;
    long long writtenBytes() const;
    // Transfers asked of the device, also those it refused or did not start.
    int writeCalls() const;
    int readCalls() const;
    std::vector<std::string> inquiries() const; // variable names asked, in order
    int opens() const;
    int closes() const;
    int claimedInterfaces() const;
    int clearHalts() const;

    // ---- used by the backend
    int vendorId;
    int productId;
    bool claim(const void* owner, int number, std::string* error);
    void release(const void* owner, int number);
    void releaseAll(const void* owner);
    usb::TransferResult transfer(const void* owner, unsigned char endpoint, unsigned char* data, int length,
                                 int timeoutMs, const std::atomic<bool>* cancel);
    void opened();
    void closed();
    bool clearHalt(unsigned char endpoint);
    // Off the bus: its handles fail from now on as a gone device's do.
    void unplugged();
    bool isGone() const;

private:
    usb::TransferResult write(unsigned char endpoint, const unsigned char* data, int length, int timeoutMs,
                              const std::atomic<bool>* cancel, std::unique_lock<std::mutex>& lock);
    usb::TransferResult read(unsigned char endpoint, unsigned char* data, int length, int timeoutMs,
                             const std::atomic<bool>* cancel, std::unique_lock<std::mutex>& lock);
    // Waits until `ready` holds, the time is up, *cancel turns true, the test
    // ends the wait or the device goes.
    template <class Ready>
    usb::TransferStatus waitFor(Ready ready, unsigned char endpoint, int timeoutMs, const std::atomic<bool>* cancel,
                                std::unique_lock<std::mutex>& lock);
    // The interface `endpoint` belongs to; -1 when none.
    int interfaceOf(unsigned char endpoint) const;

    mutable std::mutex mutex;
    std::condition_variable changed;
    std::map<std::string, std::string> pjlValues;
    std::deque<std::string> replies;
    std::string endlessReply;
    long long writeAllowance = -1;
    bool keepWrites = true;
    bool claimRefused = false;
    usb::TransferStatus failStatus = usb::TransferStatus::Failed;
    int failCount = 0;
    bool clearHaltRefused = false;
    int replyDelayMs = 0;
    bool holding = false;
    bool silentReadsTimeOut = false;
    bool stalledWritesTimeOut = false;
    const TurnedClock* clock = nullptr;
    // The waiting read's own end on the clock, from its start; -1 when none waits.
    long long readStartMs = -1;
    long long readDelayMs = 0;
    long long readTimeoutMs = 0;
    int waitingReads = 0;
    long long looks = 0;
    int waiting = 0;
    unsigned expiry = 0;
    usb::TransferStatus expiryStatus = usb::TransferStatus::TimedOut;
    std::set<unsigned char> halted;
    bool gone = false;
    int clearHaltCount = 0;
    std::string writtenData;
    long long writtenCount = 0;
    int writes = 0;
    int reads = 0;
    std::vector<std::string> asked;
    int openCount = 0;
    int closeCount = 0;
    std::map<int, const void*> claims;
};

class FakeUsbBus : public usb::Backend {
public:
    FakeUsbBus();
    ~FakeUsbBus() override;

    std::shared_ptr<FakeUsbPrinter> addPrinter(int vendorId = 0x5E2D, int productId = 0x7E14);
    // A printer of the family answering SERIAL, MECHNAME and TLI.
    std::shared_ptr<FakeUsbPrinter> addPrinter(const std::string& serial, const std::string& name,
                                               const std::string& tli);
    // Off the bus; its open handles fail from now on as a gone device's do.
    void unplug(const std::shared_ptr<FakeUsbPrinter>& printer);
    // FakeUsbPrinter::setWaitsTimeOutAtOnce for every printer added from now on.
    void setWaitsTimeOutAtOnce(bool atOnce) { waitsTimeOutAtOnce = atOnce; }
    // FakeUsbPrinter::setClock for every printer added from now on.
    void setClock(const TurnedClock* turned) { clock = turned; }

    std::vector<std::unique_ptr<usb::Device>> devices() override;

private:
    std::mutex mutex;
    std::vector<std::shared_ptr<FakeUsbPrinter>> printers;
    bool waitsTimeOutAtOnce = false;
    const TurnedClock* clock = nullptr;
};

// The status's name in one word, for the names of test cases.
std::string statusWord(usb::TransferStatus status);

// Shortens the USB transfer limits for the life of the object.
class UsbTimeoutScope {
public:
    UsbTimeoutScope(int writeMs, int readMs, int drainMs);
    ~UsbTimeoutScope();

private:
    int saved[3];
};

} // namespace printerfixtures
