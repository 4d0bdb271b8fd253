// The programs start their OpenMP runtime with idle threads sleeping unless
// the user chose otherwise: the runtime prints the policy it read when asked
// to (OMP_DISPLAY_ENV), before the program's own code runs.
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct WaitCase {
    const char* program;
    const char* userPolicy; // nullptr: not set
    const char* expected;
};

QString policyRead(const WaitCase& c)
{
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("OMP_WAIT_POLICY"));
    if (c.userPolicy)
        env.insert(QStringLiteral("OMP_WAIT_POLICY"), QString::fromLatin1(c.userPolicy));
    env.insert(QStringLiteral("OMP_DISPLAY_ENV"), QStringLiteral("true"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QCoreApplication::applicationDirPath() + QLatin1Char('/') + QString::fromLatin1(c.program),
                  QStringList());
    if (!process.waitForStarted(10000))
        return QStringLiteral("not started");
    // The runtime prints its settings while it loads; the window itself is not needed.
    QByteArray out;
    while (!out.contains("OMP_WAIT_POLICY") && process.waitForReadyRead(10000))
        out += process.readAll();
    process.kill();
    process.waitForFinished(10000);
    out += process.readAll();
    const int at = out.indexOf("OMP_WAIT_POLICY");
    if (at < 0)
        return QStringLiteral("no policy printed");
    const int end = out.indexOf('\n', at);
    return QString::fromLatin1(out.mid(at, end - at)).simplified();
}

} // namespace

TEST(PassiveWait, ProgramsStartWithSleepingThreadsUnlessTheUserChose)
{
    const WaitCase cases[] = {
        {"PlovaVorezov", nullptr, "OMP_WAIT_POLICY = 'PASSIVE'"},
        {"slice_bench", nullptr, "OMP_WAIT_POLICY = 'PASSIVE'"},
        {"mainwindow_loading_bench", nullptr, "OMP_WAIT_POLICY = 'PASSIVE'"},
        {"slice_bench", "active", "OMP_WAIT_POLICY = 'ACTIVE'"},
    };
    for (const WaitCase& c : cases)
        EXPECT_EQ(policyRead(c), QString::fromLatin1(c.expected))
            << c.program << " with the user's policy " << (c.userPolicy ? c.userPolicy : "(none)");
}
