/*
 * Plays USB printers behind the usb backend interface, so that its users run without hardware. A
 * FakeUsbBus installs itself as the backend; devices() wraps the printers still plugged in,
 * opening one gives a handle, and the handle's claims and transfers land in the shared
 * FakeUsbPrinter. There one mutex guards the changing state, and a transfer that cannot finish
 * sleeps in waitFor until a setter, a fault, a cancel or a deadline ends it. A completed write
 * that holds a PJL inquiry queues the reply that a later read picks up.
 */
#include "FakeUsb.h"

#include "AnswerGate.h"
#include "TurnedClock.h"

#include "printers/usb/USBConnection.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace printerfixtures {

namespace {

// An open handle shares ownership of its printer, so the printer outlives the bus if need be. The
// handle's own address is the owner under which its claims are kept.
class FakeHandle : public usb::DeviceHandle {
public:
    // The parameter hides the member and has been moved from, so the body must go through
    // this->printer.
    explicit FakeHandle(std::shared_ptr<FakeUsbPrinter> printer) : printer(std::move(printer)) { this->printer->opened(); }
    ~FakeHandle() override
    {
        // Claims go first; one left behind would name a dead handle and keep other handles off the
        // interface.
        printer->releaseAll(this);
        printer->closed();
    }
    bool claimInterface(int number, std::string* error) override { return printer->claim(this, number, error); }
    void releaseInterface(int number) override { printer->release(this, number); }
    usb::TransferResult bulkTransfer(unsigned char endpoint, unsigned char* data, int length, int timeoutMs,
                                     const std::atomic<bool>* cancel) override
    {
        return printer->transfer(this, endpoint, data, length, timeoutMs, cancel);
    }
    bool clearHalt(unsigned char endpoint) override { return printer->clearHalt(endpoint); }

private:
    std::shared_ptr<FakeUsbPrinter> printer;
};

class FakeDevice : public usb::Device {
public:
    explicit FakeDevice(std::shared_ptr<FakeUsbPrinter> printer) : printer(std::move(printer)) {}
    int vendorId() const override { return printer->vendorId; }
    int productId() const override { return printer->productId; }
    bool interfaces(std::vector<usb::InterfaceInfo>* out, std::string*) const override
    {
        *out = printer->interfaces;
        return true;
    }
    std::unique_ptr<usb::DeviceHandle> open(std::string* error) override
    {
        // The device may have gone between being listed and being opened.
        if (printer->isGone()) {
            if (error)
                *error = "LIBUSB_ERROR_NO_DEVICE";
            return nullptr;
        }
        return std::make_unique<FakeHandle>(printer);
    }

private:
    std::shared_ptr<FakeUsbPrinter> printer;
};

// The trailing space belongs to the match, so the name asked for starts right behind it.
const char* const inquire = "@PJL INQUIRE ";

} // namespace

FakeUsbPrinter::FakeUsbPrinter(int vendorId, int productId) : vendorId(vendorId), productId(productId)
{
    usb::InterfaceInfo itf;
    itf.number = 0;
    usb::EndpointInfo out;
    out.address = 0x01;
    out.direction = 0;
    out.maxPacketSize = 512;
    usb::EndpointInfo in;
    // The top bit, 0x80, marks an endpoint that sends to the host; transfer tells reads from
    // writes by it.
    in.address = 0x81;
    in.direction = 1;
    in.maxPacketSize = 512;
    itf.endpoints = {out, in};
    interfaces = {itf};
}

// Afterwards interfaceOf no longer finds the out address, so a write to it ends as NotStarted.
void FakeUsbPrinter::removeOutEndpoint()
{
    std::lock_guard<std::mutex> lock(mutex);
    for (auto& itf : interfaces)
        itf.endpoints.erase(std::remove_if(itf.endpoints.begin(), itf.endpoints.end(),
                                           [](const usb::EndpointInfo& e) { return e.direction == 0; }),
                            itf.endpoints.end());
}

void FakeUsbPrinter::setPjlValue(const std::string& name, const std::string& value)
{
    std::lock_guard<std::mutex> lock(mutex);
    pjlValues[name] = value;
}

// Queued replies go out before the endless one, and a single read takes from one reply at most.
void FakeUsbPrinter::queueReply(const std::string& bytes)
{
    std::lock_guard<std::mutex> lock(mutex);
    replies.push_back(bytes);
    changed.notify_all();
}

void FakeUsbPrinter::setEndlessReply(const std::string& bytes)
{
    std::lock_guard<std::mutex> lock(mutex);
    endlessReply = bytes;
    changed.notify_all();
}

// Negative means no limit, 0 takes nothing, and a positive allowance shrinks with every byte
// accepted. Writers are woken so that a stalled write can go on.
void FakeUsbPrinter::setWriteAllowance(long long bytes)
{
    std::lock_guard<std::mutex> lock(mutex);
    writeAllowance = bytes;
    changed.notify_all();
}

void FakeUsbPrinter::setReplyDelay(int ms)
{
    std::lock_guard<std::mutex> lock(mutex);
    replyDelayMs = ms;
}

void FakeUsbPrinter::hold()
{
    std::lock_guard<std::mutex> lock(mutex);
    holding = true;
}

void FakeUsbPrinter::release()
{
    std::lock_guard<std::mutex> lock(mutex);
    holding = false;
    changed.notify_all();
}

int FakeUsbPrinter::heldReads() const
{
    std::lock_guard<std::mutex> lock(mutex);
    // A read counts as held when there is a reply for the hold to keep back; one waiting for an
    // empty queue does not.
    return holding && (!replies.empty() || !endlessReply.empty()) ? waitingReads : 0;
}

bool FakeUsbPrinter::waitUntilHeld(int count, int deadlineMs) const
{
    return waitUntil([this, count] { return heldReads() >= count; }, deadlineMs);
}

void FakeUsbPrinter::expireWaits()
{
    endWaits(usb::TransferStatus::TimedOut);
}

void FakeUsbPrinter::endWaits(usb::TransferStatus status)
{
    std::lock_guard<std::mutex> lock(mutex);
    // Each wait remembers this number as it starts, so a change ends the waits under way and
    // leaves later ones alone.
    ++expiry;
    expiryStatus = status;
    // A lost device is lasting: later transfers are refused as well.
    if (status == usb::TransferStatus::NoDevice)
        gone = true;
    changed.notify_all();
}

void FakeUsbPrinter::unplugged()
{
    std::lock_guard<std::mutex> lock(mutex);
    gone = true;
    changed.notify_all();
}

bool FakeUsbPrinter::isGone() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return gone;
}

// Takes no lock itself; transfer calls it with the mutex held. An unknown address gives -1.
int FakeUsbPrinter::interfaceOf(unsigned char endpoint) const
{
    for (const usb::InterfaceInfo& itf : interfaces)
        for (const usb::EndpointInfo& e : itf.endpoints)
            if (e.address == endpoint)
                return itf.number;
    return -1;
}

int FakeUsbPrinter::waitingTransfers() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return waiting;
}

// A read that finds neither a reply nor a hold then returns TimedOut without sleeping, which
// spares a test the real timeout.
void FakeUsbPrinter::setSilentReadsTimeOut(bool atOnce)
{
    std::lock_guard<std::mutex> lock(mutex);
    silentReadsTimeOut = atOnce;
}

void FakeUsbPrinter::setWaitsTimeOutAtOnce(bool atOnce)
{
    std::lock_guard<std::mutex> lock(mutex);
    silentReadsTimeOut = atOnce;
    stalledWritesTimeOut = atOnce;
}

// The clock is borrowed and must live as long as the printer uses it; null goes back to the
// machine's clock.
void FakeUsbPrinter::setClock(const TurnedClock* turned)
{
    std::lock_guard<std::mutex> lock(mutex);
    clock = turned;
}

bool FakeUsbPrinter::waitingReadEnds(long long* endMs) const
{
    std::lock_guard<std::mutex> lock(mutex);
    if (readStartMs < 0)
        return false;
    // For a read begun at 1000 with a delay of 300 and a timeout of 2000, the end is 1300 when a
    // reply is ready and 3000 when none is. A delay longer than the timeout gives the timeout.
    const bool replyWaits = !holding && (!replies.empty() || !endlessReply.empty());
    *endMs = readStartMs + (replyWaits ? std::min(readDelayMs, readTimeoutMs) : readTimeoutMs);
    return true;
}

// Grows with every unfinished round in waitFor, so a rise shows that a waiting transfer has looked
// at its conditions again.
long long FakeUsbPrinter::waitLooks() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return looks;
}

// When off, written bytes are still counted but their content is not stored, which keeps large
// writes cheap.
void FakeUsbPrinter::setKeepWrites(bool keep)
{
    std::lock_guard<std::mutex> lock(mutex);
    keepWrites = keep;
}

void FakeUsbPrinter::setClaimRefused(bool refused)
{
    std::lock_guard<std::mutex> lock(mutex);
    claimRefused = refused;
}

// Reads and writes draw on the same count. Transfers refused for a missing claim or a halted
// endpoint do not use it up.
void FakeUsbPrinter::failNextTransfers(usb::TransferStatus status, int count)
{
    std::lock_guard<std::mutex> lock(mutex);
    failStatus = status;
    failCount = count;
}

void FakeUsbPrinter::setClearHaltRefused(bool refused)
{
    std::lock_guard<std::mutex> lock(mutex);
    clearHaltRefused = refused;
}

int FakeUsbPrinter::clearHalts() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return clearHaltCount;
}

bool FakeUsbPrinter::clearHalt(unsigned char endpoint)
{
    std::lock_guard<std::mutex> lock(mutex);
    // Counted before the refusal, so failed attempts show up too.
    ++clearHaltCount;
    if (gone || clearHaltRefused)
        return false;
    halted.erase(endpoint);
    return true;
}

std::string FakeUsbPrinter::written() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return writtenData;
}

long long FakeUsbPrinter::writtenBytes() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return writtenCount;
}

int FakeUsbPrinter::writeCalls() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return writes;
}

int FakeUsbPrinter::readCalls() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return reads;
}

std::vector<std::string> FakeUsbPrinter::inquiries() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return asked;
}

int FakeUsbPrinter::opens() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return openCount;
}

int FakeUsbPrinter::closes() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return closeCount;
}

int FakeUsbPrinter::claimedInterfaces() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return int(claims.size());
}

bool FakeUsbPrinter::claim(const void* owner, int number, std::string* error)
{
    std::lock_guard<std::mutex> lock(mutex);
    const char* refusal = nullptr;
    if (gone) {
        refusal = "LIBUSB_ERROR_NO_DEVICE";
    } else if (claimRefused) {
        refusal = "LIBUSB_ERROR_BUSY";
    } else {
        auto it = claims.find(number);
        // A handle may claim the same interface again; only another handle's claim makes it busy.
        if (it != claims.end() && it->second != owner)
            refusal = "LIBUSB_ERROR_BUSY";
        else
            claims[number] = owner;
    }
    if (refusal && error)
        *error = refusal;
    return !refusal;
}

void FakeUsbPrinter::release(const void* owner, int number)
{
    std::lock_guard<std::mutex> lock(mutex);
    auto it = claims.find(number);
    // Giving up an interface that another handle holds, or that nobody holds, changes nothing.
    if (it != claims.end() && it->second == owner)
        claims.erase(it);
}

void FakeUsbPrinter::releaseAll(const void* owner)
{
    std::lock_guard<std::mutex> lock(mutex);
    for (auto it = claims.begin(); it != claims.end();)
        it = it->second == owner ? claims.erase(it) : std::next(it);
}

void FakeUsbPrinter::opened()
{
    std::lock_guard<std::mutex> lock(mutex);
    ++openCount;
}

void FakeUsbPrinter::closed()
{
    std::lock_guard<std::mutex> lock(mutex);
    ++closeCount;
}

// Sleeps until ready() holds or something ends the wait. The caller must hold the lock: the sleep
// gives it up and takes it back, so ready() and the state are looked at under the mutex.
template <class Ready>
usb::TransferStatus FakeUsbPrinter::waitFor(Ready ready, unsigned char endpoint, int timeoutMs,
                                            const std::atomic<bool>* cancel, std::unique_lock<std::mutex>& lock)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // With a turned clock set, this deadline alone decides and the machine's time is ignored.
    const long long clockDeadline = clock ? clock->now() + timeoutMs : 0;
    const unsigned turned = expiry;
    ++waiting;
    usb::TransferStatus status = usb::TransferStatus::Completed;
    // Readiness comes first, so a transfer that can finish completes even with a timeout of 0 or a
    // cancel already set.
    while (!ready()) {
        ++looks;
        // The kernel ends a transfer under way as its device goes.
        if (gone) {
            status = usb::TransferStatus::NoDevice;
            break;
        }
        if (cancel && cancel->load()) {
            status = usb::TransferStatus::Cancelled;
            break;
        }
        if (expiry != turned) {
            status = expiryStatus;
            // A stall outlasts this transfer: the endpoint stays halted until clearHalt succeeds.
            if (status == usb::TransferStatus::Stalled)
                halted.insert(endpoint);
            break;
        }
        const auto now = std::chrono::steady_clock::now();
        if (clock ? clock->now() >= clockDeadline : now >= deadline) {
            status = usb::TransferStatus::TimedOut;
            break;
        }
        // Cancel and the turned clock are plain values: look at them every few milliseconds.
        const auto look = now + std::chrono::milliseconds(5);
        // A notify wakes the wait sooner. On the machine's clock the sleep also stops at the
        // deadline; on the turned clock that time would mean nothing here.
        changed.wait_until(lock, clock ? look : std::min(deadline, look));
    }
    --waiting;
    return status;
}

// Makes the checks common to both directions, then passes the held lock on to read or write. The
// order matters: a gone device or missing claim is reported before a halt, and a halt before a
// scripted failure.
usb::TransferResult FakeUsbPrinter::transfer(const void* owner, unsigned char endpoint, unsigned char* data,
                                             int length, int timeoutMs, const std::atomic<bool>* cancel)
{
    std::unique_lock<std::mutex> lock(mutex);
    const bool in = endpoint & 0x80;
    // Counts the call even if it is refused below.
    ++(in ? reads : writes);
    usb::TransferResult failed;
    // libusb_submit_transfer refuses a gone device (LIBUSB_ERROR_NO_DEVICE)
    // and, with the printer driver back on it, an interface the handle gave up.
    const auto claim = claims.find(interfaceOf(endpoint));
    // An endpoint that no interface lists ends here too, as its interface number of -1 normally
    // has no claim.
    if (gone || claim == claims.end() || claim->second != owner) {
        failed.status = usb::TransferStatus::NotStarted;
        return failed;
    }
    if (halted.count(endpoint)) {
        failed.status = usb::TransferStatus::Stalled;
        return failed;
    }
    if (failCount > 0) {
        --failCount;
        failed.status = failStatus;
        return failed;
    }
    if (in)
        return read(endpoint, data, length, timeoutMs, cancel, lock);
    return write(endpoint, data, length, timeoutMs, cancel, lock);
}

usb::TransferResult FakeUsbPrinter::write(unsigned char endpoint, const unsigned char* data, int length,
                                          int timeoutMs, const std::atomic<bool>* cancel,
                                          std::unique_lock<std::mutex>& lock)
{
    usb::TransferResult result;
    // One deadline covers the whole write; each wait below gets the time left, so repeated small
    // allowances do not stretch it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int accepted = 0;
    for (;;) {
        // Takes what the allowance permits in each round. With 250 bytes and an allowance of 100,
        // the first round takes 100 and waits; raised to 200, the second takes the remaining 150
        // and leaves 50.
        long long n = length - accepted;
        if (writeAllowance >= 0)
            n = std::min(n, writeAllowance);
        if (keepWrites)
            writtenData.append(reinterpret_cast<const char*>(data) + accepted, size_t(n));
        writtenCount += n;
        if (writeAllowance >= 0)
            writeAllowance -= n;
        accepted += int(n);
        // Set before any wait, so a write that fails midway still reports the bytes it got
        // through.
        result.transferred = accepted;
        if (accepted >= length)
            break;
        // Stalled; a raised allowance lets the same write go on.
        if (stalledWritesTimeOut) {
            result.status = usb::TransferStatus::TimedOut;
            return result;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Anything but 0 lets the write go on, including a negative value, which lifts the limit.
        result.status = waitFor([this] { return writeAllowance != 0; }, endpoint,
                                int(std::max<long long>(0, left.count())), cancel, lock);
        if (result.status != usb::TransferStatus::Completed)
            return result;
    }
    result.status = usb::TransferStatus::Completed;
    // A PJL inquiry: answer it like the printer, echoing the request line.
    const std::string request(reinterpret_cast<const char*>(data), size_t(length));
    // Just this one write is searched, and only for its first inquiry; a request split over two
    // writes is not recognised.
    const size_t at = request.find(inquire);
    if (at != std::string::npos) {
        const size_t begin = at + std::strlen(inquire);
        const size_t end = request.find('\n', begin);
        // The name ends before the newline, or with the data if there is none: "@PJL INQUIRE
        // SERIAL\n" gives "SERIAL".
        const std::string name = request.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        // Noted even when no value is set for the name; such an inquiry gets no reply, and the
        // read after it waits.
        asked.push_back(name);
        auto value = pjlValues.find(name);
        if (value != pjlValues.end())
            replies.push_back("@PJL INQUIRE " + name + "\r\n" + value->second + "\r\n\f");
        changed.notify_all();
    }
    return result;
}

usb::TransferResult FakeUsbPrinter::read(unsigned char endpoint, unsigned char* data, int length, int timeoutMs,
                                         const std::atomic<bool>* cancel, std::unique_lock<std::mutex>& lock)
{
    usb::TransferResult result;
    const auto start = std::chrono::steady_clock::now();
    // On the machine's clock both delays add up: 50 ms here and 200 ms from the environment hold a
    // reply back for 250 ms. The turned clock counts replyDelayMs alone.
    const auto delay = std::chrono::milliseconds(replyDelayMs + answerDelayMs());
    if (silentReadsTimeOut && !holding && replies.empty() && endlessReply.empty()) {
        result.status = usb::TransferStatus::TimedOut;
        return result;
    }
    // On the turned clock a reply is due at the clock's time, not the machine's.
    readStartMs = clock ? clock->now() : 0;
    // Copied for waitingReadEnds, which works out from another thread when this read will end.
    readDelayMs = replyDelayMs;
    readTimeoutMs = timeoutMs;
    const auto delayPassed = [&] {
        return clock ? clock->now() - readStartMs >= replyDelayMs : std::chrono::steady_clock::now() - start >= delay;
    };
    // Raised under the lock that the wait gives up, so whoever sees the count knows that the read
    // has reached its wait.
    ++waitingReads;
    result.status = waitFor(
        [&] { return !holding && (!replies.empty() || !endlessReply.empty()) && delayPassed(); },
        endpoint, timeoutMs, cancel, lock);
    --waitingReads;
    // Marks that no read is waiting; waitingReadEnds returns false from here on.
    readStartMs = -1;
    if (result.status != usb::TransferStatus::Completed)
        return result;
    std::string& next = replies.empty() ? endlessReply : replies.front();
    // A short buffer takes the front of the reply: 600 bytes read with room for 512 leave 88 for
    // the next read.
    const int n = std::min<int>(length, int(next.size()));
    std::memcpy(data, next.data(), size_t(n));
    result.transferred = n;
    // The endless reply skips this step and stays whole, so the next read gets it again from its
    // start.
    if (!replies.empty()) {
        if (n < int(next.size()))
            next.erase(0, size_t(n));
        else
            replies.pop_front();
    }
    return result;
}

// The backend is set for the whole program, so one bus should live at a time and outlast the code
// that uses it.
FakeUsbBus::FakeUsbBus()
{
    usb::setBackend(this);
}

FakeUsbBus::~FakeUsbBus()
{
    usb::setBackend(nullptr);
}

std::shared_ptr<FakeUsbPrinter> FakeUsbBus::addPrinter(int vendorId, int productId)
{
    auto printer = std::make_shared<FakeUsbPrinter>(vendorId, productId);
    // Set up before the printer joins the list, so devices() cannot hand it out with the wrong
    // clock or timeouts.
    printer->setWaitsTimeOutAtOnce(waitsTimeOutAtOnce);
    printer->setClock(clock);
    std::lock_guard<std::mutex> lock(mutex);
    printers.push_back(printer);
    return printer;
}

std::shared_ptr<FakeUsbPrinter> FakeUsbBus::addPrinter(const std::string& serial, const std::string& name,
                                                       const std::string& tli)
{
    auto printer = addPrinter();
    printer->setPjlValue("SERIAL", serial);
    printer->setPjlValue("MECHNAME", name);
    printer->setPjlValue("TLI", tli);
    return printer;
}

// The printer stays in the list but devices() skips it. Waiting transfers end as NoDevice and new
// ones as NotStarted.
void FakeUsbBus::unplug(const std::shared_ptr<FakeUsbPrinter>& printer)
{
    printer->unplugged();
}

std::vector<std::unique_ptr<usb::Device>> FakeUsbBus::devices()
{
    // Lock order is bus first, then printer through isGone; printer code must not call back into
    // the bus with its own mutex held.
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<std::unique_ptr<usb::Device>> out;
    for (const auto& printer : printers)
        if (!printer->isGone())
            out.push_back(std::make_unique<FakeDevice>(printer));
    return out;
}

std::string statusWord(usb::TransferStatus status)
{
    std::string name = usb::statusName(status);
    // Without its spaces the status is a single word: "a b" would become "ab".
    name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
    return name;
}

// Changes timeouts that USBConnection holds for all its users, and keeps the old ones for the
// destructor. Nested scopes must end in reverse order, or an outer value is lost.
UsbTimeoutScope::UsbTimeoutScope(int writeMs, int readMs, int drainMs)
{
    const USBConnection::Timeouts t = USBConnection::timeouts();
    saved[0] = t.writeMs;
    saved[1] = t.readMs;
    saved[2] = t.drainMs;
    USBConnection::Timeouts shorter;
    shorter.writeMs = writeMs;
    shorter.readMs = readMs;
    shorter.drainMs = drainMs;
    USBConnection::setTimeouts(shorter);
}

UsbTimeoutScope::~UsbTimeoutScope()
{
    USBConnection::Timeouts t;
    // The slots are write, read, drain, in the order the constructor filled them.
    t.writeMs = saved[0];
    t.readMs = saved[1];
    t.drainMs = saved[2];
    USBConnection::setTimeouts(t);
}

} // namespace printerfixtures
