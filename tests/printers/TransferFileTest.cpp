// The file transfer service against a real listener on the process's own
// loopback block and a scripted USB channel.
#include "harness/printers/PrintJobSupport.h"
#include "common/NotRegularFiles.h"
#include "harness/common/TestNet.h"
#include "dialogs/GuiWait.h"
#include "printers/ChunkSender.h"
#include "printers/transferFile.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace printjobtest;

namespace {

const QString printerIp = testnet::address(6);
// No test in this file listens here, so a connection to it has to fail.
const QString closedIp = testnet::address(7);
const QString tenthIp = testnet::address(10); // "010" when zero-padded: eight if read as octal
const qint64 chunk = ChunkSender::chunkSize;

// GoogleTest builds a fresh fixture for each test, so each one has its own temporary directory,
// removed with its files when the test ends.
class TransferFile : public ::testing::Test {
protected:
    // The name is fixed, so a second call in the same test truncates and replaces the first file.
    // The bytes are flushed when f is destroyed on return, before the service opens the path.
    QString write(const QByteArray& bytes)
    {
        const QString path = dir.filePath(QStringLiteral("job.gcode"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Takes the text of each emission in order. A spy records only from its construction on and
    // keeps adding, so later checks in a test see the earlier texts too.
    QStringList statuses(const QSignalSpy& spy)
    {
        QStringList out;
        for (const QList<QVariant>& args : spy)
            out << args.at(0).toString();
        return out;
    }
    QTemporaryDir dir;
};

TEST_F(TransferFile, NetworkSendsEveryByteOnce)
{
    // The sizes are the edges of chunking: an empty file, exactly one full chunk, and a full chunk
    // followed by a single byte. The empty file must still connect and report completion.
    for (const qint64 size : {qint64(0), chunk, chunk + 1}) {
        // A new receiver for each size starts with empty data; one shared by the loop would add
        // the sizes up.
        Receiver printer;
        ASSERT_TRUE(printer.listen(printerIp));
        const QByteArray bytes = pattern(size);
        transferFile service;
        QSignalSpy status(&service, &transferFile::SendStatus);
        EXPECT_TRUE(service.fileToPrinter(QStringLiteral("Network"), write(bytes), printerIp));
        // The bytes reach the receiver through its socket, possibly after the call has returned,
        // so the length is awaited before the content is compared.
        WAIT_EQ(printer.data.size(), bytes.size());
        EXPECT_TRUE(printer.data == bytes) << size;
        EXPECT_EQ(statuses(status),
                  (QStringList{"Connected with printer!!\n", "Complete File Transfer!!"}));
    }
}

TEST_F(TransferFile, LeadingZerosAreDecimal)
{
    Receiver printer;
    ASSERT_TRUE(printer.listen(tenthIp));
    const QByteArray bytes = pattern(1000);
    transferFile service;
    // "010" is ten, as everywhere else; octal would send to another host.
    EXPECT_TRUE(service.fileToNetworkPrinter(write(bytes), testnet::zeroPadded(tenthIp)));
    WAIT_EQ(printer.data.size(), bytes.size());
    EXPECT_TRUE(printer.data == bytes);
    // A text that is no address is never looked up.
    QSignalSpy status(&service, &transferFile::SendStatus);
    EXPECT_FALSE(service.doConnect(QStringLiteral("127.1"), 9100));
    EXPECT_EQ(statuses(status), QStringList{"Not connected with printer!!\n"});
}

TEST_F(TransferFile, FileThatCannotBeOpenedIsNotReportedComplete)
{
    Receiver printer;
    ASSERT_TRUE(printer.listen(printerIp));
    transferFile service;
    QSignalSpy status(&service, &transferFile::SendStatus);
    EXPECT_FALSE(service.fileToNetworkPrinter(dir.filePath(QStringLiteral("missing.gcode")), printerIp));
    // Only the completion text is ruled out, so the test holds whether or not the service connects
    // before it tries the file.
    EXPECT_FALSE(statuses(status).contains(QStringLiteral("Complete File Transfer!!")));
    auto state = std::make_shared<ScriptedChannel::State>();
    // Each call builds a new channel on the same state, which the lambda keeps alive by holding
    // its own shared pointer.
    service.setUsbFinder([state](const QString&) { return PrinterInterface(new ScriptedChannel(state)); });
    // The path is the directory itself, which exists but cannot be read as a file.
    EXPECT_FALSE(service.fileToUSBPrinter(dir.path(), QStringLiteral("SN1")));
    EXPECT_FALSE(statuses(status).contains(QStringLiteral("Complete File Transfer!!")));

    // A named pipe nobody writes into is refused at once, never waited on.
    const QString pipe = dir.filePath(QStringLiteral("pipe.gcode"));
    // Without a real pipe the two calls below would return false merely because the path is
    // missing.
    ASSERT_TRUE(testsupport::makeNotRegular("NamedPipe", pipe));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(service.fileToNetworkPrinter(pipe, printerIp));
    EXPECT_FALSE(service.fileToUSBPrinter(pipe, QStringLiteral("SN1")));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("it is a named pipe, not a regular file"), std::string::npos) << err;
    EXPECT_FALSE(statuses(status).contains(QStringLiteral("Complete File Transfer!!")));
    EXPECT_TRUE(printer.data.isEmpty());
}

TEST_F(TransferFile, ConnectionFailureAndUnknownTypes)
{
    transferFile service;
    QSignalSpy status(&service, &transferFile::SendStatus);
    const QString path = write(pattern(10));
    EXPECT_FALSE(service.fileToPrinter(QStringLiteral("Network"), path, closedIp));
    EXPECT_EQ(statuses(status), QStringList{"Not connected with printer!!\n"});
    EXPECT_FALSE(service.fileToPrinter(QStringLiteral("Serial"), path, printerIp));
    // The spy still holds just the failed connection from above: an unknown type returns false
    // without a signal.
    EXPECT_EQ(status.size(), 1);
    // No USB printer answers with the serial: false, no text.
    service.setUsbFinder([](const QString&) { return PrinterInterface(nullptr); });
    EXPECT_FALSE(service.fileToPrinter(QStringLiteral("USB"), path, QStringLiteral("SN1")));
    EXPECT_EQ(status.size(), 1);
}

TEST_F(TransferFile, ReadFileWithoutConnectionSendsNothing)
{
    transferFile service;
    QSignalSpy status(&service, &transferFile::SendStatus);
    // The file is handed over closed; opening it is left to readFile.
    QFile file(write(pattern(10)));
    service.readFile(&file);
    EXPECT_EQ(statuses(status), QStringList{"Not connected with printer!!\n"});
}

TEST_F(TransferFile, ReadFileOverTheLastConnection)
{
    Receiver printer;
    ASSERT_TRUE(printer.listen(printerIp));
    transferFile service;
    QSignalSpy status(&service, &transferFile::SendStatus);
    ASSERT_TRUE(service.doConnect(printerIp, 9100));
    // Kept for comparing addresses only; it is not dereferenced after the second connect.
    QTcpSocket* first = service.connection();
    ASSERT_TRUE(service.doConnect(printerIp, 9100));
    EXPECT_NE(service.connection(), first);
    // Three full chunks and a tail of three bytes, so a lost or repeated chunk changes the length
    // or the content.
    const QByteArray bytes = pattern(3 * chunk + 3);
    QFile file(write(bytes));
    service.readFile(&file);
    WAIT_EQ(printer.data.size(), bytes.size());
    EXPECT_TRUE(printer.data == bytes);
    EXPECT_EQ(statuses(status).last(), QStringLiteral("Complete File Transfer!!"));
    // The socket object is still there after the transfer but no longer connected, so another file
    // needs a new doConnect.
    EXPECT_NE(service.connection()->state(), QAbstractSocket::ConnectedState);
}

TEST_F(TransferFile, UsbRetriesFromWhereAnOpenChannelStopped)
{
    auto state = std::make_shared<ScriptedChannel::State>();
    state->failuresLeft = 3;
    // A failing write still takes up to this many bytes. A retry that began the chunk again would
    // put them into the job twice, and the comparison below would fail.
    state->takenBeforeFailure = 100000;
    state->keepsOpen = true;
    transferFile service;
    service.setUsbFinder([state](const QString&) { return PrinterInterface(new ScriptedChannel(state)); });
    const QByteArray bytes = pattern(2 * chunk);
    EXPECT_TRUE(service.fileToPrinter(QStringLiteral("USB"), write(bytes), QStringLiteral("SN1")));
    EXPECT_TRUE(QByteArray::fromStdString(state->job) == bytes);
    state->job.clear();
    // More failures than the sender puts up with, so even a channel that stays open ends in false.
    state->failuresLeft = 1000;
    EXPECT_FALSE(service.fileToUSBPrinter(write(bytes), QStringLiteral("SN1")));

    // The synchronous channel closes on a failed write: the transfer ends there.
    state->job.clear();
    state->failuresLeft = 1;
    state->takenBeforeFailure = 100000;
    // The counter still holds the failures of the two transfers above; it must start at zero for
    // the exact count below.
    state->failedWrites = 0;
    state->keepsOpen = false;
    EXPECT_FALSE(service.fileToUSBPrinter(write(bytes), QStringLiteral("SN1")));
    EXPECT_EQ(state->failedWrites, 1);
    // The sender has to notice that the channel closed and not try it again.
    EXPECT_EQ(state->writesWhenClosed, 0);
    EXPECT_EQ(state->job.size(), 100000u);
}

} // namespace
