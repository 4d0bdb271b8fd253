#pragma once
// Streams one file, unchanged and once, into a printer's byte sink in chunks
// of 262144 bytes: over a TCP socket driven by blocking waits in the sending
// thread, or over a USB channel. Sizes and counts are 64-bit, so files of
// 2 GiB and more go whole. Both the print job and the file transfer service
// send through here.
#include "printers/usb/Communication.h"

#include <QString>
#include <QtGlobal>
#include <atomic>
#include <functional>
#include <memory>

class QIODevice;
class QTcpSocket;

// Where a chunk goes.
class ChunkSink {
public:
    enum class Result {
        Done,      // every byte handed over
        Failed,    // the sink gave up within its limits
        Abandoned, // the stop flag was raised and the printer stopped taking bytes
    };
    virtual ~ChunkSink() = default;
    virtual Result put(const char* data, int size) = 0;
};

// A connected socket that lives in the calling thread, which runs no event
// loop. A chunk is handed over when the socket holds nothing unwritten. A stop
// leaves the chunk where it stands: the caller resets the connection.
class SocketChunkSink : public ChunkSink {
public:
    // Limits of one chunk: waits of `waitMs` each, at most `maxWaits` of them.
    static const int defaultWaitMs = 30000;
    static const int defaultMaxWaits = 1000;
    // Every wait is cut into steps this long, so a stop is seen in time.
    static const int stepMs = 100;

    SocketChunkSink(QTcpSocket& socket, const std::atomic<bool>* stop, int waitMs = defaultWaitMs,
                    int maxWaits = defaultMaxWaits);
    Result put(const char* data, int size) override;

private:
    QTcpSocket& socket;
    const std::atomic<bool>* stop;
    int waitMs;
    int maxWaits;
};

// A USB channel. A failed write goes on from the first byte the channel did
// not take, never sending a byte twice, while the channel stays open; one
// that closed itself on the failure (the synchronous channel does) ends the chunk.
class UsbChunkSink : public ChunkSink {
public:
    static const int defaultMaxAttempts = 1000;
    // After a stop, the write under way has this long to finish before it is
    // cut: a printer that keeps taking bytes gets the chunk whole, a stalled
    // one does not hold the job for the write time-out.
    static const int defaultStopGraceMs = 1000;

    UsbChunkSink(PrinterInterface channel, const std::atomic<bool>* stop, int maxAttempts = defaultMaxAttempts,
                 int stopGraceMs = defaultStopGraceMs);
    ~UsbChunkSink() override;
    UsbChunkSink(const UsbChunkSink&) = delete;
    UsbChunkSink& operator=(const UsbChunkSink&) = delete;
    Result put(const char* data, int size) override;

private:
    class GraceCut;

    PrinterInterface channel;
    const std::atomic<bool>* stop;
    int maxAttempts;
    int stopGraceMs;
    std::unique_ptr<GraceCut> cut; // started with the first chunk
};

class ChunkSender {
public:
    static const int chunkSize = 262144;

    enum class Outcome {
        Sent,       // exactly `expectedSize` bytes went
        Cancelled,  // the stop flag ended it, between chunks or within one
        ReadFailed, // the file gave an error or ended before `expectedSize`
        SinkFailed, // a chunk could not be handed over
    };

    // After each chunk: bytes handed over so far and the size taken at the start.
    using Progress = std::function<void(qint64 sent, qint64 total)>;

    // Sends `expectedSize` bytes of the open `file` from its current position.
    // `stop` is read before every chunk. Never sends more than `expectedSize`.
    static Outcome send(QIODevice& file, qint64 expectedSize, ChunkSink& sink, const std::atomic<bool>* stop,
                        const Progress& progress, qint64* sent = nullptr);

    // Whole percent of `sent` in `total`, truncated toward zero.
    static int percent(qint64 sent, qint64 total);
};
