#include "printers/usb/Logger.h"
#include "profiles/PathFinder.h"

#include <QFile>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// The log is emptied at its first line in a run, so this program owns it alone.
TEST(Logger, HoldsOnlyThisRunsLinesEachWhole)
{
    PathFinder::CreateApplicationLocationDirectory();
    const QString path = PathFinder::FilePathInApplictionDataLocationDirectory(QStringLiteral("Logger.log"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("a line from an earlier run\n");
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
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
    ASSERT_EQ(lines.size(), 4 * 200 + 2);
    EXPECT_EQ(lines[4 * 200], "last");
    for (int i = 0; i < 4 * 200; ++i)
        EXPECT_TRUE(lines[i].startsWith("thread ") && lines[i].endsWith(" says hello")) << lines[i].constData();
}

} // namespace
