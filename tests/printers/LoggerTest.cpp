/*
 * Checks when Logger.log is emptied and that lines from several threads stay whole. Both tests
 * plant an older file in the application data folder and compare what is left of it. Their order
 * matters: the file is emptied once per process, at the first logged line, so the test that
 * expects the old bytes to survive must run before the one that logs.
 */
#include "harness/printers/PrintJobSupport.h"
#include "printers/printControl.h"
#include "printers/usb/Logger.h"
#include "profiles/PathFinder.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// A log that cannot be opened gives a marker text, so it is not mistaken for an empty one.
QByteArray logBytes()
{
    QFile f(PathFinder::FilePathInApplictionDataLocationDirectory(QStringLiteral("Logger.log")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(no log)");
}

// Runs first: the log must not have written a line in this run yet.
TEST(Logger, RunThatLogsNothingKeepsTheOlderFile)
{
    PathFinder::CreateApplicationLocationDirectory();
    const QString path = PathFinder::FilePathInApplictionDataLocationDirectory(QStringLiteral("Logger.log"));
    // A control byte, a byte that is not valid UTF-8 and a missing last line feed: a rewrite as
    // text or an append would show in the byte comparison.
    const QByteArray older("an earlier run's line\n\x01\xff without an end");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(older);
    }
    // A USB print job whose PJL questions are all answered logs nothing.
    QTemporaryDir dir;
    const QString job = dir.filePath(QStringLiteral("job.gcode"));
    {
        QFile f(job);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(printjobtest::pattern(5000));
    }
    auto state = std::make_shared<printjobtest::ScriptedChannel::State>();
    state->pjl["MEMSTATUS"] = "500";
    state->pjl["PRINTONLINE"] = "Y";
    printControl print;
    print.m_connectionType = QStringLiteral("USB");
    print.m_printerAddress = QStringLiteral("SN1");
    print.m_filePath = job;
    print.m_layerViewFlag = true;
    print.setUsbFinder([state](const QString&) { return PrinterInterface(new printjobtest::ScriptedChannel(state)); });
    QStringList shown;
    // The direct connection runs the lambda in the emitting thread. The test thread sits in wait()
    // without an event loop, so a queued call would not arrive before `shown` is read.
    QObject::connect(&print, &printControl::sendDialogContents, &print,
                     [&shown](QString m, int, bool, bool, bool, bool, bool) { shown << m; }, Qt::DirectConnection);
    print.start();
    ASSERT_TRUE(print.wait(180000)); // only ends a hang
    ASSERT_EQ(shown.last(), QStringLiteral("PrintMsgG"));
    EXPECT_EQ(state->job.size(), size_t(5000));
    // An empty string does not count as a line, so even this must not empty the file.
    Logger::GetInstance() << "";
    EXPECT_TRUE(logBytes() == older) << logBytes().constData();
}

// The log is emptied at its first line in a run, so this program owns it alone.
// The older file is there until that line, and gone after it.
TEST(Logger, HoldsOnlyThisRunsLinesEachWhole)
{
    PathFinder::CreateApplicationLocationDirectory();
    const QString path = PathFinder::FilePathInApplictionDataLocationDirectory(QStringLiteral("Logger.log"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("a line from an earlier run\n");
    }
    Logger::GetInstance();
    EXPECT_EQ(logBytes(), QByteArray("a line from an earlier run\n"));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            // The line goes out with its line feed in a single << call; two calls could be parted
            // by another thread.
            const std::string line = "thread " + std::to_string(t) + " says hello\n";
            for (int i = 0; i < 200; ++i)
                Logger::GetInstance() << line;
        });
    for (auto& t : threads)
        t.join();
    Logger::GetInstance() << "last" << std::endl;

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    // 800 lines from the threads, "last", and the empty piece that split() gives after the final
    // line feed make 802. One surviving older line would make it 803.
    ASSERT_EQ(lines.size(), 4 * 200 + 2);
    EXPECT_EQ(lines[4 * 200], "last");
    for (int i = 0; i < 4 * 200; ++i)
        EXPECT_TRUE(lines[i].startsWith("thread ") && lines[i].endsWith(" says hello")) << lines[i].constData();
}

} // namespace
