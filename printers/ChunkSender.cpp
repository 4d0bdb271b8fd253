#include "printers/ChunkSender.h"

#include <QElapsedTimer>
#include <QIODevice>
#include <QTcpSocket>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace {

bool raised(const std::atomic<bool>* flag)
{
    return flag && flag->load(std::memory_order_acquire);
}

} // namespace

SocketChunkSink::SocketChunkSink(QTcpSocket& socket, const std::atomic<bool>* stop, int waitMs, int maxWaits)
    : socket(socket), stop(stop), waitMs(waitMs), maxWaits(maxWaits)
{
}

ChunkSink::Result SocketChunkSink::put(const char* data, int size)
{
    while (size > 0) {
        const qint64 taken = socket.write(data, size);
        if (taken < 0)
            return Result::Failed;
        data += taken;
        size -= int(taken);
    }
    // The waits as a whole keep their limit; each step is short so a stop is
    // seen within one step.
    const qint64 budgetMs = qint64(waitMs) * maxWaits;
    QElapsedTimer waited;
    waited.start();
    while (socket.bytesToWrite() > 0) {
        if (socket.state() != QAbstractSocket::ConnectedState)
            return Result::Failed;
        // The job is given up: whatever part of the chunk went stays with the
        // printer, which the reset that follows tells to throw it away.
        if (raised(stop))
            return Result::Abandoned;
        if (waited.elapsed() >= budgetMs)
            return Result::Failed;
        if (!socket.waitForBytesWritten(stepMs) && socket.error() != QAbstractSocket::SocketTimeoutError
            && socket.state() != QAbstractSocket::ConnectedState)
            return Result::Failed;
    }
    return Result::Done;
}

// The transport's cancel: raised once `stop` has been up for `graceMs`. A
// transfer only polls a flag, so one watcher per sink raises it.
class UsbChunkSink::GraceCut {
public:
    GraceCut(const std::atomic<bool>* stop, int graceMs) : stop(stop), graceMs(graceMs), watcher([this] { watch(); })
    {
    }
    ~GraceCut()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            finished = true;
        }
        changed.notify_all();
        watcher.join();
    }
    const std::atomic<bool>* flag() const { return &cut; }

private:
    static constexpr int pollMs = 20;

    void watch()
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (!finished && !raised(stop))
            changed.wait_for(lock, std::chrono::milliseconds(pollMs));
        if (finished)
            return;
        if (!changed.wait_for(lock, std::chrono::milliseconds(qMax(0, graceMs)), [this] { return finished; }))
            cut.store(true, std::memory_order_release);
    }

    const std::atomic<bool>* stop;
    int graceMs;
    std::atomic<bool> cut{false};
    std::mutex mutex;
    std::condition_variable changed;
    bool finished = false;
    std::thread watcher;
};

UsbChunkSink::UsbChunkSink(PrinterInterface channel, const std::atomic<bool>* stop, int maxAttempts, int stopGraceMs)
    : channel(channel), stop(stop), maxAttempts(maxAttempts), stopGraceMs(stopGraceMs)
{
}

UsbChunkSink::~UsbChunkSink() = default;

ChunkSink::Result UsbChunkSink::put(const char* data, int size)
{
    if (!channel.Get())
        return Result::Failed;
    if (stop && !cut)
        cut.reset(new GraceCut(stop, stopGraceMs));
    int done = 0;
    int attempts = 0;
    while (done < size) {
        int moved = 0;
        const bool ok = channel->WriteDataToPrinter(data + done, size - done, &moved, cut ? cut->flag() : nullptr);
        done += qBound(0, moved, size - done);
        if (ok && done >= size)
            break;
        if (ok)
            continue; // a channel that reports success short of the end: go on with the rest
        // A write cut by the stop is no failure of the printer, and is not tried again.
        if (raised(stop))
            return Result::Abandoned;
        // A channel that closed itself on the failure takes nothing more:
        // trying it again would only fail again, at once.
        if (!channel->isOpen() || ++attempts >= maxAttempts)
            return Result::Failed;
    }
    return Result::Done;
}

int ChunkSender::percent(qint64 sent, qint64 total)
{
    if (total <= 0)
        return 100;
    return int(double(sent) / double(total) * 100.0);
}

ChunkSender::Outcome ChunkSender::send(QIODevice& file, qint64 expectedSize, ChunkSink& sink,
                                       const std::atomic<bool>* stop, const Progress& progress, qint64* sentOut)
{
    std::vector<char> chunk(chunkSize);
    qint64 sent = 0;
    Outcome outcome = Outcome::Sent;
    for (;;) {
        if (raised(stop)) {
            outcome = Outcome::Cancelled;
            break;
        }
        const qint64 remaining = expectedSize - sent;
        if (remaining <= 0)
            break;
        const qint64 got = file.read(chunk.data(), qMin<qint64>(chunkSize, remaining));
        // An error or an early end: the file is not what was measured, so
        // the printer must not be told it got the whole job.
        if (got <= 0) {
            std::fprintf(stderr, "print file read stopped at %lld of %lld bytes\n", (long long)sent,
                         (long long)expectedSize);
            outcome = Outcome::ReadFailed;
            break;
        }
        const ChunkSink::Result r = sink.put(chunk.data(), int(got));
        if (r == ChunkSink::Result::Abandoned) {
            outcome = Outcome::Cancelled;
            break;
        }
        if (r != ChunkSink::Result::Done) {
            outcome = Outcome::SinkFailed;
            break;
        }
        sent += got;
        if (progress)
            progress(sent, expectedSize);
    }
    if (sentOut)
        *sentOut = sent;
    return outcome;
}
