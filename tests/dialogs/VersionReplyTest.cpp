// The version check reads at most a version text's worth of reply: a longer
// one, however it is sent, is no answer and takes no more memory than a
// normal one; a slow one ends at the check's deadline. Answered by a loopback
// server of the test's own.
#include "common/RecordingPresenter.h"
#include "common/StreamingHttpServer.h"
#include "dialogs/checkVersion.h"

#include <QEventLoop>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

const qint64 kHundredMegabytes = 100ll * 1024 * 1024;

QByteArray head(qint64 contentLength, const char* extra = "")
{
    QByteArray h = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close";
    if (contentLength >= 0)
        h += "\r\nContent-Length: " + QByteArray::number(contentLength);
    return h + extra;
}

// The process's peak resident size so far, in kB; resetPeak() starts it again
// from what the process holds now.
qint64 peakKb()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

bool resetPeak()
{
    QFile clear("/proc/self/clear_refs");
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1 && clear.flush();
}

// `start` followed by zero bytes up to `length`, in the gzip format: a reply
// the client unpacks itself.
QByteArray gzipped(const QByteArray& start, qint64 length)
{
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    QByteArray out;
    QByteArray zeros(1 << 20, '\0');
    char buffer[1 << 16];
    qint64 left = length;
    auto feed = [&](const QByteArray& in, int flush) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
        z.avail_in = uInt(in.size());
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            deflate(&z, flush);
            out.append(buffer, int(sizeof buffer - z.avail_out));
        } while (z.avail_out == 0);
    };
    feed(start, Z_NO_FLUSH);
    left -= start.size();
    while (left > 0) {
        const int n = int(std::min<qint64>(left, zeros.size()));
        left -= n;
        feed(zeros.left(n), left > 0 ? Z_NO_FLUSH : Z_FINISH);
    }
    deflateEnd(&z);
    return out;
}

class VersionReply : public ::testing::Test {
protected:
    void TearDown() override { qputenv("PLOVA_SERVER", "127.0.0.1:9"); }
    // One check of version "1.1.3" with every message, against `server`.
    void check(const StreamingHttpServer& server)
    {
        qputenv("PLOVA_SERVER", server.hostAndPort().toLatin1());
        auto* c = new checkVersion(nullptr, "1.1.3", true, &owner);
        QSignalSpy answered(c, &checkVersion::answeredSig);
        ASSERT_TRUE(answered.wait(30000));
    }
    QObject owner;
    RecordingPresenter presenter;
};

struct LengthCase {
    int bodyLength;     // "1.1.4", then zero bytes
    bool saysLength;    // Content-Length sent
    const char* shown;
};

void PrintTo(const LengthCase& c, std::ostream* os)
{
    *os << c.bodyLength << (c.saysLength ? " bytes, length sent" : " bytes, no length sent");
}

class ReplyLength : public VersionReply, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(ReplyLength, UpToTheLimitIsReadBeyondItIsNoAnswer)
{
    const LengthCase& c = GetParam();
    StreamingHttpServer server(head(c.saysLength ? c.bodyLength : -1), "1.1.4", c.bodyLength);
    ASSERT_NO_FATAL_FAILURE(check(server));
    EXPECT_EQ(presenter.ids().join(',').toStdString(), c.shown);
    if (QLatin1String(c.shown) == QLatin1String("CheckVersionMsgC")) {
        EXPECT_EQ(presenter.messages[0].args, QStringList{"1.1.4"});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, ReplyLength,
    ::testing::Values(LengthCase{5, true, "CheckVersionMsgC"}, LengthCase{5, false, "CheckVersionMsgC"},
                      LengthCase{checkVersion::replyLimit, true, "CheckVersionMsgC"},
                      LengthCase{checkVersion::replyLimit, false, "CheckVersionMsgC"},
                      LengthCase{checkVersion::replyLimit + 1, true, "CheckVersionMsgA"},
                      LengthCase{checkVersion::replyLimit + 1, false, "CheckVersionMsgA"}));

struct LongCase {
    const char* name;
    bool saysLength;
    bool packed; // sent gzip-packed: small on the wire, 100 MB unpacked
};

void PrintTo(const LongCase& c, std::ostream* os)
{
    *os << c.name;
}

class LongReply : public VersionReply, public ::testing::WithParamInterface<LongCase> {};

TEST_P(LongReply, IsNoAnswerAndTakesNoMoreMemoryThanANormalOne)
{
    const LongCase& c = GetParam();
    StreamingHttpServer normal(head(5), "1.1.4", 5);
    ASSERT_NO_FATAL_FAILURE(check(normal)); // the network machinery is set up once
    ASSERT_TRUE(resetPeak()) << "the kernel gives no way to measure the peak again";
    ASSERT_NO_FATAL_FAILURE(check(normal));
    const qint64 normalPeak = peakKb();

    QByteArray start = "1.1.4";
    qint64 length = kHundredMegabytes;
    QByteArray extra;
    if (c.packed) {
        start = gzipped(start, length);
        length = start.size();
        extra = "\r\nContent-Encoding: gzip";
    }
    StreamingHttpServer big(head(c.saysLength ? length : -1, extra.constData()), start, length);
    presenter.messages.clear();
    ASSERT_TRUE(resetPeak());
    ASSERT_NO_FATAL_FAILURE(check(big));
    const qint64 bigPeak = peakKb();

    EXPECT_EQ(presenter.ids().join(',').toStdString(), "CheckVersionMsgA");
    EXPECT_LT(bigPeak, normalPeak + 10 * 1024) << "peak " << bigPeak << " kB against " << normalPeak << " kB";
    std::printf("peak with a normal reply %lld kB, with the long one %lld kB; %lld body bytes sent\n",
                normalPeak, bigPeak, big.bodyBytesSent());
}

INSTANTIATE_TEST_SUITE_P(Forms, LongReply,
                         ::testing::Values(LongCase{"Length", true, false}, LongCase{"NoLength", false, false},
                                           LongCase{"Packed", true, true}),
                         [](const ::testing::TestParamInfo<LongCase>& info) { return std::string(info.param.name); });

struct SlowCase {
    const char* name;
    bool showMessages;
    const char* shown;
};

void PrintTo(const SlowCase& c, std::ostream* os)
{
    *os << c.name;
}

class SlowReply : public VersionReply, public ::testing::WithParamInterface<SlowCase> {};

// A byte now and then keeps a transfer alive for ever; the whole request has
// one deadline from the moment it is sent.
TEST_P(SlowReply, EndsAtTheDeadlineAsNoAnswer)
{
    // A byte a second for ten minutes: "1.1.4" and spaces, which complete
    // would offer the download.
    const qint64 length = 600;
    StreamingHttpServer server(head(length), "1.1.4", length, ' ', 1000);
    qputenv("PLOVA_SERVER", server.hostAndPort().toLatin1());
    auto* c = new checkVersion(nullptr, "1.1.3", GetParam().showMessages, &owner);
    c->setDeadline(2500);
    QSignalSpy answered(c, &checkVersion::answeredSig);
    ASSERT_TRUE(answered.wait(60000)) << server.bodyBytesSent() << " bytes sent and still waiting";
    EXPECT_EQ(presenter.ids().join(',').toStdString(), GetParam().shown);
    EXPECT_LT(server.bodyBytesSent(), length);
}

INSTANTIATE_TEST_SUITE_P(Checks, SlowReply,
                         ::testing::Values(SlowCase{"FromTheMenu", true, "CheckVersionMsgA"},
                                           SlowCase{"AtStartup", false, ""}),
                         [](const ::testing::TestParamInfo<SlowCase>& info) { return std::string(info.param.name); });

// Keeps each message up in an event loop of its own, as a message box does
// while the user reads it: until `until` holds or ten seconds have passed.
class HoldingPresenter : public RecordingPresenter {
public:
    MessageAnswer present(QWidget* parent, const MessageRequest& r) override
    {
        QEventLoop loop;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, &loop, [&] {
            if (until())
                loop.quit();
        });
        look.start(20);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        heldUntilDone = until();
        return RecordingPresenter::present(parent, r);
    }
    std::function<bool()> until;
    bool heldUntilDone = false;
};

// The connection given up on is closed while the message says so, not once
// the user has read it.
TEST_F(VersionReply, TheMessageAfterTheDeadlineHoldsNoConnection)
{
    StreamingHttpServer server(head(600), "1.1.4", 600, ' ', 1000);
    qputenv("PLOVA_SERVER", server.hostAndPort().toLatin1());
    HoldingPresenter reader;
    reader.until = [&server] { return server.connectionsEnded() == 1; };
    auto* c = new checkVersion(nullptr, "1.1.3", true, &owner);
    c->setDeadline(1500);
    QSignalSpy answered(c, &checkVersion::answeredSig);
    ASSERT_TRUE(answered.wait(60000));
    EXPECT_EQ(reader.ids().join(',').toStdString(), "CheckVersionMsgA");
    EXPECT_TRUE(reader.heldUntilDone) << "the connection stayed open while the message was up";
}

} // namespace
