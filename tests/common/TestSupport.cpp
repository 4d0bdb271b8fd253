/*
 * Gives tests whole-file reads and writes, a count of bytes read, a rerun of the running test in a
 * child process, and a deadline on a thread of its own. Failures in the file writer and the child
 * rerun are reported through gtest assertions, which return from the helper only, so the calling
 * test goes on.
 */
#include "common/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

namespace testsupport {

void writeFile(const QString& path, const std::string& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes.data(), static_cast<qint64>(bytes.size())), static_cast<qint64>(bytes.size()));
}

std::string readFile(const QString& path)
{
    QFile f(path);
    // An unreadable file and an empty one both give an empty string.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray all = f.readAll();
    return std::string(all.constData(), static_cast<size_t>(all.size()));
}

QString binDir()
{
    return QCoreApplication::applicationDirPath();
}

long long bytesReadSoFar()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    // For "rchar: 1234", mid(6) leaves " 1234", which yields 1234.
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

void runCurrentTestInChild(const char* flag, int hangGuardMs)
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(flag), QStringLiteral("1"));
    // The child runs this one test: a shard of ctest's would leave it out.
    env.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    env.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    env.remove(QStringLiteral("GTEST_SHARD_STATUS_FILE"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2").arg(info->test_suite_name(), info->name())});
    ASSERT_TRUE(child.waitForStarted(60000));
    // On a timeout this returns, and destroying the QProcess kills the child.
    ASSERT_TRUE(child.waitForFinished(hangGuardMs)) << "the child hangs";
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << "the child ended abnormally\n" << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // A filter that matches no test also exits with 0, so the exit code alone proves nothing.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test.")) << "the child ran no test\n" << output.toStdString();
}

Watchdog::Watchdog(std::chrono::seconds deadline, const char* message)
    : m_thread([this, deadline, message] {
          std::unique_lock<std::mutex> held(m_lock);
          // The predicate is checked before waiting, so a watchdog destroyed at once is not
          // missed. Only the pointer `message` is captured; its text must outlive the thread.
          if (!m_changed.wait_for(held, deadline, [this] { return m_done; })) {
              std::fprintf(stderr, "%s\n", message);
              std::_Exit(1);
          }
      })
{
}

Watchdog::~Watchdog()
{
    {
        const std::lock_guard<std::mutex> held(m_lock);
        // Set under the lock, so the change cannot fall between the thread's check and its sleep.
        m_done = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

} // namespace testsupport
