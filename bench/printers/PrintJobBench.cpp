// Sending a job: 1 GiB through the chunk sender into a loopback TCP printer,
// against a plain chunked copy of the same file; and through the USB
// transport into a fake printer that takes bytes without delay.
#include "harness/printers/FakeUsb.h"
#include "harness/printers/PrintJobSupport.h"
#include "printers/ChunkSender.h"
#include "printers/PJLControl.h"
#include "printers/PrintSocket.h"
#include "support/BenchSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTcpSocket>
#include <unistd.h>
#include <vector>

namespace {

// Times a 1 GiB job file going through ChunkSender into a loopback listener, a plain copy of that
// file as the yardstick, and 256 MiB from memory into a fake USB printer. ChunkSender reads from a
// QIODevice and writes to a sink, so the TCP and USB runs differ in the source and sink they hand
// it. The file is written on first use, before the timed loop, and carries the process id so that
// parallel runs do not share it. The object at the end of the namespace removes it at exit.
const qint64 fileSize = qint64(1) << 30;
const char* const printerIp = "127.0.10.20";

QString jobFile()
{
    static QString path;
    if (path.isEmpty()) {
        path = QDir::temp().filePath(QStringLiteral("printjob_bench_%1.gcode").arg(::getpid()));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        std::vector<char> block(1 << 20);
        // The pattern is 16 bytes with its line break, so a 1 MiB block holds 65,536 whole lines
        // and blocks join without a torn one.
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = char("G1 X10 Y20 E0.5\n"[i % 16]);
        for (qint64 done = 0; done < fileSize; done += qint64(block.size()))
            f.write(block.data(), qint64(block.size()));
    }
    return path;
}

// `jobsBuffer`: connected as the print job connects, the kernel's send queue
// kept small; else with the system's default queue.
void sendOverLoopbackTcp(benchmark::State& state, bool jobsBuffer)
{
    const QString path = jobFile();
    for (auto _ : state) {
        // Declared before the socket, so the listener outlives the connection in each pass. A new
        // one is made every iteration, which puts listening and connecting inside the timing.
        printjobtest::CountingPrinter printer;
        if (!printer.listen(QLatin1String(printerIp))) {
            state.SkipWithError("port 9100 busy");
            return;
        }
        QTcpSocket socket;
        if (jobsBuffer) {
            printsocket::connectWithin(socket, QLatin1String(printerIp), 9100, 5000);
        } else {
            socket.connectToHost(QHostAddress(QLatin1String(printerIp)), 9100);
            socket.waitForConnected(5000);
        }
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        SocketChunkSink sink(socket, nullptr);
        // SkipWithError marks the run as failed but does not leave the loop body, so the socket is
        // still closed below.
        if (ChunkSender::send(file, fileSize, sink, nullptr, {}) != ChunkSender::Outcome::Sent)
            state.SkipWithError("send failed");
        socket.disconnectFromHost();
        // The socket may already be unconnected here, and then there is nothing to wait for.
        // Otherwise the wait lets pending bytes go out within the timing.
        if (socket.state() != QAbstractSocket::UnconnectedState)
            socket.waitForDisconnected(5000);
    }
    state.SetBytesProcessed(state.iterations() * fileSize);
}

void BM_SendOverLoopbackTcp(benchmark::State& state)
{
    sendOverLoopbackTcp(state, false);
}
BENCHMARK(BM_SendOverLoopbackTcp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_SendOverLoopbackTcpWithTheJobsSendBuffer(benchmark::State& state)
{
    sendOverLoopbackTcp(state, true);
}
BENCHMARK(BM_SendOverLoopbackTcpWithTheJobsSendBuffer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_PlainCopyOfTheFile(benchmark::State& state)
{
    const QString path = jobFile();
    const QString copy = path + QStringLiteral(".copy");
    // Same chunk size as the sender, so both read the file in equal steps.
    std::vector<char> chunk(ChunkSender::chunkSize);
    for (auto _ : state) {
        // Both files close at the end of each pass, so flushing the copy is timed too. WriteOnly
        // truncates, so every pass starts from an empty copy.
        QFile in(path);
        QFile out(copy);
        in.open(QIODevice::ReadOnly);
        out.open(QIODevice::WriteOnly);
        for (;;) {
            const qint64 got = in.read(chunk.data(), qint64(chunk.size()));
            // Zero means end of file and a negative value a read error; both end the copy.
            if (got <= 0)
                break;
            out.write(chunk.data(), got);
        }
    }
    QFile::remove(copy);
    state.SetBytesProcessed(state.iterations() * fileSize);
}
BENCHMARK(BM_PlainCopyOfTheFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_SendOverUsbToZeroDelayFake(benchmark::State& state)
{
    printerfixtures::FakeUsbBus bus;
    auto device = bus.addPrinter("SN1", "P1", "KV520");
    device->setKeepWrites(false);
    const qint64 size = qint64(256) << 20;
    // 268,435,456 bytes fit an int; 2 GiB would not.
    QByteArray bytes(int(size), 'g');
    PrinterInterface printer = [] {
        benchsupport::QuietStdout quiet;
        return PJLControl().getSelectPrinter(QStringLiteral("SN1"));
    }();
    for (auto _ : state) {
        // The buffer works on bytes directly without copying it, and a new one starts at position
        // 0.
        QBuffer file(&bytes);
        file.open(QIODevice::ReadOnly);
        UsbChunkSink sink(printer, nullptr);
        if (ChunkSender::send(file, size, sink, nullptr, {}) != ChunkSender::Outcome::Sent)
            state.SkipWithError("send failed");
    }
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_SendOverUsbToZeroDelayFake)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Builds the path again instead of calling jobFile(), which would write the whole file at exit
// when no benchmark had needed it.
struct RemoveFile {
    ~RemoveFile() { QFile::remove(QDir::temp().filePath(QStringLiteral("printjob_bench_%1.gcode").arg(::getpid()))); }
} removeFile;

} // namespace

APP_BENCHMARK_MAIN();
